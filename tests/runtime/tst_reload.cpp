// A scene window following its file: changes written in place or by renaming show in the same
// window; files that cannot be read keep the last state with one error-log line per kind of failure;
// a reload waits for an action or a menu of its window; unchanged pictures are kept.
#include "tests/runtime/RuntimeTestSupport.h"
#include "tests/support/CheckResult.h"
#include "tests/support/TestScenes.h"

#include "platform/dialogs/MessageBox.h"
#include "runtime/SceneFileWatcher.h"
#include "runtime/ZEMMain.h"
#include "runtime/ZEMScene.h"
#include "runtime/menuhost.h"
#include "scene/NativePath.h"
#include "scene/SceneStore.h"
#include "scene/SceneTypes.h"
#include "sceneview/SceneCanvas.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

using namespace Qt::StringLiterals;
using namespace zem;
using namespace zem::test;

namespace {

// Generous: a busy machine may take long to deliver a file change; none of the checks waits for
// more than it needs.
constexpr int kDeadlineMs = 20000;
// Most tests show a scene in kRed and then write kBlue, so the background colour tells which state
// of the file the window has read.
const QColor kRed(200, 0, 0);
const QColor kBlue(0, 0, 200);

// A scene at (0, 0), 200 x 200 pixels, with the given background colour and no background picture.
void writeWindow(SceneBuilder& scene, const QColor& colour)
{
    // Lengths in a scene are twips, 15 to the pixel here: 3000 / 15 = 200 pixels. The field list
    // given with the record names the columns to write.
    GlobalRecord g;
    g.sceneLeft = 0;
    g.sceneTop = 0;
    g.sceneWidth = 3000;
    g.sceneHeight = 3000;
    g.bgColor = colourText(colour);
    g.bgPath = QString();
    g.bgEmbedded = false;
    scene.global(g, {GlobalField::SceneLeft, GlobalField::SceneTop, GlobalField::SceneWidth, GlobalField::SceneHeight,
                     GlobalField::BGColor, GlobalField::BGPath, GlobalField::BGEmbedded});
}

// Changes the scene from outside the window, through a store of its own that is closed again on
// return. Only BGColor is named, so position, size and items stay as they were.
void setColour(const QString& path, const QColor& colour)
{
    const std::unique_ptr<SceneStore> store = test::openTestScene(path);
    GlobalRecord g;
    g.bgColor = colourText(colour);
    QVERIFY_OK(store->updateGlobal(g, {GlobalField::BGColor}));
}

// Puts a copy of source in place of target by renaming, as a program saving atomically does.
void replaceByRename(const QString& source, const QString& target)
{
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system. A leftover is removed first because QFile::copy does not overwrite.
    const QString temporary = target + u".new"_s;
    QFile::remove(temporary);
    QVERIFY(QFile::copy(source, temporary));
    // QFile::copy takes over the permissions of its source. A read-only source would otherwise
    // leave a scene that a later setColour() could not write.
    QFile::setPermissions(temporary, QFile::ReadOwner | QFile::WriteOwner);
    // std::filesystem::rename replaces an existing target in one step, where QFile::rename would
    // refuse. toStdString() gives UTF-8, so this helper suits only paths that are UTF-8 on disk.
    std::filesystem::rename(temporary.toStdString(), target.toStdString());
}

QString badScene(const QString& name)
{
    return QStringLiteral(ZEM_TEST_DATA_DIR "/badscenes/") + name;
}

// Reads what is really painted, not what the window has stored. Pixel (190, 190) is near the lower
// right corner of the 200 x 200 window, which the tests calling this keep free of items.
QColor shownColour(ZEMScene* window)
{
    return window->grab().toImage().pixelColor(190, 190);
}

} // namespace

// Each test makes its own Fakes and scene file, shows the scene, changes the file from outside and
// looks at the same window. What must happen is awaited with a deadline; what must not happen is
// checked after a fixed wait, as there is no event to wait for. Both kinds of wait run the event
// loop, which the window needs to notice a change.
class tst_Reload : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void changesShowInTheSameWindow();
    void otherFilesOfTheFolderChangeNothing();
    void replacedByRenamingAndWrittenAgain();
    void nameThatIsNotUtf8IsFollowed();
    void deletedFileKeepsShowing();
    void folderGoneAndBackIsFollowed_data();
    void folderGoneAndBackIsFollowed();
    void unreadableFileKeepsTheLastState_data();
    void unreadableFileKeepsTheLastState();
    void errlogOneLinePerKindOfFailure();
    void fileLockedByAWriterIsTriedAgain();
    void reloadWaitsForAnActionOfItsWindow();
    void reloadWaitsForTheMenuOfItsWindow();
    void burstsOfWritesAreThrottled();
    void unchangedPicturesAreKept();
    void clockFollowsTheItems();
    void itemUnderThePointerStaysLit();
    void transparentBackgroundStaysTransparent();
};

void tst_Reload::initTestCase()
{
    ZEMMain::setUpApplication();
    // Without this, closing the last window at the end of a test could quit the application while
    // later tests still need its event loop.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void tst_Reload::changesShowInTheSameWindow()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    writeWindow(scene, kRed);
    Row hot = hotspotRow(QRect(0, 0, 600, 600), u"first"_s);
    scene.item(hot.record, hot.fields);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    // The control array has an element 0 that belongs to no item, so one hotspot gives a count of
    // 2 and is found at index 1.
    QCOMPARE(window->picctrl().count(), 2);

    // The editor's Item Properties dialog and Scene Properties write their rows at once.
    Row text = textRow(QRect(0, 1500, 1500, 300), u"added"_s, u"0"_s, u"255"_s);
    scene.item(text.record, text.fields);
    GlobalRecord g;
    g.bgColor = colourText(kBlue);
    g.sceneLeft = 150;
    // The colour is written last, after the new item. A window that shows blue has therefore read
    // a file that already holds both changes, and the checks below need no waits of their own.
    scene.global(g, {GlobalField::BGColor, GlobalField::SceneLeft});

    QTRY_COMPARE_WITH_TIMEOUT(window->backgroundColour(), kBlue, kDeadlineMs);
    QCOMPARE(openScenes(), QList<ZEMScene*>{window.data()});
    // 150 twips are 10 pixels. SceneTop was not written, so the window stays at 0 vertically.
    QCOMPARE(window->pos(), QPoint(10, 0));
    QCOMPARE(window->itemTable().size(), size_t(2));
    // The item table counts from 0 and the control arrays from 1: the added text is the second
    // item, but the first label.
    QCOMPARE(window->itemTable()[1].text, u"added"_s);
    QCOMPARE(window->labelctrl().count(), 2);
    QCOMPARE(window->labelctrl()[1]->text(), u"added"_s);
    // Built anew, not added to: one hotspot element, counted from 1 again.
    QCOMPARE(window->picctrl().count(), 2);
    QCOMPARE(window->picctrl()[1]->toolTip(), u"first"_s);
    QCOMPARE(shownColour(window), kBlue);
    QVERIFY(fakes.errlogEntries().isEmpty());
    QVERIFY(MessageBox::takeRecords().isEmpty());
}

// Making, writing and deleting a neighbour in the watched scene's folder must not count as a
// change of the scene.
void tst_Reload::otherFilesOfTheFolderChangeNothing()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    writeWindow(scene, kRed);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    {
        SceneBuilder other(fakes.file(u"b.zem"_s));
        writeWindow(other, kBlue);
    }
    QFile::remove(fakes.file(u"b.zem"_s));
    // Nothing is expected to happen, so the full settling time has to pass before the count of
    // reloads means anything.
    QTest::qWait(kWatchSettleMs);
    QCOMPARE(window->reloads(), 0);
    QVERIFY(fakes.errlogEntries().isEmpty());
}

void tst_Reload::replacedByRenamingAndWrittenAgain()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    writeWindow(scene, kRed);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);

    {
        // The block ends the builder's life before its file is copied, so that the copy is made
        // from a finished scene.
        SceneBuilder other(fakes.file(u"other.zem"_s));
        writeWindow(other, kBlue);
    }
    replaceByRename(fakes.file(u"other.zem"_s), scene.path());
    QTRY_COMPARE_WITH_TIMEOUT(window->backgroundColour(), kBlue, kDeadlineMs);
    // The watch follows the new file: a write to it in place is seen too.
    setColour(scene.path(), kRed);
    QTRY_COMPARE_WITH_TIMEOUT(window->backgroundColour(), kRed, kDeadlineMs);
    // One reload for the rename and one for the write in place. A higher count would mean that a
    // single change was loaded twice.
    QCOMPARE(window->reloads(), 2);
    QVERIFY(fakes.errlogEntries().isEmpty());
}

void tst_Reload::nameThatIsNotUtf8IsFollowed()
{
    Fakes fakes;
    // Neither the folder's name nor the file's is UTF-8.
    const QByteArray folder = QFile::encodeName(fakes.folder()) + "/d\xe9p\xf4t";
    // The folder is made from its raw bytes. In Latin-1 they read as accented letters, but a lone
    // 0xe9 or 0xf4 before an ASCII letter is not valid UTF-8.
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    // The decoded string has to lead back to the same bytes when the path is encoded again;
    // builder, window and setColour() all get the path in this form.
    const QString path = decodeNativePath(folder + "/sc\xe8ne.zem");
    SceneBuilder scene(path);
    writeWindow(scene, kRed);
    QPointer<ZEMScene> window = showScene(fakes, path);
    QVERIFY(window);
    setColour(path, kBlue);
    QTRY_COMPARE_WITH_TIMEOUT(window->backgroundColour(), kBlue, kDeadlineMs);

    {
        SceneBuilder other(fakes.file(u"other.zem"_s));
        writeWindow(other, kRed);
    }
    // replaceByRename() would turn the target into UTF-8 and so name another file.
    // encodeNativePath() gives the bytes that are really on disk.
    std::filesystem::rename(fakes.file(u"other.zem"_s).toStdString(), encodeNativePath(path).toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(window->backgroundColour(), kRed, kDeadlineMs);
    setColour(path, kBlue);
    QTRY_COMPARE_WITH_TIMEOUT(window->backgroundColour(), kBlue, kDeadlineMs);
    QVERIFY(fakes.errlogEntries().isEmpty());
}

// A missing file is logged once and the window keeps its last state; when a file of that name
// appears again, the window follows it without being reopened.
void tst_Reload::deletedFileKeepsShowing()
{
    Fakes fakes;
    const QString path = fakes.file(u"a.zem"_s);
    {
        SceneBuilder scene(path);
        writeWindow(scene, kRed);
    }
    QPointer<ZEMScene> window = showScene(fakes, path);
    QVERIFY(window);
    QVERIFY(QFile::copy(path, fakes.file(u"kept.zem"_s)));
    QVERIFY(QFile::remove(path));
    const QString gone = u"Scene "_s + path + u" not reloaded: the file is gone..."_s;
    QTRY_COMPARE_WITH_TIMEOUT(fakes.errlogEntries(), QStringList{gone}, kDeadlineMs);
    // The QPointer becomes null if the window is deleted, so it is tested before it is used.
    QVERIFY(window && !window->isClosing() && window->isVisible());
    QCOMPARE(shownColour(window), kRed);

    // Made anew, it shows again.
    QVERIFY(QFile::copy(fakes.file(u"kept.zem"_s), path));
    // The copy put back is still red, just like the state on show. Only a new colour proves that
    // the window reads the file again.
    setColour(path, kBlue);
    QTRY_COMPARE_WITH_TIMEOUT(window->backgroundColour(), kBlue, kDeadlineMs);
    // Coming back adds no line: the log still holds just the one about the loss.
    QCOMPARE(fakes.errlogEntries(), QStringList{gone});
}

void tst_Reload::folderGoneAndBackIsFollowed_data()
{
    QTest::addColumn<bool>("renamedAway");
    // The two rows differ in depth as well: deleting takes "scenes" with everything in it, while
    // renaming moves only "deeper" and leaves the scene file alive under another path.
    QTest::newRow("deleted and made again") << false;
    QTest::newRow("renamed away and replaced") << true;
}

void tst_Reload::folderGoneAndBackIsFollowed()
{
    QFETCH(bool, renamedAway);
    Fakes fakes;
    const QString folder = fakes.file(u"scenes/deeper"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + u"/a.zem"_s;
    {
        SceneBuilder scene(path);
        writeWindow(scene, kRed);
    }
    QVERIFY(QFile::copy(path, fakes.file(u"kept.zem"_s)));
    QPointer<ZEMScene> window = showScene(fakes, path);
    QVERIFY(window);

    // Deleted, the folder above it goes too: the watch climbs to the nearest folder left.
    if (renamedAway)
        QVERIFY(QDir().rename(folder, folder + u" (old)"_s));
    else
        QVERIFY(QDir(fakes.file(u"scenes"_s)).removeRecursively());
    // Waiting for the log line makes sure that the window has noticed the loss before the folder
    // returns. Otherwise the test could pass without the gap ever being seen.
    QTRY_COMPARE_WITH_TIMEOUT(fakes.errlogEntries().size(), 1, kDeadlineMs);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(fakes.file(u"kept.zem"_s), path));
    setColour(path, kBlue);
    QTRY_COMPARE_WITH_TIMEOUT(window->backgroundColour(), kBlue, kDeadlineMs);
    // And every later change too, still through watches.
    setColour(path, kRed);
    QTRY_COMPARE_WITH_TIMEOUT(window->backgroundColour(), kRed, kDeadlineMs);
    QVERIFY(window->isVisible() && !window->isClosing());
    // The watcher may fall back to polling. Once the folder is back it has to use real watches
    // again, which the colour checks alone would not show.
    QVERIFY(!window->fileWatcher()->isPolling());
    QCOMPARE(fakes.errlogEntries().size(), 1);
}

// An empty replacement means that the scene's own file is cut to half its length. Otherwise
// inPlace chooses between emptying the file where it is and renaming the replacement over it. In
// the "empty" row the replacement's path only has to be non-empty, since its content is not used.
void tst_Reload::unreadableFileKeepsTheLastState_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<QString>("reason");
    const QString notScene = u" not reloaded: it is no longer a scene file this program reads..."_s;
    const QString damaged = u" not reloaded: the file is damaged or cannot be read..."_s;
    QTest::newRow("random bytes") << badScene(u"random.zem"_s) << false << notScene;
    QTest::newRow("empty") << badScene(u"empty.zem"_s) << true << notScene;
    QTest::newRow("another application's database") << badScene(u"other-application.zem"_s) << false << notScene;
    QTest::newRow("newer format") << badScene(u"newer-version.zem"_s) << false << notScene;
    QTest::newRow("truncated database") << badScene(u"truncated.zem"_s) << false << damaged;
    QTest::newRow("no Items table") << badScene(u"no-items-table.zem"_s) << false << damaged;
    QTest::newRow("Global without a row") << badScene(u"global-no-row.zem"_s) << false << damaged;
    QTest::newRow("truncated while shown") << QString() << true << damaged;
}

void tst_Reload::unreadableFileKeepsTheLastState()
{
    QFETCH(QString, replacement);
    QFETCH(bool, inPlace);
    QFETCH(QString, reason);
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    writeWindow(scene, kRed);
    const QString picture = writePicture(fakes.file(u"p.png"_s), QSize(20, 20), Qt::green);
    // Enough rows that half of the file loses some of them.
    for (int i = 0; i < 60; ++i) {
        // Each picture is one pixel further right and down than the one before, the last at 59 to
        // 79 pixels, clear of the linked picture at 100. The widths from 20 to 79 make the stored
        // pictures differ.
        Row row = embeddedPictureRow(QRect(15 * i, 15 * i, 300, 300), pictureBytes(QSize(20 + i, 20), Qt::green));
        scene.item(row.record, row.fields);
    }
    Row linked = pictureRow(QRect(1500, 1500, 300, 300), picture);
    scene.item(linked.record, linked.fields);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    // Taken before the file is damaged, to compare with afterwards: 60 embedded pictures and the
    // linked one, 61 in all.
    const size_t items = window->itemTable().size();

    if (replacement.isEmpty()) {
        QFile file(scene.path());
        // The first half stays, and with it the database header, so the file still looks like a
        // scene. That is why the expected reason is damage and not a foreign file.
        QVERIFY(file.resize(file.size() / 2));
    } else if (inPlace) {
        QFile file(scene.path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    } else {
        replaceByRename(replacement, scene.path());
    }
    const QStringList logged{u"Scene "_s + scene.path() + reason};
    QTRY_COMPARE_WITH_TIMEOUT(fakes.errlogEntries(), logged, kDeadlineMs);
    QVERIFY(window && window->isVisible() && !window->isClosing());
    QCOMPARE(window->itemTable().size(), items);
    // 61 items and the unused element 0 give 62.
    QCOMPARE(window->picctrl().count(), int(items) + 1);
    QCOMPARE(window->backgroundColour(), kRed);
    QCOMPARE(shownColour(window), kRed);
    // The linked picture covers pixels 100 to 120 both ways, so (105, 105) shows whether it is
    // still painted after the failed attempt.
    QCOMPARE(window->grab().toImage().pixelColor(105, 105), QColor(Qt::green));
    // Failed attempts are not counted as reloads.
    QCOMPARE(window->reloads(), 0);
    QVERIFY(MessageBox::takeRecords().isEmpty());
    QVERIFY(fakes.endCodes.isEmpty());
}

// The window remembers which kinds of failure it has logged since its last successful reload, not
// just the latest one. Going from not a scene to damaged and back again gives two lines, not
// three.
void tst_Reload::errlogOneLinePerKindOfFailure()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    writeWindow(scene, kRed);
    const QString good = fakes.file(u"good.zem"_s);
    QVERIFY(QFile::copy(scene.path(), good));
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    const QString prefix = u"Scene "_s + scene.path();
    const QString notScene = prefix + u" not reloaded: it is no longer a scene file this program reads..."_s;
    const QString damaged = prefix + u" not reloaded: the file is damaged or cannot be read..."_s;

    // Attempts are made by hand here; the window's own ones on each change give no other lines.
    replaceByRename(badScene(u"random.zem"_s), scene.path());
    // Three attempts on the same bad file, one line.
    for (int attempt = 0; attempt < 3; ++attempt)
        window->reloadScene();
    QCOMPARE(fakes.errlogEntries(), QStringList{notScene});
    replaceByRename(badScene(u"other-application.zem"_s), scene.path());
    window->reloadScene();
    // Random bytes and another application's database are different files but the same kind of
    // failure, so no line is added.
    QCOMPARE(fakes.errlogEntries(), QStringList{notScene});
    replaceByRename(badScene(u"truncated.zem"_s), scene.path());
    window->reloadScene();
    window->reloadScene();
    QCOMPARE(fakes.errlogEntries(), QStringList({notScene, damaged}));
    replaceByRename(badScene(u"random.zem"_s), scene.path());
    window->reloadScene();
    // This kind was logged before the damaged file came, and there has been no success since, so
    // it stays silent.
    QCOMPARE(fakes.errlogEntries(), QStringList({notScene, damaged}));

    // A success starts the count again.
    replaceByRename(good, scene.path());
    window->reloadScene();
    // reloadScene() has done its work when it returns; the count is checked without waiting.
    QCOMPARE(window->reloads(), 1);
    replaceByRename(badScene(u"random.zem"_s), scene.path());
    window->reloadScene();
    window->reloadScene();
    // After the success the first kind is reported anew, once for the two attempts.
    QCOMPARE(fakes.errlogEntries(), QStringList({notScene, damaged, notScene}));
    QVERIFY(fakes.errlogWellFormed());
    // The window's own attempts on the changes above add none either.
    QTest::qWait(kWatchSettleMs);
    QCOMPARE(fakes.errlogEntries(), QStringList({notScene, damaged, notScene}));
    QCOMPARE(window->backgroundColour(), kRed);
}

void tst_Reload::fileLockedByAWriterIsTriedAgain()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    writeWindow(scene, kRed);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    sqlite3* writer = nullptr;
    // sqlite3_open takes the file name as UTF-8.
    QCOMPARE(sqlite3_open(scene.path().toUtf8().constData(), &writer), SQLITE_OK);
    const QByteArray update = "UPDATE Global SET BGColor = '" + colourText(kBlue).toLatin1() + "'";
    // An exclusive transaction keeps other connections from reading the file until it is
    // committed, so each attempt in between finds it locked.
    QCOMPARE(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_exec(writer, update.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    // In the middle of another program's commit: not yet, and no failure.
    window->reloadScene();
    // The event loop runs during this wait, so attempts that come due while the file is locked are
    // covered too.
    QTest::qWait(700);
    QCOMPARE(window->backgroundColour(), kRed);
    QCOMPARE(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(writer);
    QTRY_COMPARE_WITH_TIMEOUT(window->backgroundColour(), kBlue, kDeadlineMs);
    // A locked file is no kind of failure for the log, however often it was tried.
    QVERIFY(fakes.errlogEntries().isEmpty());
}

void tst_Reload::reloadWaitsForAnActionOfItsWindow()
{
    // The launch runs while the file changes: nothing of the window may change under it.
    class Shell : public ShellBackend {
    public:
        std::function<void()> during;
        bool start(const LaunchPlan&, QString*) override
        {
            during();
            return true;
        }
    } shell;
    // The shell is declared before the fakes that point to it, so it is destroyed after them.
    Fakes fakes(&shell);
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    writeWindow(scene, kRed);
    Row launch = actionRow(qint16(ItemAction::Launch), u"/bin/true"_s);
    scene.item(launch.record, launch.fields);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    // -1 differs from any real count, so a launch that never took place cannot pass for one
    // without reloads.
    int reloadsDuring = -1;
    shell.during = [&] {
        setColour(scene.path(), kBlue);
        // Long past the reload's due time, with the event loop running as in a modal dialog.
        QTest::qWait(kWatchSettleMs);
        reloadsDuring = window->reloads();
    };
    // The index is that of the item table, from 0. The launch runs inside this call, and with it
    // the write and the wait above.
    window->DoItemAction(0);
    QCOMPARE(reloadsDuring, 0);
    // The event loop has not run since the action returned, so the postponed reload cannot have
    // come yet. It comes in the wait below, and only once.
    QCOMPARE(window->backgroundColour(), kRed);
    QTRY_COMPARE_WITH_TIMEOUT(window->backgroundColour(), kBlue, kDeadlineMs);
    QCOMPARE(window->reloads(), 1);
}

void tst_Reload::reloadWaitsForTheMenuOfItsWindow()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    writeWindow(scene, kRed);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    int reloadsDuring = -1;
    // The hook runs while the menu counts as open, and its wait stands for the user leaving the
    // menu up while the file changes.
    fakes.context.menus().setPopupHook([&](QMenu*, const QPoint&) {
        setColour(scene.path(), kBlue);
        QTest::qWait(kWatchSettleMs);
        reloadsDuring = window->reloads();
    });
    // The click is delivered before mouseClick() returns, so the hook has run by the next line.
    // The scene has no items, so the click meets the bare background.
    QTest::mouseClick(window->canvas(), Qt::RightButton, {}, QPoint(100, 100));
    QCOMPARE(reloadsDuring, 0);
    QCOMPARE(fakes.context.menus().popupScene(), window.data());
    QTRY_COMPARE_WITH_TIMEOUT(window->backgroundColour(), kBlue, kDeadlineMs);
    QCOMPARE(window->reloads(), 1);
}

void tst_Reload::burstsOfWritesAreThrottled()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    writeWindow(scene, kRed);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    // One store stays open for the whole burst, and each update is a write of its own.
    const std::unique_ptr<SceneStore> store = test::openTestScene(scene.path());
    QElapsedTimer clock;
    clock.start();
    int writes = 0;
    while (clock.elapsed() < 1500) {
        GlobalRecord g;
        // The blue part runs from 100 to 199 and starts again, so each write differs from the one
        // before it.
        g.bgColor = colourText(QColor(0, 0, 100 + writes % 100));
        QVERIFY_OK(store->updateGlobal(g, {GlobalField::BGColor}));
        ++writes;
        QTest::qWait(5);
    }
    const qint64 writing = clock.elapsed();
    // The counter is already one past the last write: after 250 writes the last used 249, and 249
    // % 100 = 49 gives a blue of 149.
    const QColor last(0, 0, 100 + (writes - 1) % 100);
    QTRY_COMPARE_WITH_TIMEOUT(window->backgroundColour(), last, kDeadlineMs);
    QTest::qWait(kWatchSettleMs); // anything still due comes now
    // Measured after the last wait, so that it spans all reloads counted. The + 1 in the bound
    // allows for one at the very start: if the interval were 500 ms, 2600 ms would allow 5 + 1 =
    // 6.
    const qint64 elapsed = clock.elapsed();
    // At most one reload per least interval, however many writes.
    QVERIFY2(window->reloads() >= 1 && window->reloads() <= elapsed / kQuickWatch.minIntervalMs + 1,
             qPrintable(u"%1 reloads for %2 writes in %3 ms (%4 ms writing)"_s.arg(window->reloads())
                            .arg(writes)
                            .arg(elapsed)
                            .arg(writing)));
    QCOMPARE(window->backgroundColour(), last);
}

void tst_Reload::unchangedPicturesAreKept()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    writeWindow(scene, kRed);
    const QString green = writePicture(fakes.file(u"green.png"_s), QSize(20, 20), Qt::green);
    const QString other = writePicture(fakes.file(u"other.png"_s), QSize(20, 20), Qt::yellow);
    Row linked = pictureRow(QRect(0, 0, 300, 300), green);
    Row embedded = embeddedPictureRow(QRect(600, 0, 300, 300), pictureBytes(QSize(20, 20), Qt::cyan));
    Row changing = pictureRow(QRect(1200, 0, 300, 300), other);
    for (const Row* row : {&linked, &embedded, &changing})
        scene.item(row->record, row->fields);
    // A file is trusted once it has not changed since shortly before the window read it.
    QTest::qWait(100);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    // The rows were added in this order, so elements 1 to 3 are the linked, the embedded and the
    // changing picture.
    const CanvasPicture linkedBefore = window->picctrl()[1]->canvasPicture();
    const CanvasPicture embeddedBefore = window->picctrl()[2]->canvasPicture();
    const CanvasPicture changingBefore = window->picctrl()[3]->canvasPicture();

    // other.png is written anew (same size, new colour) while the scene changes.
    writePicture(other, QSize(20, 20), Qt::magenta);
    setColour(scene.path(), kBlue);
    QTRY_COMPARE_WITH_TIMEOUT(window->backgroundColour(), kBlue, kDeadlineMs);
    // Equality with the picture held from before shows that the reload took it over, although the
    // elements themselves are built anew.
    QVERIFY(window->picctrl()[1]->canvasPicture() == linkedBefore);
    QVERIFY(window->picctrl()[2]->canvasPicture() == embeddedBefore);
    QVERIFY(!(window->picctrl()[3]->canvasPicture() == changingBefore));
    // The third picture starts at 1200 / 15 = 80 pixels and is 20 wide, so (85, 5) lies inside it
    // and must show the new colour.
    QCOMPARE(window->grab().toImage().pixelColor(85, 5), QColor(Qt::magenta));
}

void tst_Reload::clockFollowsTheItems()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    writeWindow(scene, kRed);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    // The timer runs only while the scene has a time or date item.
    QVERIFY(!window->Timer1()->isActive());
    Row clock = timeDateRow(QRect(0, 0, 1500, 300), u"hh:mm:ss"_s);
    // The key returned here is needed to delete the same item further down.
    const qint32 key = scene.item(clock.record, clock.fields);
    QTRY_COMPARE_WITH_TIMEOUT(window->tdctrl().count(), 2, kDeadlineMs);
    QVERIFY(window->Timer1()->isActive());

    const std::unique_ptr<SceneStore> store = test::openTestScene(scene.path());
    // valueOr(false) makes a failed call count like an item that was not found.
    QCOMPARE(store->deleteItem(key).valueOr(false), true);
    QTRY_COMPARE_WITH_TIMEOUT(window->tdctrl().count(), 1, kDeadlineMs);
    // Once the last such item is gone the timer has to stop too, or it would go on ticking for
    // nothing.
    QVERIFY(!window->Timer1()->isActive());
    QVERIFY(window->itemTable().empty());
}

void tst_Reload::itemUnderThePointerStaysLit()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    writeWindow(scene, kRed);
    // The first colour is the text's usual one, the second the one it takes under the pointer.
    Row text = textRow(QRect(0, 0, 1500, 600), u"lit"_s, colourText(Qt::white), colourText(Qt::yellow));
    scene.item(text.record, text.fields);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    QTest::mouseMove(window->canvas(), QPoint(20, 20));
    // hoveredIndex() counts items from 0, while the label of that item is element 1.
    QTRY_COMPARE(window->hoveredIndex(), 0);
    QCOMPARE(window->labelctrl()[1]->textColour(), QColor(Qt::yellow));

    setColour(scene.path(), kBlue);
    QTRY_COMPARE_WITH_TIMEOUT(window->backgroundColour(), kBlue, kDeadlineMs);
    // The pointer has not moved since the reload, so no mouse event lights the new label; the
    // reload itself has to carry the state over.
    QCOMPARE(window->hoveredIndex(), 0);
    QCOMPARE(window->labelctrl()[1]->textColour(), QColor(Qt::yellow));
}

void tst_Reload::transparentBackgroundStaysTransparent()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    writeWindow(scene, kRed);
    Row first = embeddedPictureRow(QRect(0, 0, 300, 300), pictureBytes(QSize(20, 20), Qt::green));
    scene.item(first.record, first.fields);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    DisplayOptions options;
    options.transparent = true;
    window->setDisplayOptions(options);
    // 300 twips are 20 pixels, so the mask is exactly the first picture.
    QTRY_COMPARE(window->mask(), QRegion(0, 0, 20, 20));

    // Only the pictures take the mouse and show, the new one too.
    Row second = embeddedPictureRow(QRect(1500, 1500, 300, 300), pictureBytes(QSize(10, 10), Qt::blue));
    scene.item(second.record, second.fields);
    // Written after the second picture, so that a blue background means the picture has been read
    // as well.
    setColour(scene.path(), kBlue);
    QTRY_COMPARE_WITH_TIMEOUT(window->backgroundColour(), kBlue, kDeadlineMs);
    // The second item starts at 1500 / 15 = 100 pixels. Its rectangle is 20 pixels wide but its
    // picture only 10, and the mask follows the picture.
    QTRY_COMPARE(window->mask(), QRegion(0, 0, 20, 20) + QRegion(100, 100, 10, 10));
    // The window has taken in the new colour, as checked above, but must not paint it while it is
    // transparent.
    QVERIFY(!window->canvas()->backgroundColourShown());
    QVERIFY(window->displayOptions().transparent);
}

QTEST_MAIN(tst_Reload)
#include "tst_reload.moc"
