#include "platform/app/ProgramControl.h"

#include "scene/SceneFiles.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace zem {

namespace {

std::function<void(int)>& endProgramHandler()
{
    static std::function<void(int)> handler;
    return handler;
}

} // namespace

void endProgram(int exitCode)
{
    if (const auto& handler = endProgramHandler()) {
        handler(exitCode);
        return;
    }
    // Leaves from anywhere, also from a modal loop before the main loop has started; no further
    // event of any window runs.
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(exitCode);
}

void setEndProgramHandler(std::function<void(int)> handler)
{
    endProgramHandler() = std::move(handler);
}

bool fileExists(const QString& path)
{
    // Through the name's own bytes (QFileInfo would lose those that are not UTF-8). A name starting
    // with a dot counts: Linux has no hidden attribute.
    const ScenePath absolute(path);
    return !absolute.isEmpty() && checkRegularFile(absolute).ok();
}

} // namespace zem
