// How scene windows sit on the desktop: on a screen whatever their stored place, and the menu's
// display entries (below other windows, all workspaces, transparent background), remembered per file.
#include "platform/settings/DisplaySettings.h"
#include "runtime/ZEMScene.h"
#include "runtime/menuhost.h"
#include "sceneview/SceneCanvas.h"
#include "tests/runtime/RuntimeTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;
using namespace zem;
using namespace zem::test;

namespace {

// Stored places are in twips, 15 to the pixel in these tests, so 1500 becomes 100 px. The scene
// has a red background and no items, which makes it fully opaque until a test asks for
// transparency.
QString sceneAt(Fakes& fakes, const QString& name, const QRect& twips)
{
    SceneBuilder scene(fakes.file(name));
    GlobalRecord g;
    g.sceneLeft = twips.left();
    g.sceneTop = twips.top();
    g.sceneWidth = twips.width();
    g.sceneHeight = twips.height();
    g.bgColor = colourText(Qt::red);
    scene.global(g, {GlobalField::SceneLeft, GlobalField::SceneTop, GlobalField::SceneWidth, GlobalField::SceneHeight,
                     GlobalField::BGColor});
    return scene.path();
}

// A square picture with a clear middle: its opaque pixels are a frame 5 px wide.
QByteArray framePicture(int size, const QColor& colour)
{
    // The format needs an alpha channel, or the middle could not be cleared.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter p(&image);
    // Source mode overwrites the pixels, alpha included. With the default blending, painting a
    // transparent colour would leave the fill as it was and the picture would have no hole.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // For size 40 this clears 30 by 30 px starting at (5, 5), so columns and rows 0 to 4 and 35 to
    // 39 keep the colour.
    p.fillRect(5, 5, size - 10, size - 10, Qt::transparent);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Opens the menu as a right-click on the window's background does, and chooses entry in it
// (nullptr: only looks). A transparent window may have no background left to click.
DisplayOptions chooseInMenu(Fakes& fakes, ZEMScene* window, QAction* menuhost::*entry)
{
    // The menu belongs to the context and is shared by all scene windows, so its check marks have
    // to be set afresh for whichever window opens it.
    menuhost& host = fakes.context.menus();
    DisplayOptions shown;
    host.setPopupHook([&](QMenu*, const QPoint&) {
        // The marks are read before the entry is triggered, so the returned options are those in
        // force before the choice. To see what a choice did, open the menu once more. The order is
        // below, all workspaces, transparent.
        shown = {host.mnuBelow->isChecked(), host.mnuSticky->isChecked(), host.mnuTransparent->isChecked()};
        if (entry)
            (host.*entry)->trigger();
    });
    window->Form_MouseUp(Qt::RightButton, {}, window->mapToGlobal(QPoint(2, 2)));
    // Lets events that the click or the choice has queued run before the caller looks at the
    // window.
    QCoreApplication::processEvents();
    return shown;
}

// Compares the pixels covered: the symmetric difference is empty when neither region has a point
// the other lacks. Both regions are logged on a mismatch, because QVERIFY around this call would
// report only that it was false.
bool sameArea(const QRegion& a, const QRegion& b)
{
    if ((a ^ b).isEmpty())
        return true;
    qWarning() << "regions differ:" << a << b;
    return false;
}

} // namespace

class tst_DesktopLayer : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function, and after each row of a data-driven one, so no
    // window is carried over into the next.
    void cleanup() { cleanUpWindows(); }

    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // for each row.
    void storedPlaceOffEveryScreenShowsOnTheScreen_data();
    void storedPlaceOffEveryScreenShowsOnTheScreen();
    void menuEntriesShowAndChangeTheirOwnWindow();
    void choiceIsRememberedPerFileAndAppliedOnOpening();
    void keepingBelowKeepsTheNativeWindow();
    void allWorkspacesIsAskedForAgainOnceShown();
    void transparentWithoutCompositorShapesTheWindow();
    void transparentUnderCompositorIsTranslucentWithAnInputRegion();
    void shapeFollowsAnAnimationsPicture();
    void sceneWithNothingOpaqueKeepsItsColour_data();
    void sceneWithNothingOpaqueKeepsItsColour();
};

void tst_DesktopLayer::storedPlaceOffEveryScreenShowsOnTheScreen_data()
{
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QRect>("shown"); // relative to the screen's available area, pixels
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int w = screen.width();
    const int h = screen.height();
    QTest::newRow("on screen") << QRect(1500, 1500, 3000, 1500) << QRect(100, 100, 200, 100);
    // The stored left edge is 60000 px out. The window is moved back only as far as needed, so its
    // right edge meets the screen's: 3000 twips are 200 px, hence w - 200. The top, 100 px, was
    // fine and stays.
    QTest::newRow("a monitor far right") << QRect(60000 * 15, 1500, 3000, 1500) << QRect(w - 200, 100, 200, 100);
    // Only 5 px past both edges, but wholly off the screen, so both coordinates are pulled in,
    // each by the window's own size.
    QTest::newRow("below and right") << QRect((w + 5) * 15, (h + 5) * 15, 3000, 1500)
                                     << QRect(w - 200, h - 100, 200, 100);
    // A window wider than the screen cannot fit. It keeps its size, its left edge goes to 0 and
    // the surplus 100 px hang over on the right.
    QTest::newRow("larger than the screen") << QRect(-50000 * 15, 0, (w + 100) * 15, 1500) << QRect(0, 0, w + 100, 100);
}

void tst_DesktopLayer::storedPlaceOffEveryScreenShowsOnTheScreen()
{
    QFETCH(QRect, twips);
    QFETCH(QRect, shown);
    Fakes fakes;
    QPointer<ZEMScene> window = showScene(fakes, sceneAt(fakes, u"a.zem"_s, twips));
    QVERIFY(window);
    const QPoint origin = QGuiApplication::primaryScreen()->availableGeometry().topLeft();
    // Retried, since the window system may deliver the final geometry only after the window is
    // shown.
    QTRY_COMPARE(window->geometry(), shown.translated(origin));
}

void tst_DesktopLayer::menuEntriesShowAndChangeTheirOwnWindow()
{
    Fakes fakes;
    QPointer<ZEMScene> a = showScene(fakes, sceneAt(fakes, u"a.zem"_s, QRect(0, 0, 1500, 1500)));
    QPointer<ZEMScene> b = showScene(fakes, sceneAt(fakes, u"b.zem"_s, QRect(3000, 0, 1500, 1500)));
    QVERIFY(a && b);
    // Each call returns the state before its own choice: this one sees nothing checked and turns
    // Below on, the next sees Below and adds Sticky. The calls with nullptr then read the end
    // result without changing it.
    QCOMPARE(chooseInMenu(fakes, a, &menuhost::mnuBelow), DisplayOptions());
    QCOMPARE(fakes.context.menus().popupScene(), a.data());
    QCOMPARE(chooseInMenu(fakes, a, &menuhost::mnuSticky), (DisplayOptions{true, false, false}));
    // The menu last showed the first window with Below checked, yet must come up unchecked here:
    // the marks come from the window clicked, not from the last use.
    QCOMPARE(chooseInMenu(fakes, b, &menuhost::mnuTransparent), DisplayOptions());
    QCOMPARE(chooseInMenu(fakes, a, nullptr), (DisplayOptions{true, true, false}));
    QCOMPARE(chooseInMenu(fakes, b, nullptr), (DisplayOptions{false, false, true}));

    QVERIFY(a->windowFlags().testFlag(Qt::WindowStaysOnBottomHint));
    // The widget and its native window each hold a copy of the flags. Both are checked, because
    // changing one does not by itself prove the other followed.
    QVERIFY(a->windowHandle()->flags().testFlag(Qt::WindowStaysOnBottomHint));
    QVERIFY(!b->windowFlags().testFlag(Qt::WindowStaysOnBottomHint));
    QCOMPARE(fakes.windowLayer.allWorkspaces.value(a), true);
    // A window whose option was never chosen makes no request at all, which is stricter than a
    // request for false.
    QVERIFY(!fakes.windowLayer.allWorkspaces.contains(b));
    QVERIFY(a->canvas()->backgroundColourShown());
    // With nothing on it but its colour, a transparent scene keeps the colour, to be seen and clicked.
    QVERIFY(b->displayOptions().transparent);
    QCOMPARE(b->opaqueShape(), QRegion(b->rect()));

    // Off again.
    chooseInMenu(fakes, a, &menuhost::mnuSticky);
    // The entry was true above, so false here means the window asked to be taken off the other
    // workspaces, and the line below shows that Below was left alone.
    QCOMPARE(fakes.windowLayer.allWorkspaces.value(a), false);
    QCOMPARE(a->displayOptions(), (DisplayOptions{true, false, false}));
    // The menu's original entries are still there and do what they did.
    QVERIFY(!fakes.context.menus().mnuUnload->isEnabled());
}

void tst_DesktopLayer::choiceIsRememberedPerFileAndAppliedOnOpening()
{
    Fakes fakes;
    const QString path = sceneAt(fakes, u"my scene.zem"_s, QRect(0, 0, 1500, 1500));
    const QString other = sceneAt(fakes, u"other.zem"_s, QRect(0, 0, 1500, 1500));
    QPointer<ZEMScene> window = showScene(fakes, path);
    QVERIFY(window);
    chooseInMenu(fakes, window, &menuhost::mnuBelow);
    chooseInMenu(fakes, window, &menuhost::mnuSticky);
    chooseInMenu(fakes, window, &menuhost::mnuTransparent);
    window->close();
    // The first window has to be gone before the file is opened again, so that the options can
    // come only from the settings.
    flushDeletions();

    // The same file by another name finds the same entry; another file has none.
    QVERIFY(QFile::link(path, fakes.file(u"link.zem"_s)));
    QPointer<ZEMScene> again = showScene(fakes, fakes.file(u"link.zem"_s));
    QVERIFY(again);
    QCOMPARE(again->displayOptions(), (DisplayOptions{true, true, true}));
    QVERIFY(again->windowFlags().testFlag(Qt::WindowStaysOnBottomHint));
    QCOMPARE(fakes.windowLayer.allWorkspaces.value(again), true);
    QCOMPARE(again->opaqueShape(), QRegion(again->rect()));
    // Applied before the window showed, so that the window manager takes them when it maps it.
    QVERIFY(!fakes.windowLayer.nativeWhenAsked.isEmpty());

    QPointer<ZEMScene> fresh = showScene(fakes, other);
    QVERIFY(fresh);
    QCOMPARE(fresh->displayOptions(), DisplayOptions());
    QVERIFY(!fresh->windowFlags().testFlag(Qt::WindowStaysOnBottomHint));
    QVERIFY(fresh->canvas()->backgroundColourShown());

    // Kept in the section Display of the runtime's settings, under the path's key.
    QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/ZEMDSK.conf"_s);
    // Reading the raw file shows that the choices reached the disk and not merely a settings
    // object in memory.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    const QByteArray key = displaySettingsKey(path).toLatin1();
    // Characters unsuited to a key are written as an underscore and their hex code: the slash
    // before the name becomes _2F and the space in it _20.
    QVERIFY2(key.endsWith("_2Fmy_20scene.zem"), key.constData());
    QVERIFY2(content.contains("[Display]\n"), content.constData());
    // The doubled backslash is a single one in the file, dividing the path's key from the option.
    // The closing newline makes the value match as a whole.
    QVERIFY2(content.contains(key + "\\KeepBelow=true\n"), content.constData());
    QVERIFY2(content.contains(key + "\\AllWorkspaces=true\n"), content.constData());
    QVERIFY2(content.contains(key + "\\Transparent=true\n"), content.constData());
}

void tst_DesktopLayer::keepingBelowKeepsTheNativeWindow()
{
    Fakes fakes;
    QPointer<ZEMScene> window = showScene(fakes, sceneAt(fakes, u"a.zem"_s, QRect(0, 0, 1500, 1500)));
    QVERIFY(window);
    // QWidget::setWindowFlags hides a visible window and may replace its native one. Equal ids and
    // handles, with the window still visible, show that the flag was changed in place.
    const WId before = window->winId();
    const QWindow* handle = window->windowHandle();
    chooseInMenu(fakes, window, &menuhost::mnuBelow);
    QCOMPARE(window->winId(), before);
    QCOMPARE(window->windowHandle(), handle);
    QVERIFY(window->isVisible());
    QVERIFY(handle->flags().testFlag(Qt::WindowStaysOnBottomHint));
    // The flag has to be added to the existing ones. Setting it alone would drop the frameless
    // flag and give the scene a title bar.
    QVERIFY(handle->flags().testFlag(Qt::FramelessWindowHint));
    chooseInMenu(fakes, window, &menuhost::mnuBelow);
    QVERIFY(!handle->flags().testFlag(Qt::WindowStaysOnBottomHint));
}

// KWin decides a tool window's desktop itself when it takes it: the window asks again once it shows.
void tst_DesktopLayer::allWorkspacesIsAskedForAgainOnceShown()
{
    Fakes fakes;
    const QString path = sceneAt(fakes, u"a.zem"_s, QRect(0, 0, 1500, 1500));
    DisplayOptions sticky;
    sticky.allWorkspaces = true;
    // Saved before the scene opens, so the option is applied by the opening itself and not by a
    // menu choice.
    saveDisplayOptions(path, sticky);
    QPointer<ZEMScene> window = showScene(fakes, path);
    QVERIFY(window);
    // One entry per request, telling whether the window was exposed at that moment: first before
    // it shows, then once it has.
    QTRY_COMPARE(fakes.windowLayer.exposedWhenAsked, (QList<bool>{false, true}));
    QCOMPARE(fakes.windowLayer.allWorkspaces.value(window), true);
    // Only the first time it shows.
    window->hide();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(fakes.windowLayer.exposedWhenAsked.size(), 2);
}

void tst_DesktopLayer::transparentWithoutCompositorShapesTheWindow()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    scene.window(QRect(0, 0, 3000, 3000), colourText(Qt::red));
    Row frame = embeddedPictureRow(QRect(600, 600, 300, 300), framePicture(40, Qt::blue));
    scene.item(frame.record, frame.fields);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    chooseInMenu(fakes, window, &menuhost::mnuTransparent);
    // An empty mask means an unshaped window, so this waits until a shape has been set.
    QTRY_VERIFY(!window->mask().isEmpty());
    // 600 twips put the picture at 40 px. Its box of 300 twips is only 20 px, yet the expected
    // outline is the picture's own 40 px, less the clear 30 px square that starts 5 px in.
    const QRegion opaque = QRegion(40, 40, 40, 40) - QRegion(45, 45, 30, 30);
    QVERIFY(sameArea(window->opaqueShape(), opaque));
    QVERIFY(sameArea(window->mask(), opaque));
    QVERIFY(!window->isTranslucent());
    QVERIFY(fakes.windowLayer.inputRegion.isEmpty() || !fakes.windowLayer.inputRegion.value(window));

    // Off again: the whole window shows and takes clicks.
    chooseInMenu(fakes, window, &menuhost::mnuTransparent);
    QTRY_VERIFY(window->mask().isEmpty());
    QVERIFY(window->canvas()->backgroundColourShown());
}

void tst_DesktopLayer::transparentUnderCompositorIsTranslucentWithAnInputRegion()
{
    Fakes fakes;
    fakes.windowLayer.compositor = true;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    scene.window(QRect(0, 0, 3000, 3000), colourText(Qt::red));
    Row frame = embeddedPictureRow(QRect(600, 600, 300, 300), framePicture(40, Qt::blue));
    scene.item(frame.record, frame.fields);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    // A compositor alone changes nothing: the window turns translucent only when the option is
    // chosen.
    QVERIFY(!window->isTranslucent());
    const WId before = window->winId();
    chooseInMenu(fakes, window, &menuhost::mnuTransparent);
    // A new native window with alpha, shown again where the old one was.
    QTRY_VERIFY(window->isTranslucent());
    QTRY_VERIFY(window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->geometry(), QRect(0, 0, 200, 200));
    // Whether a native window has alpha is settled when it is created, so a different id is
    // expected here, unlike when keeping below.
    QVERIFY(window->winId() != before);
    // Under a compositor the alpha channel makes the clear parts invisible, and the input region
    // alone decides where clicks land. No mask is involved.
    QVERIFY(window->mask().isEmpty());
    const QRegion opaque = QRegion(40, 40, 40, 40) - QRegion(45, 45, 30, 30);
    QVERIFY(fakes.windowLayer.inputRegion.value(window).has_value());
    QVERIFY(sameArea(*fakes.windowLayer.inputRegion.value(window), opaque));
    // The last shape request must come after the window became translucent, since one made to the
    // old native window would be lost with it.
    QVERIFY(!fakes.windowLayer.translucentWhenShaped.isEmpty() && fakes.windowLayer.translucentWhenShaped.last());

    // Off again: a native window without alpha, which takes clicks everywhere as a new one does.
    const WId translucent = window->winId();
    chooseInMenu(fakes, window, &menuhost::mnuTransparent);
    QTRY_VERIFY(!window->isTranslucent());
    QTRY_VERIFY(window->isVisible());
    QVERIFY(window->winId() != translucent);
    QVERIFY(window->mask().isEmpty());
}

void tst_DesktopLayer::shapeFollowsAnAnimationsPicture()
{
    Fakes fakes;
    const QString small = writePicture(fakes.file(u"small.png"_s), QSize(10, 10), Qt::blue);
    const QString large = writePicture(fakes.file(u"large.png"_s), QSize(30, 20), Qt::green);
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    scene.window(QRect(0, 0, 3000, 3000), colourText(Qt::red));
    Row ani = animationRow(QRect(150, 150, 450, 450), small, large, small);
    scene.item(ani.record, ani.fields);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    chooseInMenu(fakes, window, &menuhost::mnuTransparent);
    // At rest the small picture shows: 150 twips are 10 px, and the shape is the picture's 10 by
    // 10 px, not the item's 30 by 30 px box.
    QTRY_VERIFY(sameArea(window->mask(), QRegion(10, 10, 10, 10)));
    // Hovering over the first item swaps in the 30 by 20 px picture, and the mask must grow with
    // it or the new picture would be cut off. Index -1 means no item, which brings the small one
    // back.
    window->HoverItem(0);
    QTRY_VERIFY(sameArea(window->mask(), QRegion(10, 10, 30, 20)));
    window->HoverItem(-1);
    QTRY_VERIFY(sameArea(window->mask(), QRegion(10, 10, 10, 10)));
}

// Transparent, a scene with only its colour would show nothing and take no click, and its menu would
// be out of reach: it keeps its colour, and gives it up once something on it is opaque.
void tst_DesktopLayer::sceneWithNothingOpaqueKeepsItsColour_data()
{
    // The two rows cover both ways of limiting a window: a mask without a compositor, an input
    // region with one.
    QTest::addColumn<bool>("compositor");
    QTest::newRow("shaped") << false;
    QTest::newRow("translucent") << true;
}

void tst_DesktopLayer::sceneWithNothingOpaqueKeepsItsColour()
{
    QFETCH(bool, compositor);
    Fakes fakes;
    fakes.windowLayer.compositor = compositor;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    scene.window(QRect(0, 0, 3000, 3000), colourText(Qt::red));
    Row hotspot = hotspotRow(QRect(0, 0, 600, 600)); // takes clicks, but shows nothing
    scene.item(hotspot.record, hotspot.fields);
    QPointer<ZEMScene> window = showScene(fakes, scene.path());
    QVERIFY(window);
    chooseInMenu(fakes, window, &menuhost::mnuTransparent);
    // Reads the clickable area from wherever this row keeps it. An input region that was never set
    // counts as a failure, and so does an empty mask when an area is expected.
    const auto takesClicks = [&](const QRegion& area) {
        const std::optional<QRegion> input = fakes.windowLayer.inputRegion.value(window);
        return compositor ? input && (*input ^ area).isEmpty() : (window->mask() ^ area).isEmpty();
    };
    QTRY_VERIFY(window->isTranslucent() == compositor);
    QTRY_VERIFY(takesClicks(QRegion(window->rect())));
    QVERIFY(window->displayOptions().transparent);
    QVERIFY(window->canvas()->backgroundColourShown());
    QCOMPARE(window->opaqueShape(), QRegion(window->rect()));

    // A picture on it: only the picture shows and takes clicks.
    Row frame = embeddedPictureRow(QRect(600, 600, 300, 300), framePicture(40, Qt::blue));
    scene.item(frame.record, frame.fields);
    // The picture was added to the scene after the window had opened, so the window has to load it
    // again. The transparent option stays on throughout, and only now does the colour give way.
    window->reloadScene();
    const QRegion opaque = QRegion(40, 40, 40, 40) - QRegion(45, 45, 30, 30);
    QTRY_VERIFY(takesClicks(opaque));
    QVERIFY(!window->canvas()->backgroundColourShown());
}

// The test class is declared in a .cpp file, so moc's output for it has to be included at the end,
// after the class is complete.
QTEST_MAIN(tst_DesktopLayer)
#include "tst_desktoplayer.moc"
