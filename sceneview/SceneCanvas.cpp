/*
 * Holds the elements of a scene, paints them and reports what changed. An element's id is its
 * position in m_elements and also its stacking order, and the grid finds ids by place. Setters
 * store the new value and pass the affected area to changed, which gathers it in m_pending until
 * paintEvent clears it. Text is laid out late, mostly when it is painted. Index 0 of each family
 * is a template that new members are copied from; it is kept out of the grid.
 */
#include "sceneview/SceneCanvas.h"

#include "sceneview/CanvasAccessible.h"

#include <QBitmap>
#include <QPaintEvent>
#include <QPainter>

namespace zem {

namespace {
// Below this many elements, or for an exposed area this large a share of the canvas, walking every
// element costs less than collecting them from the grid.
constexpr int kFewElements = 256;
constexpr double kLargeExposure = 0.25;
// The 49th separate rectangle makes changed give up on single areas and ask for the whole canvas.
constexpr int kMaxPendingRects = 48;
} // namespace

SceneCanvas::SceneCanvas(QWidget* parent) : QWidget(parent)
{
    installCanvasAccessibility();
    // Qt no longer clears the widget before a paint, so paintEvent has to fill the whole exposed
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_backColour = palette().color(QPalette::Window);
}

SceneCanvas::~SceneCanvas() = default;

int SceneCanvas::addFamily(const QString& name, CanvasFamily::Kind kind, const QCursor& cursor)
{
    const int id = int(m_families.size());
    // The family is given the address of m_elements, so that container must stay the same object
    // for as long as the families live.
    m_families.emplace_back(id, name, kind, &m_elements);
    CanvasFamily& family = m_families.back();
    family.m_cursor = cursor;
    CanvasElement& templ = m_elements.emplace_back();
    templ.m_id = int(m_elements.size()) - 1;
    templ.m_family = id;
    templ.m_isText = kind == CanvasFamily::Kind::Text;
    templ.m_role = templ.m_isText ? QAccessible::StaticText : QAccessible::Graphic;
    templ.m_font = font();
    templ.m_textColour = palette().color(QPalette::WindowText);
    // A position in m_ids is the element's index in the family, which makes the template index 0.
    family.m_ids.push_back(templ.m_id);
    return id;
}

int SceneCanvas::createElement(int familyId)
{
    return createElement(familyId, m_families[size_t(familyId)].count());
}

int SceneCanvas::createElement(int familyId, int index)
{
    CanvasFamily& family = m_families[size_t(familyId)];
    // An index already within the family's range is refused with -1, also when its element was
    // removed.
    if (index < family.count())
        return -1;
    // Skipped indexes are filled with -1. With two members so far, index 5 leaves 2, 3 and 4
    // without an element, and the new one still lands at 5.
    family.m_ids.resize(size_t(index), -1);
    const CanvasElement& templ = m_elements[size_t(family.m_ids.front())];
    CanvasElement element = templ;
    element.m_id = int(m_elements.size());
    element.m_index = family.count();
    // A new element starts hidden whatever the template says, so it can be set up without repaints
    // until setElementVisible shows it.
    element.m_visible = false;
    element.m_layoutStale = true;
    m_elements.push_back(std::move(element));
    family.m_ids.push_back(m_elements.back().m_id);
    // Hidden elements are in the grid as well, which is why every lookup tests isVisible on what
    // the grid returns.
    m_grid.insert(m_elements.back().m_id, m_elements.back().m_rect);
    return family.count() - 1;
}

void SceneCanvas::removeElement(int family, int index)
{
    if (index <= 0)
        return;
    CanvasElement& element = at(family, index);
    if (element.m_removed)
        return;
    // Visibility is read before the element is marked as removed, so that the repaint and the
    // notice below go by what was on screen.
    const bool wasVisible = element.isVisible();
    m_grid.remove(element.m_id, element.m_rect);
    // The element is only marked, not erased: taking it out of the list would shift the ids of all
    // elements above it.
    element.m_removed = true;
    element.m_picture = {};
    element.m_layout = {};
    if (wasVisible) {
        changed(element.m_rect);
        visibilityChanged(element);
    }
}

void SceneCanvas::clearElements()
{
    // Assistive technology hears of each shown element going before the ids are given again.
    for (CanvasElement& element : m_elements) {
        if (element.m_index > 0 && element.isVisible()) {
            element.m_visible = false;
            notifyAccessibleVisibility(this, element);
        }
    }
    std::deque<CanvasElement> templates;
    // Only the templates survive, renumbered from 0 in family order. With three families they get
    // ids 0, 1 and 2, and the next element created gets 3, so ids kept from before this call no
    // longer name the same elements.
    for (CanvasFamily& family : m_families) {
        CanvasElement templ = m_elements[size_t(family.m_ids.front())];
        templ.m_id = int(templates.size());
        family.m_ids.assign(1, templ.m_id);
        templates.push_back(std::move(templ));
    }
    // Swapping exchanges the contents and leaves m_elements at its address, which the families
    // were given in addFamily.
    m_elements.swap(templates);
    m_grid.clear();
    m_recentLayouts.clear();
    m_visibleStale = true;
    m_grab = -1;
    m_grabbing = false;
    m_cursorFamily = -2;
    m_allPending = true;
    m_pending = rect();
    update();
    emit areaChanged(rect());
}

const CanvasElement* SceneCanvas::elementById(int id) const
{
    // Accepts -1, the grid's answer for nothing found, and gives null for it. Removed elements are
    // still returned, so callers have to test for them.
    return id >= 0 && size_t(id) < m_elements.size() ? &m_elements[size_t(id)] : nullptr;
}

CanvasElement& SceneCanvas::at(int family, int index)
{
    // The index must belong to an element that was created; neither a gap left by createElement
    // nor an index past the end has one.
    return m_elements[size_t(m_families[size_t(family)].elementId(index))];
}

void SceneCanvas::changed(const QRect& area)
{
    if (area.isEmpty())
        return;
    // Listeners hear of every area, even when the whole canvas is already due for painting and no
    // further update is needed.
    emit areaChanged(area);
    if (m_allPending)
        return;
    // Joining rectangles costs more the more there are: past a few dozen (building the scene), the
    // whole canvas is repainted once instead.
    m_pending += area;
    if (m_pending.rectCount() > kMaxPendingRects) {
        m_allPending = true;
        m_pending = rect();
        update();
        return;
    }
    update(area);
}

void SceneCanvas::moveInGrid(CanvasElement& element, const QRect& rect)
{
    if (rect == element.m_rect)
        return;
    if (element.m_index > 0 && !element.m_removed) {
        // The old rectangle is still in m_rect here and leads to the cells that hold the id, so
        // this has to come before m_rect is overwritten.
        m_grid.remove(element.m_id, element.m_rect);
        m_grid.insert(element.m_id, rect);
    }
    if (element.isVisible()) {
        // Both places need painting: the old one to uncover what lies beneath, the new one to show
        // the element.
        changed(element.m_rect);
        changed(rect);
    }
    // Line breaks depend on the width alone. After a move or a change of height the layout is
    // kept, and the ink rectangle just shifts along with the corner.
    if (element.m_isText && rect.width() != element.m_rect.width())
        element.m_layoutStale = true;
    element.m_ink.translate(rect.topLeft() - element.m_rect.topLeft());
    element.m_rect = rect;
}

void SceneCanvas::setElementGeometry(int family, int index, const QRect& rect)
{
    CanvasElement& element = at(family, index);
    moveInGrid(element, rect);
    touched(element);
}

void SceneCanvas::setElementVisible(int family, int index, bool visible)
{
    CanvasElement& element = at(family, index);
    if (element.m_visible == visible || element.m_removed || index == 0)
        return;
    element.m_visible = visible;
    changed(element.m_rect);
    visibilityChanged(element);
    touched(element);
}

void SceneCanvas::setElementPicture(int family, int index, const CanvasPicture& picture)
{
    CanvasElement& element = at(family, index);
    if (element.m_picture == picture)
        return;
    element.m_picture = picture;
    // The box takes the picture's size and keeps its top left corner. A null picture leaves the
    // box as it was, so the area it covered can still be repainted.
    if (!picture.isNull())
        moveInGrid(element, QRect(element.m_rect.topLeft(), picture.size()));
    // moveInGrid does nothing when the new picture has the same size as the old box, so the
    // repaint is asked for here too.
    if (element.isVisible())
        changed(element.m_rect);
    touched(element);
}

void SceneCanvas::setElementText(int family, int index, const QString& text)
{
    CanvasElement& element = at(family, index);
    if (element.m_text == text)
        return;
    // A caption already on screen repaints where its old and new text are, not its whole box.
    const bool shown = element.isVisible() && !element.m_layoutStale;
    const QRect before = shown ? element.m_ink : element.m_rect;
    element.m_text = text;
    element.m_layoutStale = true;
    if (element.isVisible()) {
        changed(before);
        if (shown) {
            // The new ink rectangle is known only after the layout, so it is made now rather than
            // at the next paint. A caption whose layout was already stale skips this, as its whole
            // box has just been marked.
            layOut(element);
            changed(element.m_ink);
        }
    }
    // While there is a tool tip, ElementAccessible::text gives that as the name, and a new text
    // does not alter it.
    if (element.isVisible() && element.m_toolTip.isEmpty())
        notifyAccessibleNameChanged(this, element);
    touched(element);
}

void SceneCanvas::setElementTextColour(int family, int index, const QColor& colour)
{
    CanvasElement& element = at(family, index);
    if (element.m_textColour == colour)
        return;
    element.m_textColour = colour; // applied when painted: the layout stays
    if (element.isVisible())
        changed(element.m_rect);
    touched(element);
}

void SceneCanvas::setElementFont(int family, int index, const QFont& font)
{
    CanvasElement& element = at(family, index);
    element.m_font = font;
    // The new extent of the text is unknown until it is laid out again, so the whole box is
    // repainted.
    element.m_layoutStale = true;
    if (element.isVisible())
        changed(element.m_rect);
    touched(element);
}

void SceneCanvas::setElementToolTip(int family, int index, const QString& toolTip)
{
    at(family, index).m_toolTip = toolTip;
}

void SceneCanvas::setElementTag(int family, int index, const QString& tag)
{
    at(family, index).m_tag = tag;
}

void SceneCanvas::setElementBorder(int family, int index, bool border)
{
    CanvasElement& element = at(family, index);
    if (element.m_border == border)
        return;
    element.m_border = border;
    if (element.isVisible())
        changed(element.m_rect);
}

void SceneCanvas::setElementRole(int family, int index, QAccessible::Role role)
{
    at(family, index).m_role = role;
}

void SceneCanvas::setElementName(int family, int index, const QString& name)
{
    CanvasElement& element = at(family, index);
    if (element.m_name == name)
        return;
    element.m_name = name;
    if (element.isVisible())
        notifyAccessibleNameChanged(this, element);
}

void SceneCanvas::setBackground(const QColor& colour, const QImage& picture)
{
    m_backColour = colour;
    m_backPicture = picture;
    // With everything pending, later calls of changed only emit their signal until the next paint.
    m_pending = rect();
    m_allPending = true;
    update();
    emit areaChanged(rect());
}

void SceneCanvas::setBackgroundColourShown(bool shown)
{
    if (shown == m_colourShown)
        return;
    m_colourShown = shown;
    m_pending = rect();
    m_allPending = true;
    update();
    emit areaChanged(rect());
}

// Finds the pixels that the background picture and the elements cover, by painting them on a
// transparent image. The background colour, the drag outline and the overlay are left out, since
// paintContent does not draw them. The result is in canvas coordinates.
QRegion SceneCanvas::opaqueRegion(const QRect& area)
{
    const QRect within = area.intersected(rect());
    if (within.isEmpty())
        return {};
    QImage image(within.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter has a block of its own so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        painter.translate(-within.topLeft());
        paintContent(painter, within);
    }
    // One bit per pixel that is not fully transparent, read by QRegion in bands.
    QImage mask(within.size(), QImage::Format_MonoLSB);
    mask.setColorCount(2);
    mask.setColor(0, qRgb(255, 255, 255));
    // Black is the colour of a set bit in a QBitmap, and QRegion takes the set bits as inside.
    mask.setColor(1, qRgb(0, 0, 0));
    mask.fill(0);
    bool any = false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* bits = mask.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(pixels[x]) != 0) {
                // In this format the leftmost pixel of a byte is its lowest bit: x = 10 sets bit 2
                // of byte 1.
                bits[x >> 3] |= uchar(1 << (x & 7));
                any = true;
            }
        }
    }
    if (!any)
        return {};
    return QRegion(QBitmap::fromImage(mask)).translated(within.topLeft());
}

void SceneCanvas::setDragOutline(const std::optional<QRect>& rect)
{
    if (rect == m_outline)
        return;
    if (m_outline)
        changed(*m_outline);
    m_outline = rect;
    if (m_outline)
        changed(*m_outline);
}

void SceneCanvas::setOverlay(const CanvasOverlay& overlay)
{
    if (overlay == m_overlay)
        return;
    // The old bounds are marked before the overlay is replaced, or its former frames and guides
    // would stay on screen.
    changed(m_overlay.bounds());
    m_overlay = overlay;
    changed(m_overlay.bounds());
}

void SceneCanvas::paintOverlay(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    const QColor accent = palette().color(QPalette::Highlight);
    for (const QLineF& guide : m_overlay.guides) {
        painter.setPen(QPen(Qt::magenta, 1));
        painter.drawLine(guide);
    }
    if (m_overlay.band) {
        QColor fill = accent;
        fill.setAlpha(48);
        painter.fillRect(*m_overlay.band, fill);
        painter.setPen(QPen(accent, 1));
        // The half pixel puts the one-pixel pen on pixel centres inside the band. A band 10 pixels
        // wide from x = 10 gets its sides at 10.5 and 19.5, which are pixels 10 and 19.
        painter.drawRect(QRectF(*m_overlay.band).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    for (const QRect& frame : m_overlay.frames) {
        // A dashed frame just outside the element, so that its own pixels stay visible.
        painter.setPen(QPen(accent, 1, Qt::DashLine));
        painter.drawRect(QRectF(frame).adjusted(-0.5, -0.5, 0.5, 0.5));
        painter.setPen(QPen(Qt::black, 1));
        for (const CanvasOverlay::Handle& handle : CanvasOverlay::handles(frame)) {
            painter.fillRect(handle.rect, Qt::white);
            painter.drawRect(QRectF(handle.rect).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    painter.restore();
}

std::vector<const CanvasElement*> SceneCanvas::elementsIn(const QRect& rect) const
{
    std::vector<const CanvasElement*> found;
    // A rectangle dragged up or to the left has a negative size, which the grid would take as
    // empty.
    const QRect area = rect.normalized();
    for (const int id : m_grid.candidates(area)) {
        const CanvasElement& element = m_elements[size_t(id)];
        if (!element.isVisible())
            continue;
        if (element.m_rect.intersects(area))
            found.push_back(&element);
    }
    return found;
}

void SceneCanvas::visibilityChanged(const CanvasElement& element)
{
    m_visibleStale = true;
    notifyAccessibleVisibility(this, element);
}

const std::vector<int>& SceneCanvas::visibleElements() const
{
    // The list is rebuilt only after an element was shown, hidden or removed, or all were cleared.
    // The reference returned is to the cached list itself, so its contents change with a later
    // call after such an event.
    if (m_visibleStale) {
        m_visible.clear();
        for (const CanvasElement& element : m_elements) {
            if (element.isVisible())
                m_visible.push_back(element.m_id);
        }
        m_visibleStale = false;
    }
    return m_visible;
}

const CanvasElement* SceneCanvas::elementAt(const QPoint& position) const
{
    // The highest id wins, as it is painted last. The whole rectangle counts as a hit, including
    // transparent parts of a picture.
    const int id = m_grid.topmostAt(position, [this, &position](int candidate) {
        const CanvasElement& element = m_elements[size_t(candidate)];
        return element.isVisible() && element.m_rect.contains(position);
    });
    return elementById(id);
}

void SceneCanvas::paintChangesNow()
{
    // repaint paints before it returns, unlike update, which waits for the event loop.
    if (!m_pending.isEmpty())
        repaint(m_pending);
}

void SceneCanvas::paintEvent(QPaintEvent* event)
{
    // Cleared before anything is drawn, so that a change reported during the paint counts towards
    // the next one.
    m_pending = QRegion();
    m_allPending = false;
    const QRect exposed = event->rect();
    QPainter painter(this);
    if (m_colourShown) {
        painter.fillRect(exposed, m_backColour);
    } else {
        // Blending a transparent colour over the old pixels would leave them as they are; Source
        // mode overwrites them, alpha included.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(exposed, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    paintContent(painter, exposed);
    if (m_outline)
        paintOutline(painter, *m_outline);
    if (!m_overlay.isEmpty())
        paintOverlay(painter);
    // Shared layouts last for one round of painting, which keeps the map from growing with every
    // text a clock has shown.
    m_recentLayouts.clear();
    if (!m_painted) {
        m_painted = true;
        emit firstPainted();
    }
}

void SceneCanvas::paintContent(QPainter& painter, const QRect& exposed)
{
    if (!m_backPicture.isNull())
        painter.drawImage(QPoint(0, 0), m_backPicture);

    const qint64 area = qint64(exposed.width()) * exposed.height();
    // On a canvas of 1000 by 800 pixels, an exposed area of 500 by 400 is exactly a quarter and
    // walks all elements. Both ways go through the ids in ascending order, so the stacking is the
    // same; only the number of elements looked at differs.
    const bool walkAll = m_elements.size() < size_t(kFewElements) ||
                         double(area) >= kLargeExposure * double(qMax(1, width()) * qMax(1, height()));
    if (walkAll) {
        for (CanvasElement& element : m_elements) {
            if (element.isVisible() && element.m_rect.intersects(exposed))
                paintElement(painter, element);
        }
    } else {
        for (const int id : m_grid.candidates(exposed)) {
            CanvasElement& element = m_elements[size_t(id)];
            if (element.isVisible() && element.m_rect.intersects(exposed))
                paintElement(painter, element);
        }
    }
}

void SceneCanvas::layOut(CanvasElement& element)
{
    // Captions alike in text, font and width (clocks of one pattern, above all) share one layout
    // until the next paint.
    std::vector<SharedLayout>& alike = m_recentLayouts[element.m_text];
    for (const SharedLayout& shared : alike) {
        if (shared.width == element.m_rect.width() && shared.font == element.m_font) {
            element.m_layout = shared.layout;
            // The shared ink rectangle is stored relative to the corner of its box, so it fits an
            // equal caption anywhere. One stored from a box at (100, 50) starts at (0, 0) and is
            // moved to (300, 50) for a box there.
            element.m_ink = shared.ink.translated(element.m_rect.topLeft());
            element.m_layoutStale = false;
            return;
        }
    }
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WordWrap);
    element.m_layout = QStaticText();
    element.m_layout.setTextFormat(Qt::PlainText);
    element.m_layout.setTextOption(option);
    element.m_layout.setTextWidth(element.m_rect.width());
    element.m_layout.setText(element.m_text);
    element.m_layout.prepare(QTransform(), element.m_font);
    element.m_ink = inkRect(element);
    element.m_layoutStale = false;
    alike.push_back({element.m_rect.width(), element.m_font, element.m_layout,
                     element.m_ink.translated(-element.m_rect.topLeft())});
}

QRect SceneCanvas::inkRect(const CanvasElement& element)
{
    if (element.m_text.isEmpty())
        return {};
    // A caption on one line reaches as far as its advance, and a little past it (italics, overhangs);
    // one that wraps may use the whole box.
    const QFontMetrics metrics(element.m_font);
    const int advance = metrics.horizontalAdvance(element.m_text);
    // Text wider than the box wraps, and a line break adds lines as well; in both cases the
    // single-line measure below would be too small.
    if (advance > element.m_rect.width() || element.m_text.contains(u'\n'))
        return element.m_rect;
    // With a font height of 18 and an advance of 60, the margin is 7 and the ink 67 by 25, cut to
    // the box.
    const int margin = metrics.height() / 3 + 1;
    return QRect(element.m_rect.topLeft(), QSize(advance + margin, metrics.height() + margin))
        .intersected(element.m_rect);
}

void SceneCanvas::paintOutline(QPainter& painter, const QRect& outline)
{
    // Black and white lines together stay visible on any background; all inside the rectangle.
    const QRectF r = QRectF(outline).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(r);
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(r);
    // An outline of 2 pixels or less in either direction leaves no room for the inner line: the
    // adjusted rectangle would have a negative size.
    if (outline.width() > 2 && outline.height() > 2) {
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(r.adjusted(1, 1, -1, -1));
    }
}

void SceneCanvas::paintElement(QPainter& painter, CanvasElement& element)
{
    if (element.m_isText) {
        if (!element.m_text.isEmpty()) {
            if (element.m_layoutStale)
                layOut(element);
            painter.setFont(element.m_font);
            painter.setPen(element.m_textColour);
            const QSizeF size = element.m_layout.size();
            // Wrapping happens between words, so one long word can still be wider than the box,
            // and many lines can be taller than it.
            const bool clip = size.width() > element.m_rect.width() || size.height() > element.m_rect.height();
            if (clip) {
                painter.save();
                painter.setClipRect(element.m_rect, Qt::IntersectClip);
            }
            // Qt 6.4 draws a static text's underline and strike-out short by the painter's offset
            // in its window (a canvas inside a border, as the editor's): the caption is drawn in
            // the window's own coordinates instead, where it comes out as at the window's corner.
            const QTransform world = painter.worldTransform();
            const QTransform device = painter.deviceTransform();
            // Applies when there is nothing but an offset; under scaling or rotation the caption
            // is drawn the plain way.
            if (device.type() == QTransform::TxTranslate && world.type() <= QTransform::TxTranslate) {
                // The corner is mapped to device coordinates first, and then the world transform
                // is set to cancel the window's offset. For a canvas at (12, 30) in its window,
                // the world becomes (-12, -30) and the caption is drawn at its corner plus (12,
                // 30), which is the same spot.
                const QPointF at = device.map(QPointF(element.m_rect.topLeft()));
                painter.setWorldTransform(
                    QTransform::fromTranslate(world.dx() - device.dx(), world.dy() - device.dy()));
                painter.drawStaticText(at, element.m_layout);
                // The border below and the elements after this one count on the earlier transform.
                painter.setWorldTransform(world);
            } else {
                painter.drawStaticText(element.m_rect.topLeft(), element.m_layout);
            }
            if (clip)
                painter.restore();
        }
    } else if (!element.m_picture.isNull()) {
        // A box made smaller than its picture (the editor's Resize) shows the picture cut, unscaled.
        const QSize size = element.m_picture.size();
        const bool clip = size.width() > element.m_rect.width() || size.height() > element.m_rect.height();
        if (clip) {
            painter.save();
            painter.setClipRect(element.m_rect, Qt::IntersectClip);
        }
        painter.drawImage(element.m_rect.topLeft(), element.m_picture.image());
        if (clip)
            painter.restore();
    }
    if (element.m_border) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws one pixel beyond the width and height given, so both are reduced
        // by 1 to keep the border inside the box.
        painter.drawRect(element.m_rect.adjusted(0, 0, -1, -1));
    }
}

void SceneCanvas::activateElement(int id)
{
    const CanvasElement* element = elementById(id);
    // A hidden element cannot be double-clicked, so a request for one is dropped, as is an unknown
    // id.
    if (!element || !element->isVisible())
        return;
    CanvasMouse mouse;
    mouse.family = element->m_family;
    mouse.index = element->m_index;
    mouse.elementId = id;
    mouse.button = Qt::LeftButton;
    // The position is relative to the element's own corner: the middle of a box 40 by 20 is (20,
    // 10), wherever the box lies on the canvas.
    mouse.position = QPointF(element->m_rect.width() / 2.0, element->m_rect.height() / 2.0);
    mouse.globalPosition = mapToGlobal(element->m_rect.center());
    emit mouseDoubleClicked(mouse);
}

} // namespace zem
