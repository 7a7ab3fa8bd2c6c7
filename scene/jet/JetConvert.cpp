#include "scene/jet/JetConvert.h"

#include "scene/DbMapped.h"
#include "scene/SceneFiles.h"
#include "scene/SceneStore.h"
#include "scene/jet/JetHeader.h"
#include "scene/jet/JetScene.h"

#include <sys/stat.h>
#include <unistd.h>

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

// Removes the file this conversion created, and only that one: if anything replaced it meanwhile,
// it stays.
class CreatedFile {
public:
    explicit CreatedFile(const ScenePath& path) : m_native(path.native())
    {
        struct stat info {};
        m_known = ::lstat(m_native.constData(), &info) == 0;
        m_device = info.st_dev;
        m_inode = info.st_ino;
    }
    void remove() const
    {
        struct stat info {};
        if (m_known && ::lstat(m_native.constData(), &info) == 0 && info.st_dev == m_device && info.st_ino == m_inode) {
            ::unlink(m_native.constData());
            // A failed write may leave SQLite's journal beside it.
            ::unlink((m_native + "-journal").constData());
        }
    }

private:
    QByteArray m_native;
    bool m_known = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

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

    if (Result<void> created = CreateSceneFile(to); !created)
        return created;
    const CreatedFile created(to);
    Result<void> imported;
    {
        // One transaction for the whole scene: a transaction per row would wait for the disk each time.
        Result<std::unique_ptr<SceneStore>> store = SceneStore::open(to, SceneStore::Mode::ReadWrite);
        imported = store ? (*store)->importScene(*global, items) : Result<void>(store.failure());
    }
    if (!imported)
        created.remove();
    return imported;
}

} // namespace zem
