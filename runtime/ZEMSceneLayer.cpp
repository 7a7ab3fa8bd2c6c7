// How a scene window sits on the desktop: below other windows, on all workspaces, transparent.
#include "runtime/ZEMScene.h"

#include "platform/window/WindowLayer.h"
#include "runtime/RuntimeContext.h"
#include "sceneview/SceneCanvas.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace zem {

namespace {
// Past this many rectangles a changed area is taken whole: one larger rendering costs less.
constexpr int kMaxStaleRects = 16;
} // namespace

void ZEMScene::setDisplayOptions(const DisplayOptions& options)
{
    m_display = options;
    saveDisplayOptions(m_path, options);
    // Applied once control is back in the event loop: making the native window anew must not
    // happen under the mouse event that opened the menu.
    QTimer::singleShot(0, this, [this] {
        if (!m_closing)
            applyDesktopLayer();
    });
}

void ZEMScene::applyDesktopLayer()
{
    WindowLayer& layer = m_context.windowLayer();
    const bool translucent = m_display.transparent && layer.compositorRunning(this);
    const bool wasShown = isVisible();
    const bool remade = testAttribute(Qt::WA_WState_Created) && translucent != isTranslucent();
    if (remade) {
        // A window's visual, with or without alpha, is chosen when its native window is made.
        hide();
        destroy();
        m_allWorkspacesApplied = false;
        m_mapped = false;
        m_shaped = false;
    }
    setAttribute(Qt::WA_TranslucentBackground, translucent);

    // Below other windows: Qt's own hint, handed to a window that exists without making it anew.
    const Qt::WindowFlags flags = windowFlags().setFlag(Qt::WindowStaysOnBottomHint, m_display.keepBelow);
    if (flags != windowFlags()) {
        overrideWindowFlags(flags);
        if (QWindow* handle = windowHandle())
            handle->setFlags(flags);
    }
    if (m_display.allWorkspaces || m_allWorkspacesApplied) {
        layer.setAllWorkspaces(this, m_display.allWorkspaces);
        m_allWorkspacesApplied = m_display.allWorkspaces;
        // Watched for its first showing (eventFilter), on the native window the layer makes anyway.
        winId();
        windowHandle()->installEventFilter(this); // once: a filter installed again only moves up
    }

    m_shape = m_display.transparent ? m_canvas->opaqueRegion() : QRegion();
    m_shapeStale = QRegion();
    m_shapeTimer->stop();
    updateShape();
    if (remade && wasShown)
        show();
}

void ZEMScene::canvasAreaChanged(const QRect& area)
{
    if (!m_display.transparent)
        return;
    m_shapeStale += area;
    m_shapeTimer->start(0);
}

void ZEMScene::updateShape()
{
    WindowLayer& layer = m_context.windowLayer();
    if (!m_display.transparent) {
        m_canvas->setBackgroundColourShown(true);
        if (m_shaped) {
            clearMask();
            layer.setInputRegion(this, std::nullopt);
            m_shaped = false;
        }
        return;
    }
    if (!m_shapeStale.isEmpty()) {
        const QRegion stale =
            m_shapeStale.rectCount() > kMaxStaleRects ? QRegion(m_shapeStale.boundingRect()) : m_shapeStale;
        m_shapeStale = QRegion();
        for (const QRect& r : stale) {
            m_shape -= r;
            m_shape += m_canvas->opaqueRegion(r);
        }
    }
    // A scene with nothing on it but its colour would be invisible and take no click, its menu out
    // of reach: it keeps its colour.
    m_canvas->setBackgroundColourShown(m_shape.isEmpty());
    const QRegion shape = opaqueShape();
    // Under a compositor the alpha shows what is beneath, and only the input region needs the
    // shape; without one, the window's shape is the opaque pixels, and input follows it.
    if (isTranslucent()) {
        layer.setInputRegion(this, shape);
        if (QWindow* handle = windowHandle())
            handle->installEventFilter(this); // once: a filter installed again only moves up
    } else {
        // The pixels the shape takes in show what the X server puts there, not what the canvas last
        // painted (a clock's new digits came up black where the old ones had a hole): they are
        // painted again, cleared first as every repaint of a transparent scene is.
        const QRegion grown = shape - mask();
        setMask(shape);
        if (!grown.isEmpty())
            m_canvas->update(grown);
    }
    m_shaped = true;
}

void ZEMScene::settleShape()
{
    // The shape of a transparent scene follows its new elements before it is painted: meanwhile it
    // has none, and would show its colour.
    if (m_display.transparent) {
        m_shapeTimer->stop();
        updateShape();
    }
}

QRegion ZEMScene::opaqueShape() const
{
    if (!m_display.transparent)
        return {};
    return m_shape.isEmpty() ? QRegion(rect()) : m_shape;
}

bool ZEMScene::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Expose || watched != windowHandle() || !windowHandle()->isExposed())
        return QWidget::eventFilter(watched, event);
    // A window manager learns of an input region only from the changes it sees after it takes the
    // window, and it takes it at some moment after show(): once mapped, the region is given again.
    if (m_display.transparent && isTranslucent())
        m_context.windowLayer().setInputRegion(this, opaqueShape());
    // KWin places a transient window (Qt makes every tool window one, of its client leader) on the
    // desktop of its main windows, or the current one, whatever desktop the window asked for; a
    // managed window is moved by a request, so the request is made once it is mapped.
    if (!m_mapped && m_display.allWorkspaces)
        m_context.windowLayer().setAllWorkspaces(this, true);
    m_mapped = true;
    return QWidget::eventFilter(watched, event);
}

} // namespace zem
