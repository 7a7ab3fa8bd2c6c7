/*
 * Unwraps the Result values of the scene calls for tests: a failure ends the program through
 * qFatal with its text, so callers get a plain value.
 */
#include "tests/support/TestScenes.h"

#include "scene/DbMapped.h"
#include "scene/SceneStore.h"

namespace zem::test {

void createTestScene(const QString& path)
{
    if (const Result<void> created = CreateSceneFile(ScenePath(path)); !created)
        qFatal("cannot create %s: %s", qPrintable(path), qPrintable(created.text()));
}

std::unique_ptr<SceneStore> openTestScene(const QString& path, SceneStore::Mode mode)
{
    Result<std::unique_ptr<SceneStore>> store = SceneStore::open(ScenePath(path), mode);
    if (!store)
        qFatal("cannot open %s: %s", qPrintable(path), qPrintable(store.text()));
    return std::move(*store);
}

ItemRecord testItem(SceneStore& store, qint32 key)
{
    // Two layers to unwrap: the Result fails when the read does, the optional inside is empty when
    // no row has the key.
    Result<std::optional<ItemRecord>> found = store.findItem(key);
    if (!found)
        qFatal("cannot read the item with Key %d: %s", key, qPrintable(found.text()));
    if (!*found)
        qFatal("there is no item with Key %d in %s", key, qPrintable(store.path().text()));
    return std::move(**found);
}

} // namespace zem::test
