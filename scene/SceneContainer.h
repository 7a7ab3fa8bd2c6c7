#pragma once

#include <QByteArray>

namespace zem {

enum class SceneContainer { Sqlite, Jet, Unknown };

// How many leading bytes sniffSceneContainer needs.
inline constexpr int kSceneSniffBytes = 32;

// Which container a scene file is, from its leading bytes alone (never from its name).
SceneContainer sniffSceneContainer(const QByteArray& leadingBytes);

} // namespace zem
