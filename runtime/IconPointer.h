#pragma once

#include <QCursor>

namespace zem {

// The pointer shown over every item: a small square within a square. X11 has no such shape of its
// own, so it is drawn here.
QCursor iconPointer();

} // namespace zem
