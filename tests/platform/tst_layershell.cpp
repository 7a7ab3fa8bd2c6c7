// The plain rules of the layer-shell backend: when it is used, and where a window goes on the outputs.
#include "platform/window/LayerPlacement.h"
#include "platform/window/WindowBackendChoice.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;

class tst_LayerShell : public QObject {
    Q_OBJECT
private slots:
    void wantedOnWaylandUnderXcbOnly_data();
    void wantedOnWaylandUnderXcbOnly();
    void windowGoesOnTheOutputItFallsOn_data();
    void windowGoesOnTheOutputItFallsOn();
};

// The backend value is compared without regard to case or outer blanks, and only "xcb" switches
// the layer shell off. With any other value here the answer rests on the display name and the Qt
// platform.
void tst_LayerShell::wantedOnWaylandUnderXcbOnly_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("wanted");

    QTest::newRow("wayland session, qt on xcb") << QString() << u"wayland-1"_s << u"xcb"_s << true;
    QTest::newRow("told to keep to xcb") << u"xcb"_s << u"wayland-1"_s << u"xcb"_s << false;
    QTest::newRow("told so loudly, with spaces") << u" XCB "_s << u"wayland-1"_s << u"xcb"_s << false;
    QTest::newRow("another value changes nothing") << u"layer-shell"_s << u"wayland-1"_s << u"xcb"_s << true;
    QTest::newRow("x11 session") << QString() << QString() << u"xcb"_s << false;
    // A name of blanks counts as no Wayland display.
    QTest::newRow("empty display name") << QString() << u"  "_s << u"xcb"_s << false;
    QTest::newRow("qt on wayland itself") << QString() << u"wayland-1"_s << u"wayland"_s << false;
    QTest::newRow("offscreen tests") << QString() << u"wayland-1"_s << u"offscreen"_s << false;
}

void tst_LayerShell::wantedOnWaylandUnderXcbOnly()
{
    QFETCH(QString, backend);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, platform);
    QFETCH(bool, wanted);
    QCOMPARE(layerShellWanted(backend, waylandDisplay, platform), wanted);
}

// The margins are the window's corner less the corner of its output: (2000, 50) on the output at
// (1920, -100) gives (80, 150).
void tst_LayerShell::windowGoesOnTheOutputItFallsOn_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<int>("output");
    QTest::addColumn<QPoint>("margins");

    // Two outputs side by side, the right one higher, and a third far below.
    QTest::newRow("inside the first") << QRect(100, 80, 300, 200) << 0 << QPoint(100, 80);
    QTest::newRow("inside the second") << QRect(2000, 50, 300, 200) << 1 << QPoint(80, 150);
    // Of the 300 columns 120 lie on the first output and 180 on the second, so the second wins
    // although the corner is on the first. The left margin is then 1800 - 1920 = -120.
    QTest::newRow("across both: the one covered most") << QRect(1800, 100, 300, 200) << 1 << QPoint(-120, 200);
    // Choosing the nearest output does not pull the window onto it: the margin stays at -5000.
    QTest::newRow("off every output: the nearest") << QRect(-5000, 300, 300, 200) << 0 << QPoint(-5000, 300);
    QTest::newRow("below the third") << QRect(500, 9000, 300, 200) << 2 << QPoint(500, 7000);
    // An empty rectangle covers no part of an output, so area cannot decide; the output holding
    // (2100, 100) does.
    QTest::newRow("empty: its corner") << QRect(2100, 100, 0, 0) << 1 << QPoint(180, 200);
}

// The expected number is an index into this list, so its order matters.
void tst_LayerShell::windowGoesOnTheOutputItFallsOn()
{
    QFETCH(QRect, window);
    QFETCH(int, output);
    QFETCH(QPoint, margins);
    const QList<QRect> outputs{QRect(0, 0, 1920, 1080), QRect(1920, -100, 1280, 1024), QRect(0, 2000, 800, 600)};
    const LayerPlace place = placeOnOutputs(window, outputs);
    QCOMPARE(place.output, output);
    QCOMPARE(place.margins, margins);
}

// Both functions get all they need as arguments, so no application object is made.
QTEST_APPLESS_MAIN(tst_LayerShell)
#include "tst_layershell.moc"
