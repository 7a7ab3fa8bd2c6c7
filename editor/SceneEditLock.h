#pragma once

#include "scene/ScenePath.h"

#include <QString>

#include <memory>

namespace zem {

// Keeps a second scene editor off a scene file for as long as this one edits it, so that neither
// overwrites the other's layout. An advisory flock on a descriptor of the scene file itself: no side
// file, and the lock dies with the process, so a killed editor leaves nothing that blocks. Linux keeps
// flock apart from the POSIX byte-range locks SQLite takes, so neither SQLite nor the runtime, which
// only reads, is ever held up by it. On NFS and SMB mounts flock is turned into byte-range locks that
// readers would meet, so there the file is only kept open, not locked.
class SceneEditLock {
public:
    enum class Outcome {
        Locked,        // this editor holds the file
        HeldElsewhere, // another editor holds it; *error says so
        NotLocked,     // no lock: the file cannot be opened (the load reports why) or lives on a network mount
    };

    // A lock object for every outcome but HeldElsewhere (nullptr then).
    static std::unique_ptr<SceneEditLock> acquire(const ScenePath& path, Outcome* outcome, QString* error);

    ~SceneEditLock();
    SceneEditLock(const SceneEditLock&) = delete;
    SceneEditLock& operator=(const SceneEditLock&) = delete;

    bool isLocked() const { return m_locked; }

    // Whether the path still names the file that was opened: false once it was deleted, moved away
    // or replaced by another file. True when the file could not be opened at all.
    bool pathStillNamesFile() const;

    // The text shown when another editor holds the file.
    static QString heldElsewhereText(const QString& path);

private:
    SceneEditLock(ScenePath path, int fd, bool locked);

    ScenePath m_path;
    int m_fd = -1;
    bool m_locked = false;
};

} // namespace zem
