/*
 * Passes each request on to the wrapped layer, and keeps every window's wished position and sticky
 * state so that both can be told to sway in one command. setPosition and setAllWorkspaces record
 * the wish in m_windows and call tell, which sends nothing until the window is shown and has a
 * native window. The event filter that stateOf installs notes shows and hides, refills the retry
 * count and calls tell from the event loop. The IPC request runs on the calling thread, so tell
 * waits for sway's answer.
 */
#include "platform/window/SwayWindowLayer.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace zem {

SwayWindowLayer::SwayWindowLayer(std::unique_ptr<WindowLayer> inner, SwayIpc ipc, SwayRetry retry)
    : m_inner(std::move(inner)), m_ipc(std::move(ipc)), m_retry(retry)
{
}

SwayWindowLayer::~SwayWindowLayer() = default;

// Window 7 at (10, 20) with sticky true gives "[id=7] floating enable, move absolute position 10
// 20, sticky enable"; an unset option adds no part. The commas keep the [id=7] criteria in force
// for the whole list.
QString SwayWindowLayer::command(quint32 windowId, const std::optional<QPoint>& position, std::optional<bool> sticky)
{
    // Numbers and fixed words only: nothing of a file or its name reaches sway's command parser.
    QStringList parts{u"floating enable"_s};
    if (position)
        parts.append(u"move absolute position %1 %2"_s.arg(position->x()).arg(position->y()));
    if (sticky)
        parts.append(*sticky ? u"sticky enable"_s : u"sticky disable"_s);
    return u"[id=%1] "_s.arg(windowId) + parts.join(u", "_s);
}

SwayWindowLayer::State& SwayWindowLayer::stateOf(QWidget* window)
{
    const auto found = m_windows.find(window);
    if (found != m_windows.end())
        return *found;
    // Done once per window, so neither the filter nor the connection is doubled.
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this, window] { m_windows.remove(window); });
    State& state = m_windows[window];
    // The window may have been shown before the filter was there to see it.
    state.shown = window->isVisible();
    return state;
}

void SwayWindowLayer::setAllWorkspaces(QWidget* window, bool on)
{
    m_inner->setAllWorkspaces(window, on);
    stateOf(window).sticky = on;
    tell(window);
}

bool SwayWindowLayer::compositorRunning(QWidget* window)
{
    return m_inner->compositorRunning(window);
}

void SwayWindowLayer::setInputRegion(QWidget* window, const std::optional<QRegion>& region)
{
    m_inner->setInputRegion(window, region);
}

void SwayWindowLayer::setPosition(QWidget* window, const QPoint& topLeft)
{
    m_inner->setPosition(window, topLeft);
    stateOf(window).position = topLeft;
    tell(window);
}

bool SwayWindowLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        if (auto* window = qobject_cast<QWidget*>(watched); window && m_windows.contains(window)) {
            m_windows[window].shown = event->type() == QEvent::Show;
            // Every show starts with a full count: by default 30 retries, 100 ms apart.
            m_windows[window].attemptsLeft = m_retry.attempts;
            // From the event loop: sway learns of the window only once it is mapped.
            QTimer::singleShot(0, this, [this, guard = QPointer<QWidget>(window)] {
                if (guard)
                    tell(guard);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void SwayWindowLayer::tell(QWidget* window)
{
    State& state = m_windows[window];
    // Nothing is lost by returning here: the wish stays in the state, and the next Show calls tell
    // again.
    if (!state.shown || !window->testAttribute(Qt::WA_WState_Created) || (!state.position && !state.sticky))
        return;
    // Sway's pixels are the X server's.
    std::optional<QPoint> position;
    if (state.position) {
        // At a ratio of 1.5, (101, 40) becomes (151.5, 60) and is rounded to (152, 60).
        const double ratio = window->devicePixelRatioF();
        position = QPoint(int(std::lround(state.position->x() * ratio)), int(std::lround(state.position->y() * ratio)));
    }
    QString error;
    const SwayIpc::Outcome outcome =
        m_ipc.runCommand(command(quint32(window->winId()), position, state.sticky), &error);
    if (outcome == SwayIpc::Outcome::Done)
        return;
    // Refused: not yet known to sway, most likely, so once more in a moment. A sway that cannot be
    // reached is not waited for again.
    if (outcome == SwayIpc::Outcome::Refused && state.attemptsLeft > 0) {
        --state.attemptsLeft;
        QTimer::singleShot(m_retry.intervalMs, this, [this, guard = QPointer<QWidget>(window)] {
            // The entry is checked too, since tell's m_windows[window] would otherwise create one.
            if (guard && m_windows.contains(guard))
                tell(guard);
        });
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(u"sway did not place a window: "_s + error));
}

} // namespace zem
