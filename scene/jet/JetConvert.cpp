#include "scene/jet/JetConvert.h"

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

Result<void> convertJetScene(const ScenePath& from, const ScenePath& to)
{
    if (from.isEmpty())
        return Failure{u"No scene file was named."_s, FailureCause::Missing};
    if (Result<void> regular = checkRegularFile(from); !regular)
        return regular;
    const Result<QByteArray> head = readFileHead(from, 32);
    if (!head)
        return head.failure();
    if (!jet::hasJetSignature(*head))
        return Failure{u"%1 is not a Jet (Access) scene file; only those can be converted."_s.arg(from.quoted()),
                       FailureCause::NotAScene};
    Result<std::unique_ptr<JetScene>> opened = JetScene::open(from);
    if (!opened)
        return opened.failure();
    const std::unique_ptr<JetScene> source = std::move(*opened);
    const Result<GlobalRecord> global = source->readGlobal();
    if (!global)
        return global.failure();
    Result<std::vector<ItemRecord>> read = source->readItems();
    if (!read)
        return read.failure();
    const std::vector<ItemRecord> items = std::move(*read);

    QStringList problems;
    listMalformed(global->malformed, kGlobalFieldCount, u"Global"_s, &problems);
    for (size_t i = 0; i < items.size(); ++i) {
        const QString where = items[i].malformed.contains(ItemField::Key)
                                  ? u"Item %1 in key order (its Key is unusable)"_s.arg(i + 1)
                                  : u"Item with Key %1"_s.arg(items[i].key);
        listMalformed(items[i].malformed, kItemFieldCount, where, &problems);
    }
    if (!problems.isEmpty())
        return Failure{
            u"%1 cannot be converted without losing values:\n%2"_s.arg(source->path().quoted(), problems.join(u'\n'))};

    // Made under a temporary name and renamed once whole: a conversion stopped at any moment leaves
    // no file at `to`.
    Result<std::unique_ptr<TemporaryScene>> made = TemporaryScene::create(to);
    if (!made)
        return made.failure();
    const TemporaryScene& temporary = **made;
    Result<void> imported;
    {
        // One transaction for the whole scene: a transaction per row would wait for the disk each time.
        Result<std::unique_ptr<SceneStore>> store = SceneStore::open(temporary.path(), SceneStore::Mode::ReadWrite);
        imported = store ? (*store)->importScene(*global, items) : Result<void>(store.failure());
    }
    if (!imported) {
        // The temporary name means nothing to the user.
        Failure failure = imported.failure();
        failure.text.replace(temporary.path().quoted(), to.quoted());
        return failure;
    }
    return (*made)->commit();
}

} // namespace zem
