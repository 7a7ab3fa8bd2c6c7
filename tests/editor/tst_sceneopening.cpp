// What the start form does to a scene file before the design surface edits it: a format-1 file is
// upgraded (or, when it cannot be, edited as it is after a message), and the file is locked against a
// second editor for as long as this one runs, without holding up SQLite or the runtime.
// Other editors run as child processes: this program started again with --hold-lock.

#include "editor/Designmode.h"
#include "editor/SceneEditLock.h"
#include "editor/frmIntro.h"
#include "platform/dialogs/MessageBox.h"
#include "scene/DbMapped.h"
#include "scene/SceneStore.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"
#include "tests/support/CheckResult.h"
#include "tests/support/TestScenes.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// Every row of a table, each value quoted as SQLite quotes it (so a changed type shows), in rowid order.
QStringList rowsOf(const QString& path, const char* table)
{
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {u"cannot open"_s};
    }
    QByteArray select = "SELECT rowid";
    sqlite3_stmt* columns = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1)", -1, &columns, nullptr);
    sqlite3_bind_text(columns, 1, table, -1, SQLITE_STATIC);
    while (sqlite3_step(columns) == SQLITE_ROW)
        select +=
            QByteArray(" || '|' || quote(\"") + reinterpret_cast<const char*>(sqlite3_column_text(columns, 0)) + "\")";
    sqlite3_finalize(columns);
    select += QByteArray(" FROM ") + table + " ORDER BY rowid";
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, select.constData(), -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

bool execSql(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    const bool ok =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

int holdLockMain(const char* path)
{
    SceneEditLock::Outcome outcome = SceneEditLock::Outcome::NotLocked;
    QString error;
    const std::unique_ptr<SceneEditLock> lock =
        SceneEditLock::acquire(ScenePath::fromNative(QByteArray(path)), &outcome, &error);
    std::printf("%s\n", outcome == SceneEditLock::Outcome::Locked ? "locked" : "not locked");
    std::fflush(stdout);
    // Holds on until killed or its input closes.
    char buffer[16];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    return 0;
}

} // namespace

class TestSceneOpening : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        EditorTestEnvironment::setUp();
        m_test = std::make_unique<EditorTestContext>();
    }
    void cleanup() { EditorTestEnvironment::tearDown(); }

    void formatOneIsUpgradedOnOpen();
    void refusedUpgradeIsShownAndEditingGoesOn();
    void secondEditorIsRefused();
    void killedEditorLeavesNoLock();
    void lockHoldsUpNeitherSqliteNorReaders();
    void lockTellsWhenThePathNoLongerNamesTheFile();

private:
    EditorContext& context() { return m_test->context(); }
    // A format-1 scene with a hotspot, a picture item and an embedded background.
    QString formatOneScene(SceneFixture& fixture, const QString& name);

    std::unique_ptr<EditorTestContext> m_test;
};

QString TestSceneOpening::formatOneScene(SceneFixture& fixture, const QString& name)
{
    const QString scene = fixture.path(name);
    if (const Result<void> created = CreateSceneFile(ScenePath(scene), 1); !created)
        qFatal("%s", qPrintable(created.text()));
    GlobalRecord global;
    global.bgEmbedded = true;
    global.bgPic = SceneFixture::pictureBytes(QSize(8, 8), Qt::blue);
    global.bgColor = u"255"_s;
    fixture.setGlobal(scene, global, {GlobalField::BGEmbedded, GlobalField::BGPic, GlobalField::BGColor});
    fixture.addItem(scene, hotspotItem(1, -300, 200, 500, 400));
    ItemRecord picture = pictureItem(2, 1000, 1200, QString());
    picture.itmPicEmbedded = true;
    picture.itmPicture = SceneFixture::pictureBytes(QSize(20, 10), Qt::red);
    fixture.addItem(scene, picture);
    return scene;
}

void TestSceneOpening::formatOneIsUpgradedOnOpen()
{
    SceneFixture fixture;
    const QString scene = formatOneScene(fixture, u"old.zem"_s);
    const QStringList globalBefore = rowsOf(scene, "Global");
    const QStringList itemsBefore = rowsOf(scene, "Items");
    QCOMPARE(itemsBefore.size(), 2);

    frmIntro intro(context(), scene);
    intro.Form_Load();
    QVERIFY(intro.designmode());
    QVERIFY(MessageBox::takeRecords().isEmpty());
    QCOMPARE(intro.designmode()->document()->formatVersion(), 2);
    QCOMPARE(rowsOf(scene, "Global"), globalBefore);
    QCOMPARE(rowsOf(scene, "Items"), itemsBefore);

    // The wider range is there at once: an element beyond 16 bits is written on close.
    moveElement(*intro.designmode(), Family::objimage, 1, 40000, 200);
    intro.designmode()->close();
    QCOMPARE(fixture.item(scene, 1)->itmLeft, 40000);
}

void TestSceneOpening::refusedUpgradeIsShownAndEditingGoesOn()
{
    SceneFixture fixture;
    const QString scene = formatOneScene(fixture, u"trigger.zem"_s);
    // The upgrade keeps what it cannot rebuild the same way to itself: a trigger refuses it.
    QVERIFY(execSql(scene, "CREATE TRIGGER keep AFTER UPDATE ON Items BEGIN SELECT 1; END"));
    const QStringList itemsBefore = rowsOf(scene, "Items");

    frmIntro intro(context(), scene);
    intro.Form_Load();
    QVERIFY(intro.designmode());
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(scene), qPrintable(boxes[0].text));
    QVERIFY2(boxes[0].text.contains(u"cannot be upgraded"_s), qPrintable(boxes[0].text));
    QVERIFY2(boxes[0].text.contains(u"stays in its old format (format 1)"_s), qPrintable(boxes[0].text));
    QCOMPARE(intro.designmode()->document()->formatVersion(), 1);
    QCOMPARE(rowsOf(scene, "Items"), itemsBefore);

    // Edited as format 1: a place within 16 bits is written, one beyond them leaves only that row alone.
    moveElement(*intro.designmode(), Family::objimage, 1, 700, 800);
    moveElement(*intro.designmode(), Family::objimage, 2, 40000, 800);
    intro.designmode()->close();
    QCOMPARE(fixture.item(scene, 1)->itmLeft, 700);
    QCOMPARE(fixture.item(scene, 2)->itmLeft, 1000);
    QVERIFY(MessageBox::takeRecords().isEmpty());
    QCOMPARE(EditorTestEnvironment::endCalls(), QList<int>{0});
    std::unique_ptr<SceneStore> store = fixture.open(scene);
    QCOMPARE(store->formatVersion(), 1);
}

void TestSceneOpening::secondEditorIsRefused()
{
    SceneFixture fixture;
    const QString scene = fixture.createScene();
    fixture.addItem(scene, hotspotItem(1, 100, 100, 300, 300));
    frmIntro first(context(), scene);
    first.Form_Load();
    QVERIFY(first.designmode());

    EditorTestContext other;
    frmIntro second(other.context(), u"  "_s + scene);
    second.Form_Load();
    QVERIFY(!second.designmode());
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, SceneEditLock::heldElsewhereText(scene));
    QVERIFY(boxes[0].text.contains(u"is already being edited"_s));
    QCOMPARE(EditorTestEnvironment::endCalls(), QList<int>{1});

    // The first editor's layout is still the one that reaches the file.
    moveElement(*first.designmode(), Family::objimage, 1, 900, 100);
    first.designmode()->close();
    QCOMPARE(fixture.item(scene, 1)->itmLeft, 900);
}

void TestSceneOpening::killedEditorLeavesNoLock()
{
    SceneFixture fixture;
    const QString scene = fixture.createScene();
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QCoreApplication::applicationFilePath(), {u"--hold-lock"_s, scene});
    QVERIFY(holder.waitForStarted());
    QVERIFY(holder.waitForReadyRead(60000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));

    SceneEditLock::Outcome outcome = SceneEditLock::Outcome::Locked;
    QString error;
    QVERIFY(!SceneEditLock::acquire(ScenePath(scene), &outcome, &error));
    QCOMPARE(outcome, SceneEditLock::Outcome::HeldElsewhere);

    QCOMPARE(::kill(pid_t(holder.processId()), SIGKILL), 0);
    QVERIFY(holder.waitForFinished(60000));
    std::unique_ptr<SceneEditLock> lock = SceneEditLock::acquire(ScenePath(scene), &outcome, &error);
    QVERIFY(lock);
    QCOMPARE(outcome, SceneEditLock::Outcome::Locked);
    QVERIFY(lock->isLocked());
}

void TestSceneOpening::lockHoldsUpNeitherSqliteNorReaders()
{
    SceneFixture fixture;
    const QString scene = fixture.createScene();
    SceneEditLock::Outcome outcome = SceneEditLock::Outcome::NotLocked;
    QString error;
    std::unique_ptr<SceneEditLock> lock = SceneEditLock::acquire(ScenePath(scene), &outcome, &error);
    QCOMPARE(outcome, SceneEditLock::Outcome::Locked);

    // The editor's own connections write, and a reader in this process and one in another read, with
    // no wait for a lock.
    std::unique_ptr<SceneStore> writer = fixture.open(scene);
    QVERIFY_OK(writer->addItem(hotspotItem(1, 10, 20, 30, 40), {ItemField::ItmLeft}));
    std::unique_ptr<SceneStore> reader = test::openTestScene(scene, SceneStore::Mode::ReadOnly);
    const Result<std::vector<ItemRecord>> itemsRead = reader->readItems();
    QVERIFY_OK(itemsRead);
    const std::vector<ItemRecord>& items = *itemsRead;
    QCOMPARE(items.size(), size_t(1));
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {u"--read"_s, scene});
    QVERIFY(other.waitForFinished(60000));
    QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("1 item"));
    QCOMPARE(other.exitCode(), 0);
    // Taking a write transaction from another process is not held up either.
    QVERIFY(execSql(scene, "BEGIN IMMEDIATE; UPDATE Items SET ItmTop = 5; COMMIT"));
}

void TestSceneOpening::lockTellsWhenThePathNoLongerNamesTheFile()
{
    SceneFixture fixture;
    const QString scene = fixture.createScene();
    SceneEditLock::Outcome outcome = SceneEditLock::Outcome::NotLocked;
    QString error;
    std::unique_ptr<SceneEditLock> lock = SceneEditLock::acquire(ScenePath(scene), &outcome, &error);
    QVERIFY(lock->pathStillNamesFile());
    QVERIFY(QFile::rename(scene, fixture.path(u"moved.zem"_s)));
    QVERIFY(!lock->pathStillNamesFile());
    fixture.createScene(); // another file under the old name
    QVERIFY(!lock->pathStillNamesFile());
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--hold-lock") == 0)
        return holdLockMain(argv[2]);
    if (argc == 3 && qstrcmp(argv[1], "--read") == 0) {
        const std::unique_ptr<SceneStore> store =
            test::openTestScene(QString::fromLocal8Bit(argv[2]), SceneStore::Mode::ReadOnly);
        const Result<std::vector<ItemRecord>> items = store->readItems();
        if (!items) {
            std::fprintf(stderr, "%s\n", qPrintable(items.text()));
            return 1;
        }
        std::printf("%d item\n", int(items->size()));
        return 0;
    }
    QApplication app(argc, argv);
    TestSceneOpening test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sceneopening.moc"
