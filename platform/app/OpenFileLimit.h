#pragma once

#include <QString>

namespace zem {

// Makes room for at least `needed` open files: the soft limit is raised as far as the hard one
// allows. Empty when there is room; otherwise the sentence a program ends with, saying what ran out
// (for stderr: without descriptors for its fonts a window could not even draw it).
QString makeRoomForOpenFiles(int needed, const QString& program);

} // namespace zem
