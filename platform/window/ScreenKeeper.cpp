#include "platform/window/ScreenKeeper.h"

#include "platform/window/ScreenFit.h"
#include "platform/window/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace zem {

namespace {
const QString kName = u"zem_screen_keeper"_s;
}

ScreenKeeper::ScreenKeeper(QWidget* window) : QObject(window), m_window(window)
{
    setObjectName(kName);
    m_pending.setSingleShot(true);
    m_pending.setInterval(0);
    connect(&m_pending, &QTimer::timeout, this, &ScreenKeeper::check);
    // A removed screen is still listed while its signal runs: the check waits for the event loop.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        screensChanged();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScreenKeeper::screensChanged);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ScreenKeeper::screensChanged);
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        watch(screen);
}

ScreenKeeper* ScreenKeeper::of(const QWidget* window)
{
    return window ? window->findChild<ScreenKeeper*>(kName, Qt::FindDirectChildrenOnly) : nullptr;
}

void ScreenKeeper::watch(QScreen* screen)
{
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenKeeper::screensChanged);
    connect(screen, &QScreen::geometryChanged, this, &ScreenKeeper::screensChanged);
}

void ScreenKeeper::screensChanged()
{
    // Whether the user moved the window is decided now, before the change is settled: a window
    // manager may move windows off a monitor that went, and that is no move of the user's.
    if (!m_pending.isActive())
        movedByUser();
    m_pending.start();
}

void ScreenKeeper::place(const QRect& stored, const QMargins& frame)
{
    m_frame = frame;
    m_stored = stored;
    m_moved = false;
    m_placed = fitOnScreens(stored, availableScreenAreas());
    placeInside(m_placed);
}

QRect ScreenKeeper::inside() const
{
    return m_window->geometry().marginsRemoved(m_frame);
}

void ScreenKeeper::placeInside(const QRect& inside)
{
    placeTopLevel(m_window, inside.marginsAdded(m_frame));
}

bool ScreenKeeper::movedByUser() const
{
    // Once moved, always moved: a window the user put back by hand is still the user's.
    if (!m_moved && inside() != m_placed)
        m_moved = true;
    return m_moved;
}

QRect ScreenKeeper::rectangleToStore() const
{
    return movedByUser() ? inside() : m_stored;
}

void ScreenKeeper::check()
{
    if (m_moved) {
        const QRect now = inside();
        const QRect fitted = fitOnScreens(now, availableScreenAreas());
        if (fitted != now)
            placeInside(fitted);
        return;
    }
    const QRect fitted = fitOnScreens(m_stored, availableScreenAreas());
    if (fitted == m_placed)
        return;
    m_placed = fitted;
    placeInside(fitted);
}

} // namespace zem
