// Double-clicking items: every action code, the busy pointer, the animation's activated picture,
// windows that close from inside their own handler; and the popup menu with its commands.
#include "tests/runtime/RuntimeTestSupport.h"

#include "tests/runtime/CanvasInput.h"

#include "about/frmAbout.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/shell/Shell.h"
#include "runtime/ZEMMain.h"
#include "runtime/ZEMScene.h"
#include "runtime/frmDefault.h"
#include "runtime/menuhost.h"
#include "scene/SceneTypes.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace zem;
using namespace zem::test;

namespace {
// A shell that lets the test look at the window while an action is running.
class ProbeShell : public ShellBackend {
public:
    // Runs inside start, while the double-click is still being handled. It may stay empty.
    std::function<void(const LaunchPlan&)> probe;
    QList<LaunchPlan> plans;
    bool start(const LaunchPlan& plan, QString*) override
    {
        plans.append(plan);
        if (probe)
            probe(plan);
        // Reports every launch as started, without running anything.
        return true;
    }
};

// A scene with one hotspot of the given action, filling the top-left 40 x 40 pixels.
QString actionScene(Fakes& fakes, const QString& name, const Row& row)
{
    // The builder is local, so its store is closed again before the caller opens a window on the
    // returned path.
    SceneBuilder scene(fakes.file(name));
    scene.window(QRect(0, 0, 3000, 3000));
    scene.item(row.record, row.fields);
    return scene.path();
}

// An executable file that does nothing.
QString writeProgram(const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    QFile file(folder + u'/' + name);
    // A null string is returned when the file cannot be opened or written, and the write is not
    // tried after a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n") < 0)
        return {};
    // Without the execute permission a search for programs would pass the file over.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return file.fileName();
}

QStringList texts(const QList<MessageBox::Record>& records)
{
    QStringList out;
    for (const auto& r : records)
        out.append(r.text);
    return out;
}
} // namespace

// Most tests follow one path: make a Fakes, write a scene into its folder, show it, send mouse
// input or trigger a menu action, then read what the fakes recorded. Windows are mostly held in a
// QPointer, because an action may delete the window it was started from, and the pointer then
// turns null instead of dangling.
class tst_Actions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void launch_data();
    void launch();
    void busyPointerWhileAnActionRuns();
    void openScene();
    void openMissingSceneShowsMessage();
    void closeFromInsideTheHandler();
    void switchScene_data();
    void switchScene();
    void exitDesktop_data();
    void exitDesktop();
    void shellDialogs();
    void unknownActionDoesNothing();
    void animationShowsActivatedPictureDuringItsAction();
    void animationThatClosesItsWindow();
    void menuEntries();
    void rightClickOnBackgroundOrItem();
    void menuPreferencesAndAboutOneAtATime();
    void menuLoadScene();
    void menuExitEndsAtOnce();
    void cancelInPreferencesEndsTheProgram();
    void menuEditStartsTheEditorOnItsWindowsScene_data();
    void menuEditStartsTheEditorOnItsWindowsScene();
};

void tst_Actions::initTestCase()
{
    ZEMMain::setUpApplication();
    // Several tests close their last window, and Qt would then ask the application to quit while
    // later tests still need its event loop.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void tst_Actions::launch_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("params");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("started");
    // The semicolon, quotes and $(x) are characters a command shell would act on; they must reach
    // the launch plan just as planLaunch treats them.
    QTest::newRow("program with parameters") << u"/bin/echo"_s << u"a;b 'c d' $(x)"_s << 0 << true;
    QTest::newRow("URL") << u"https://example.org/a?b"_s << QString() << 1 << true;
    QTest::newRow("untrimmed path") << u" /bin/echo"_s << QString() << 3 << true;
    // A path of spaces counts as no path, even with parameters given.
    QTest::newRow("spaces only") << u"   "_s << u"x"_s << 1 << false;
    QTest::newRow("empty") << QString() << QString() << 1 << false;
}

void tst_Actions::launch()
{
    QFETCH(QString, path);
    QFETCH(QString, params);
    QFETCH(int, style);
    QFETCH(bool, started);
    Fakes fakes;
    QPointer<ZEMScene> window = showScene(
        fakes, actionScene(fakes, u"a.zem"_s, actionRow(qint16(ItemAction::Launch), path, params, qint16(style))));
    QVERIFY(window);
    // The control arrays are indexed from 1 in these tests, so this is the scene's only hotspot.
    doubleClickElement(window, window->picctrl()[1]);
    const QList<LaunchPlan> plans = fakes.shell.takePlans();
    QCOMPARE(plans.size(), started ? 1 : 0);
    // The expected plan is made from the same raw values, so this checks that the window hands
    // path, parameters and style on, not how planLaunch reads them. The guard keeps plans[0] from
    // being read when the list is empty.
    if (started)
        QCOMPARE(plans[0], planLaunch(path, params, style));
    // Holds for the rows that start nothing as well: an empty path is passed over without a
    // message.
    QVERIFY(MessageBox::takeRecords().isEmpty());
    QVERIFY(window && window->isVisible());
}

void tst_Actions::busyPointerWhileAnActionRuns()
{
    // Declared before the Fakes, which does not own it, so that it is destroyed after the context
    // that uses it.
    ProbeShell shell;
    Fakes fakes(&shell);
    QPointer<ZEMScene> window =
        showScene(fakes, actionScene(fakes, u"a.zem"_s, actionRow(qint16(ItemAction::Launch), u"/bin/true"_s)));
    QVERIFY(window);
    // The canvas shows the element's pointer while the mouse is on it.
    const CanvasElement* element = window->picctrl()[1];
    SceneCanvas* canvas = window->canvas();
    // From elsewhere: a move to where the pointer already is comes as no event.
    QTest::mouseMove(canvas, element->geometry().bottomRight() + QPoint(20, 20));
    QTest::mouseMove(canvas, element->geometry().center());
    // The pointer changes once the move has been handled, so this waits for it. BitmapCursor is
    // the shape Qt reports for a pointer made from an image.
    QTRY_COMPARE(canvas->cursor().shape(), Qt::BitmapCursor);
    QList<Qt::CursorShape> during;
    // The shapes are only stored here and compared after the click, since a failed QCOMPARE inside
    // the lambda would leave just the lambda and let the test go on.
    shell.probe = [&](const LaunchPlan&) { during = {window->cursor().shape(), canvas->cursor().shape()}; };
    doubleClickElement(window, element);
    QCOMPARE(shell.plans.size(), 1);
    // Both are checked because the canvas has a pointer of its own over an item, which would hide
    // a wait pointer set on the window alone.
    QCOMPARE(during, QList<Qt::CursorShape>({Qt::WaitCursor, Qt::WaitCursor}));
    // Each goes back to what it was before: the window to the arrow, the canvas to the item's
    // pointer, as the mouse has not left the item.
    QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(canvas->cursor().shape(), Qt::BitmapCursor);
}

void tst_Actions::openScene()
{
    Fakes fakes;
    // An item that opens its own scene file gives a second, independent window.
    const QString path = fakes.file(u"self.zem"_s);
    // The row names the very file it is stored in; action 1 opens the scene at that path.
    QPointer<ZEMScene> window = showScene(fakes, actionScene(fakes, u"self.zem"_s, actionRow(1, path)));
    QVERIFY(window);
    doubleClickElement(window, window->picctrl()[1]);
    const QList<ZEMScene*> scenes = openScenes();
    QCOMPARE(scenes.size(), 2);
    QVERIFY(scenes.contains(window.data()));
    // Comparing paths shows that the second window is on the same file and that the first did not
    // change to another.
    for (ZEMScene* s : scenes)
        QCOMPARE(s->scenePath(), path);
    QVERIFY(MessageBox::takeRecords().isEmpty());
}

void tst_Actions::openMissingSceneShowsMessage()
{
    Fakes fakes;
    const QString missing = fakes.file(u"missing.zem"_s);
    QPointer<ZEMScene> window = showScene(fakes, actionScene(fakes, u"a.zem"_s, actionRow(1, missing)));
    QVERIFY(window);
    doubleClickElement(window, window->picctrl()[1]);
    QCOMPARE(texts(MessageBox::takeRecords()), QStringList{u"Scene file "_s + missing + u" not found..."_s});
    QCOMPARE(openScenes(), QList<ZEMScene*>{window.data()});
    // Here a missing scene is only reported and the program goes on, whereas the menu's load
    // command ends it with code 1 in menuLoadScene.
    QVERIFY(fakes.endCodes.isEmpty());
    QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
}

void tst_Actions::closeFromInsideTheHandler()
{
    Fakes fakes;
    SceneBuilder other(fakes.file(u"other.zem"_s));
    // A second window stays open to show that action 2 closes only the window whose item was
    // clicked.
    QPointer<ZEMScene> keep = showScene(fakes, other.path());
    QPointer<ZEMScene> window = showScene(fakes, actionScene(fakes, u"a.zem"_s, actionRow(2)));
    QVERIFY(keep && window);
    doubleClickElement(window, window->picctrl()[1]);
    // Straight after the click the window may be gone or merely closing. Its deletion may be
    // deferred, as its own handler is still on the stack when the action runs, so the pointer must
    // be null only after flushDeletions.
    QVERIFY(!window || window->isClosing());
    flushDeletions();
    QVERIFY(!window);
    QCOMPARE(openScenes(), QList<ZEMScene*>{keep.data()});
    QVERIFY(fakes.endCodes.isEmpty());
}

void tst_Actions::switchScene_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("to another scene") << true;
    QTest::newRow("to a missing file") << false;
}

void tst_Actions::switchScene()
{
    QFETCH(bool, targetExists);
    Fakes fakes;
    const QString target = fakes.file(u"target.zem"_s);
    // The temporary creates the file and closes its store in the same statement. The braces
    // matter: with round brackets the line would declare a variable named target.
    if (targetExists)
        SceneBuilder{target};
    QPointer<ZEMScene> window = showScene(fakes, actionScene(fakes, u"a.zem"_s, actionRow(3, target)));
    QVERIFY(window);
    doubleClickElement(window, window->picctrl()[1]);
    // Runs the deferred deletion so that the QPointer can show the window is really gone.
    flushDeletions();
    // The window closes in either case; the message comes first.
    QVERIFY(!window);
    const QList<ZEMScene*> scenes = openScenes();
    if (targetExists) {
        QCOMPARE(scenes.size(), 1);
        QCOMPARE(scenes[0]->scenePath(), target);
        QVERIFY(MessageBox::takeRecords().isEmpty());
    } else {
        // The old window is closed even though no new one could be opened, which leaves no scene
        // at all.
        QCOMPARE(scenes.size(), 0);
        QCOMPARE(texts(MessageBox::takeRecords()), QStringList{u"Scene file "_s + target + u" not found..."_s});
    }
    QVERIFY(fakes.endCodes.isEmpty()); // the last window closing ends the program through Qt
}

void tst_Actions::exitDesktop_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void tst_Actions::exitDesktop()
{
    QFETCH(bool, ok);
    Fakes fakes;
    QPointer<ZEMScene> window = showScene(fakes, actionScene(fakes, u"a.zem"_s, actionRow(4)));
    QVERIFY(window);
    // The answer has to be queued before the click, because the box is asked and answered while
    // the double-click is being handled.
    MessageBox::queueAnswer(ok ? MsgAnswer::Ok : MsgAnswer::Cancel);
    doubleClickElement(window, window->picctrl()[1]);
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, u"Exit ZEMD?"_s);
    QCOMPARE(boxes[0].title, u"Exit ZEM?"_s);
    QCOMPARE(boxes[0].buttons, MsgButtons::OkCancel);
    // The handler in Fakes only notes the code and returns, so the test carries on after OK, where
    // the real program would have ended.
    QCOMPARE(fakes.endCodes, ok ? QList<int>{0} : QList<int>());
    if (!ok) {
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
    }
}

void tst_Actions::shellDialogs()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    Row shutdown = actionRow(5);
    Row run = actionRow(6);
    // Both rows start at 0, 0 and are 40 pixels wide. 1500 twips move the second to pixel 100,
    // clear of the first, so each click reaches its own item.
    run.record.itmLeft = 1500;
    scene.item(shutdown.record, shutdown.fields);
    scene.item(run.record, run.fields);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    doubleClickElement(window, window->picctrl()[1]);
    // A list with one null entry: the dialog was shown once, without an owner. The Run dialog
    // below does get the window as its owner.
    QCOMPARE(fakes.shutdownDialogs, QList<QWidget*>{nullptr});
    doubleClickElement(window, window->picctrl()[2]);
    QCOMPARE(fakes.runDialogs.size(), 1);
    QCOMPARE(fakes.runDialogs[0].owner, window.data());
    QCOMPARE(fakes.runDialogs[0].title, u"Corwath's ZEM Desktop"_s);
    QCOMPARE(fakes.runDialogs[0].prompt, u"Locate a program, folder, document or other resource to run:"_s);
    // Showing the shut-down dialog must not itself ask the power backend for anything.
    QVERIFY(fakes.power.requests().isEmpty());
}

void tst_Actions::unknownActionDoesNothing()
{
    Fakes fakes;
    // The launch path is filled in on purpose: if code 9 were treated as a launch, a plan would be
    // recorded.
    QPointer<ZEMScene> window = showScene(fakes, actionScene(fakes, u"a.zem"_s, actionRow(9, u"/bin/true"_s)));
    QVERIFY(window);
    doubleClickElement(window, window->picctrl()[1]);
    QVERIFY(fakes.shell.plans().isEmpty());
    QVERIFY(MessageBox::takeRecords().isEmpty());
    QVERIFY(fakes.runDialogs.isEmpty() && fakes.shutdownDialogs.isEmpty() && fakes.endCodes.isEmpty());
    QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
    // A single click does nothing either.
    clickElement(window, window->picctrl()[1], Qt::LeftButton);
    QVERIFY(fakes.shell.plans().isEmpty());
}

void tst_Actions::animationShowsActivatedPictureDuringItsAction()
{
    ProbeShell shell;
    Fakes fakes(&shell);
    const QString pic = writePicture(fakes.file(u"p.png"_s), QSize(30, 30), Qt::red);
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    // The row keeps action 0 from baseRow, and the launch path added below gives that action
    // something to start. One picture serves all three states, so the test goes by which control
    // is visible, not by its image.
    Row r = animationRow(QRect(150, 150, 450, 450), pic, pic, pic);
    r.record.itmLaunchPath = u"/bin/true"_s;
    r.fields.insert(ItemField::ItmLaunchPath);
    scene.item(r.record, r.fields);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    // The item begins at 150 twips and is 450 wide, so it covers pixels 10 to 39 and the point 20,
    // 20 lies on it.
    QTest::mouseMove(window, QPoint(20, 20));
    // Hovered items count from 0, whereas the control arrays beside it are read at 1. The index
    // changes once the move is handled, hence the wait.
    QTRY_COMPARE(window->hoveredIndex(), 0);
    QVERIFY(window->anictrl2()[1]->isVisible());

    QList<bool> during;
    shell.probe = [&](const LaunchPlan&) {
        // In the order inactive, hover, activated; during the action only the last may be visible.
        during = {window->anictrl()[1]->isVisible(), window->anictrl2()[1]->isVisible(),
                  window->anictrl3()[1]->isVisible()};
    };
    // The hover picture is the one showing at this moment, so its control gives the place to
    // click.
    doubleClickElement(window, window->anictrl2()[1]);
    QCOMPARE(shell.plans.size(), 1);
    QCOMPARE(during, QList<bool>({false, false, true}));
    // Inactive again although the mouse is still on the item, which still counts as hovered.
    QVERIFY(window->anictrl()[1]->isVisible());
    QVERIFY(!window->anictrl2()[1]->isVisible());
    QVERIFY(!window->anictrl3()[1]->isVisible());
    QCOMPARE(window->hoveredIndex(), 0);
}

void tst_Actions::animationThatClosesItsWindow()
{
    Fakes fakes;
    const QString pic = writePicture(fakes.file(u"p.png"_s), QSize(30, 30), Qt::red);
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    Row r = animationRow(QRect(150, 150, 450, 450), pic, pic, pic);
    // No field needs adding, as baseRow already includes ItmAction.
    r.record.itmAction = qint16(ItemAction::CloseScene);
    scene.item(r.record, r.fields);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    // Puts the item in its hover state directly, without moving the mouse.
    window->HoverItem(0);
    // After an ordinary action the inactive picture comes back, as the test above shows. Here the
    // window is closed by the action itself, so whatever follows the action has to cope with a
    // window that is going away.
    doubleClickElement(window, window->anictrl2()[1]);
    QVERIFY(!window || window->isClosing());
    flushDeletions();
    QVERIFY(!window);
}

void tst_Actions::menuEntries()
{
    Fakes fakes;
    menuhost& host = fakes.context.menus();
    QVERIFY(!host.isVisible());
    const QList<QAction*> actions = host.mnupopup->actions();
    // Comparing the action pointers fixes the order and ties each member to its place; the
    // captions are compared separately below.
    const QList<QAction*> expected = {host.mnuPrefs,  host.s1,       host.mnuLoad,   host.mnuEdit,
                                      host.mnuUnload, host.mnuBelow, host.mnuSticky, host.mnuTransparent,
                                      host.mnuTray,   host.s2,       host.mnuAbout,  host.mnuExit};
    QCOMPARE(actions, expected);
    QStringList captions;
    for (QAction* a : actions)
        captions.append(a->isSeparator() ? u"-"_s : a->text());
    QCOMPARE(captions,
             QStringList({u"Preferences..."_s, u"-"_s, u"Load New Scene..."_s, u"Edit This Scene..."_s,
                          u"Unload this Scene"_s, u"Keep Below Other Windows"_s, u"Show on All Workspaces"_s,
                          u"Transparent Background"_s, u"Show Tray Icon"_s, u"-"_s, u"About..."_s, u"Exit"_s}));
    for (QAction* a : actions) {
        // No scene window has opened the menu in this test, and mnuUnload is the one entry
        // expected to be disabled.
        QCOMPARE(a->isEnabled(), a != host.mnuUnload);
        // The four display settings are the checkable entries, and all of them start unchecked.
        const bool display = a == host.mnuBelow || a == host.mnuSticky || a == host.mnuTransparent || a == host.mnuTray;
        QCOMPARE(a->isCheckable(), display);
        QVERIFY(!a->isChecked());
    }
    QCOMPARE(host.dlg2.title(), u"Open Scene..."_s);
    QCOMPARE(host.dlg2.filter(), u"Scene Files|*.zem|All Files|*.*"_s);
}

void tst_Actions::rightClickOnBackgroundOrItem()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    scene.window(QRect(0, 0, 3000, 3000));
    Row hot = hotspotRow(QRect(0, 0, 600, 600));
    // The label covers pixels 0 to 99 across and 60 to 79 down, and the hotspot ends at pixel 39.
    // The point 150, 150 used below is therefore background in this window of 200 x 200 pixels.
    Row text = textRow(QRect(0, 900, 1500, 300), u"label"_s, u"0"_s, u"255"_s);
    scene.item(hot.record, hot.fields);
    scene.item(text.record, text.fields);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);

    // Other buttons open nothing; the right one opens the menu on items as on the background.
    clickElement(window, window->picctrl()[1], Qt::MiddleButton);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(150, 150));
    QVERIFY(fakes.popups.isEmpty());
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(150, 150));
    // The menu must open at the click itself, given in screen coordinates.
    QCOMPARE(fakes.popups, QList<QPoint>{window->mapToGlobal(QPoint(150, 150))});
    clickElement(window, window->picctrl()[1], Qt::RightButton);
    clickElement(window, window->labelctrl()[1], Qt::RightButton);
    // One popup from the background and one from each of the two items.
    QCOMPARE(fakes.popups.size(), 3);
    // The menu host is shared by all windows of the context, so it has to know which one the menu
    // was opened in.
    QCOMPARE(fakes.context.menus().popupScene(), window.data());
}

void tst_Actions::menuPreferencesAndAboutOneAtATime()
{
    Fakes fakes;
    menuhost& host = fakes.context.menus();
    host.mnuPrefs->trigger();
    QPointer<frmDefault> prefs = host.preferencesDialog();
    QVERIFY(prefs && prefs->isVisible());
    QVERIFY(!prefs->isModal());
    QCOMPARE(prefs->parentWidget(), nullptr);
    // Triggering the entry again while the dialog is open must keep the same dialog rather than
    // make a second.
    host.mnuPrefs->trigger();
    QCOMPARE(host.preferencesDialog(), prefs.data());

    host.mnuAbout->trigger();
    QPointer<QDialog> about = host.aboutBox();
    QVERIFY(qobject_cast<frmAbout*>(about.data()));
    QVERIFY(about->isVisible() && !about->isModal());
    host.mnuAbout->trigger();
    QCOMPARE(host.aboutBox(), about.data());
    // Both count as open windows of the program.
    QVERIFY(ZEMMain::otherWindowOpen(nullptr));

    about->close();
    prefs->close();
    // Closing must also delete both dialogs, not just hide them; the null pointers below prove it,
    // and the next trigger then has to make a new box.
    flushDeletions();
    QVERIFY(!about && !prefs);
    host.mnuAbout->trigger();
    QVERIFY(host.aboutBox() && host.aboutBox() != about.data());
}

void tst_Actions::menuLoadScene()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    menuhost& host = fakes.context.menus();

    // With no file name queued the dialog answers as if cancelled, and no window may open.
    host.mnuLoad->trigger(); // cancelled
    QCOMPARE(openScenes().size(), 0);
    FileDialog::queueFileName(scene.path());
    host.mnuLoad->trigger();
    // The same file is chosen again, because loading a scene twice must give two windows. Each
    // queued name serves one dialog.
    FileDialog::queueFileName(scene.path());
    host.mnuLoad->trigger();
    QCOMPARE(openScenes().size(), 2);
    const QList<FileDialog::Record> dialogs = FileDialog::takeRecords();
    // The cancelled dialog is recorded as well, which makes three with the two that chose a file.
    QCOMPARE(dialogs.size(), 3);
    QCOMPARE(dialogs[0].title, u"Open Scene..."_s);
    QCOMPARE(dialogs[0].filter, u"Scene Files|*.zem|All Files|*.*"_s);
    QVERIFY(dialogs[0].mustExist);
    QVERIFY(fakes.endCodes.isEmpty());

    // A file that vanished between the dialog and the opening still ends the program.

    const QString missing = fakes.file(u"missing.zem"_s);
    // The queue hands over this name although the dialog asks for existing files, which stands for
    // a file removed after it was chosen.
    FileDialog::queueFileName(missing);
    host.mnuLoad->trigger();
    QCOMPARE(texts(MessageBox::takeRecords()),
             QStringList{missing + u" does not exist.  Please specify a valid scene file."_s});
    QCOMPARE(fakes.endCodes, QList<int>{1});
}

void tst_Actions::menuExitEndsAtOnce()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    // Both windows must be up, so that the exit is seen to ignore how many are open.
    QVERIFY(showScene(fakes, scene.path()) && showScene(fakes, scene.path()));
    fakes.context.menus().mnuExit->trigger();
    QCOMPARE(fakes.endCodes, QList<int>{0});
    // Exit in the menu asks nothing, unlike action 4 of an item, which shows an OK and Cancel box
    // first.
    QVERIFY(MessageBox::takeRecords().isEmpty());
}

void tst_Actions::cancelInPreferencesEndsTheProgram()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    // A scene is already showing, and cancelling the preferences ends the program all the same.
    QVERIFY(showScene(fakes, scene.path()));
    fakes.context.menus().mnuPrefs->trigger();
    frmDefault* prefs = fakes.context.menus().preferencesDialog();
    QVERIFY(prefs);
    // A real mouse click on the button, so the test goes through the dialog's own handling of it.
    QTest::mouseClick(prefs->command2[1], Qt::LeftButton);
    QCOMPARE(texts(MessageBox::takeRecords()),
             QStringList{u"You must specify a scene file on the command line or specify a default scene in order "
                         u"to execute this application"_s});
    QCOMPARE(fakes.endCodes, QList<int>{1});
}

void tst_Actions::menuEditStartsTheEditorOnItsWindowsScene_data()
{
    // Where the editor is: beside the runtime, in a folder of PATH (under either name), or nowhere.
    QTest::addColumn<QString>("beside");
    QTest::addColumn<QString>("onPath");
    QTest::addColumn<bool>("found");
    // The program exists in both places, so this row shows which one wins.
    QTest::newRow("beside the runtime, before PATH") << u"ZEMEdit"_s << u"ZEMEdit"_s << true;
    QTest::newRow("on PATH") << QString() << u"ZEMEdit"_s << true;
    // The names differ on a file system that tells upper and lower case apart, so the search has
    // to try both.
    QTest::newRow("on PATH, lower case") << QString() << u"zemedit"_s << true;
    QTest::newRow("nowhere") << QString() << QString() << false;
}

void tst_Actions::menuEditStartsTheEditorOnItsWindowsScene()
{
    QFETCH(QString, beside);
    QFETCH(QString, onPath);
    QFETCH(bool, found);
    Fakes fakes;
    const QString programFolder = fakes.file(u"bin"_s);
    const QString pathFolder = fakes.file(u"path"_s);
    QDir().mkpath(programFolder);
    QDir().mkpath(pathFolder);
    const QString besideProgram = beside.isEmpty() ? QString() : writeProgram(programFolder, beside);
    const QString pathProgram = onPath.isEmpty() ? QString() : writeProgram(pathFolder, onPath);
    const QByteArray oldPath = qgetenv("PATH");
    // The first folder is never created, so the search has to pass over a PATH entry that does not
    // exist.
    const QString path = fakes.file(u"empty"_s) + u':' + pathFolder;
    qputenv("PATH", path.toLocal8Bit());
    menuhost& host = fakes.context.menus();
    host.setProgramFolder(programFolder);
    // Replaces the hook that Fakes installed, so popups are not recorded here. Edit is triggered
    // while the menu is being opened, as if the user had chosen it at once.
    host.setPopupHook([&host](QMenu*, const QPoint&) { host.mnuEdit->trigger(); });

    // Two windows: the one the menu was opened in is the one edited.
    const QString first = actionScene(fakes, u"first.zem"_s, hotspotRow(QRect(0, 0, 300, 300)));
    const QString second = actionScene(fakes, u"second.zem"_s, hotspotRow(QRect(0, 0, 300, 300)));
    QPointer<ZEMScene> one = showScene(fakes, first);
    QPointer<ZEMScene> two = showScene(fakes, second);
    QVERIFY(one && two);
    // The scene window is 200 pixels wide and its hotspot only 20, so this click falls on the
    // background of the second window.
    QTest::mouseClick(two, Qt::RightButton, {}, QPoint(150, 150));
    // PATH belongs to the whole process. It is put back before the comparisons below, each of
    // which leaves the function when it fails.
    qputenv("PATH", oldPath);

    if (found) {
        QCOMPARE(fakes.shell.plans().size(), 1);
        const LaunchPlan plan = fakes.shell.plans().front();
        QCOMPARE(plan.kind, LaunchPlan::Kind::StartProgram);
        // When both programs exist, the one beside the runtime is expected; PATH counts only when
        // there is none there.
        QCOMPARE(plan.program, besideProgram.isEmpty() ? pathProgram : besideProgram);
        // The option and the path are separate arguments, and the path is that of the second
        // window, where the menu was opened.
        QCOMPARE(plan.arguments, (QStringList{u"--exact-path"_s, QFileInfo(second).absoluteFilePath()}));
        QVERIFY(MessageBox::takeRecords().isEmpty());
    } else {
        QVERIFY(fakes.shell.plans().isEmpty());
        const QStringList shown = texts(MessageBox::takeRecords());
        QCOMPARE(shown.size(), 1);
        // The message has to name the editor and both places searched: the program folder and the
        // full PATH value.
        QVERIFY2(shown[0].contains(u"ZEMEdit"_s) && shown[0].contains(programFolder) && shown[0].contains(path),
                 qPrintable(shown[0]));
    }
    // The runtime's windows stay.
    QCOMPARE(openScenes().size(), 2);
    QVERIFY(fakes.endCodes.isEmpty());
}

QTEST_MAIN(tst_Actions)
#include "tst_actions.moc"
