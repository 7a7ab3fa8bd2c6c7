// A layout that cannot be written into its scene file on close is not lost: the message names the
// real cause (the file deleted or moved while it was being edited, the disk full), and the whole scene
// with the layout goes to a recovery file beside the old path, or else into the user's state folder.
// A real full disk is a small tmpfs in a mount namespace of this program's own, made in main() while
// the program has only one thread; where that cannot be done, that case says why it skips.

#include "editor/Designmode.h"
#include "editor/LayoutRecovery.h"
#include "editor/frmIntro.h"
#include "platform/dialogs/MessageBox.h"
#include "scene/DbMapped.h"
#include "scene/SceneStore.h"
#include "sceneview/CanvasElement.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"
#include "tests/support/CheckResult.h"
#include "tests/support/TestScenes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// Where main() mounted the small file system, or why it could not.
QString g_smallDisk;
QString g_smallDiskMissing;

void mountSmallDisk()
{
    const QByteArray folder = QDir::tempPath().toLocal8Bit() + "/zem-small-disk-" + QByteArray::number(::getpid());
    if (::geteuid() != 0) {
        g_smallDiskMissing = u"mounting a small file system needs root"_s;
        return;
    }
    if (::mkdir(folder.constData(), 0700) != 0 || ::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=1m") != 0) {
        g_smallDiskMissing = u"this machine does not let the test mount a tmpfs in a namespace of its own: "_s +
                             QString::fromLocal8Bit(std::strerror(errno));
        ::rmdir(folder.constData());
        return;
    }
    g_smallDisk = QString::fromLocal8Bit(folder);
}

// Fills the file system that holds folder to the last byte.
bool fillDisk(const QString& folder)
{
    QFile filler(folder + u"/filler"_s);
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // Byte by byte for the last partial block.
    while (filler.write("x", 1) == 1 && filler.flush()) {
    }
    return true;
}

} // namespace

class TestLayoutRecovery : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fileDeletedWhileEditing();
    void fileMovedWhileEditing();
    void takenNamesAreNeverOverwritten();
    void folderGoneGoesToTheStateFolder();
    void diskFullOnTheConnection();
    void realDiskFull();
    void recoveryNames_data();
    void recoveryNames();

private:
    // A scene at path with three items (one with an embedded picture) and an embedded background,
    // opened through the start form as the editor opens it; the elements are then moved.
    void openAndMove(const QString& path);
    // The one message of closing.
    QString closeAndTakeMessage();
    // The copy named in the message holds the whole scene with the moved layout.
    void verifyRecovery(const QString& message, const QString& expectedPath);

    std::unique_ptr<EditorTestContext> m_test;
    std::unique_ptr<frmIntro> m_intro;
    std::optional<SceneFixture> m_fixture;
    std::optional<QTemporaryDir> m_state;
    QByteArray m_savedState;
    QByteArray m_picture;
};

void TestLayoutRecovery::init()
{
    EditorTestEnvironment::setUp();
    m_test = std::make_unique<EditorTestContext>();
    m_fixture.emplace();
    m_state.emplace();
    m_savedState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state->path()));
    m_picture = SceneFixture::pictureBytes(QSize(20, 10), Qt::red);
}

void TestLayoutRecovery::cleanup()
{
    m_intro.reset();
    qputenv("XDG_STATE_HOME", m_savedState);
    EditorTestEnvironment::tearDown();
}

void TestLayoutRecovery::openAndMove(const QString& path)
{
    QVERIFY_OK(CreateSceneFile(ScenePath(path)));
    GlobalRecord global;
    global.bgEmbedded = true;
    global.bgPic = SceneFixture::pictureBytes(QSize(8, 8), Qt::blue);
    global.sceneInfo = u"kept"_s;
    global.newKey = 4;
    m_fixture->setGlobal(path, global,
                         {GlobalField::BGEmbedded, GlobalField::BGPic, GlobalField::SceneInfo, GlobalField::NewKey});
    m_fixture->addItem(path, hotspotItem(1, 100, 100, 300, 300));
    ItemRecord picture = pictureItem(2, 500, 500, QString());
    picture.itmPicEmbedded = true;
    picture.itmPicture = m_picture;
    m_fixture->addItem(path, picture);
    m_fixture->addItem(path, textItem(3, 900, 900, u"label"_s));

    m_intro = std::make_unique<frmIntro>(m_test->context(), path);
    m_intro->Form_Load();
    Designmode* d = m_intro->designmode();
    QVERIFY(d);
    QVERIFY(MessageBox::takeRecords().isEmpty());
    d->moveTwips(Family::objimage, 1, 40000, 1200);
    d->moveTwips(Family::objimage, 2, -600, 1500);
    d->moveTwips(Family::objlabel, 1, 2100, 2200);
}

QString TestLayoutRecovery::closeAndTakeMessage()
{
    m_intro->designmode()->close();
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    if (boxes.size() != 1)
        return u"%1 messages"_s.arg(boxes.size());
    return boxes[0].text;
}

void TestLayoutRecovery::verifyRecovery(const QString& message, const QString& expectedPath)
{
    QVERIFY2(message.contains(u"was saved in \"%1\" instead"_s.arg(expectedPath)), qPrintable(message));
    QCOMPARE(EditorTestEnvironment::endCalls(), QList<int>{1});
    std::unique_ptr<SceneStore> copy = test::openTestScene(expectedPath, SceneStore::Mode::ReadOnly);
    QCOMPARE(copy->formatVersion(), 2);
    const Result<GlobalRecord> global = copy->readGlobal();
    QVERIFY_OK(global);
    QCOMPARE(global->sceneInfo, u"kept"_s);
    QCOMPARE(global->newKey, 4);
    QCOMPARE(global->bgPic, SceneFixture::pictureBytes(QSize(8, 8), Qt::blue));
    QVERIFY(global->sceneLeft && global->sceneTop && global->sceneWidth && global->sceneHeight);
    const Result<std::vector<ItemRecord>> itemsRead = copy->readItems();
    QVERIFY_OK(itemsRead);
    const std::vector<ItemRecord>& items = *itemsRead;
    QCOMPARE(items.size(), size_t(3));
    QCOMPARE(items[0].itmLeft, 40000);
    QCOMPARE(items[0].itmTop, 1200);
    QCOMPARE(items[1].itmLeft, -600);
    QCOMPARE(items[1].itmPicture, m_picture);
    QCOMPARE(items[2].itmLeft, 2100);
    QCOMPARE(items[2].itmString, u"label"_s);
}

void TestLayoutRecovery::fileDeletedWhileEditing()
{
    const QString scene = m_fixture->path(u"gone.zem"_s);
    openAndMove(scene);
    QVERIFY(QFile::remove(scene));
    const QString message = closeAndTakeMessage();
    QVERIFY2(
        message.startsWith(
            u"The layout cannot be saved in \"%1\": the file was deleted or moved while it was being edited."_s.arg(
                scene)),
        qPrintable(message));
    verifyRecovery(message, m_fixture->path(u"gone (recovered).zem"_s));
    QVERIFY(!QFile::exists(scene));
}

void TestLayoutRecovery::fileMovedWhileEditing()
{
    const QString scene = m_fixture->path(u"here.zem"_s);
    openAndMove(scene);
    QVERIFY(QDir().mkdir(m_fixture->path(u"elsewhere"_s)));
    const QString moved = m_fixture->path(u"elsewhere/here.zem"_s);
    QVERIFY(QFile::rename(scene, moved));
    const QString message = closeAndTakeMessage();
    QVERIFY2(message.contains(u"deleted or moved while it was being edited"_s), qPrintable(message));
    verifyRecovery(message, m_fixture->path(u"here (recovered).zem"_s));
    // The moved file keeps what it held.
    QCOMPARE(m_fixture->item(moved, 1)->itmLeft, 100);
}

void TestLayoutRecovery::takenNamesAreNeverOverwritten()
{
    const QString scene = m_fixture->path(u"busy.zem"_s);
    openAndMove(scene);
    for (const QString& name : {u"busy (recovered).zem"_s, u"busy (recovered 2).zem"_s}) {
        QFile taken(m_fixture->path(name));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("someone else's");
    }
    QVERIFY(QFile::remove(scene));
    const QString message = closeAndTakeMessage();
    verifyRecovery(message, m_fixture->path(u"busy (recovered 3).zem"_s));
    QFile taken(m_fixture->path(u"busy (recovered).zem"_s));
    QVERIFY(taken.open(QIODevice::ReadOnly));
    QCOMPARE(taken.readAll(), QByteArray("someone else's"));
}

void TestLayoutRecovery::folderGoneGoesToTheStateFolder()
{
    QVERIFY(QDir().mkdir(m_fixture->path(u"folder"_s)));
    const QString scene = m_fixture->path(u"folder/scene.zem"_s);
    openAndMove(scene);
    QVERIFY(QDir(m_fixture->path(u"folder"_s)).removeRecursively());
    const QString message = closeAndTakeMessage();
    QVERIFY2(message.contains(u"deleted or moved"_s), qPrintable(message));
    verifyRecovery(message, m_state->path() + u"/ZEMEdit/scene (recovered).zem"_s);
}

void TestLayoutRecovery::diskFullOnTheConnection()
{
    // SQLite's own page limit gives the same SQLITE_FULL as a full disk: the layout needs pages the
    // file may not grow by. Long tooltips fill the pages, and the moves make every row longer.
    const QString scene = m_fixture->path(u"full.zem"_s);
    QVERIFY_OK(CreateSceneFile(ScenePath(scene)));
    for (int key = 1; key <= 300; ++key) {
        ItemRecord item = hotspotItem(key, 1, 1, 1, 1);
        item.itmTooltip = QString(200, QChar(u'a' + key % 26));
        m_fixture->addItem(scene, item);
    }
    m_intro = std::make_unique<frmIntro>(m_test->context(), scene);
    m_intro->Form_Load();
    Designmode* d = m_intro->designmode();
    QVERIFY(d);
    for (qint16 index : d->indices(Family::objimage)) {
        const int key = d->element(Family::objimage, index)->tag().toInt();
        d->setTwipsGeometry(Family::objimage, index, QRectF(100000 + key, 200000, 300000, 400000));
    }
    sqlite3* db = d->store()->handle();
    QCOMPARE(sqlite3_exec(db, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr), SQLITE_OK);

    const QString message = closeAndTakeMessage();
    QVERIFY2(message.startsWith(u"The layout cannot be saved in \"%1\": the disk is full."_s.arg(scene)),
             qPrintable(message));
    const QString copy = m_fixture->path(u"full (recovered).zem"_s);
    QVERIFY2(message.contains(copy), qPrintable(message));
    QCOMPARE(m_fixture->item(copy, 7)->itmLeft, 100007);
    QCOMPARE(m_fixture->item(copy, 300)->itmHeight, 400000);
    QCOMPARE(m_fixture->item(copy, 300)->itmTooltip, QString(200, QChar(u'a' + 300 % 26)));
    QCOMPARE(m_fixture->item(scene, 7)->itmLeft, 1); // the original is as it was
}

void TestLayoutRecovery::realDiskFull()
{
    if (g_smallDisk.isEmpty())
        QSKIP(qPrintable(g_smallDiskMissing));
    const QString scene = g_smallDisk + u"/scene.zem"_s;
    openAndMove(scene);
    QVERIFY(fillDisk(g_smallDisk));
    const QString message = closeAndTakeMessage();
    QVERIFY2(message.startsWith(u"The layout cannot be saved in \"%1\": the disk is full."_s.arg(scene)),
             qPrintable(message));
    // Nothing fits beside it, so the state folder has it.
    verifyRecovery(message, m_state->path() + u"/ZEMEdit/scene (recovered).zem"_s);
    QVERIFY(!QFile::exists(g_smallDisk + u"/scene (recovered).zem"_s));
    QFile::remove(g_smallDisk + u"/filler"_s);
    QFile::remove(scene);
}

void TestLayoutRecovery::recoveryNames_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << u"/a/My Scene.zem"_s << 1 << u"My Scene (recovered).zem"_s;
    QTest::newRow("second") << u"/a/My Scene.zem"_s << 2 << u"My Scene (recovered 2).zem"_s;
    QTest::newRow("upper-case extension") << u"/a/B.ZEM"_s << 1 << u"B (recovered).zem"_s;
    QTest::newRow("no extension") << u"/a/scene"_s << 1 << u"scene (recovered).zem"_s;
    QTest::newRow("only the extension") << u"/a/.zem"_s << 1 << u".zem (recovered).zem"_s;
}

void TestLayoutRecovery::recoveryNames()
{
    QFETCH(QString, scene);
    QFETCH(int, n);
    QFETCH(QString, name);
    QCOMPARE(LayoutRecovery::recoveryName(scene, n), name);
}

int main(int argc, char** argv)
{
    mountSmallDisk();
    QApplication app(argc, argv);
    TestLayoutRecovery test;
    const int result = QTest::qExec(&test, argc, argv);
    if (!g_smallDisk.isEmpty()) {
        ::umount(g_smallDisk.toLocal8Bit().constData());
        ::rmdir(g_smallDisk.toLocal8Bit().constData());
    }
    return result;
}

#include "tst_layoutrecovery.moc"
