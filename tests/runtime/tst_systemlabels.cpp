// System Info labels in the desktop: values from copies of /proc and /sys files, Text items' hover
// colours and actions, one reading per tick of only what the labels show, changed captions only,
// nothing read for scenes without them, and a value that cannot be read logged once.
#include "tests/runtime/RuntimeTestSupport.h"

#include "platform/system/SystemSampler.h"
#include "runtime/ZEMMain.h"
#include "runtime/ZEMScene.h"
#include "scene/SceneTypes.h"
#include "sceneview/SceneCanvas.h"
#include "tests/support/SystemFixture.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;
using namespace zem::test;

namespace {

const QString red = QString::number(0x0000FF);
const QString blue = QString::number(0xFF0000);

Row systemRow(const QRect& twips, const QString& pattern, qint16 action = 0)
{
    Row r = textRow(twips, pattern, red, blue);
    r.record.itmType = qint16(ItemType::SystemInfo);
    r.record.itmAction = action;
    r.record.itmLaunchPath = u"/usr/bin/true"_s;
    r.fields |= {ItemField::ItmLaunchPath};
    return r;
}

// A copy of the fixture machine, which the test may change, read by the context's sampler.
QString useMachineCopy(Fakes& fakes)
{
    const QString root = copySystemFixture(fakes.folder());
    fakes.context.setSystemSampler(std::make_unique<SystemSampler>(root));
    return root;
}

ZEMScene* openScene(Fakes& fakes, SceneBuilder& scene)
{
    ZEMScene* window = fakes.zemMain().OpenSceneWindow(scene.path());
    return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

// Past the half second within which the sampler shares one reading between windows.
void waitForNextReading()
{
    QTest::qWait(600);
}

} // namespace

class tst_SystemLabels : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void showsValuesAsTextItemsShowText();
    void ticksReadWhatLabelsShowAndRepaintChanges();
    void sceneWithoutSystemLabelsReadsNothing();
    void unreadableValueIsLoggedOnce();
    void cleanup() { cleanUpWindows(); }
};

void tst_SystemLabels::initTestCase()
{
    ZEMMain::setUpApplication();
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void tst_SystemLabels::showsValuesAsTextItemsShowText()
{
    Fakes fakes;
    useMachineCopy(fakes);
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    scene.window(QRect(0, 0, 6000, 3000));
    Row text = textRow(QRect(0, 0, 3000, 300), u"{host}"_s, red, blue);
    scene.item(text.record, text.fields);
    Row system = systemRow(QRect(0, 600, 4500, 300), u"{host} {kernel} {mem.percent} {{x}} {nope}"_s);
    scene.item(system.record, system.fields);
    QPointer<ZEMScene> window = openScene(fakes, scene);
    QVERIFY(window);

    QCOMPARE(window->sysctrl().count(), 2);
    const CanvasElement* label = window->sysctrl()[1];
    QCOMPARE(label->text(), u"fixture-host 6.1.0-fixture 75 % {x} {nope}"_s);
    QCOMPARE(label->tag(), u"1"_s);
    QCOMPARE(label->textColour(), QColor(Qt::red));
    QCOMPARE(label->font().family(), u"DejaVu Sans"_s);
    QCOMPARE(window->labelctrl()[1]->text(), u"{host}"_s); // a Text item shows its text as it is
    QCOMPARE(window->itemTable()[1].type, qint16(ItemType::SystemInfo));
    QVERIFY(window->Timer1()->isActive());
    QCOMPARE(window->Timer1()->period(), CaptionPeriod::Second);

    // Hover colours as a Text item's, and the item's action on a double-click.
    QTest::mouseMove(window->canvas(), label->geometry().center());
    QTRY_COMPARE(window->sysctrl()[1]->textColour(), QColor(Qt::blue));
    QTest::mouseMove(window->canvas(), QPoint(5, window->height() - 5));
    QTRY_COMPARE(window->sysctrl()[1]->textColour(), QColor(Qt::red));
    QTest::mouseDClick(window->canvas(), Qt::LeftButton, {}, label->geometry().center());
    QTRY_COMPARE(fakes.shell.plans().size(), qsizetype(1));
    QCOMPARE(fakes.shell.plans().first().program, u"/usr/bin/true"_s);
}

void tst_SystemLabels::ticksReadWhatLabelsShowAndRepaintChanges()
{
    Fakes fakes;
    const QString root = useMachineCopy(fakes);
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    for (int i = 0; i < 3; ++i) {
        Row r = systemRow(QRect(0, i * 400, 3000, 300), i ? u"{mem.percent}"_s : u"up {uptime}"_s);
        scene.item(r.record, r.fields);
    }
    QPointer<ZEMScene> window = openScene(fakes, scene);
    QVERIFY(window);
    window->Timer1()->stop(); // ticks are driven by hand here
    const SystemSampler& sampler = fakes.context.systemSampler();
    // Building read each source once: two labels show the same one.
    QCOMPARE(sampler.filesRead(), 2);
    QCOMPARE(window->sysctrl()[1]->text(), u"up 2d 7:33"_s);

    waitForNextReading();
    QSignalSpy changes(window->canvas(), &SceneCanvas::elementChanged);
    window->Timer1_Timer();
    QCOMPARE(sampler.filesRead(), 4);
    QCOMPARE(changes.count(), 0); // nothing changed: nothing to repaint

    writeTestFile(root + u"/proc/meminfo"_s,
                  "MemTotal: 8000000 kB\nMemAvailable: 4000000 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n");
    waitForNextReading();
    window->Timer1_Timer();
    QCOMPARE(window->sysctrl()[2]->text(), u"50 %"_s);
    QCOMPARE(window->sysctrl()[3]->text(), u"50 %"_s);
    QCOMPARE(window->sysctrl()[1]->text(), u"up 2d 7:33"_s);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(sampler.filesRead(), 6);

    // A scene read again shows its labels anew, without the old ones.
    Row r = systemRow(QRect(0, 0, 3000, 300), u"{load:15}"_s);
    scene.item(r.record, r.fields);
    window->reloadScene();
    QCOMPARE(window->systemCaptions().count(), 4);
    QCOMPARE(window->sysctrl()[4]->text(), u"0.59"_s);
}

void tst_SystemLabels::sceneWithoutSystemLabelsReadsNothing()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    Row r = textRow(QRect(0, 0, 3000, 300), u"{cpu}"_s, red, blue);
    scene.item(r.record, r.fields);
    r = timeDateRow(QRect(0, 600, 3000, 300), u"hh:mm:ss"_s);
    scene.item(r.record, r.fields);
    QPointer<ZEMScene> window = openScene(fakes, scene);
    QVERIFY(window);
    window->Timer1_Timer();
    QVERIFY(!fakes.context.hasSystemSampler());
    QVERIFY(window->systemCaptions().isEmpty());
}

void tst_SystemLabels::unreadableValueIsLoggedOnce()
{
    Fakes fakes;
    const QString root = useMachineCopy(fakes);
    QVERIFY(QDir(root + u"/sys/class/thermal"_s).removeRecursively());
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    Row r = systemRow(QRect(0, 0, 3000, 300), u"{temp} {host}"_s);
    scene.item(r.record, r.fields);
    QPointer<ZEMScene> first = openScene(fakes, scene);
    QPointer<ZEMScene> second = openScene(fakes, scene);
    QVERIFY(first && second);
    QCOMPARE(first->sysctrl()[1]->text(), u"\u2013 fixture-host"_s);
    waitForNextReading();
    first->Timer1_Timer();
    second->Timer1_Timer();
    const QStringList entries = fakes.errlogEntries().filter(u"System value"_s);
    QCOMPARE(entries, QStringList{u"System value {temp} cannot be read: %1/sys/class/thermal cannot be read: "
                                  u"No such file or directory..."_s.arg(root)});
    QVERIFY(fakes.errlogWellFormed());
}

QTEST_MAIN(tst_SystemLabels)
#include "tst_systemlabels.moc"
