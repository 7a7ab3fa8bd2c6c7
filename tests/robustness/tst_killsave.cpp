// The editor killed (SIGKILL) while it writes the layout of a 2000-item scene: the file must stay
// sound, and every layout save that had returned before the kill must still be there, whole. And
// killed while Item Properties saves a new item: each row is whole or absent, and NewKey stays above
// every key in use. The editor runs in a child process: this program started again with --save-child
// or --add-child.
#include "editor/Designmode.h"
#include "editor/ItemDialogMode.h"
#include "editor/itmprop.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/MessageBox.h"
#include "scene/DbMapped.h"
#include "scene/SceneStore.h"
#include "sceneview/CanvasElement.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"
#include "tests/support/CheckResult.h"
#include "tests/support/TestScenes.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

constexpr int kItems = 2000;
constexpr int kKills = 20;
constexpr int kLineTimeoutMs = 180000;

// Where an item stands after layout save number `round`: each save moves every item 15 twips right.
int leftOf(qint32 key, int round)
{
    return (key - 1) % 100 * 60 + 15 * round;
}

// Loads the scene in the editor and saves its layout again and again, each time with every item
// moved, saying on stdout when a save starts and when it has returned.
int saveChildMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 4)
        return 2;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    EditorTestEnvironment::setUp();
    EditorTestContext test;
    test.context().ScenePath = ScenePath(QString::fromLocal8Bit(argv[2]));
    int round = std::atoi(argv[3]);
    Designmode d(test.context());
    if (!d.Form_Load()) {
        for (const MessageBox::Record& r : MessageBox::takeRecords())
            std::fprintf(stderr, "%s\n", qPrintable(r.text));
        return 3;
    }
    const QList<qint16> indices = d.surface()->indices(Family::objimage);
    std::printf("loaded %d\n", int(indices.size()));
    for (;; ++round) {
        for (qint16 index : indices)
            moveElement(d, Family::objimage, index,
                        leftOf(d.surface()->element(Family::objimage, index)->tag().toInt(), round),
                        d.surface()->twipsGeometry(Family::objimage, index).top());
        std::printf("saving %d\n", round);
        d.Form_QueryUnload();
        for (const MessageBox::Record& r : MessageBox::takeRecords()) {
            std::fprintf(stderr, "%s\n", qPrintable(r.text));
            return 4;
        }
        std::printf("saved %d\n", round);
    }
}

// Adds Picture items with an embedded picture through Item Properties, one after another, saying on
// stdout when a save starts and which key it gave once it has returned.
int addChildMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 4)
        return 2;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    EditorTestEnvironment::setUp();
    EditorTestContext test;
    test.context().ScenePath = ScenePath(QString::fromLocal8Bit(argv[2]));
    const QString picture = QString::fromLocal8Bit(argv[3]);
    Designmode d(test.context());
    if (!d.Form_Load())
        return 3;
    std::printf("loaded\n");
    for (int n = 0;; ++n) {
        itmprop dialog(test.context(), ItemDialogMode::add(float(n % 50 * 100), float(n / 50 * 100)), &d);
        if (!dialog.Form_Load())
            return 4;
        dialog.tabstrip()->setCurrentIndex(int(ItemType::Picture));
        FileDialog::queueFileName(picture);
        dialog.Command1_Click(1);
        dialog.Check1(1)->setChecked(true);
        std::printf("adding %d\n", n);
        dialog.Command2_Click(0);
        for (const MessageBox::Record& r : MessageBox::takeRecords()) {
            std::fprintf(stderr, "%s\n", qPrintable(r.text));
            return 5;
        }
        if (!dialog.saved())
            return 6;
        std::printf("added %d\n", dialog.saved()->row.key);
    }
}

} // namespace

class TestKillSave : public QObject {
    Q_OBJECT
private slots:
    void killedWhileSavingLosesNoCommittedLayout();
    void killedWhileAddingAnItemLeavesRowsWholeAndKeysAhead();

private:
    static void makeScene(const QString& path);
    // The round every item's place says was saved last; fails when the items disagree.
    static void readSavedRound(const QString& path, int* round);
};

void TestKillSave::makeScene(const QString& path)
{
    QVERIFY_OK(CreateSceneFile(ScenePath(path)));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db,
                                "INSERT INTO Items (Key, ItmType, ItmAction, ItmLeft, ItmTop, ItmWidth, ItmHeight) "
                                "VALUES (?1, 0, 0, ?2, ?3, 150, 150)",
                                -1, &insert, nullptr),
             SQLITE_OK);
    for (int key = 1; key <= kItems; ++key) {
        sqlite3_bind_int(insert, 1, key);
        sqlite3_bind_int(insert, 2, leftOf(key, 0));
        sqlite3_bind_int(insert, 3, (key - 1) / 100 * 150);
        QCOMPARE(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    QCOMPARE(sqlite3_exec(db, "UPDATE Global SET NewKey = 2001; COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_close(db), SQLITE_OK);
}

void TestKillSave::readSavedRound(const QString& path, int* round)
{
    // Opened for writing, as the next program to open it would: a half-written save is rolled back.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    auto single = [db](const char* sql, QString* text) {
        sqlite3_stmt* s = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(s), SQLITE_ROW);
        *text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
    };
    QString integrity, count, offsets, offset;
    single("PRAGMA integrity_check", &integrity);
    single("SELECT count(*) FROM Items", &count);
    single("SELECT count(DISTINCT ItmLeft - (Key - 1) % 100 * 60) FROM Items", &offsets);
    single("SELECT min(ItmLeft - (Key - 1) % 100 * 60) FROM Items", &offset);
    sqlite3_close(db);
    QCOMPARE(integrity, u"ok"_s);
    QCOMPARE(count.toInt(), kItems);
    QCOMPARE(offsets, u"1"_s); // one save is all there or not there at all
    QCOMPARE(offset.toInt() % 15, 0);
    *round = offset.toInt() / 15;
}

void TestKillSave::killedWhileSavingLosesNoCommittedLayout()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString scene = dir.filePath(u"kill.zem"_s);
    makeScene(scene);
    if (QTest::currentTestFailed())
        return;

    int committed = 0;
    int halfWritten = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--save-child"_s, scene, QString::number(committed + 1)});
        QVERIFY(child.waitForStarted());
        // Waits for the second save of this run to start, so that at least one returned before it.
        int lastSaved = committed;
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            if (!child.canReadLine()) {
                QVERIFY2(child.state() == QProcess::Running, "the editor stopped before it was killed");
                QVERIFY2(waited.elapsed() < kLineTimeoutMs, "the editor did not save within the time allowed");
                child.waitForReadyRead(1000);
                continue;
            }
            const QList<QByteArray> words = child.readLine().trimmed().split(' ');
            if (words.value(0) == "loaded")
                QCOMPARE(words.value(1).toInt(), kItems);
            if (words.value(0) == "saved")
                lastSaved = words.value(1).toInt();
            if (words.value(0) == "saving" && words.value(1).toInt() >= committed + 2)
                break;
        }
        // Lands the kill at a different point of the save each time.
        QThread::usleep(kill % 10 * 700);
        QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        if (QFileInfo(scene + u"-journal"_s).size() > 0)
            ++halfWritten;
        // Every other time the editor's own store opens the file first and so does the repair.
        if (kill % 2 == 1) {
            QVERIFY_OK(SceneStore::open(ScenePath(scene), SceneStore::Mode::ReadWrite));
        }
        int round = -1;
        readSavedRound(scene, &round);
        if (QTest::currentTestFailed())
            return;
        // The save under way may or may not have been committed; every one before it was.
        QVERIFY2(round == lastSaved || round == lastSaved + 1,
                 qPrintable(u"the file holds save %1, the last to return was %2"_s.arg(round).arg(lastSaved)));
        committed = round;
    }
    // How often the kill came in the middle of a transaction (it depends on the machine's speed).
    qInfo("%d of %d kills left a half-written save behind", halfWritten, kKills);
}

void TestKillSave::killedWhileAddingAnItemLeavesRowsWholeAndKeysAhead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString scene = dir.filePath(u"add.zem"_s);
    QVERIFY_OK(CreateSceneFile(ScenePath(scene)));
    // A BMP of a few megabytes, stored as it is: a save takes a while, and a torn one would show.
    const QString picture = dir.filePath(u"big.bmp"_s);
    QImage image(1200, 900, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    QVERIFY(image.save(picture, "BMP"));
    QFile pictureFile(picture);
    QVERIFY(pictureFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = pictureFile.readAll();

    constexpr int kAddKills = 12;
    int rowsBefore = 0;
    int halfWritten = 0;
    for (int kill = 0; kill < kAddKills; ++kill) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {u"--add-child"_s, scene, picture});
        QVERIFY(child.waitForStarted());
        int added = 0;
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            if (!child.canReadLine()) {
                QVERIFY2(child.state() == QProcess::Running, "the editor stopped before it was killed");
                QVERIFY2(waited.elapsed() < kLineTimeoutMs, "the editor did not save within the time allowed");
                child.waitForReadyRead(1000);
                continue;
            }
            const QList<QByteArray> words = child.readLine().trimmed().split(' ');
            if (words.value(0) == "added")
                ++added;
            // At least one add of this run returned before the kill.
            if (words.value(0) == "adding" && added >= 1)
                break;
        }
        QThread::usleep(kill % 6 * 3000);
        QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
        QVERIFY(child.waitForFinished(60000));
        if (QFileInfo(scene + u"-journal"_s).size() > 0)
            ++halfWritten;

        // Opened for writing, as the editor would open it next: a half-written add is rolled back.
        std::unique_ptr<SceneStore> store = test::openTestScene(scene);
        const Result<QStringList> problems = store->quickCheck();
        QVERIFY_OK(problems);
        QVERIFY2(problems->isEmpty(), qPrintable(problems->join(u'\n')));
        const Result<std::vector<ItemRecord>> itemsRead = store->readItems();
        QVERIFY_OK(itemsRead);
        const std::vector<ItemRecord>& items = *itemsRead;
        const Result<GlobalRecord> global = store->readGlobal();
        QVERIFY_OK(global);
        QVERIFY(global->newKey);
        qint32 highest = 0;
        for (const ItemRecord& item : items) {
            QCOMPARE(item.itmType, std::optional<qint16>(qint16(ItemType::Picture)));
            QCOMPARE(item.itmPicEmbedded, std::optional<bool>(true));
            QVERIFY2(item.itmPicture == bytes, qPrintable(u"the row with Key %1 holds a torn picture"_s.arg(item.key)));
            QCOMPARE(item.itmWidth, std::optional<qint32>(10));
            highest = qMax(highest, item.key);
        }
        QVERIFY2(*global->newKey > highest,
                 qPrintable(u"NewKey %1 is not above the highest key in use, %2"_s.arg(*global->newKey).arg(highest)));
        // Every add that returned is there; the one under way may be there or not.
        const int rows = int(items.size());
        QVERIFY2(rows == rowsBefore + added || rows == rowsBefore + added + 1,
                 qPrintable(u"%1 rows after %2 returned adds on %3"_s.arg(rows).arg(added).arg(rowsBefore)));
        rowsBefore = rows;
    }
    qInfo("%d of %d kills left a half-written add behind", halfWritten, kAddKills);
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--save-child") == 0)
        return saveChildMain(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--add-child") == 0)
        return addChildMain(argc, argv);
    QApplication app(argc, argv);
    TestKillSave test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_killsave.moc"
