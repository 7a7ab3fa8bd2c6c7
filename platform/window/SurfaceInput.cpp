/*
 * Synthesizes Qt mouse, hover, wheel and tooltip events for a window from pointer positions and
 * buttons reported by the caller. enter or move sets m_position, without which buttons and wheel
 * turns are dropped, and leave clears it. Events go to the widget found by widgetAt, or to m_grab
 * while a button is held; setUnder keeps the hover chain in step. Handlers may delete widgets, so
 * those remembered between events are held in QPointers.
 */
#include "platform/window/SurfaceInput.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleHints>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace zem {

namespace {
// While a tooltip shows, the next one follows as quickly as Qt's own.
constexpr int kToolTipFollowMs = 20;
// A popup that will not close cannot hold up a press for ever.
constexpr int kMaxPopups = 16;
} // namespace

SurfaceInput::SurfaceInput(QWidget* window) : QObject(window), m_window(window)
{
    m_toolTipTimer.setSingleShot(true);
    connect(&m_toolTipTimer, &QTimer::timeout, this, &SurfaceInput::toolTipDue);
    watchCursors(window);
}

SurfaceInput::~SurfaceInput()
{
    if (m_position)
        leave();
}

// Covers the object and the widgets below it; eventFilter calls this for widgets added later. Qt
// keeps a filter only once per object, so a child that is added again does not report twice.
void SurfaceInput::watchCursors(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* child : object->children()) {
        if (child->isWidgetType())
            watchCursors(child);
    }
}

bool SurfaceInput::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::CursorChange) {
        if (m_position && m_cursorChanged)
            m_cursorChanged();
    } else if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            watchCursors(child);
    }
    // The filter only observes: the base class returns false, so the watched widget still gets the
    // event.
    return QObject::eventFilter(watched, event);
}

QWidget* SurfaceInput::widgetAt(const QPointF& position) const
{
    if (!m_window)
        return nullptr;
    QWidget* child = m_window->childAt(position.toPoint());
    return child ? child : m_window.data();
}

// An application-modal dialog blocks every window but its own. Any other modal dialog blocks this
// window only if one of the dialog's parents lies in it, so a dialog opened from another window
// leaves the pointer working here.
bool SurfaceInput::blocked() const
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !m_window || modal->window() == m_window)
        return false;
    if (modal->windowModality() == Qt::ApplicationModal)
        return true;
    for (const QWidget* parent = modal->parentWidget(); parent; parent = parent->parentWidget()) {
        if (parent->window() == m_window)
            return true;
    }
    return false;
}

QCursor SurfaceInput::cursor() const
{
    if (const QCursor* override = QGuiApplication::overrideCursor())
        return *override;
    if (!m_under.empty() && m_under.front())
        return m_under.front()->cursor();
    return m_window ? m_window->cursor() : QCursor();
}

// Compares the old chain of widgets with the new one and tells only those that differ. Going from
// button A to button B in the same panel sends Leave to A and Enter to B, while the panel and the
// window are in both chains and hear nothing. A null widget gives an empty chain, so everything is
// left.
void SurfaceInput::setUnder(QWidget* widget)
{
    std::vector<QPointer<QWidget>> chain;
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        chain.emplace_back(w);
    const auto inChain = [](const std::vector<QPointer<QWidget>>& list, const QWidget* w) {
        return std::any_of(list.begin(), list.end(), [w](const QPointer<QWidget>& p) { return p == w; });
    };
    const QPointF local = m_position.value_or(QPointF());
    const QPointF global = m_window ? QPointF(m_window->mapToGlobal(local)) : local;
    // Leave from the inside out, enter from the outside in, as Qt does.
    const std::vector<QPointer<QWidget>> before = std::move(m_under);
    // Set before any event goes out, so a handler that asks for the cursor sees the new chain; the
    // loops run over local copies.
    m_under = chain;
    for (const QPointer<QWidget>& w : before) {
        if (w && !inChain(chain, w)) {
            // Sending the event does not set this attribute, and QWidget::underMouse() reads it.
            w->setAttribute(Qt::WA_UnderMouse, false);
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(w, &leave);
        }
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        QWidget* w = *it;
        if (w && !inChain(before, w)) {
            w->setAttribute(Qt::WA_UnderMouse, true);
            QEnterEvent enter(w->mapFrom(m_window, local), local, global);
            QCoreApplication::sendEvent(w, &enter);
        }
    }
    if (m_cursorChanged)
        m_cursorChanged();
}

void SurfaceInput::sendMouse(QEvent::Type type, QWidget* to, Qt::MouseButton button, ulong time)
{
    if (!to || !m_window || !m_position)
        return;
    const QPointF local = *m_position;
    QMouseEvent event(type, to->mapFrom(m_window, local), local, QPointF(m_window->mapToGlobal(local)), button,
                      m_buttons, QGuiApplication::keyboardModifiers());
    event.setTimestamp(time);
    QCoreApplication::sendEvent(to, &event);
}

void SurfaceInput::enter(const QPointF& position)
{
    m_position = position;
    if (blocked() || QApplication::activePopupWidget())
        return;
    setUnder(widgetAt(position));
    // Arriving somewhere is a move onto it: what lies under the pointer shows its hover at once.
    move(position, m_pressTime);
}

void SurfaceInput::move(const QPointF& position, ulong time)
{
    // The position is kept even while events are held back, so a later press or wheel turn starts
    // from where the pointer really is.
    m_position = position;
    if (blocked() || QApplication::activePopupWidget())
        return;
    // A press followed by a move of more than a few pixels starts no double-click.
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    if ((position - m_pressPosition).manhattanLength() > distance)
        m_pressButton = Qt::NoButton;
    QPointer<QWidget> to = m_grab ? m_grab.data() : widgetAt(position);
    // During a grab the hover chain stays as it was; the release of the last button brings it up
    // to date.
    if (!m_grab)
        setUnder(to);
    sendMouse(QEvent::MouseMove, to, Qt::NoButton, time);
    if (m_buttons == Qt::NoButton && to) {
        // Each move starts the delay again, so the tooltip comes only once the pointer rests.
        m_toolTipTimer.start(QToolTip::isVisible() ? kToolTipFollowMs
                                                   : to->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay));
    }
}

void SurfaceInput::button(Qt::MouseButton button, bool pressed, ulong time)
{
    if (!m_position)
        return;
    if (!pressed) {
        // This press closed a popup and no widget saw it, so its release must not reach one
        // either.
        if (m_eaten & button) {
            m_eaten &= ~button;
            return;
        }
        // The press was blocked, or leave has forgotten it since.
        if (!(m_buttons & button))
            return;
        // Cleared before sending, since a release event's buttons() leaves out the button that
        // went up. The target is read before m_grab is reset, so the widget that got the press
        // also gets the release.
        m_buttons &= ~button;
        QPointer<QWidget> to = m_grab ? m_grab.data() : widgetAt(*m_position);
        if (m_buttons == Qt::NoButton)
            m_grab = nullptr;
        sendMouse(QEvent::MouseButtonRelease, to, button, time);
        if (!m_grab)
            setUnder(widgetAt(*m_position));
        return;
    }
    // Outside the popup's own window: the popup goes, and the press with it, as with a grab.
    if (QApplication::activePopupWidget()) {
        // Closing one popup can bring up the one that opened it, so this goes on until none is
        // active.
        for (int i = 0; i < kMaxPopups && QApplication::activePopupWidget(); ++i)
            QApplication::activePopupWidget()->close();
        m_eaten |= button;
        m_pressButton = Qt::NoButton;
        return;
    }
    if (blocked())
        return;
    m_toolTipTimer.stop();
    // Only the first button chooses the grab; further buttons pressed meanwhile go to the same
    // widget.
    if (m_buttons == Qt::NoButton)
        m_grab = widgetAt(*m_position);
    m_buttons |= button;
    // With an interval of 400 ms, presses at 1000, 1200 and 1350 give a single, a double and a
    // single: the second clears m_pressButton, so the third matches nothing. The times are
    // unsigned, so one earlier than the last press wraps to a huge difference and counts as
    // single.
    const bool doubleClick = button == m_pressButton &&
                             time - m_pressTime < ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // A third press starts again.
    m_pressButton = doubleClick ? Qt::NoButton : button;
    m_pressTime = time;
    m_pressPosition = *m_position;
    QPointer<QWidget> to = m_grab;
    sendMouse(QEvent::MouseButtonPress, to, button, time);
    // The press handler may have deleted the widget, hence the second look at the QPointer.
    if (doubleClick && to)
        sendMouse(QEvent::MouseButtonDblClick, to, button, time);
}

void SurfaceInput::wheel(const QPoint& angleDelta, const QPoint& pixelDelta)
{
    if (!m_position || !m_window || blocked() || QApplication::activePopupWidget())
        return;
    // A wheel turn during a drag goes to the widget that holds the grab, not to the one under the
    // pointer.
    QWidget* to = m_grab ? m_grab.data() : widgetAt(*m_position);
    if (!to)
        return;
    const QPointF local = *m_position;
    QWheelEvent event(to->mapFrom(m_window, local), QPointF(m_window->mapToGlobal(local)), pixelDelta, angleDelta,
                      m_buttons, QGuiApplication::keyboardModifiers(), Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(to, &event);
}

void SurfaceInput::leave()
{
    m_toolTipTimer.stop();
    if (!m_under.empty())
        setUnder(nullptr);
    m_position.reset();
    // Buttons held when the pointer left are let go of where no one sees it.
    m_buttons = Qt::NoButton;
    m_grab = nullptr;
    QToolTip::hideText();
}

void SurfaceInput::toolTipDue()
{
    // Checked again because a button, dialog or popup may have come up while the timer ran.
    if (!m_position || !m_window || m_buttons != Qt::NoButton || blocked() || QApplication::activePopupWidget())
        return;
    // As Qt shows them: for the active window, or one that asks to show them always.
    if (!m_window->testAttribute(Qt::WA_AlwaysShowToolTips) && !m_window->isActiveWindow())
        return;
    QWidget* to = widgetAt(*m_position);
    if (!to)
        return;
    QHelpEvent event(QEvent::ToolTip, to->mapFrom(m_window, *m_position).toPoint(),
                     m_window->mapToGlobal(m_position->toPoint()));
    QCoreApplication::sendEvent(to, &event);
}

} // namespace zem
