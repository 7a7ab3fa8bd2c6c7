#pragma once

#include "scene/ScenePath.h"

#include <QStringList>

namespace zem {

// Opens a scene file as the desktop does and lists every problem, one line each: why it cannot be
// opened, database damage, malformed values, and pictures that cannot be shown. Empty when sound.
// Rows are read a batch at a time and the pictures of each batch decoded on worker threads; the
// lines come in the order of the rows all the same.
QStringList checkScene(const ScenePath& path);

} // namespace zem
