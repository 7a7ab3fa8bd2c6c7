#pragma once

#include "scene/Result.h"
#include "scene/ScenePath.h"

#include <memory>

namespace zem {

// A new scene file made under a temporary name in its target's folder and renamed to the target
// only once it is complete, so that a program stopped at any moment leaves either no target or a
// whole one. The temporary name is ".zemscene-convert-XXXXXX"; the program holds an flock on it
// while it works. Temporaries that no program holds, left by one that was stopped, are removed by the
// next one made in that folder.
class TemporaryScene {
public:
    // Refuses a target that exists or has a side file SQLite would take for its own, and one whose
    // folder cannot take a new file.
    static Result<std::unique_ptr<TemporaryScene>> create(const ScenePath& target);
    ~TemporaryScene(); // removes the temporary file unless it was renamed into place
    TemporaryScene(const TemporaryScene&) = delete;
    TemporaryScene& operator=(const TemporaryScene&) = delete;

    // The temporary file, an empty scene file of the current format, to be filled.
    const ScenePath& path() const { return m_path; }
    const ScenePath& target() const { return m_target; }
    // Renames the filled file to the target; never replaces a target made meanwhile.
    Result<void> commit();

    // Why a file of that name is no scene: it is such a temporary, left by a program that was stopped.
    // Empty for any other name.
    static QString leftoverText(const ScenePath& path);

private:
    TemporaryScene(ScenePath path, ScenePath target, int fd);

    ScenePath m_path;
    ScenePath m_target;
    int m_fd;
    bool m_committed = false;
};

} // namespace zem
