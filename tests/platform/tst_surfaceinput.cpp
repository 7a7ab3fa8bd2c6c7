// The pointer over a desktop-layer surface, turned into the events Qt would give the window it shows.
#include "platform/window/SurfaceInput.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleHints>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <memory>

using namespace zem;

namespace {

// Writes down the mouse events it gets: type, button and position.
class Recorder : public QWidget {
public:
    using QWidget::QWidget;

    // Positions are rounded to whole pixels, position in the receiving widget's own coordinates.
    // Enter and Leave leave global at (0, 0), and only Wheel fills angle, so a test can compare
    // those two only for event types that carry them.
    struct Seen {
        QEvent::Type type;
        Qt::MouseButton button;
        QPoint position;
        QPoint global;
        QPoint angle = {};
    };
    QList<Seen> seen;

    QList<QEvent::Type> types() const
    {
        QList<QEvent::Type> list;
        for (const Seen& s : seen)
            list.append(s.type);
        return list;
    }
    // Built for checks of order: moves that merely accompany an enter or a button change would
    // otherwise have to be spelled out in every expected list.
    QList<QEvent::Type> typesExceptMoves() const
    {
        QList<QEvent::Type> list = types();
        list.removeAll(QEvent::MouseMove);
        return list;
    }

protected:
    // Overrides event() rather than the single handlers, so one switch sees each type in delivery
    // order. Returning true without passing the event to QWidget also keeps a press or wheel from
    // travelling on to the parent window. Types not listed, such as show or cursor changes, still
    // need QWidget's handling.
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            seen.append(
                {event->type(), mouse->button(), mouse->position().toPoint(), mouse->globalPosition().toPoint()});
            return true;
        }
        case QEvent::Enter:
            seen.append({event->type(), Qt::NoButton, static_cast<QEnterEvent*>(event)->position().toPoint(), {}});
            return true;
        case QEvent::Leave:
            seen.append({event->type(), Qt::NoButton, {}, {}});
            return true;
        case QEvent::ToolTip:
            seen.append({event->type(), Qt::NoButton, static_cast<QHelpEvent*>(event)->pos(),
                         static_cast<QHelpEvent*>(event)->globalPos()});
            return true;
        case QEvent::Wheel: {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            seen.append({event->type(), Qt::NoButton, wheel->position().toPoint(), wheel->globalPosition().toPoint(),
                         wheel->angleDelta()});
            return true;
        }
        default:
            return QWidget::event(event);
        }
    }
};

// A window as a desktop-layer surface shows it: never shown by Qt's platform, two children side by side.
struct Scene {
    Scene()
    {
        window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        // show() then makes the window and its children visible as far as Qt is concerned, without
        // putting anything on screen.
        window->setAttribute(Qt::WA_DontShowOnScreen);
        // Qt otherwise gives tooltips only to active windows, and nothing here activates this one.
        window->setAttribute(Qt::WA_AlwaysShowToolTips);
        // The origin (300, 200) is what separates global from local values in the checks: window
        // point (130, 40) is (30, 40) in the right child and (430, 240) globally.
        window->setGeometry(300, 200, 200, 100);
        left = new Recorder(window.get());
        left->setGeometry(0, 0, 100, 100);
        right = new Recorder(window.get());
        right->setGeometry(100, 0, 100, 100);
        // As a scene's canvas: Qt gives moves without a button only to widgets that track them.
        left->setMouseTracking(true);
        right->setMouseTracking(true);
        // Comes after the children are made, since showing a parent shows the children it already
        // has, while one added later would stay hidden.
        window->show();
        input = new SurfaceInput(window.get());
    }

    // Owns the children too, through Qt's parent link, so left and right are plain pointers that
    // die with it.
    std::unique_ptr<QWidget> window;
    Recorder* left;
    Recorder* right;
    SurfaceInput* input;
};

// Read from the running application instead of fixed, so the "too slow" row stays beyond the limit
// whatever the platform sets. The cast matches the ulong column, which QTest checks by type.
ulong interval()
{
    return ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

} // namespace

// Each test builds its own Scene, so pointer position, held buttons and click history never carry
// over from one to the next.
class tst_SurfaceInput : public QObject {
    Q_OBJECT
private slots:
    void enteringMovesOntoTheChildUnderThePointer();
    void heldButtonsKeepTheirWidget();
    void doubleClicks_data();
    void doubleClicks();
    void restingPointerAsksForATooltip();
    void pressWhilePopupIsOpenOnlyClosesIt();
    void modalDialogBlocksTheWindow();
    void wheelGoesToTheChildUnderThePointer();
    void cursorIsTheOneOfTheWidgetUnderThePointer();
};

void tst_SurfaceInput::enteringMovesOntoTheChildUnderThePointer()
{
    Scene scene;
    scene.input->enter(QPointF(130, 40));
    QCOMPARE(scene.right->types(), (QList<QEvent::Type>{QEvent::Enter, QEvent::MouseMove}));
    QCOMPARE(scene.right->seen.last().position, QPoint(30, 40));
    QCOMPARE(scene.right->seen.last().global, QPoint(430, 240));
    QVERIFY(scene.right->underMouse());
    QVERIFY(scene.window->underMouse());
    QVERIFY(scene.left->seen.isEmpty());

    // x = 20 lies in the left child, so this one move has to produce a Leave on the right, then an
    // Enter and a move on the left.
    scene.input->move(QPointF(20, 10), 10);
    QCOMPARE(scene.right->types().last(), QEvent::Leave);
    QCOMPARE(scene.left->types(), (QList<QEvent::Type>{QEvent::Enter, QEvent::MouseMove}));
    QVERIFY(!scene.right->underMouse());
    QCOMPARE(scene.input->position(), std::optional<QPointF>(QPointF(20, 10)));

    scene.input->leave();
    QCOMPARE(scene.left->types().last(), QEvent::Leave);
    QVERIFY(!scene.left->underMouse() && !scene.window->underMouse());
    QCOMPARE(scene.input->position(), std::nullopt);
}

void tst_SurfaceInput::heldButtonsKeepTheirWidget()
{
    Scene scene;
    scene.input->enter(QPointF(50, 50));
    scene.input->button(Qt::LeftButton, true, 100);
    // x = 150 is over the right child, but the left button is still down from the press at x = 50.
    scene.input->move(QPointF(150, 50), 110);
    scene.input->button(Qt::LeftButton, false, 120);
    // The move and the release went to where the press was, in its coordinates.
    QCOMPARE(scene.left->typesExceptMoves(),
             (QList<QEvent::Type>{QEvent::Enter, QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::Leave}));
    // The last entry is the Leave that follows the release, so the release is one before it. In
    // the left child x stays 150, beyond its width of 100; the right child would have seen 50.
    QCOMPARE(scene.left->seen.at(scene.left->seen.size() - 2).position, QPoint(150, 50));
    QVERIFY(!scene.right->types().contains(QEvent::MouseButtonRelease));
    // Once let go, the widget under the pointer has it.
    QCOMPARE(scene.right->types().first(), QEvent::Enter);
    // A release without its press (the press closed a popup, or came before the pointer) goes nowhere.
    scene.input->button(Qt::RightButton, false, 130);
    QVERIFY(!scene.right->types().contains(QEvent::MouseButtonRelease));
}

void tst_SurfaceInput::doubleClicks_data()
{
    QTest::addColumn<ulong>("secondAfter");
    QTest::addColumn<QPointF>("secondAt");
    QTest::addColumn<bool>("twice");

    QTest::newRow("quick, same place") << ulong(50) << QPointF(50, 50) << true;
    QTest::newRow("too slow") << interval() + 50 << QPointF(50, 50) << false;
    // 30 pixels away yet still inside the left child and well within the time, so distance alone
    // decides this row.
    QTest::newRow("moved away") << ulong(50) << QPointF(80, 50) << false;
}

void tst_SurfaceInput::doubleClicks()
{
    QFETCH(ulong, secondAfter);
    QFETCH(QPointF, secondAt);
    QFETCH(bool, twice);

    Scene scene;
    scene.input->enter(QPointF(50, 50));
    scene.input->button(Qt::LeftButton, true, 1000);
    scene.input->button(Qt::LeftButton, false, 1010);
    // Timestamps must keep rising: with secondAfter = 50 the move is at 1045, the press at 1050
    // and the release at 1060, after the first release at 1010.
    scene.input->move(secondAt, 1000 + secondAfter - 5);
    scene.input->button(Qt::LeftButton, true, 1000 + secondAfter);
    scene.input->button(Qt::LeftButton, false, 1000 + secondAfter + 10);
    // The second press is expected as an ordinary press in every row; a double-click adds its own
    // event after that press, not in place of it.
    QList<QEvent::Type> expected{QEvent::Enter, QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                 QEvent::MouseButtonPress};
    if (twice)
        expected.append(QEvent::MouseButtonDblClick);
    expected.append(QEvent::MouseButtonRelease);
    QCOMPARE(scene.left->typesExceptMoves(), expected);

    // A third press in a row is a press again; after one that was not a double-click, it is one.
    if (!twice)
        return;
    scene.left->seen.clear();
    // Only 20 after the second press and at the same spot, so time and distance would both allow
    // another double-click.
    scene.input->button(Qt::LeftButton, true, 1000 + secondAfter + 20);
    QCOMPARE(scene.left->typesExceptMoves(), (QList<QEvent::Type>{QEvent::MouseButtonPress}));
}

void tst_SurfaceInput::restingPointerAsksForATooltip()
{
    Scene scene;
    scene.input->enter(QPointF(130, 40));
    // Keeps the event loop running until the tooltip request arrives, as it comes only after the
    // pointer has rested for a while.
    QTRY_VERIFY(scene.right->types().contains(QEvent::ToolTip));
    QCOMPARE(scene.right->seen.last().position, QPoint(30, 40));
    QCOMPARE(scene.right->seen.last().global, QPoint(430, 240));
    // A press puts it off.
    scene.right->seen.clear();
    scene.input->move(QPointF(140, 40), 10);
    scene.input->button(Qt::LeftButton, true, 20);
    // Waits past the style's wake-up delay, because an absence proves something only once the
    // tooltip would have been due.
    QTest::qWait(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay) + 200);
    QVERIFY(!scene.right->types().contains(QEvent::ToolTip));
}

void tst_SurfaceInput::pressWhilePopupIsOpenOnlyClosesIt()
{
    Scene scene;
    scene.input->enter(QPointF(50, 50));
    QMenu menu;
    menu.addAction(QStringLiteral("entry"));
    menu.popup(QPoint(0, 0));
    QTRY_VERIFY(QApplication::activePopupWidget());
    // Drops the enter and move from before the popup, so the empty check below covers only what
    // happens while it is open.
    scene.left->seen.clear();

    scene.input->move(QPointF(60, 50), 10);
    scene.input->button(Qt::LeftButton, true, 20);
    QVERIFY(!QApplication::activePopupWidget());
    scene.input->button(Qt::LeftButton, false, 30);
    QVERIFY(scene.left->seen.isEmpty());
    // The next press is the window's again.
    scene.input->button(Qt::LeftButton, true, 40);
    QCOMPARE(scene.left->typesExceptMoves(), (QList<QEvent::Type>{QEvent::MouseButtonPress}));
}

void tst_SurfaceInput::modalDialogBlocksTheWindow()
{
    Scene scene;
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    QTRY_VERIFY(QApplication::activeModalWidget());
    // Even the Enter is withheld while the dialog is open. The left child gets it with the first
    // move after closing, which is why the final list starts with Enter.
    scene.input->enter(QPointF(50, 50));
    scene.input->button(Qt::LeftButton, true, 10);
    scene.input->button(Qt::LeftButton, false, 20);
    QVERIFY(scene.left->seen.isEmpty());

    dialog.close();
    scene.input->move(QPointF(51, 50), 30);
    scene.input->button(Qt::LeftButton, true, 40);
    QCOMPARE(scene.left->typesExceptMoves(), (QList<QEvent::Type>{QEvent::Enter, QEvent::MouseButtonPress}));
}

void tst_SurfaceInput::wheelGoesToTheChildUnderThePointer()
{
    Scene scene;
    scene.input->enter(QPointF(150, 20));
    // No position is passed, so the event must use the one from enter(): 150 - 100 = 50 locally
    // and 300 + 150 = 450 globally. Only the first argument is compared, as the angle.
    scene.input->wheel(QPoint(0, -120), QPoint(0, -15));
    QCOMPARE(scene.right->types().last(), QEvent::Wheel);
    QCOMPARE(scene.right->seen.last().angle, QPoint(0, -120));
    QCOMPARE(scene.right->seen.last().position, QPoint(50, 20));
    QCOMPARE(scene.right->seen.last().global, QPoint(450, 220));
}

void tst_SurfaceInput::cursorIsTheOneOfTheWidgetUnderThePointer()
{
    Scene scene;
    int changes = 0;
    scene.input->setCursorChanged([&changes] { ++changes; });
    scene.right->setCursor(Qt::PointingHandCursor);
    QCOMPARE(changes, 0); // not while the pointer is elsewhere
    scene.input->enter(QPointF(150, 20));
    QCOMPARE(scene.input->cursor().shape(), Qt::PointingHandCursor);
    scene.input->move(QPointF(50, 20), 10);
    QCOMPARE(scene.input->cursor().shape(), Qt::ArrowCursor);
    // Inherited from the window, and told when it changes.
    changes = 0;
    // The left child under the pointer has no cursor of its own, so it takes the window's. The
    // check asks for at least one notification, not an exact count.
    scene.window->setCursor(Qt::WaitCursor);
    QCOMPARE(scene.input->cursor().shape(), Qt::WaitCursor);
    QVERIFY(changes > 0);
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    QCOMPARE(scene.input->cursor().shape(), Qt::CrossCursor);
    // The override belongs to the whole application and would otherwise outlast this test.
    QGuiApplication::restoreOverrideCursor();
}

QTEST_MAIN(tst_SurfaceInput)
#include "tst_surfaceinput.moc"
