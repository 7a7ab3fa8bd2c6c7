// Reading one committed state of a scene file while another program writes it, and why a file
// could not be read.
#include "scene/DbMapped.h"
#include "scene/SceneReader.h"
#include "scene/SceneStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// Another program's connection, as the editor or the sqlite3 shell holds one.
struct Writer {
    // Starts as null and is filled by sqlite3_open; the destructor closes it, which also drops a
    // transaction still open when a test returns early.
    sqlite3* db = nullptr;
    // With a busy timeout of 0, a statement that meets a lock returns SQLITE_BUSY at once, so the
    // tests can compare the code without waiting.
    explicit Writer(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_busy_timeout(db, 0);
    }
    ~Writer() { sqlite3_close(db); }
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

// QVERIFY returns without a value, so it cannot be used in a function that returns a QString.
// qFatal ends the program instead when the file cannot be made.
QString sceneFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QString error;
    if (!CreateSceneFile(path, &error))
        qFatal("%s", qPrintable(error));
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
    // Declared first so that it is destroyed last: the reader and the writer have closed the file
    // by the time the folder is removed.
    QTemporaryDir dir;
    const QString path = sceneFile(dir, u"a.zem"_s);
    QString error;
    const std::unique_ptr<SceneReader> reader = openSceneForReading(path, &error);
    QVERIFY2(reader, qPrintable(error));
    // Starts with a wrong value, so the comparison with None shows that a successful beginSnapshot
    // sets it.
    SceneReadFailure failure = SceneReadFailure::Damaged;
    QVERIFY(reader->beginSnapshot(&error, &failure));
    QCOMPARE(failure, SceneReadFailure::None);
    QCOMPARE(reader->readGlobal(&error)->bgColor, std::nullopt);

    // A writer cannot commit over the state being read; once it is let go, the next read sees it.
    Writer writer(path);
    // The snapshot holds a shared lock, and the UPDATE commits by itself, which needs the file
    // exclusively. SQLite undoes the failed statement, so the same one can be run again after
    // endSnapshot.
    QCOMPARE(writer.exec("UPDATE Global SET BGColor = '255'"), SQLITE_BUSY);
    QCOMPARE(reader->readGlobal(&error)->bgColor, std::nullopt);
    reader->endSnapshot();
    QCOMPARE(writer.exec("UPDATE Global SET BGColor = '255'"), SQLITE_OK);
    QCOMPARE(reader->readGlobal(&error)->bgColor, u"255"_s);
}

void tst_SceneSnapshot::busyWhileAnotherProgramCommits()
{
    QTemporaryDir dir;
    const QString path = sceneFile(dir, u"a.zem"_s);
    QString error;
    // Opened before the lock is taken, so that beginSnapshot can be tried on it later. The last
    // argument keeps the wait short.
    const std::unique_ptr<SceneReader> open = openSceneForReading(path, &error, nullptr, 10);
    QVERIFY(open);
    Writer writer(path);
    // EXCLUSIVE shuts readers out at once. After a plain BEGIN and an UPDATE they could still read
    // until the commit.
    QCOMPARE(writer.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    QCOMPARE(writer.exec("UPDATE Global SET BGColor = '255'"), SQLITE_OK);

    // Opening, and a snapshot of a file opened before, both say "not yet" after their short wait.
    SceneReadFailure failure = SceneReadFailure::None;
    QVERIFY(!openSceneForReading(path, &error, &failure, 10));
    QCOMPARE(failure, SceneReadFailure::Busy);
    QVERIFY(!open->beginSnapshot(&error, &failure));
    QCOMPARE(failure, SceneReadFailure::Busy);
    QVERIFY(error.contains(u"another program is in the middle of changing it"_s));

    QCOMPARE(writer.exec("COMMIT"), SQLITE_OK);
    // A snapshot refused as busy leaves the reader usable: the same object succeeds once the
    // writer has committed, and sees 255.
    QVERIFY(open->beginSnapshot(&error, &failure));
    QCOMPARE(open->readGlobal(&error)->bgColor, u"255"_s);
    open->endSnapshot();
}

void tst_SceneSnapshot::failureKinds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<SceneReadFailure>("failure");
    const QString data = QStringLiteral(ZEM_TEST_DATA_DIR "/badscenes/");
    QTest::newRow("missing") << u"not-there.zem"_s << SceneReadFailure::Missing;
    // The null name makes failureKinds open the temporary folder itself.
    QTest::newRow("a folder") << QString() << SceneReadFailure::NotAScene;
    QTest::newRow("empty") << data + u"empty.zem"_s << SceneReadFailure::NotAScene;
    QTest::newRow("random bytes") << data + u"random.zem"_s << SceneReadFailure::NotAScene;
    QTest::newRow("another application") << data + u"other-application.zem"_s << SceneReadFailure::NotAScene;
    QTest::newRow("newer format") << data + u"newer-version.zem"_s << SceneReadFailure::NotAScene;
    QTest::newRow("random after the header") << data + u"random-after-header.zem"_s << SceneReadFailure::NotAScene;
    // From here on the kind is Damaged, unlike the rows above whose content is refused as
    // NotAScene.
    QTest::newRow("truncated") << data + u"truncated.zem"_s << SceneReadFailure::Damaged;
    QTest::newRow("no Items table") << data + u"no-items-table.zem"_s << SceneReadFailure::Damaged;
}

void tst_SceneSnapshot::failureKinds()
{
    QFETCH(QString, file);
    QFETCH(SceneReadFailure, failure);
    QTemporaryDir dir;
    // An empty name gives the folder, a name with a slash is used as it stands, and a bare name is
    // placed in the new folder, where nothing creates it: "not-there.zem" is therefore missing.
    const QString path = file.isEmpty() ? dir.path() : file.contains(u'/') ? file : dir.filePath(file);
    QString error;
    // None at the start means that the failing open has to set the reason itself.
    SceneReadFailure why = SceneReadFailure::None;
    QVERIFY(!openSceneForReading(path, &error, &why));
    QCOMPARE(why, failure);
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(tst_SceneSnapshot)
#include "tst_scenesnapshot.moc"
