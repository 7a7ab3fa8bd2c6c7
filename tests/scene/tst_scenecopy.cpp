// Copies of scene files for the user to edit: everything the scene holds, under a name nothing has,
// never over a file, and nothing left behind when the copy cannot be made.
#include "scene/DbMapped.h"
#include "scene/SceneCopy.h"
#include "scene/SceneReader.h"
#include "scene/SceneStore.h"
#include "tests/support/CheckResult.h"
#include "tests/support/ReadOnlyFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace zem;
using zem::test::ReadOnlyFile;

namespace {

// Hidden entries are listed too, so a leftover temporary or journal file cannot go unnoticed under
// a dotted name.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// A scene with one picture item whose picture is embedded, in the journal mode asked for.
void makeScene(const QString& file, const char* journal)
{
    QVERIFY_OK(CreateSceneFile(ScenePath(file)));
    {
        // The inner block closes the store before the second connection opens, because SQLite
        // cannot change to or from the write-ahead log while another connection holds the file.
        auto store = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite);
        QVERIFY_OK(store);
        ItemRecord item;
        item.key = 7;
        item.itmType = 1;
        item.itmPicEmbedded = -1;
        // The length is given so that exactly these 27 bytes are stored. The first one is not
        // ASCII, so a copy that treated the picture as text would show.
        item.itmPicture = QByteArray("\x89PNG embedded picture bytes", 27);
        QVERIFY_OK((*store)->addItem(item, {ItemField::ItmType, ItemField::ItmPicEmbedded, ItemField::ItmPicture}));
    }
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    // WAL mode is recorded in the file itself and outlasts this connection, so the copy starts
    // from a source that is still marked for it.
    QCOMPARE(sqlite3_exec(db, (QByteArray("PRAGMA journal_mode = ") + journal).constData(), nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);
}

} // namespace

// Each test builds its files in a temporary folder of its own, so none depends on another having
// run.
class TestSceneCopy : public QObject {
    Q_OBJECT
private slots:
    void copyHoldsEverythingUnderAFreeName_data();
    void copyHoldsEverythingUnderAFreeName();
    void whatCannotBeCopiedLeavesNothing();
    void readOnlyScenes();
};

void TestSceneCopy::copyHoldsEverythingUnderAFreeName_data()
{
    QTest::addColumn<QByteArray>("journal");
    QTest::newRow("rollback journal") << QByteArray("DELETE");
    QTest::newRow("write-ahead log") << QByteArray("WAL");
}

void TestSceneCopy::copyHoldsEverythingUnderAFreeName()
{
    QFETCH(QByteArray, journal);
    QTemporaryDir dir;
    const QString source = dir.filePath(u"demo.zem"_s);
    makeScene(source, journal.constData());
    const QString folder = dir.filePath(u"scenes"_s);
    QVERIFY(QDir().mkpath(folder));
    // A file that already has the third name stays as it is.
    QFile decoy(folder + u"/demo (3).zem"_s);
    QVERIFY(decoy.open(QIODevice::WriteOnly) && decoy.write("mine") == 4);
    // Closing flushes the four bytes to disk before any copy looks at the folder, and lets the
    // file be reopened for reading at the end.
    decoy.close();

    QStringList names;
    // The same source is copied three times into one folder. The first takes the plain name, the
    // second gets (2), and the third has to pass over the decoy's (3) and gets (4).
    for (int i = 0; i < 3; ++i) {
        const Result<ScenePath> copy = copySceneFile(ScenePath(source), folder);
        QVERIFY_OK(copy);
        names.append(copy->fileName());
        auto reader = openSceneForReading(*copy);
        QVERIFY_OK(reader);
        const Result<std::vector<ItemRecord>> items = (*reader)->readItems();
        QVERIFY_OK(items);
        QCOMPARE(items->size(), size_t(1));
        QCOMPARE(items->front().key, 7);
        // A missing picture becomes an empty array, so it fails the comparison instead of
        // throwing.
        QCOMPARE(items->front().itmPicture.value_or(QByteArray()), QByteArray("\x89PNG embedded picture bytes", 27));
        // The editor writes with the rollback journal: no side files beside the copy.
        QFile head(copy->text());
        QVERIFY(head.open(QIODevice::ReadOnly));
        // Byte 18 of an SQLite header is the write version: 1 for a rollback journal, 2 for a
        // write-ahead log. In the WAL row the source holds 2, so the copy must have been changed.
        QCOMPARE(int(head.read(20).at(18)), 1);
    }
    QCOMPARE(names, (QStringList{u"demo.zem"_s, u"demo (2).zem"_s, u"demo (4).zem"_s}));
    QVERIFY(decoy.open(QIODevice::ReadOnly));
    QCOMPARE(decoy.readAll(), QByteArray("mine"));
    // The full listing also shows that no side file stayed behind. The numbered names sort first
    // because a space comes before a dot.
    QCOMPARE(entries(folder), (QStringList{u"demo (2).zem"_s, u"demo (3).zem"_s, u"demo (4).zem"_s, u"demo.zem"_s}));
}

// Tries a source that is no database, a source that does not exist and a target folder that does
// not exist. Each error must name the file or folder at fault.
void TestSceneCopy::whatCannotBeCopiedLeavesNothing()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"scenes"_s);
    QVERIFY(QDir().mkpath(folder));
    QFile text(dir.filePath(u"notes.zem"_s));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a scene") > 0);
    text.close();
    QVERIFY_FAILS(copySceneFile(ScenePath(text.fileName()), folder), u"notes.zem"_s);
    QVERIFY_FAILS(copySceneFile(ScenePath(dir.filePath(u"gone.zem"_s)), folder), u"gone.zem"_s);
    const QString source = dir.filePath(u"demo.zem"_s);
    makeScene(source, "DELETE");
    QVERIFY_FAILS(copySceneFile(ScenePath(source), dir.filePath(u"no such folder"_s)), u"no such folder"_s);
    // Covers the first two attempts, which were aimed at this folder. The third was aimed at one
    // that does not exist.
    QVERIFY(entries(folder).isEmpty());
}

void TestSceneCopy::readOnlyScenes()
{
    QTemporaryDir dir;
    const QString scene = dir.filePath(u"demo.zem"_s);
    makeScene(scene, "DELETE");
    // The same scene is asked about before and after locking, so the later answer can only come
    // from the lock.
    QVERIFY(!isReadOnlySceneFile(ScenePath(scene)));
    QFile text(dir.filePath(u"notes.zem"_s));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a scene") > 0);
    text.close();
    const ReadOnlyFile lockedText(text.fileName());
    // Only scene files count: what the editor copies itself, or refuses, is left to it.
    QVERIFY(!isReadOnlySceneFile(ScenePath(text.fileName())));
    const ReadOnlyFile locked(scene);
    // Without a working lock the scene is still writable and the last check would prove nothing,
    // so the test is skipped rather than failed.
    if (!locked.ok())
        QSKIP("no file can be made read-only for this user here (root without CAP_LINUX_IMMUTABLE?)");
    QVERIFY(isReadOnlySceneFile(ScenePath(scene)));
}

QTEST_MAIN(TestSceneCopy)
#include "tst_scenecopy.moc"
