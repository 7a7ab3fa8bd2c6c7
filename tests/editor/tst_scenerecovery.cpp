// A layout that cannot be written into its scene file on close is not lost: the message names the
// real cause (the file deleted or moved while it was being edited, the disk full), and the whole scene
// with the layout goes to a recovery file beside the old path, or else into the user's state folder.
// A real full disk is a small tmpfs in a mount namespace of this program's own, made in main() while
// the program has only one thread; where that cannot be done, that case says why it skips.

#include "editor/Designmode.h"
#include "editor/SceneRecovery.h"
#include "editor/frmIntro.h"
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

class TestSceneRecovery : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fileDeletedWhileEditing();
    void fileMovedWhileEditing();
    void takenNamesAreNeverOverwritten();
    void folderGoneGoesToTheStateFolder();
    void realDiskFull();
    void goneFileOffersSaveAs();
    void goneFileThenClose();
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

void TestSceneRecovery::init()
{
    EditorTestEnvironment::setUp();
    m_test = std::make_unique<EditorTestContext>();
    m_fixture.emplace();
    m_state.emplace();
    m_savedState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state->path()));
    m_picture = SceneFixture::pictureBytes(QSize(20, 10), Qt::red);
}

void TestSceneRecovery::cleanup()
{
    m_intro.reset();
    qputenv("XDG_STATE_HOME", m_savedState);
    EditorTestEnvironment::tearDown();
}

void TestSceneRecovery::openAndMove(const QString& path)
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
    moveElement(*d, Family::objimage, 1, 40000, 1200);
    moveElement(*d, Family::objimage, 2, -600, 1500);
    moveElement(*d, Family::objlabel, 1, 2100, 2200);
}

QString TestSceneRecovery::closeAndTakeMessage()
{
    m_intro->designmode()->close();
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    if (boxes.size() != 1)
        return u"%1 messages"_s.arg(boxes.size());
    return boxes[0].text;
}

void TestSceneRecovery::verifyRecovery(const QString& message, const QString& expectedPath)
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
    // The user did not place the window: its rectangle is not written, here or there.
    QVERIFY(!global->sceneLeft && !global->sceneTop && !global->sceneWidth && !global->sceneHeight);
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

void TestSceneRecovery::fileDeletedWhileEditing()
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

void TestSceneRecovery::fileMovedWhileEditing()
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

void TestSceneRecovery::takenNamesAreNeverOverwritten()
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

void TestSceneRecovery::folderGoneGoesToTheStateFolder()
{
    QVERIFY(QDir().mkdir(m_fixture->path(u"folder"_s)));
    const QString scene = m_fixture->path(u"folder/scene.zem"_s);
    openAndMove(scene);
    QVERIFY(QDir(m_fixture->path(u"folder"_s)).removeRecursively());
    const QString message = closeAndTakeMessage();
    QVERIFY2(message.contains(u"deleted or moved"_s), qPrintable(message));
    verifyRecovery(message, m_state->path() + u"/ZEMEdit/scene (recovered).zem"_s);
}

void TestSceneRecovery::realDiskFull()
{
    if (SmallDisk::folder().isEmpty())
        QSKIP(qPrintable(SmallDisk::missing()));
    const QString scene = SmallDisk::folder() + u"/scene.zem"_s;
    openAndMove(scene);
    QVERIFY(SmallDisk::fill(SmallDisk::folder()));
    const QString message = closeAndTakeMessage();
    QVERIFY2(message.startsWith(u"The layout cannot be saved in \"%1\": the disk is full."_s.arg(scene)),
             qPrintable(message));
    // Nothing fits beside it, so the state folder has it.
    verifyRecovery(message, m_state->path() + u"/ZEMEdit/scene (recovered).zem"_s);
    QVERIFY(!QFile::exists(SmallDisk::folder() + u"/scene (recovered).zem"_s));
    QFile::remove(SmallDisk::folder() + u"/filler"_s);
    QFile::remove(scene);
}

void TestSceneRecovery::goneFileOffersSaveAs()
{
    const QString scene = m_fixture->path(u"watched.zem"_s);
    openAndMove(scene);
    const QString target = m_fixture->path(u"kept.zem"_s);
    MessageBox::queueChoice(0);
    FileDialog::queueFileName(target);
    // Replaced by another program, as a sync tool does.
    QVERIFY(QFile::copy(scene, m_fixture->path(u".sync"_s)));
    QVERIFY(QFile::rename(m_fixture->path(u".sync"_s), m_fixture->path(u"other"_s)));
    QVERIFY(QFile::remove(scene));
    QVERIFY(QFile::rename(m_fixture->path(u"other"_s), scene));
    QList<MessageBox::Record> boxes;
    QTRY_VERIFY((boxes += MessageBox::takeRecords(), !boxes.isEmpty()));
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.startsWith(u"\"%1\" was deleted, moved or replaced by another program"_s.arg(scene)),
             qPrintable(boxes[0].text));
    QCOMPARE(boxes[0].choices, (QStringList{u"Save As..."_s, u"Close"_s}));
    // The scene as it stands went to the new file, which the editor edits from now on.
    Designmode* d = m_intro->designmode();
    QCOMPARE(m_test->context().ScenePath.text(), target);
    QCOMPARE(d->document()->path().text(), target);
    QCOMPARE(m_fixture->item(target, 1)->itmLeft, 40000);
    QVERIFY_OK(d->document()->setRects({{ItemKey(3), QRectF(15, 15, 2200, 255)}}));
    QCOMPARE(m_fixture->item(target, 3)->itmLeft, 15);
    QCOMPARE(m_fixture->item(scene, 3)->itmLeft, 900); // the other program's file is left alone
    // Said once: another change on disk says nothing more.
    QFile::remove(m_fixture->path(u"watched.zem"_s));
    QTest::qWait(50);
    QVERIFY(MessageBox::takeRecords().isEmpty());
    QCOMPARE(closeAndTakeMessage(), u"0 messages"_s);
}

void TestSceneRecovery::goneFileThenClose()
{
    const QString scene = m_fixture->path(u"gone.zem"_s);
    openAndMove(scene);
    MessageBox::queueChoice(1);
    QVERIFY(QFile::remove(scene));
    // "Close" closes the editor the usual way: the layout cannot be written, so the scene goes to
    // the recovery file.
    QTRY_VERIFY(!m_intro->designmode()->isVisible());
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].choices.size(), 2);
    verifyRecovery(boxes[1].text, m_fixture->path(u"gone (recovered).zem"_s));
}

void TestSceneRecovery::recoveryNames_data()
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

void TestSceneRecovery::recoveryNames()
{
    QFETCH(QString, scene);
    QFETCH(int, n);
    QFETCH(QString, name);
    QCOMPARE(SceneRecovery::recoveryName(scene, n), name);
}

int main(int argc, char** argv)
{
    SmallDisk::mount();
    QApplication app(argc, argv);
    TestSceneRecovery test;
    const int result = QTest::qExec(&test, argc, argv);
    SmallDisk::unmount();
    return result;
}

#include "tst_scenerecovery.moc"
