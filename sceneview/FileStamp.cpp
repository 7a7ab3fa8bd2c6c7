/*
 * Reads a file's identity, size and times with stat, which follows symbolic links, so the stamp
 * describes the target.
 */
#include "sceneview/FileStamp.h"

#include "scene/NativePath.h"

#include <sys/stat.h>

namespace zem {

FileStamp fileStamp(const QString& path)
{
    struct stat info {};
    FileStamp stamp;
    // All failures give the same default stamp, so two of them compare equal.
    if (path.isEmpty() || ::stat(encodeNativePath(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changed = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

} // namespace zem
