#pragma once

#include <QCursor>
#include <QEvent>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace zem {

// Turns the pointer over a surface that shows a top-level widget, which Qt's platform never sees
// there, into the events Qt would give the widget: enter and leave, moves, presses, releases and
// double-clicks, wheel turns and tooltips, each to the child under the pointer (while a button is
// held, to the one it was pressed on), with positions in the widget's coordinates. A press while a
// popup is open closes the popup instead; while a modal dialog blocks the widget, it gets nothing.
class SurfaceInput : public QObject {
    Q_OBJECT
public:
    explicit SurfaceInput(QWidget* window);
    ~SurfaceInput() override;

    void enter(const QPointF& position);
    void move(const QPointF& position, ulong time);
    void button(Qt::MouseButton button, bool pressed, ulong time);
    void wheel(const QPoint& angleDelta, const QPoint& pixelDelta);
    void leave();

    // Where the pointer is over the window, while it is.
    std::optional<QPointF> position() const { return m_position; }
    // The pointer's shape where it is: the override cursor, or the cursor of the widget under it.
    QCursor cursor() const;
    // Runs when the shape the pointer shows may have changed.
    void setCursorChanged(std::function<void()> changed) { m_cursorChanged = std::move(changed); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widgetAt(const QPointF& position) const;
    bool blocked() const;
    void sendMouse(QEvent::Type type, QWidget* to, Qt::MouseButton button, ulong time);
    void setUnder(QWidget* widget);
    void watchCursors(QObject* object);
    void toolTipDue();

    QPointer<QWidget> m_window;
    std::optional<QPointF> m_position;
    std::vector<QPointer<QWidget>> m_under; // the widget under the pointer and its parents, innermost first
    QPointer<QWidget> m_grab;               // where the held buttons were pressed
    Qt::MouseButtons m_buttons;
    Qt::MouseButtons m_eaten; // presses that closed a popup: their releases go nowhere
    // The last press, for telling a double-click.
    Qt::MouseButton m_pressButton = Qt::NoButton;
    ulong m_pressTime = 0;
    QPointF m_pressPosition;
    QTimer m_toolTipTimer;
    std::function<void()> m_cursorChanged;
};

} // namespace zem
