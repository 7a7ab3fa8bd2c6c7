/*
 * Keeps one Shown record for each window on the desktop layer and ties the window's Qt events to a
 * layer surface. The event filter and output changes lead to place(), which makes, moves or drops
 * the surface. Pointer events travel the other way, from the Wayland surface through find() to the
 * record's SurfaceInput, and a changed cursor goes back to the pointer. Once the connection is
 * lost, the records are released, their windows go back to the fallback, and m_lost keeps new ones
 * from being made.
 */
#include "platform/window/LayerShellWindowLayer.h"

#include "platform/log/ErrorLog.h"
#include "platform/window/LayerPlacement.h"
#include "platform/window/LayerSurface.h"
#include "platform/window/SurfaceInput.h"
#include "platform/window/WaylandConnection.h"
#include "platform/window/WaylandOutput.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace zem {

// The record outlives its surface, which is null while the window is hidden, while no output has
// an area, or after the compositor closed it. keepBelow and inputRegion stay here so that the next
// surface starts with them.
struct LayerShellWindowLayer::Shown {
    const QWidget* key = nullptr; // still comparable once the window is being destroyed
    QPointer<QWidget> window;
    bool keepBelow = false;
    std::function<void()> lost;
    std::optional<QRegion> inputRegion;
    std::unique_ptr<LayerSurface> surface;
    QPointer<SurfaceInput> input;
    WaylandOutput* closedOn = nullptr; // the output whose compositor took the last surface away
    std::optional<QCursor> cursor;     // the image the pointer shows over the surface
};

namespace {

// Bitmap cursors are compared by cache key, not by pixels. Two made separately from equal images
// count as different, which costs no more than setting the image again.
bool sameCursor(const QCursor& a, const QCursor& b)
{
    if (a.shape() != b.shape())
        return false;
    if (a.shape() != Qt::BitmapCursor)
        return true;
    return a.hotSpot() == b.hotSpot() && a.pixmap().cacheKey() == b.pixmap().cacheKey() &&
           a.bitmap().cacheKey() == b.bitmap().cacheKey() && a.mask().cacheKey() == b.mask().cacheKey();
}

// QWidget::render leaves out the children of a window whose updates are off, so each widget is
// rendered on its own, from the bottom of the stack up.
void renderTree(QWidget* widget, QPainter& painter, const QRegion& area, const QPoint& offset)
{
    // The empty flags leave out DrawChildren, so the widget paints itself alone. The recursion
    // comes after it, which puts children over their parent.
    widget->render(&painter, offset, area, {});
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || child->isHidden())
            continue;
        // The area in the child's own coordinates, cut to the child: an area of 100x100 at (0,0)
        // and a child of 50x80 at (30,40) give 50x60 at (0,0).
        const QRegion inside = area.translated(-child->pos()) & child->rect();
        if (!inside.isEmpty())
            renderTree(child, painter, inside, offset + child->pos());
    }
}

} // namespace

LayerShellWindowLayer::LayerShellWindowLayer(std::unique_ptr<WaylandConnection> connection,
                                             std::unique_ptr<WindowLayer> fallback)
    : m_connection(std::move(connection)), m_fallback(std::move(fallback))
{
    // A change of outputs gives each window another try, even on an output where its surface was
    // closed.
    connect(m_connection.get(), &WaylandConnection::outputsChanged, this, [this] {
        for (std::unique_ptr<Shown>& shown : m_shown)
            shown->closedOn = nullptr;
        placeAll();
    });
    connect(m_connection.get(), &WaylandConnection::lost, this, &LayerShellWindowLayer::connectionLost);
    m_pointer = std::make_unique<WaylandPointer>(
        *m_connection,
        [this](wl_surface* surface, const WaylandPointer::Event& event) { pointerEvent(surface, event); });
    // connectionLost() resets m_pointer but keeps the connection object, so the pointer is checked
    // on each signal.
    connect(m_connection.get(), &WaylandConnection::seatChanged, this, [this] {
        if (m_pointer)
            m_pointer->seatChanged();
    });
    qCDebug(layerShellLog) << "scene windows go on the desktop layer of" << m_connection->name();
}

LayerShellWindowLayer::~LayerShellWindowLayer()
{
    releaseAll();
}

// Empties the layer and returns the records without surface and input, but with window and lost,
// which connectionLost() still needs.
std::vector<std::unique_ptr<LayerShellWindowLayer::Shown>> LayerShellWindowLayer::releaseAll()
{
    // Surfaces and the pointer go before the connection; the windows stay, no longer watched.
    std::vector<std::unique_ptr<Shown>> released = std::move(m_shown);
    // Emptied before the surfaces go, so a find() called during the teardown meets no
    // half-released record.
    m_shown.clear();
    for (std::unique_ptr<Shown>& shown : released) {
        shown->surface.reset();
        delete shown->input;
        if (shown->window)
            shown->window->removeEventFilter(this);
    }
    m_pointer.reset();
    return released;
}

// Compares addresses without following them. It uses key because the QPointer is already null by
// the time destroyed is emitted.
LayerShellWindowLayer::Shown* LayerShellWindowLayer::find(const QWidget* window) const
{
    for (const std::unique_ptr<Shown>& shown : m_shown) {
        if (shown->key == window)
            return shown.get();
    }
    return nullptr;
}

// A null surface finds nothing, so the pointer's focus can be passed in as it is.
LayerShellWindowLayer::Shown* LayerShellWindowLayer::find(const wl_surface* surface) const
{
    for (const std::unique_ptr<Shown>& shown : m_shown) {
        if (surface && shown->surface && shown->surface->surface() == surface)
            return shown.get();
    }
    return nullptr;
}

// Returns false, with the window untouched, once the connection is lost. For a window already
// known it renews keepBelow and lost and places it again.
bool LayerShellWindowLayer::showOnDesktopLayer(QWidget* window, bool keepBelow, const std::function<void()>& lost)
{
    if (m_lost || !window)
        return false;
    Shown* shown = find(window);
    if (!shown) {
        shown = m_shown.emplace_back(std::make_unique<Shown>()).get();
        shown->key = window;
        shown->window = window;
        // A visible window is hidden first and shown again below, so that WA_DontShowOnScreen is
        // set when the show takes effect.
        const bool visible = window->isVisible();
        if (visible)
            window->hide();
        // Shown to Qt, so that it counts as an open window, but never mapped on X11; and nothing
        // painted for it there: the surface has the window render what it needs.
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->setUpdatesEnabled(false);
        window->installEventFilter(this);
        // The window is half destroyed here, so its address serves only as a key.
        connect(window, &QObject::destroyed, this, [this, window] {
            std::erase_if(m_shown, [window](const std::unique_ptr<Shown>& s) { return s->key == window; });
        });
        shown->input = new SurfaceInput(window);
        shown->input->setCursorChanged([this, window] {
            if (Shown* s = find(window))
                updateCursor(*s);
        });
        if (visible)
            window->show();
    }
    // The show above may already have made a surface with the default keepBelow. The place() below
    // moves it to the wanted layer or makes it anew.
    shown->keepBelow = keepBelow;
    shown->lost = lost;
    place(*shown);
    return true;
}

// A hidden window, or one with no output to go on, loses its surface. A live surface that can take
// the new placement is changed in place, and otherwise a new one is made.
void LayerShellWindowLayer::place(Shown& shown, bool showing)
{
    QWidget* window = shown.window;
    if (!window || m_lost)
        return;
    if (!showing && !window->isVisible()) {
        dropSurface(shown);
        return;
    }
    const auto& outputs = m_connection->outputs();
    // Filled in the order of outputs, so the index that placeOnOutputs() returns fits both lists.
    QList<QRect> areas;
    for (const std::unique_ptr<WaylandOutput>& output : outputs)
        areas.append(output->logicalGeometry());
    const LayerPlace at = placeOnOutputs(window->geometry(), areas);
    if (at.output < 0) {
        dropSurface(shown); // made again when an output comes
        return;
    }
    const LayerSurface::Placement placement{outputs[size_t(at.output)].get(), at.margins, window->size(),
                                            shown.keepBelow ? LayerSurface::Layer::Background
                                                            : LayerSurface::Layer::Bottom};
    if (shown.surface && !shown.surface->canPlace(placement))
        dropSurface(shown);
    if (shown.surface) {
        shown.surface->place(placement);
        return;
    }
    // Without this, a compositor that closes each new surface would be sent another one endlessly.
    // An output change, or a move or resize of the window, clears closedOn.
    if (placement.output == shown.closedOn)
        return;
    // The callbacks hold a QPointer and a key rather than the record, since window and record may
    // be gone when they run.
    QPointer<QWidget> guard(window);
    const QWidget* key = shown.key;
    shown.surface = std::make_unique<LayerSurface>(
        *m_connection, placement,
        [guard](QPainter& painter, const QRegion& area) {
            if (guard)
                renderTree(guard, painter, area, QPoint());
        },
        [this, key] {
            // Not from within the compositor's event: the surface goes, and another may come.
            QTimer::singleShot(0, this, [this, key] {
                if (Shown* s = find(key)) {
                    // Read before dropSurface(), which leaves no surface to ask. The place() that
                    // follows then makes nothing on that output, but may still use another.
                    s->closedOn = s->surface ? s->surface->output() : nullptr;
                    dropSurface(*s);
                    place(*s);
                }
            });
        });
    shown.surface->setInputRegion(shown.inputRegion);
}

void LayerShellWindowLayer::placeAll()
{
    for (std::unique_ptr<Shown>& shown : m_shown)
        place(*shown);
}

// The input hears of the leave while the surface can still be compared with the pointer's focus.
// The cursor is forgotten because the next surface has had no image set.
void LayerShellWindowLayer::dropSurface(Shown& shown)
{
    if (!shown.surface)
        return;
    if (m_pointer && m_pointer->focus() == shown.surface->surface() && shown.input)
        shown.input->leave();
    shown.surface.reset();
    shown.cursor.reset();
}

bool LayerShellWindowLayer::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Move && type != QEvent::Resize)
        return QObject::eventFilter(watched, event);
    Shown* shown = find(static_cast<const QWidget*>(watched));
    if (!shown)
        return QObject::eventFilter(watched, event);
    if (type == QEvent::Hide) {
        dropSurface(*shown);
    } else {
        // A move or resize is a reason to try the closing output again; a show alone is not.
        if (type != QEvent::Show)
            shown->closedOn = nullptr;
        // True for a show, so that place() does not drop the surface over isVisible().
        place(*shown, type == QEvent::Show);
    }
    return QObject::eventFilter(watched, event);
}

void LayerShellWindowLayer::setAllWorkspaces(QWidget* window, bool on)
{
    // A layer surface shows on every workspace of its output: nothing to change.
    if (!find(window))
        m_fallback->setAllWorkspaces(window, on);
}

// Records exist only until the loss of the connection is handled, so a window with one has a
// compositor.
bool LayerShellWindowLayer::compositorRunning(QWidget* window)
{
    return find(window) ? true : m_fallback->compositorRunning(window);
}

void LayerShellWindowLayer::setInputRegion(QWidget* window, const std::optional<QRegion>& region)
{
    Shown* shown = find(window);
    if (!shown) {
        m_fallback->setInputRegion(window, region);
        return;
    }
    // Kept even without a surface, as place() hands it to the next one.
    shown->inputRegion = region;
    if (shown->surface)
        shown->surface->setInputRegion(region);
}

void LayerShellWindowLayer::setPosition(QWidget* window, const QPoint& topLeft)
{
    // A surface stands where the window's geometry says; the X11 layer hears of the place only once
    // the window is an X11 window again.
    if (m_lost)
        m_fallback->setPosition(window, topLeft);
}

// Damage without a surface can be dropped, since a new surface begins by painting itself whole.
void LayerShellWindowLayer::damage(QWidget* window, const QRect& area)
{
    if (Shown* shown = find(window); shown && shown->surface)
        shown->surface->damage(area);
}

// Has an answer only while the pointer is over one of these surfaces. The input's position is
// local to the window: (10,5) in a window at (200,100) becomes (210,105).
std::optional<QPoint> LayerShellWindowLayer::pointerPosition() const
{
    const Shown* shown = m_pointer ? find(m_pointer->focus()) : nullptr;
    if (!shown || !shown->window || !shown->input || !shown->input->position())
        return std::nullopt;
    return shown->window->mapToGlobal(shown->input->position()->toPoint());
}

void LayerShellWindowLayer::pointerEvent(wl_surface* surface, const WaylandPointer::Event& event)
{
    Shown* shown = find(surface);
    if (!shown || !shown->input)
        return;
    // Both are copied before the event is passed on, because a handler may close the window and
    // free the record. After the switch, shown must not be used.
    const QPointer<SurfaceInput> input = shown->input;
    const QWidget* key = shown->key;
    switch (event.kind) {
    case WaylandPointer::Event::Kind::Enter:
        shown->cursor.reset(); // a new enter takes its image anew
        input->enter(event.position);
        break;
    case WaylandPointer::Event::Kind::Leave:
        input->leave();
        break;
    case WaylandPointer::Event::Kind::Motion:
        input->move(event.position, event.time);
        break;
    case WaylandPointer::Event::Kind::Button:
        input->button(event.button, event.pressed, event.time);
        break;
    case WaylandPointer::Event::Kind::Axis:
        input->wheel(event.angleDelta, event.pixelDelta);
        break;
    }
    // What the events did may have closed the window, or every window.
    if (Shown* after = find(key); after && input)
        updateCursor(*after);
}

// Only the window under the pointer may set its image, and an image equal to the last one is not
// sent again.
void LayerShellWindowLayer::updateCursor(Shown& shown)
{
    if (!m_pointer || !shown.surface || !shown.input || m_pointer->focus() != shown.surface->surface())
        return;
    const QCursor cursor = shown.input->cursor();
    if (shown.cursor && sameCursor(*shown.cursor, cursor))
        return;
    shown.cursor = cursor;
    m_pointer->setCursor(cursor, shown.surface->scale());
}

void LayerShellWindowLayer::connectionLost()
{
    if (m_lost)
        return;
    // Set before anything else, so that a lost callback asking for the desktop layer again gets
    // false and place() leaves the dead connection alone.
    m_lost = true;
    ErrorLog::append(u"Wayland compositor "_s, m_connection->name(),
                     u" closed the connection: scene windows show as X11 windows from now on"_s);
    const std::vector<std::unique_ptr<Shown>> shown = releaseAll();
    for (const std::unique_ptr<Shown>& s : shown) {
        const QPointer<QWidget> window = s->window;
        if (!window)
            continue;
        const bool visible = window->isVisible();
        // Hidden while still kept off the screen; the attribute and the updates are then put back
        // before the window is shown as an X11 one. The event filter is already gone, so this hide
        // does not reach place().
        window->hide();
        window->setAttribute(Qt::WA_DontShowOnScreen, false);
        window->setUpdatesEnabled(true);
        // setPosition() kept places from the fallback until now, so it gets the current one before
        // the window shows.
        m_fallback->setPosition(window, window->geometry().topLeft());
        if (s->lost)
            s->lost();
        // The lost callback may have destroyed the window, hence the second check.
        if (window && visible)
            window->show();
    }
}

} // namespace zem
