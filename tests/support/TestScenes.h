#pragma once

#include "scene/SceneStore.h"

#include <QString>

#include <memory>

namespace zem::test {

// A new scene file made the way the editor makes one; fails the test program when it cannot.
void createTestScene(const QString& path);
// The scene file opened (for writing unless told otherwise); fails the test program when it cannot.
std::unique_ptr<SceneStore> openTestScene(const QString& path, SceneStore::Mode mode = SceneStore::Mode::ReadWrite);
// The row with that key; fails the test program when it cannot be read or is not there.
ItemRecord testItem(SceneStore& store, qint32 key);

} // namespace zem::test
