// The tray icon: its menu lists the open scenes, each with the scene's popup menu, and "Exit";
// "Show Tray Icon" hides it and is remembered.
#include "tests/runtime/RuntimeTestSupport.h"

#include "platform/settings/DisplaySettings.h"
#include "platform/settings/Settings.h"
#include "runtime/SceneTray.h"
#include "runtime/ZEMScene.h"
#include "runtime/menuhost.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;
using namespace zem::test;

class tst_Tray : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ZEMMain::setUpApplication();
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    // What the tray stores about being shown outlives a Fakes object, so settings are cleared
    // before each test. Within one test they stay, which lets a second Fakes see what the first
    // one stored.
    void init() { clearRuntimeSettings(); }
    void cleanup() { cleanUpWindows(); }

    void menuListsEachSceneWithItsMenuAndExit();
    void showTrayIconHidesItAndIsRemembered();
};

void tst_Tray::menuListsEachSceneWithItsMenuAndExit()
{
    Fakes fakes;
    SceneBuilder a(fakes.file(u"a.zem"_s));
    SceneBuilder b(fakes.file(u"b.zem"_s));
    QPointer<ZEMScene> first = showScene(fakes, a.path());
    QPointer<ZEMScene> second = showScene(fakes, b.path());
    QVERIFY(first && second);
    SceneTray& tray = fakes.context.tray();
    menuhost& host = fakes.context.menus();

    // The menu fills its list when this signal arrives, so it is emitted by hand, without popping
    // anything up, before the entries are read.
    emit tray.menu()->aboutToShow();
    const QList<QAction*> entries = tray.menu()->actions();
    // Two scenes, one separator and Exit: 2 + 1 + 1 = 4.
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries[0]->text(), u"a.zem"_s);
    QCOMPARE(entries[1]->text(), u"b.zem"_s);
    QVERIFY(entries[2]->isSeparator());
    QCOMPARE(entries.last(), tray.exitEntry());
    QCOMPARE(tray.exitEntry()->text(), u"Exit"_s);
    QCOMPARE(tray.listedScenes(), QList<ZEMScene*>({first.data(), second.data()}));

    // The second scene's submenu is the popup menu, for that scene.
    QMenu* submenu = entries[1]->menu();
    QVERIFY(submenu);
    // The comparison is by pointer: the submenu shares the popup's own actions and has no copies.
    // What an action applies to therefore depends on popupScene(), so the submenu's aboutToShow
    // has to come before mnuBelow is triggered.
    QCOMPARE(submenu->actions(), host.mnupopup->actions());
    emit submenu->aboutToShow();
    QCOMPARE(host.popupScene(), second.data());
    host.mnuBelow->trigger();
    QVERIFY(second->displayOptions().keepBelow);
    QVERIFY(!first->displayOptions().keepBelow);

    // A scene that closed leaves the list the next time the menu opens.
    first->close();
    flushDeletions();
    emit tray.menu()->aboutToShow();
    QCOMPARE(tray.listedScenes(), QList<ZEMScene*>({second.data()}));

    // The fakes record the end code, so the test goes on after Exit and can see that it came once,
    // with 0.
    tray.exitEntry()->trigger();
    QCOMPARE(fakes.endCodes, QList<int>{0});
}

void tst_Tray::showTrayIconHidesItAndIsRemembered()
{
    {
        Fakes fakes;
        SceneBuilder a(fakes.file(u"a.zem"_s));
        QPointer<ZEMScene> window = showScene(fakes, a.path());
        QVERIFY(window);
        SceneTray& tray = fakes.context.tray();
        menuhost& host = fakes.context.menus();
        tray.showIfWanted();
        QVERIFY(tray.icon() && tray.icon()->isVisible());
        QCOMPARE(tray.icon()->contextMenu(), tray.menu());

        // preparePopup() brings the check mark up to date, so it comes before the mark is read;
        // triggering the checked entry then hides the icon.
        host.preparePopup(window);
        QVERIFY(host.mnuTray->isChecked());
        host.mnuTray->trigger();
        QVERIFY(!tray.icon()->isVisible());
        QCOMPARE(getSetting(u"ZEMDSK"_s, u"Tray"_s, u"Show"_s), u"false"_s);
        // The window has to go before the block ends and destroys the fakes it was opened with;
        // cleanup() runs only after the whole test.
        cleanUpWindows();
    }
    // The next program does not show it, and its menu says so.
    Fakes next;
    next.context.tray().showIfWanted();
    // No icon exists at all here, whereas hiding it above left an invisible one in place.
    QVERIFY(!next.context.tray().icon());
    next.context.menus().preparePopup(nullptr);
    QVERIFY(!next.context.menus().mnuTray->isChecked());
    next.context.menus().mnuTray->trigger();
    QVERIFY(next.context.tray().icon() && next.context.tray().icon()->isVisible());
    QCOMPARE(getSetting(u"ZEMDSK"_s, u"Tray"_s, u"Show"_s), u"true"_s);
}

QTEST_MAIN(tst_Tray)
#include "tst_tray.moc"
