// How scene files are reached on disk: names that are not UTF-8, files in write-ahead mode, and rows
// of large values.
#include "scene/DbMapped.h"
#include "scene/NativePath.h"
#include "scene/SceneReader.h"
#include "scene/SceneStore.h"
#include "scene/SceneUpgrade.h"
#include "tests/support/CheckResult.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

bool exists(const QByteArray& native)
{
    struct stat info {};
    return ::lstat(native.constData(), &info) == 0;
}

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The journal mode the file's header gives: 2 in bytes 18 and 19 for write-ahead, 1 for the rollback journal.
int headerJournal(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? int(f.read(20).at(18)) : -1;
}

constexpr qint64 kMiB = 1024 * 1024;

} // namespace

class TestSceneFiles : public QObject {
    Q_OBJECT

private slots:
    void init();
    void nativePathsKeepEveryByte_data();
    void nativePathsKeepEveryByte();
    void sceneWithNameThatIsNotUtf8();
    void walFileIsReadWithoutSideFiles();
    void walFileWithPendingChanges();
    void rowOfLargeValuesFits();
    void valueOverTheLimitIsRefusedByName();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSceneFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSceneFiles::nativePathsKeepEveryByte_data()
{
    QTest::addColumn<QByteArray>("native");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("ASCII") << QByteArray("/home/ann/scene.zem") << true;
    QTest::newRow("UTF-8") << QByteArray("/tmp/sc\xc3\xa8ne \xe2\x98\x83 \xf0\x9f\x98\x80.zem") << true;
    QTest::newRow("Latin-1 byte") << QByteArray("/tmp/sc\xe9ne.zem") << false;
    QTest::newRow("lone continuation bytes") << QByteArray("\x80\xbf/x") << false;
    QTest::newRow("sequence cut short") << QByteArray("/tmp/\xe2\x98") << false;
    QTest::newRow("overlong slash") << QByteArray("/tmp/\xc0\xaf.zem") << false;
    QTest::newRow("encoded surrogate") << QByteArray("/tmp/\xed\xb3\xa9") << false;
    QTest::newRow("beyond U+10FFFF") << QByteArray("/tmp/\xf4\x90\x80\x80") << false;
    QTest::newRow("every high byte") << [] {
        QByteArray all;
        for (int b = 0x80; b <= 0xff; ++b)
            all += char(b);
        return all;
    }() << false;
}

void TestSceneFiles::nativePathsKeepEveryByte()
{
    QFETCH(QByteArray, native);
    QFETCH(bool, utf8);
    const QString path = decodeNativePath(native);
    QCOMPARE(encodeNativePath(path), native);
    // Valid names decode as Qt decodes them, and no two names decode alike.
    if (utf8)
        QCOMPARE(path, QFile::decodeName(native));
    else
        QVERIFY(path != QFile::decodeName(native));
    QCOMPARE(encodeNativePath(QFile::decodeName("/tmp/\xc3\xa9t\xc3\xa9")), QByteArray("/tmp/\xc3\xa9t\xc3\xa9"));
}

void TestSceneFiles::sceneWithNameThatIsNotUtf8()
{
    const QByteArray folder = QFile::encodeName(m_dir->path()) + "/d\xe9j\xe0";
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    const QByteArray native = folder + "/sc\xe8ne\xff.zem";
    const QString file = decodeNativePath(native);
    QVERIFY_OK(CreateSceneFile(ScenePath(file), 1));
    QVERIFY(exists(native));

    auto storeOpened = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite);
    QVERIFY_OK(storeOpened);
    auto& store = *storeOpened;
    QCOMPARE(store->path().text(), file);
    store.reset();
    QVERIFY_OK(upgradeSceneFile(ScenePath(file)));
    QVERIFY_OK(openSceneForReading(ScenePath(file)));

    // A relative name from a working folder that is not UTF-8 either.
    char* previous = ::getcwd(nullptr, 0);
    QCOMPARE(::chdir(folder.constData()), 0);
    const ScenePath relative(decodeNativePath("sc\xe8ne\xff.zem"));
    QCOMPARE(::chdir(previous), 0);
    std::free(previous);
    QCOMPARE(relative.native(), native);
    QVERIFY_OK(openSceneForReading(relative));

    // The message for a missing file names it with its own bytes.
    const Result<std::unique_ptr<SceneReader>> gone =
        openSceneForReading(ScenePath(decodeNativePath(folder + "/gone\xff.zem")));
    QVERIFY(!gone);
    QCOMPARE(gone.cause(), FailureCause::Missing);
    QVERIFY2(encodeNativePath(gone.text()).contains(folder + "/gone\xff.zem\" does not exist"),
             qPrintable(gone.text()));
    QCOMPARE(QDir(QFile::decodeName(folder)).entryList(QDir::Files).size(), 0); // nothing under a mangled name
}

void TestSceneFiles::walFileIsReadWithoutSideFiles()
{
    const QString file = path(u"wal.zem"_s);
    QVERIFY_OK(CreateSceneFile(ScenePath(file)));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    QVERIFY(exec(db, "PRAGMA journal_mode = WAL; INSERT INTO Items (Key, ItmString) VALUES (4, 'four');"));
    sqlite3_close(db);
    QCOMPARE(headerJournal(file), 2);
    QCOMPARE(entries(m_dir->path()), QStringList{u"wal.zem"_s});

    // Also where the folder cannot be written (root may write anyway; the file is read the same way).
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    {
        auto readerOpened = openSceneForReading(ScenePath(file));
        QVERIFY_OK(readerOpened);
        auto& reader = *readerOpened;
        const Result<std::vector<ItemRecord>> itemsRead = reader->readItems();
        QVERIFY_OK(itemsRead);
        const std::vector<ItemRecord>& items = *itemsRead;
        QCOMPARE(items.size(), std::size_t(1));
        QCOMPARE(items[0].itmString, std::optional<QString>(u"four"_s));
        QCOMPARE(entries(m_dir->path()), QStringList{u"wal.zem"_s});
    }
    QCOMPARE(entries(m_dir->path()), QStringList{u"wal.zem"_s});
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // Opening for writing, as the editor does, returns it to the rollback journal.
    QVERIFY_OK(SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite));
    QCOMPARE(headerJournal(file), 1);
    QCOMPARE(entries(m_dir->path()), QStringList{u"wal.zem"_s});
}

void TestSceneFiles::walFileWithPendingChanges()
{
    // A copy of a file and its -wal taken while another program had written to it in WAL mode.
    const QString file = path(u"busy.zem"_s);
    const QString copy = path(u"copy.zem"_s);
    QVERIFY_OK(CreateSceneFile(ScenePath(file)));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    QVERIFY(exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                     "INSERT INTO Items (Key, ItmString) VALUES (9, 'only in the wal');"));
    QVERIFY(QFile::copy(file, copy));
    QVERIFY(QFile::copy(file + u"-wal"_s, copy + u"-wal"_s));
    sqlite3_close(db);
    QCOMPARE(entries(m_dir->path()), (QStringList{u"busy.zem"_s, u"copy.zem"_s, u"copy.zem-wal"_s}));

    const Result<std::unique_ptr<SceneReader>> refused = openSceneForReading(ScenePath(copy));
    QVERIFY_FAILS(refused, u"\"%1\" is in write-ahead (WAL) mode"_s.arg(copy));
    QVERIFY2(refused.text().contains(u"Run \"zemscene upgrade %1\""_s.arg(copy)), qPrintable(refused.text()));
    QCOMPARE(entries(m_dir->path()), (QStringList{u"busy.zem"_s, u"copy.zem"_s, u"copy.zem-wal"_s}));

    {
        auto storeOpened = SceneStore::open(ScenePath(copy), SceneStore::Mode::ReadWrite);
        QVERIFY_OK(storeOpened);
        auto& store = *storeOpened;
        QCOMPARE(store->findItem(9)->value().itmString, std::optional<QString>(u"only in the wal"_s));
    }
    QCOMPARE(headerJournal(copy), 1);
    QCOMPARE(entries(m_dir->path()), (QStringList{u"busy.zem"_s, u"copy.zem"_s}));
    QVERIFY_OK(openSceneForReading(ScenePath(copy)));
}

void TestSceneFiles::rowOfLargeValuesFits()
{
    // Each value is under the limit; together they are more than one value may hold.
    const QString file = path(u"large.zem"_s);
    QVERIFY_OK(CreateSceneFile(ScenePath(file)));
    auto storeOpened = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite);
    QVERIFY_OK(storeOpened);
    auto& store = *storeOpened;
    ItemRecord item;
    item.key = 3;
    item.itmPicture = QByteArray(25 * kMiB, 'a');
    item.itmHPicture = QByteArray(25 * kMiB, 'b');
    item.itmLPicture = QByteArray(25 * kMiB, 'c');
    QVERIFY_OK(store->addItem(item, {ItemField::ItmPicture, ItemField::ItmHPicture, ItemField::ItmLPicture}));
    store.reset();
    auto readerOpened = openSceneForReading(ScenePath(file));
    QVERIFY_OK(readerOpened);
    auto& reader = *readerOpened;
    const Result<std::vector<ItemRecord>> itemsRead = reader->readItems();
    QVERIFY_OK(itemsRead);
    const std::vector<ItemRecord>& items = *itemsRead;
    QCOMPARE(items.size(), std::size_t(1));
    QVERIFY(items[0].malformed.isEmpty());
    QCOMPARE(items[0].itmLPicture->size(), 25 * kMiB);
    QCOMPARE(items[0].itmLPicture->back(), 'c');
}

void TestSceneFiles::valueOverTheLimitIsRefusedByName()
{
    const QString file = path(u"over.zem"_s);
    QVERIFY_OK(CreateSceneFile(ScenePath(file)));
    auto storeOpened = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite);
    QVERIFY_OK(storeOpened);
    auto& store = *storeOpened;
    const QByteArray over(64 * kMiB + 1, 'x');
    ItemRecord item;
    item.key = 7;
    item.itmHPicture = over;
    QVERIFY_FAILS(store->addItem(item, {ItemField::ItmHPicture}),
                  u"ItmHPicture of the Items row with Key 7 holds 67108865 bytes; a field holds at most "
                  "67108864 bytes (64 MiB)."_s);
    item.itmHPicture.reset();
    QVERIFY_OK(store->addItem(item, {}));
    item.itmLPicture = over;
    QVERIFY_FAILS(store->updateItem(7, item, {ItemField::ItmLPicture}), u"ItmLPicture of the Items row with Key 7"_s);
    GlobalRecord global;
    global.bgPic = over;
    QVERIFY_FAILS(store->updateGlobal(global, {GlobalField::BGPic}), u"BGPic of the Global row holds 67108865 bytes"_s);
    global.bgPic.reset();
    global.sceneInfo = QString(64 * kMiB / 2 + 1, u'\u00e9'); // two bytes each in UTF-8
    QVERIFY_FAILS(store->updateGlobal(global, {GlobalField::SceneInfo}),
                  u"SceneInfo of the Global row holds 67108866 bytes"_s);
    store.reset();

    // Written by another tool anyway: read as a value out of range, never allocated.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    QVERIFY(exec(db, "UPDATE Items SET ItmPicture = zeroblob(67108865), ItmPath = 'kept' WHERE Key = 7"));
    sqlite3_close(db);
    auto readerOpened = openSceneForReading(ScenePath(file));
    QVERIFY_OK(readerOpened);
    auto& reader = *readerOpened;
    const Result<std::vector<ItemRecord>> itemsRead = reader->readItems();
    QVERIFY_OK(itemsRead);
    const std::vector<ItemRecord>& items = *itemsRead;
    QCOMPARE(items[0].malformed, ItemFields{ItemField::ItmPicture});
    QVERIFY(!items[0].itmPicture);
    QCOMPARE(items[0].itmPath, std::optional<QString>(u"kept"_s));
}

QTEST_GUILESS_MAIN(TestSceneFiles)
#include "tst_scenefiles.moc"
