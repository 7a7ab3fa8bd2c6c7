// The design surface's element model: the canvas's records and each element's twips.
#include "editor/Designmode.h"

#include "editor/EditorContext.h"
#include "platform/graphics/Twips.h"
#include "sceneview/CanvasElement.h"
#include "sceneview/SceneCanvas.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace zem {

// Keeps the design surface's elements in step across two records: the canvas, which holds each
// element in whole pixels, and m_twips, which holds its exact place in twips per family and index.
// Elements are made from the template at index 0, placed through setTwipsGeometry, and looked up
// through element(), which treats a removed one as absent. Sizes set through setTwipsWidth and
// setTwipsHeight go by resizeTo, which decides between an undo step and a plain change on the
// surface.
const CanvasElement* Designmode::element(Family family, qint16 index) const
{
    const CanvasElement* e = m_canvas->element(int(family), index);
    return e && !e->isRemoved() ? e : nullptr;
}

QList<qint16> Designmode::indices(Family family) const
{
    QList<qint16> result;
    const CanvasFamily& f = m_canvas->family(int(family));
    // Starts at 1 because index 0 is the family's template, not an element of the scene.
    for (int index = 1; index < f.count(); ++index) {
        const CanvasElement* e = f[index];
        if (e && !e->isRemoved())
            result << qint16(index);
    }
    return result;
}

bool Designmode::createElement(Family family, qint16 index)
{
    if (index <= 0 || m_canvas->createElement(int(family), index) != index)
        return false;
    std::vector<QRectF>& twips = m_twips[size_t(family)];
    // Indices must come in rising order, since a lower one would cut off the entries above it.
    // They may skip: if an animation is the third image, objhimage grows from 1 entry to 4, the
    // gap filled with empty rectangles.
    twips.resize(size_t(index) + 1);
    twips[size_t(index)] = twips.front();
    return true;
}

bool Designmode::removeElement(Family family, qint16 index)
{
    if (index == 0 || !element(family, index))
        return false;
    const ElementRef removed(this, family, index);
    if (m_dragSource == removed)
        cancelDrag();
    bool isKey = false;
    // The tag holds the item's key, and has to be read before the canvas removes the element.
    const qint32 key = element(family, index)->tag().toInt(&isKey);
    m_canvas->removeElement(int(family), index);
    m_systemCaptions.remove(int(family), index);
    // An animation's state elements carry the same key as its objimage element, but only the
    // latter is entered in m_itemElements.
    if (isKey && family != Family::objhimage && family != Family::objlimage) {
        const auto shown = m_itemElements.constFind(key);
        if (shown != m_itemElements.constEnd() && shown->family == family && shown->index == index) {
            m_itemElements.erase(shown);
            if (m_selection.removeAll(key) > 0)
                updateOverlay();
        }
    }
    return true;
}

qint16 Designmode::nextImageIndex()
{
    // At the top of the range no index is left; creating at 0 fails.
    if (m_context.ImageCount == std::numeric_limits<qint16>::max())
        return 0;
    return ++m_context.ImageCount;
}

qint16 Designmode::nextLabelIndex()
{
    if (m_context.LabelCount == std::numeric_limits<qint16>::max())
        return 0;
    return ++m_context.LabelCount;
}

QRectF Designmode::twipsGeometry(Family family, qint16 index) const
{
    // Removal leaves the entry in m_twips, so element() has to be asked first.
    return element(family, index) ? m_twips[size_t(family)][size_t(index)] : QRectF();
}

void Designmode::setTwipsGeometry(Family family, qint16 index, const QRectF& twips)
{
    // The index must already exist. The rectangle is stored as given; only the canvas gets a
    // negative size as 0.
    m_twips[size_t(family)][size_t(index)] = twips;
    // Rounded as the runtime rounds, so the element covers the pixels the item will cover there.
    m_canvas->setElementGeometry(
        int(family), index,
        twipsToPixels(twips.left(), twips.top(), qMax(0.0, twips.width()), qMax(0.0, twips.height())));
}

void Designmode::moveTwips(Family family, qint16 index, double left, double top)
{
    QRectF twips = m_twips[size_t(family)][size_t(index)];
    twips.moveTo(left, top);
    setTwipsGeometry(family, index, twips);
}

bool Designmode::setTwipsWidth(Family family, qint16 index, double width)
{
    // Written this way round so that NaN is refused too; 0 is allowed.
    if (!(width >= 0))
        return false;
    QRectF twips = m_twips[size_t(family)][size_t(index)];
    twips.setWidth(width);
    resizeTo(family, index, twips);
    return true;
}

bool Designmode::setTwipsHeight(Family family, qint16 index, double height)
{
    if (!(height >= 0))
        return false;
    QRectF twips = m_twips[size_t(family)][size_t(index)];
    twips.setHeight(height);
    resizeTo(family, index, twips);
    return true;
}

void Designmode::resizeTo(Family family, qint16 index, const QRectF& twips)
{
    // An item's element takes its new size as an undo step, written at once (a refusal has shown its
    // message); any other element only changes on the surface.
    const std::optional<qint32> key = keyOf(family, index);
    const std::optional<ItemElement> shown = key ? itemElement(*key) : std::nullopt;
    if (!shown || shown->family != family || shown->index != index) {
        setTwipsGeometry(family, index, twips);
        return;
    }
    pushGeometries(u"Resize"_s, shownGeometries({*key}), {{*key, twips}}, m_resizeRun);
}

void Designmode::setPicture(Family family, qint16 index, const CanvasPicture& picture)
{
    m_canvas->setElementPicture(int(family), index, picture);
    if (picture.isNull())
        return;
    QRectF twips = m_twips[size_t(family)][size_t(index)];
    // The top left corner stays. At 15 twips a pixel, a 100 by 40 picture makes the element 1500
    // by 600.
    twips.setSize(QSizeF(pixelsToTwips(picture.size().width()), pixelsToTwips(picture.size().height())));
    setTwipsGeometry(family, index, twips);
}

} // namespace zem
