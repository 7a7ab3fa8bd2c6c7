// Writes arbitrary bytes to a file and opens it as the programs open a scene file: the store's
// checks, then the Global row, every Items row and the database check; then upgrades it as the
// editor does a file of format 1.
#include "scene/SceneStore.h"
#include "scene/SceneUpgrade.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        std::abort();
    static const QString path = folder.filePath(QStringLiteral("fuzz.zem"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // A journal left by an earlier input would make this one look half-saved.
    QFile::remove(path + QStringLiteral("-journal"));

    // Every failure says why.
    zem::Result<std::unique_ptr<zem::SceneStore>> store =
        zem::SceneStore::open(zem::ScenePath(path), zem::SceneStore::Mode::ReadOnly);
    if (!store) {
        if (store.text().isEmpty())
            std::abort();
        return 0;
    }
    (void)(*store)->readGlobal();
    (void)(*store)->readItems();
    (void)(*store)->quickCheck();
    store = zem::Failure{};
    const zem::Result<bool> upgraded = zem::upgradeSceneFile(zem::ScenePath(path));
    if (!upgraded && upgraded.text().isEmpty())
        std::abort();
    return 0;
}
