#pragma once

#include <QStringList>

namespace zem {

// Opens a scene file as the desktop does and lists every problem, one line each: why it cannot be
// opened, database damage, malformed values, and pictures that cannot be shown. Empty when sound.
QStringList checkScene(const QString& path);

} // namespace zem
