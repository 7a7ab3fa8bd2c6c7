/*
 * Creates and opens scene files through the program's own functions and ends the test program
 * through qFatal with their error text on failure, so openTestScene does not return null.
 */
#include "tests/support/TestScenes.h"

#include "scene/DbMapped.h"
#include "scene/SceneStore.h"

namespace zem::test {

void createTestScene(const QString& path)
{
    QString error;
    if (!CreateSceneFile(path, &error))
        qFatal("cannot create %s: %s", qPrintable(path), qPrintable(error));
}

std::unique_ptr<SceneStore> openTestScene(const QString& path)
{
    QString error;
    auto store = SceneStore::open(path, SceneStore::Mode::ReadWrite, &error);
    if (!store)
        qFatal("cannot open %s: %s", qPrintable(path), qPrintable(error));
    return store;
}

} // namespace zem::test
