// Feeds arbitrary bytes to the Jet scene reader as it runs inside its reader process: the header
// checks, the parsing library behind our guards, the mapping into scene records, and the unwrapping
// of stored pictures.
#include "scene/jet/JetHeader.h"
#include "scene/jet/JetScene.h"
#include "scene/jet/JetTables.h"
#include "scene/jet/StoredPicture.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    zem::unwrapStoredPicture(bytes, &error);
    if (!zem::jet::inspectJetHeader(bytes, &error))
        return 0;
    zem::jet::Database db;
    if (!zem::jet::readTables(bytes, {QStringLiteral("Global"), QStringLiteral("Items")}, &db, &error))
        return 0;
    if (const auto scene = zem::JetScene::fromDatabase(zem::ScenePath(QStringLiteral("/fuzz.zem")), db)) {
        (void)(*scene)->readGlobal();
        (void)(*scene)->readItems();
    }
    return 0;
}
