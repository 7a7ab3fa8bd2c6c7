#include "scene/jet/JetConvert.h"

#include "scene/NativePath.h"
#include "scene/SceneFiles.h"
#include "scene/SceneStore.h"
#include "scene/TemporaryScene.h"
#include "scene/jet/JetHeader.h"
#include "scene/jet/JetScene.h"

using namespace Qt::StringLiterals;

namespace zem {

namespace {

template<typename Field>
void listMalformed(FieldSet<Field> malformed, int count, const QString& where, QStringList* problems)
{
    for (int i = 0; i < count; ++i) {
        if (malformed.contains(Field(i)))
            problems->append(
                u"%1: %2 holds a value no scene file can keep"_s.arg(where, QLatin1String(fieldDef(Field(i)).name)));
    }
}

} // namespace

bool convertJetScene(const QString& from, const QString& to, QString* error)
{
    const QString absolute = absoluteScenePath(from);
    QString why;
    bool readable = false;
    const QByteArray head = absolute.isEmpty() || !checkRegularFile(absolute, &why)
                                ? QByteArray()
                                : readFileHead(absolute, 32, &readable, &why);
    if (!readable) {
        *error = why.isEmpty() ? u"%1 cannot be read."_s.arg(quotedPath(from)) : why;
        return false;
    }
    if (!jet::hasJetSignature(head)) {
        *error = u"%1 is not a Jet (Access) scene file; only those can be converted."_s.arg(quotedPath(absolute));
        return false;
    }
    const std::unique_ptr<JetScene> source = JetScene::open(from, error);
    if (!source)
        return false;
    const std::optional<GlobalRecord> global = source->readGlobal(error);
    if (!global)
        return false;
    std::vector<ItemRecord> items;
    if (!source->readItems(&items, error))
        return false;

    QStringList problems;
    listMalformed(global->malformed, kGlobalFieldCount, u"Global"_s, &problems);
    for (size_t i = 0; i < items.size(); ++i) {
        const QString where = items[i].malformed.contains(ItemField::Key)
                                  ? u"Item %1 in key order (its Key is unusable)"_s.arg(i + 1)
                                  : u"Item with Key %1"_s.arg(items[i].key);
        listMalformed(items[i].malformed, kItemFieldCount, where, &problems);
    }
    if (!problems.isEmpty()) {
        *error = u"%1 cannot be converted without losing values:\n%2"_s.arg(quotedPath(source->path()),
                                                                            problems.join(u'\n'));
        return false;
    }

    // Made under a temporary name and renamed once whole: a conversion stopped at any moment leaves
    // no file at `to`.
    const std::unique_ptr<TemporaryScene> made = TemporaryScene::create(to, error);
    if (!made)
        return false;
    bool ok = false;
    {
        // One transaction for the whole scene: a transaction per row would wait for the disk each time.
        const std::unique_ptr<SceneStore> store = SceneStore::open(made->path(), SceneStore::Mode::ReadWrite, error);
        ok = store && store->importScene(*global, items, error);
    }
    if (!ok) {
        // The temporary name means nothing to the user.
        error->replace(quotedPath(made->path()), quotedPath(made->target()));
        return false;
    }
    return made->commit(error);
}

} // namespace zem
