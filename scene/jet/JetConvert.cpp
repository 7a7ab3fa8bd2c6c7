#include "scene/jet/JetConvert.h"

#include "scene/SceneFiles.h"
#include "scene/SceneStore.h"
#include "scene/TemporaryScene.h"
#include "scene/jet/JetHeader.h"
#include "scene/jet/JetScene.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Appends one line for each field flagged in the set; Field values must run from 0 to count - 1
// for the loop to see them. Nothing stops at the first hit, so the user gets the full list.
template<typename Field>
void listMalformed(FieldSet<Field> malformed, int count, const QString& where, QStringList* problems)
{
    for (int i = 0; i < count; ++i) {
        if (malformed.contains(Field(i)))
            problems->append(
                u"%1: %2 holds a value no scene file can keep"_s.arg(where, QLatin1String(fieldDef(Field(i)).name)));
    }
}

// The items whose values no scene file can keep, named in the order of their Keys, as the file
// would list them; the rows themselves come in the order the source stores them.
class LossyItems {
public:
    void add(const ItemRecord& item)
    {
        if (item.malformed.isEmpty()) {
            m_keys.push_back(item.key);
            return;
        }
        m_lossy.push_back({item.key, m_keys.size(), item.malformed});
        m_keys.push_back(item.key);
    }
    bool isEmpty() const { return m_lossy.empty(); }

    QStringList problems() const
    {
        std::vector<Lossy> sorted = m_lossy;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Lossy& a, const Lossy& b) { return a.key < b.key; });
        QStringList problems;
        for (const Lossy& item : sorted) {
            const QString where = item.malformed.contains(ItemField::Key)
                                      ? u"Item %1 in key order (its Key is unusable)"_s.arg(keyOrder(item))
                                      : u"Item with Key %1"_s.arg(item.key);
            listMalformed(item.malformed, kItemFieldCount, where, &problems);
        }
        return problems;
    }

private:
    struct Lossy {
        qint32 key;
        size_t stored; // its place among the rows as they came
        ItemFields malformed;
    };

    // Its place, from 1, among all rows ordered by Key, rows of one Key in the order they came.
    size_t keyOrder(const Lossy& item) const
    {
        size_t before = 0;
        for (size_t i = 0; i < m_keys.size(); ++i)
            before += m_keys[i] < item.key || (m_keys[i] == item.key && i < item.stored);
        return before + 1;
    }

    std::vector<qint32> m_keys;
    std::vector<Lossy> m_lossy;
};

// Writes each item of source as it comes, until the first that would lose values; the rest are still
// read, so that every such item is named.
Result<void> copyItems(JetScene& source, const SceneStore::ItemWriter& write, LossyItems* lossy)
{
    Result<void> written;
    const Result<void> read = source.visitItems([&](ItemRecord& item) {
        lossy->add(item);
        if (lossy->isEmpty())
            written = write(item);
        return written.ok();
    });
    if (!read)
        return read;
    if (!lossy->isEmpty())
        return Failure{u"values would be lost"_s};
    return written;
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
    Result<std::unique_ptr<JetScene>> opened = JetScene::openStreamed(from);
    if (!opened)
        return opened.failure();
    const std::unique_ptr<JetScene> source = std::move(*opened);
    const Result<GlobalRecord> global = source->readGlobal();
    if (!global)
        return global.failure();

    // Made under a temporary name and renamed once whole: a conversion stopped at any moment leaves
    // no file at `to`.
    Result<std::unique_ptr<TemporaryScene>> made = TemporaryScene::create(to);
    if (!made)
        return made.failure();
    const TemporaryScene& temporary = **made;
    LossyItems lossy;
    Result<void> imported;
    {
        // One transaction for the whole scene: a transaction per row would wait for the disk each time.
        // The rows are copied as the source gives them, none held.
        Result<std::unique_ptr<SceneStore>> store = SceneStore::open(temporary.path(), SceneStore::Mode::ReadWrite);
        imported = !store ? Result<void>(store.failure())
                          : (*store)->importScene(*global, [&](const SceneStore::ItemWriter& write) {
                                return copyItems(*source, write, &lossy);
                            });
    }
    QStringList problems;
    listMalformed(global->malformed, kGlobalFieldCount, u"Global"_s, &problems);
    problems += lossy.problems();
    if (!problems.isEmpty())
        return Failure{
            u"%1 cannot be converted without losing values:\n%2"_s.arg(source->path().quoted(), problems.join(u'\n'))};
    if (!imported) {
        // The temporary name means nothing to the user.
        Failure failure = imported.failure();
        failure.text.replace(temporary.path().quoted(), to.quoted());
        return failure;
    }
    return (*made)->commit();
}

} // namespace zem
