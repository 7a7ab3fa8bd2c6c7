#pragma once

#include <QString>

#include <memory>

namespace zem {
class SceneStore;
}

namespace zem::test {

// A new scene file made the way the editor makes one; fails the test program when it cannot.
void createTestScene(const QString& path);
// The scene file opened for writing; fails the test program when it cannot.
std::unique_ptr<SceneStore> openTestScene(const QString& path);

} // namespace zem::test
