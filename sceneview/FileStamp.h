#pragma once

#include <QString>
#include <QtGlobal>

namespace zem {

// What a regular file is now: which file the name leads to, its size and its times. Two stamps of
// one name differ once the file was written, replaced, deleted or made anew.
struct FileStamp {
    bool exists = false; // a regular file
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
    qint64 changed = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at a path (its bytes as encodeNativePath gives them); one that
// does not exist, or is no regular file, has exists false.
FileStamp fileStamp(const QString& path);

} // namespace zem
