#include "platform/app/ProgramControl.h"

#include <QFileInfo>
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
    if (path.isEmpty())
        return false;
    // isFile() follows links and is true only for regular files; Linux has no hidden attribute.
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

} // namespace zem
