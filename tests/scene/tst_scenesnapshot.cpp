// Reading one committed state of a scene file while another program writes it, and why a file
// could not be read.
#include "scene/DbMapped.h"
#include "scene/SceneReader.h"
#include "scene/SceneStore.h"
#include "tests/support/CheckResult.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// Another program's connection, as the editor or the sqlite3 shell holds one.
struct Writer {
    sqlite3* db = nullptr;
    explicit Writer(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &db);
        // No waiting: a statement that meets a lock returns SQLITE_BUSY at once, so the tests can
        // compare the code without a delay.
        sqlite3_busy_timeout(db, 0);
    }
    ~Writer() { sqlite3_close(db); }
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

// Returns a value, so the QVERIFY macros cannot be used here. A failed creation ends the whole
// program instead, as no test can go on without the file.
QString sceneFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    if (const Result<void> created = CreateSceneFile(ScenePath(path)); !created)
        qFatal("%s", qPrintable(created.text()));
    return path;
}

} // namespace

class tst_SceneSnapshot : public QObject {
    Q_OBJECT
private slots:
    void readsOneCommittedState();
    void busyWhileAnotherProgramCommits();
    void failureKinds_data();
    void failureKinds();
};

void tst_SceneSnapshot::readsOneCommittedState()
{
    QTemporaryDir dir;
    const QString path = sceneFile(dir, u"a.zem"_s);
    const Result<std::unique_ptr<SceneReader>> opened = openSceneForReading(ScenePath(path));
    QVERIFY_OK(opened);
    SceneReader* reader = opened->get();
    // The snapshot keeps its read lock between calls, not just during one read, and that is what
    // holds the writer off below.
    QVERIFY_OK(reader->beginSnapshot());
    QCOMPARE(reader->readGlobal()->bgColor, std::nullopt);

    // A writer cannot commit over the state being read; once it is let go, the next read sees it.
    Writer writer(path);
    // With the rollback journal a writer may prepare its change beside readers, but needs the file
    // to itself to commit. The reader's lock prevents that, so the statement fails and is undone.
    QCOMPARE(writer.exec("UPDATE Global SET BGColor = '255'"), SQLITE_BUSY);
    QCOMPARE(reader->readGlobal()->bgColor, std::nullopt);
    reader->endSnapshot();
    QCOMPARE(writer.exec("UPDATE Global SET BGColor = '255'"), SQLITE_OK);
    QCOMPARE(reader->readGlobal()->bgColor, u"255"_s);
}

void tst_SceneSnapshot::busyWhileAnotherProgramCommits()
{
    QTemporaryDir dir;
    const QString path = sceneFile(dir, u"a.zem"_s);
    // The second argument keeps the wait for a lock short, so the refusals below come quickly.
    const Result<std::unique_ptr<SceneReader>> opened = openSceneForReading(ScenePath(path), 10);
    QVERIFY_OK(opened);
    SceneReader* open = opened->get();
    Writer writer(path);
    // An exclusive transaction shuts out readers as well in rollback journal mode. The reader
    // above is open but holds no lock, or this line would fail.
    QCOMPARE(writer.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    QCOMPARE(writer.exec("UPDATE Global SET BGColor = '255'"), SQLITE_OK);

    // Opening, and a snapshot of a file opened before, both say "not yet" after their short wait.
    const Result<std::unique_ptr<SceneReader>> busy = openSceneForReading(ScenePath(path), 10);
    QVERIFY(!busy);
    QCOMPARE(busy.cause(), FailureCause::Locked);
    const Result<void> snapshot = open->beginSnapshot();
    QVERIFY_FAILS(snapshot, u"another program is in the middle of changing it"_s);
    QCOMPARE(snapshot.cause(), FailureCause::Locked);

    QCOMPARE(writer.exec("COMMIT"), SQLITE_OK);
    // The same reader works again after its failed snapshot, without being reopened.
    QVERIFY_OK(open->beginSnapshot());
    QCOMPARE(open->readGlobal()->bgColor, u"255"_s);
    open->endSnapshot();
}

void tst_SceneSnapshot::failureKinds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<FailureCause>("cause");
    // These names contain slashes, and failureKinds relies on that to tell them from names in the
    // temporary folder.
    const QString data = QStringLiteral(ZEM_TEST_DATA_DIR "/badscenes/");
    QTest::newRow("missing") << u"not-there.zem"_s << FailureCause::Missing;
    QTest::newRow("a folder") << QString() << FailureCause::NotAScene;
    QTest::newRow("empty") << data + u"empty.zem"_s << FailureCause::NotAScene;
    QTest::newRow("random bytes") << data + u"random.zem"_s << FailureCause::NotAScene;
    QTest::newRow("another application") << data + u"other-application.zem"_s << FailureCause::NotAScene;
    QTest::newRow("newer format") << data + u"newer-version.zem"_s << FailureCause::NotAScene;
    QTest::newRow("random after the header") << data + u"random-after-header.zem"_s << FailureCause::NotAScene;
    // Unlike the rows above, this file and the next are recognised as scenes first and then found
    // unusable, so the cause is damage and not a wrong kind of file.
    QTest::newRow("truncated") << data + u"truncated.zem"_s << FailureCause::Damaged;
    QTest::newRow("no Items table") << data + u"no-items-table.zem"_s << FailureCause::Damaged;
}

void tst_SceneSnapshot::failureKinds()
{
    QFETCH(QString, file);
    QFETCH(FailureCause, cause);
    QTemporaryDir dir;
    // An empty name stands for the folder itself, a name with a slash is used as it is, and a bare
    // name such as not-there.zem goes into the new temporary folder, where nothing exists yet.
    const QString path = file.isEmpty() ? dir.path() : file.contains(u'/') ? file : dir.filePath(file);
    const Result<std::unique_ptr<SceneReader>> opened = openSceneForReading(ScenePath(path));
    QVERIFY(!opened);
    QCOMPARE(opened.cause(), cause);
    QVERIFY(!opened.text().isEmpty());
}

QTEST_MAIN(tst_SceneSnapshot)
#include "tst_scenesnapshot.moc"
