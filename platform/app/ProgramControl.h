#pragma once

#include <functional>

class QString;

namespace zem {

// "End program": stops at once, every window closes and no further event runs.
// Tests install a handler instead; when it returns, callers must return straight away.
void endProgram(int exitCode = 0);
void setEndProgramHandler(std::function<void(int)> handler); // empty function restores the real one

// Whether the path names an existing ordinary file (after following links); folders, devices and
// FIFOs do not count, names starting with a dot do. Paths keep the bytes of their names (NativePath.h).
bool fileExists(const QString& path);

} // namespace zem
