// Why a write to an open scene file failed, as the store reports it: the cause for code, a sentence for
// the user. And the scene path made once where a name comes in.
#include "scene/DbMapped.h"
#include "scene/NativePath.h"
#include "scene/ScenePath.h"
#include "scene/SceneStore.h"
#include "tests/support/CheckResult.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace zem;

class TestSceneFailures : public QObject {
    Q_OBJECT
private slots:
    void pathIsMadeOnce();
    void causeOfAFailedWrite_data();
    void causeOfAFailedWrite();
    void folderMadeReadOnly();
};

void TestSceneFailures::pathIsMadeOnce()
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/d\xe9j\xe0";
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    char* previous = ::getcwd(nullptr, 0);
    QCOMPARE(::chdir(folder.constData()), 0);
    const ScenePath relative(u"./sub/../sc\u00e8ne.zem"_s);
    const ScenePath fromBytes = ScenePath::fromNative("x\xff.zem");
    QCOMPARE(::chdir(previous), 0);
    std::free(previous);

    // Absolute against the working folder of the moment it was made, with the folder's own bytes.
    QCOMPARE(relative.native(), folder + "/sc\xc3\xa8ne.zem");
    QCOMPARE(relative.text(), decodeNativePath(folder) + u"/sc\u00e8ne.zem"_s);
    QCOMPARE(relative.folder(), decodeNativePath(folder));
    QCOMPARE(relative.fileName(), u"sc\u00e8ne.zem"_s);
    QCOMPARE(relative.quoted(), u'"' + relative.text() + u'"');
    QCOMPARE(fromBytes.native(), folder + "/x\xff.zem");
    QCOMPARE(ScenePath(u"/scene.zem"_s).folder(), u"/"_s);
    ::rmdir(folder.constData());

    // A name the system's calls would cut short at the NUL is no path at all.
    const ScenePath cut(u"a\0b.zem"_s);
    QVERIFY(cut.isEmpty() && cut.isUnusable());
    QVERIFY(ScenePath(QString()).isEmpty() && !ScenePath(QString()).isUnusable());
    QVERIFY_FAILS(SceneStore::open(cut, SceneStore::Mode::ReadOnly), u"not a usable file name"_s);
}

void TestSceneFailures::causeOfAFailedWrite_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<FailureCause>("cause");
    QTest::addColumn<QString>("says");
    QTest::newRow("deleted") << u"delete"_s << FailureCause::Missing << u"deleted or moved"_s;
    QTest::newRow("moved") << u"move"_s << FailureCause::Missing << u"deleted or moved"_s;
    QTest::newRow("replaced by a renamed copy") << u"replace"_s << FailureCause::Missing << u"deleted or moved"_s;
    QTest::newRow("another program writing") << u"lock"_s << FailureCause::Locked << u"another program"_s;
    QTest::newRow("no room to grow") << u"full"_s << FailureCause::DiskFull << u"the disk is full"_s;
}

void TestSceneFailures::causeOfAFailedWrite()
{
    QFETCH(QString, what);
    QFETCH(FailureCause, cause);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const ScenePath path(dir.filePath(u"scene.zem"_s));
    QVERIFY_OK(CreateSceneFile(path));
    Result<std::unique_ptr<SceneStore>> opened = SceneStore::open(path, SceneStore::Mode::ReadWrite, 50);
    QVERIFY_OK(opened);
    SceneStore& store = **opened;

    sqlite3* other = nullptr;
    if (what == u"delete") {
        QVERIFY(QFile::remove(path.text()));
    } else if (what == u"move") {
        QVERIFY(QFile::rename(path.text(), dir.filePath(u"elsewhere.zem"_s)));
    } else if (what == u"replace") {
        // As sync tools do: a copy written beside it, then renamed over it.
        QVERIFY(QFile::copy(path.text(), dir.filePath(u"copy.zem"_s)));
        QCOMPARE(::rename(QFile::encodeName(dir.filePath(u"copy.zem"_s)).constData(), path.native().constData()), 0);
    } else if (what == u"lock") {
        QCOMPARE(sqlite3_open(path.native().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    } else {
        // SQLite's own page limit fails as a full disk does.
        QCOMPARE(sqlite3_exec(store.handle(), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    std::vector<ItemRecord> rows(50);
    for (int i = 0; i < 50; ++i) {
        rows[size_t(i)].key = i + 1;
        rows[size_t(i)].itmTooltip = QString(250, u'x');
    }
    const Result<void> added = store.addItems(rows);
    if (other)
        sqlite3_close(other);
    QVERIFY_FAILS(added, says);
    QCOMPARE(added.cause(), cause);
    QVERIFY2(added.text().contains(path.quoted()), qPrintable(added.text()));
}

void TestSceneFailures::folderMadeReadOnly()
{
    // The file is edited in a folder the editing user owns and then makes read-only while it is open.
    QTemporaryDir dir;
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath(u"scenes"_s);
    QVERIFY(QDir().mkdir(folder));
    const ScenePath path(folder + u"/scene.zem"_s);
    QVERIFY_OK(CreateSceneFile(path));
    const test::Unprivileged edited = test::runUnprivileged({folder, path.text()}, [&] {
        Result<std::unique_ptr<SceneStore>> store = SceneStore::open(path, SceneStore::Mode::ReadWrite);
        if (!store || ::chmod(QFile::encodeName(folder).constData(), 0555) != 0)
            return false;
        ItemRecord item;
        item.key = 1;
        const Result<void> added = (*store)->addItems({item});
        return !added && added.cause() == FailureCause::ReadOnly &&
               added.text().contains(u"the file or its folder is read-only"_s);
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    if (edited == test::Unprivileged::Skipped)
        QSKIP("no unprivileged user to check a read-only folder with");
    QCOMPARE(edited, test::Unprivileged::Passed);
}

QTEST_GUILESS_MAIN(TestSceneFailures)
#include "tst_scenefailures.moc"
