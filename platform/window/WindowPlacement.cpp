#include "platform/window/WindowPlacement.h"

#include "platform/window/ScreenKeeper.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace zem {

namespace {

// Waits for the window's first expose and then moves it to its place again. It watches the widget
// for Show, because the native window may not exist yet when the place is set.
class PlacementKeeper : public QObject {
    Q_OBJECT
public:
    explicit PlacementKeeper(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("zem_placement_keeper"));
        window->installEventFilter(this);
        watchHandle();
    }

    void setTarget(const QPoint& position) { m_target = position; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            watchHandle();
        } else if (watched == m_handle && event->type() == QEvent::Expose && m_handle->isExposed()) {
            m_window->removeEventFilter(this);
            m_handle->removeEventFilter(this);
            m_window->move(m_target);
            deleteLater();
        }
        return false;
    }

private:
    void watchHandle()
    {
        QWindow* handle = m_window->windowHandle();
        if (!handle || handle == m_handle)
            return;
        if (m_handle)
            m_handle->removeEventFilter(this);
        m_handle = handle;
        m_handle->installEventFilter(this);
    }

    QWidget* m_window;
    QPointer<QWindow> m_handle;
    QPoint m_target;
};

} // namespace

void placeTopLevel(QWidget* window, const QRect& outerPixels)
{
    if (!window)
        return;
    // move() places the frame's corner; resize() sets the inside, so leave room for any frame.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    window->move(outerPixels.topLeft());
    window->resize(outerPixels.size() - frame);

    const QWindow* handle = window->windowHandle();
    if (handle && handle->isExposed())
        return;
    auto* keeper =
        window->findChild<PlacementKeeper*>(QStringLiteral("zem_placement_keeper"), Qt::FindDirectChildrenOnly);
    if (!keeper)
        keeper = new PlacementKeeper(window);
    keeper->setTarget(outerPixels.topLeft());
}

void placeOnScreen(QWidget* window, const QRect& storedPixels, const QMargins& frame)
{
    if (!window)
        return;
    ScreenKeeper* keeper = ScreenKeeper::of(window);
    if (!keeper)
        keeper = new ScreenKeeper(window);
    keeper->place(storedPixels, frame);
}

QRect rectangleToStore(const QWidget* window, const QMargins& frame)
{
    if (const ScreenKeeper* keeper = ScreenKeeper::of(window))
        return keeper->rectangleToStore();
    return window ? window->geometry().marginsRemoved(frame) : QRect();
}

} // namespace zem

#include "WindowPlacement.moc"
