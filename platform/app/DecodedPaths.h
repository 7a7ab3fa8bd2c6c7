#pragma once

#include <QString>

namespace zem {

// Qt's file dialogs decode file names with QFile::decodeName, and texts read as UTF-8 decode the same
// way: each byte that is not UTF-8 becomes U+FFFD, so such a name no longer reaches its file. This
// finds, folder by folder, the one entry whose decoded name is the one given, and gives the path with
// that entry's own bytes (NativePath.h). A part that matches no entry, or several, stays as given; a
// path without U+FFFD is given back as it is.
QString nativePathOf(const QString& decoded);

} // namespace zem
