#pragma once

#include <QByteArray>
#include <QString>

namespace zem {

// File names on Linux are bytes, and Qt's QFile::decodeName/encodeName turn bytes that are not
// UTF-8 into U+FFFD, so such a name no longer reaches its file. These two keep every byte: valid
// UTF-8 decodes as usual, and each byte that is not part of valid UTF-8 becomes the lone surrogate
// U+DC80 + (byte - 0x80), which encodes back to that byte (the scheme Python's os.fsdecode uses).
// For valid UTF-8 and for text without lone surrogates they give what decodeName/encodeName give.
QString decodeNativePath(const QByteArray& native);
QByteArray encodeNativePath(const QString& path);

// The absolute form of a path, cleaned of "." and "..", the working folder read by its bytes. SQLite
// reads a name beginning with "file:" as a URI, and an absolute path never does. Empty when the path
// is empty or holds a NUL character. Scene files go through ScenePath, which is made with it.
QString absoluteFilePath(const QString& path);

} // namespace zem
