/*
 * Turns a Jet scene into a new SQLite scene by reading the whole source into memory and checking
 * it before the target is touched, so a failure up to that point has nothing to clean up.
 * Afterwards the new file's identity is remembered, the records are imported through a SceneStore,
 * and the file is removed again if that import fails.
 */
#include "scene/jet/JetConvert.h"

#include "scene/DbMapped.h"
#include "scene/NativePath.h"
#include "scene/SceneFiles.h"
#include "scene/SceneStore.h"
#include "scene/jet/JetHeader.h"
#include "scene/jet/JetScene.h"

#include <sys/stat.h>
#include <unistd.h>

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

// Removes the file this conversion created, and only that one: if anything replaced it meanwhile,
// it stays.
class CreatedFile {
public:
    // Remembers device and inode, which together identify a file whatever its name; lstat does not
    // follow a symbolic link. If the file cannot be examined, m_known stays false and remove()
    // does nothing.
    explicit CreatedFile(const QString& path) : m_native(encodeNativePath(path))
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

bool convertJetScene(const QString& from, const QString& to, QString* error)
{
    const QString absolute = absoluteScenePath(from);
    QString why;
    bool readable = false;
    // The 32 bytes cover the signature, which ends at byte 18. With an empty path or a failed
    // check readFileHead is not called, so readable stays false and the next test reports it.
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
        // A malformed Key cannot name the item, so its place does: items[0] becomes Item 1.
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

    if (!CreateSceneFile(to, error))
        return false;
    const QString target = absoluteScenePath(to);
    const CreatedFile created(target);
    bool ok = false;
    {
        // One transaction for the whole scene: a transaction per row would wait for the disk each time.
        const std::unique_ptr<SceneStore> store = SceneStore::open(target, SceneStore::Mode::ReadWrite, error);
        ok = store && store->importScene(*global, items, error);
    }
    // The store's block has ended by now, so the store is destroyed before the file is unlinked.
    if (!ok)
        created.remove();
    return ok;
}

} // namespace zem
