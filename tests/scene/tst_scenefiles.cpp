// How scene files are reached on disk: names that are not UTF-8, files in write-ahead mode, rows of
// large values, and what lies beside a file where SQLite keeps its journal.
#include "scene/DbMapped.h"
#include "scene/NativePath.h"
#include "scene/SceneReader.h"
#include "scene/SceneStore.h"
#include "scene/SceneUpgrade.h"
#include "scene/TemporaryScene.h"
#include "tests/support/CheckResult.h"
#include "tests/support/FifoGuard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// Hidden names are listed too, so a leftover that starts with a dot, such as a temporary file,
// shows up. Sorting by name lets callers compare the result with a literal list.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The name is taken as raw bytes and goes straight to lstat, without a decoding step that could
// change it. A link counts as present even when its target is not there.
bool exists(const QByteArray& native)
{
    struct stat info {};
    return ::lstat(native.constData(), &info) == 0;
}

bool exec(sqlite3* db, const char* sql)
{
    // One call may carry several statements separated by semicolons. SQLite stops at the first
    // that fails, and the result is then false.
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The journal mode the file's header gives: 2 in bytes 18 and 19 for write-ahead, 1 for the rollback journal.
int headerJournal(const QString& file)
{
    QFile f(file);
    // Needs a file of at least 19 bytes, as any SQLite database with content has. A file that
    // cannot be opened gives -1, which matches neither journal mode.
    return f.open(QIODevice::ReadOnly) ? int(f.read(20).at(18)) : -1;
}

// 64 bits wide, so sizes derived from it do not overflow: 64 * kMiB + 1 is 67108865.
constexpr qint64 kMiB = 1024 * 1024;

// A failed open gives a marker text instead of an empty array, so it cannot pass for an empty file
// in a comparison.
QByteArray contentsOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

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
    void journalThatIsNoFileNeverBlocks_data();
    void journalThatIsNoFileNeverBlocks();
    void newFileLeavesWhatIsBesideItsName_data();
    void newFileLeavesWhatIsBesideItsName();
    void halfDoneChangeNamesItsProgram();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Held by pointer so that init can replace it. The old folder and what is in it are deleted
    // when its object goes.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSceneFiles::init()
{
    // Qt Test calls init before each test function and again before each data row, so file names
    // such as new.zem can be used again without meeting an earlier row's files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSceneFiles::nativePathsKeepEveryByte_data()
{
    QTest::addColumn<QByteArray>("native");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("ASCII") << QByteArray("/home/ann/scene.zem") << true;
    // Sequences of two, three and four bytes, one of each length that UTF-8 has beyond ASCII.
    QTest::newRow("UTF-8") << QByteArray("/tmp/sc\xc3\xa8ne \xe2\x98\x83 \xf0\x9f\x98\x80.zem") << true;
    // In UTF-8, 0xE9 announces two continuation bytes, but the letter n follows.
    QTest::newRow("Latin-1 byte") << QByteArray("/tmp/sc\xe9ne.zem") << false;
    QTest::newRow("lone continuation bytes") << QByteArray("\x80\xbf/x") << false;
    // 0xE2 needs two continuation bytes and the name ends after one.
    QTest::newRow("sequence cut short") << QByteArray("/tmp/\xe2\x98") << false;
    // 0xC0 0xAF would give 0x2F, the slash, in two bytes where one is enough. UTF-8 forbids such
    // overlong forms, so it must not turn into a path separator.
    QTest::newRow("overlong slash") << QByteArray("/tmp/\xc0\xaf.zem") << false;
    // These three bytes work out as U+DCE9, a low surrogate, which UTF-8 may not encode.
    QTest::newRow("encoded surrogate") << QByteArray("/tmp/\xed\xb3\xa9") << false;
    // These four bytes work out as U+110000, one past the last code point.
    QTest::newRow("beyond U+10FFFF") << QByteArray("/tmp/\xf4\x90\x80\x80") << false;
    // The 128 bytes from 0x80 to 0xff in a row. The counter is an int because a signed char could
    // not hold these values and the loop would not end as written.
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
    // The round trip must be exact for valid and invalid names alike, since the decoded text is
    // all that is kept of a name until the file is opened.
    QCOMPARE(encodeNativePath(path), native);
    // Valid names decode as Qt decodes them, and no two names decode alike.
    if (utf8)
        QCOMPARE(path, QFile::decodeName(native));
    else
        QVERIFY(path != QFile::decodeName(native));
    // A path that Qt itself decoded must encode to the same bytes, so ordinary QStrings can be
    // passed in without knowing where they came from.
    QCOMPARE(encodeNativePath(QFile::decodeName("/tmp/\xc3\xa9t\xc3\xa9")), QByteArray("/tmp/\xc3\xa9t\xc3\xa9"));
}

void TestSceneFiles::sceneWithNameThatIsNotUtf8()
{
    // Folder and file name are put together as bytes, because a QString would have to be decoded
    // first, which is what is being tested. Both parts hold Latin-1 bytes, so the folder is
    // covered as well as the name.
    const QByteArray folder = QFile::encodeName(m_dir->path()) + "/d\xe9j\xe0";
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    const QByteArray native = folder + "/sc\xe8ne\xff.zem";
    const QString file = decodeNativePath(native);
    // Made in format 1, so that the upgrade further down starts from an older format.
    QVERIFY_OK(CreateSceneFile(ScenePath(file), 1));
    QVERIFY(exists(native));

    auto storeOpened = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite);
    QVERIFY_OK(storeOpened);
    auto& store = *storeOpened;
    QCOMPARE(store->path().text(), file);
    // The variable is a reference to the pointer inside storeOpened, so this closes the file now
    // and not at the end of the function. The upgrade then finds no other handle on it.
    store.reset();
    QVERIFY_OK(upgradeSceneFile(ScenePath(file)));
    QVERIFY_OK(openSceneForReading(ScenePath(file)));

    // A relative name from a working folder that is not UTF-8 either.
    char* previous = ::getcwd(nullptr, 0);
    QCOMPARE(::chdir(folder.constData()), 0);
    // The path object is made while the folder is current and compared only after the working
    // folder is set back. It passes only if the relative name is made absolute at construction.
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
    // The text is encoded back to bytes before the search, since the decoded form of 0xff is not
    // what QFile::decodeName would give.
    QVERIFY2(encodeNativePath(gone.text()).contains(folder + "/gone\xff.zem\" does not exist"),
             qPrintable(gone.text()));
    // QFile::decodeName does not keep the invalid bytes, so this looks in the folder a plain Qt
    // call would have used. A folder that does not exist lists no files, which also gives 0.
    QCOMPARE(QDir(QFile::decodeName(folder)).entryList(QDir::Files).size(), 0); // nothing under a mangled name
}

void TestSceneFiles::walFileIsReadWithoutSideFiles()
{
    const QString file = path(u"wal.zem"_s);
    QVERIFY_OK(CreateSceneFile(ScenePath(file)));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    // The journal mode is stored in the file, so it outlasts this connection and the reader meets
    // it later.
    QVERIFY(exec(db, "PRAGMA journal_mode = WAL; INSERT INTO Items (Key, ItmString) VALUES (4, 'four');"));
    // Closing the last connection moves the log into the main file and deletes the -wal and -shm
    // files. Without this the checks below would find three names.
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
        // Checked while the reader is still open, because side files might be made on opening and
        // removed again on closing. The same check after the block covers what closing leaves.
        QCOMPARE(entries(m_dir->path()), QStringList{u"wal.zem"_s});
    }
    QCOMPARE(entries(m_dir->path()), QStringList{u"wal.zem"_s});
    // The folder must be writable again for the store to be opened for writing and for the
    // temporary folder to be removed.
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
    // With automatic checkpoints off, the new row stays in the -wal file and the main file does
    // not have it.
    QVERIFY(exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                     "INSERT INTO Items (Key, ItmString) VALUES (9, 'only in the wal');"));
    // Both copies must be made before the connection closes, since closing moves the log into
    // busy.zem and deletes busy.zem-wal.
    QVERIFY(QFile::copy(file, copy));
    QVERIFY(QFile::copy(file + u"-wal"_s, copy + u"-wal"_s));
    sqlite3_close(db);
    QCOMPARE(entries(m_dir->path()), (QStringList{u"busy.zem"_s, u"copy.zem"_s, u"copy.zem-wal"_s}));

    const Result<std::unique_ptr<SceneReader>> refused = openSceneForReading(ScenePath(copy));
    // Reading the main file alone would silently miss the row with key 9, so the reader has to
    // refuse where it accepted the finished file of the test before.
    QVERIFY_FAILS(refused, u"\"%1\" is in write-ahead (WAL) mode"_s.arg(copy));
    QVERIFY2(refused.text().contains(u"Run \"zemscene upgrade %1\""_s.arg(copy)), qPrintable(refused.text()));
    // The refused open has neither consumed the log nor added a -shm file.
    QCOMPARE(entries(m_dir->path()), (QStringList{u"busy.zem"_s, u"copy.zem"_s, u"copy.zem-wal"_s}));

    {
        auto storeOpened = SceneStore::open(ScenePath(copy), SceneStore::Mode::ReadWrite);
        QVERIFY_OK(storeOpened);
        auto& store = *storeOpened;
        // Opening for writing took the pending row over from the log, not just the main file's
        // older state.
        QCOMPARE(store->findItem(9)->value().itmString, std::optional<QString>(u"only in the wal"_s));
    }
    // After the block the store is closed, the header says rollback journal and the log is gone,
    // so the reader accepts the same file that it refused above.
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
    // Three values of 25 MiB make a row of 75 MiB, against a limit of 64 MiB for one value.
    // SQLite's own length limit applies to a whole row too, so it cannot simply be set to the
    // field limit.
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
    // The last byte of the last value shows that it was read to its end and not mixed up with the
    // a and b values before it.
    QCOMPARE(items[0].itmLPicture->back(), 'c');
}

void TestSceneFiles::valueOverTheLimitIsRefusedByName()
{
    const QString file = path(u"over.zem"_s);
    QVERIFY_OK(CreateSceneFile(ScenePath(file)));
    auto storeOpened = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite);
    QVERIFY_OK(storeOpened);
    auto& store = *storeOpened;
    // One byte more than the limit: 64 * 1048576 + 1 = 67108865.
    const QByteArray over(64 * kMiB + 1, 'x');
    ItemRecord item;
    item.key = 7;
    item.itmHPicture = over;
    QVERIFY_FAILS(store->addItem(item, {ItemField::ItmHPicture}),
                  u"ItmHPicture of the Items row with Key 7 holds 67108865 bytes; a field holds at most "
                  "67108864 bytes (64 MiB)."_s);
    item.itmHPicture.reset();
    // The same key is accepted now, which also shows that the refused call left no row behind. The
    // updates below need this row to exist.
    QVERIFY_OK(store->addItem(item, {}));
    item.itmLPicture = over;
    QVERIFY_FAILS(store->updateItem(7, item, {ItemField::ItmLPicture}), u"ItmLPicture of the Items row with Key 7"_s);
    GlobalRecord global;
    global.bgPic = over;
    QVERIFY_FAILS(store->updateGlobal(global, {GlobalField::BGPic}), u"BGPic of the Global row holds 67108865 bytes"_s);
    global.bgPic.reset();
    // The limit is counted in UTF-8 bytes, not characters: 33554433 characters of two bytes are
    // 67108866 bytes, although the character count is only about half the limit.
    global.sceneInfo = QString(64 * kMiB / 2 + 1, u'\u00e9'); // two bytes each in UTF-8
    QVERIFY_FAILS(store->updateGlobal(global, {GlobalField::SceneInfo}),
                  u"SceneInfo of the Global row holds 67108866 bytes"_s);
    store.reset();

    // Written by another tool anyway: read as a value out of range, never allocated.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    // zeroblob makes the value inside SQLite, one byte over the limit, through a connection that
    // does not have the store's checks.
    QVERIFY(exec(db, "UPDATE Items SET ItmPicture = zeroblob(67108865), ItmPath = 'kept' WHERE Key = 7"));
    sqlite3_close(db);
    auto readerOpened = openSceneForReading(ScenePath(file));
    QVERIFY_OK(readerOpened);
    auto& reader = *readerOpened;
    const Result<std::vector<ItemRecord>> itemsRead = reader->readItems();
    QVERIFY_OK(itemsRead);
    const std::vector<ItemRecord>& items = *itemsRead;
    // Only the oversized field is marked and left unset. The rest of the row stays usable, as
    // ItmPath shows.
    QCOMPARE(items[0].malformed, ItemFields{ItemField::ItmPicture});
    QVERIFY(!items[0].itmPicture);
    QCOMPARE(items[0].itmPath, std::optional<QString>(u"kept"_s));
}

// The tests defined below this macro still run: Qt Test finds them through the slots declared in
// the class, so the place of their definitions does not matter.
QTEST_GUILESS_MAIN(TestSceneFiles)
#include "tst_scenefiles.moc"

void TestSceneFiles::journalThatIsNoFileNeverBlocks_data()
{
    QTest::addColumn<bool>("writing");
    QTest::newRow("reading") << false;
    QTest::newRow("writing") << true;
}

void TestSceneFiles::journalThatIsNoFileNeverBlocks()
{
    // The FIFO appears once the file is open, past every check made before opening it.
    QFETCH(bool, writing);
    const ScenePath file(path(u"scene.zem"_s));
    QVERIFY_OK(CreateSceneFile(file));
    // The store has to be open before the FIFO is made. Otherwise the open itself would meet the
    // pipe and the later read or write would go untested.
    auto opened = SceneStore::open(file, writing ? SceneStore::Mode::ReadWrite : SceneStore::Mode::ReadOnly);
    QVERIFY_OK(opened);
    SceneStore& store = **opened;
    const QByteArray fifo = file.native() + "-journal";
    // Opening a FIFO waits until its other end is opened too, so a call that opened this one as a
    // journal would hang.
    QCOMPARE(::mkfifo(fifo.constData(), 0644), 0);
    test::FifoGuard guard({fifo});
    GlobalRecord values;
    values.sceneInfo = u"changed"_s;
    // The two calls return different Result types. Taking the failure from each gives both
    // branches one type.
    const Failure failure =
        writing ? store.updateGlobal(values, {GlobalField::SceneInfo}).failure() : store.readGlobal().failure();
    QVERIFY(!guard.released());
    QVERIFY2(failure.text.contains(u"\"%1-journal\" is a named pipe, not a file"_s.arg(file.text())),
             qPrintable(failure.text));
    struct stat info {};
    // The pipe must be neither deleted nor replaced by a real journal.
    QVERIFY(::lstat(fifo.constData(), &info) == 0 && S_ISFIFO(info.st_mode));
}

void TestSceneFiles::newFileLeavesWhatIsBesideItsName_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("kind");
    QTest::newRow("a journal with data") << u"-journal"_s << u"file"_s;
    QTest::newRow("a FIFO at the journal") << u"-journal"_s << u"fifo"_s;
    QTest::newRow("a link at the journal") << u"-journal"_s << u"link"_s;
    QTest::newRow("a write-ahead log") << u"-wal"_s << u"file"_s;
}

void TestSceneFiles::newFileLeavesWhatIsBesideItsName()
{
    QFETCH(QString, suffix);
    QFETCH(QString, kind);
    const QString file = path(u"new.zem"_s);
    const QString side = file + suffix;
    // One source for two kinds: it is copied to make a real side file, or serves as the target of
    // the link.
    const QString data = path(u"data"_s);
    {
        QFile f(data);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'j'));
    }
    if (kind == u"file")
        QVERIFY(QFile::copy(data, side));
    else if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(side).constData(), 0644), 0);
    else
        QVERIFY(QFile::link(data, side));
    test::FifoGuard guard({QFile::encodeName(side)});
    const Result<void> created = CreateSceneFile(ScenePath(file));
    QVERIFY(!guard.released());
    // The refusal names the side file, not the scene, because that is what the user has to move
    // away. SQLite would otherwise take a leftover journal or log as belonging to the new file.
    QVERIFY_FAILS(created, u"\"%1\" is already there"_s.arg(side));
    QVERIFY(!QFile::exists(file));
    struct stat info {};
    QCOMPARE(::lstat(QFile::encodeName(side).constData(), &info), 0);
    if (kind == u"fifo")
        QVERIFY(S_ISFIFO(info.st_mode));
    else
        QCOMPARE(contentsOf(side), QByteArray(2048, 'j'));
}

void TestSceneFiles::halfDoneChangeNamesItsProgram()
{
    // A copy taken in the middle of a large change: the file, its journal, and what was beside it.
    const QString file = path(u"changing.zem"_s);
    QVERIFY_OK(CreateSceneFile(ScenePath(file)));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    // A cache of one page forces changed pages out to the file before the commit. The 200 rows
    // carry 400000 bytes of pictures, so the file is half-changed on disk and the journal holds
    // what is needed to undo it.
    QVERIFY(exec(db, "PRAGMA cache_size = 1; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                     "WHERE i < 200) INSERT INTO Items (Key, ItmPicture) SELECT i, zeroblob(2000) FROM n;"));
    // Copies the file together with its journal, as both are needed for a state that can be rolled
    // back. A failed QVERIFY in here leaves only the lambda, not the test.
    const auto copyAs = [&](const QString& name) {
        QVERIFY(QFile::copy(file, path(name)));
        QVERIFY(QFile::copy(file + u"-journal"_s, path(name) + u"-journal"_s));
    };
    copyAs(u"saving.zem"_s);
    copyAs(u"upgrading.zem"_s);
    copyAs(u".zemscene-convert-AbC123"_s);
    // Only after the copies are made: the rollback restores the original and ends its journal.
    exec(db, "ROLLBACK");
    sqlite3_close(db);
    {
        // This side file is the only difference between upgrading.zem and saving.zem, so it alone
        // must decide which program the message blames.
        QFile note(path(u"upgrading.zem-upgrading"_s));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("zemscene");
    }

    QVERIFY_FAILS(openSceneForReading(ScenePath(path(u"saving.zem"_s))),
                  u"the scene editor stopped in the middle of saving it"_s);
    QVERIFY_FAILS(openSceneForReading(ScenePath(path(u"upgrading.zem"_s))),
                  u"\"zemscene upgrade\" stopped in the middle of upgrading it"_s);
    // Here no note is needed, since the form of the file name tells whose work it is.
    QVERIFY_FAILS(openSceneForReading(ScenePath(path(u".zemscene-convert-AbC123"_s))),
                  u"unfinished work of a \"zemscene convert\""_s);
    // The text for leftovers goes by the name, so an upgrade that stopped is not taken for a
    // temporary scene.
    QCOMPARE(TemporaryScene::leftoverText(ScenePath(path(u"upgrading.zem"_s))), QString());

    // The upgrade run again undoes the half-done change first, and takes its note away.
    QVERIFY_OK(upgradeSceneFile(ScenePath(path(u"upgrading.zem"_s))));
    QVERIFY(!QFile::exists(path(u"upgrading.zem-upgrading"_s)));
    QVERIFY_OK(openSceneForReading(ScenePath(path(u"upgrading.zem"_s))));
}
