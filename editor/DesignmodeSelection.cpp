// The selection on the design surface: items by Key, each shown by a frame with handles.
#include "editor/Designmode.h"

#include "platform/graphics/Twips.h"
#include "scene/SceneStore.h"
#include "sceneview/CanvasElement.h"
#include "sceneview/SceneCanvas.h"

#include <QCursor>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zem {

// A map entry alone is not enough: when the element it names is gone, the Key counts as not shown.
// The other lookups here go through this, so a stale entry gives them nullopt rather than a null
// element.
std::optional<Designmode::ItemElement> Designmode::itemElement(qint32 key) const
{
    const auto found = m_itemElements.constFind(key);
    if (found == m_itemElements.constEnd() || !element(found->family, found->index))
        return std::nullopt;
    return *found;
}

// Keys without an element and repeats are dropped, the first occurrence fixing the order: 5, 9, 5
// with 9 not shown leaves just 5.
void Designmode::setSelectedKeys(const QList<qint32>& keys)
{
    QList<qint32> selection;
    QSet<qint32> seen;
    selection.reserve(keys.size());
    for (const qint32 key : keys) {
        if (itemElement(key) && !seen.contains(key)) {
            seen.insert(key);
            selection << key;
        }
    }
    if (selection == m_selection)
        return;
    m_selection = selection;
    updateOverlay();
}

void Designmode::updateOverlay()
{
    // Changed as a copy and handed back whole, so what the overlay holds besides the frames is
    // kept.
    CanvasOverlay overlay = m_canvas->overlay();
    overlay.frames.clear();
    overlay.frames.reserve(m_selection.size());
    m_frameKeys.clear();
    for (const qint32 key : std::as_const(m_selection)) {
        if (const std::optional<ItemElement> shown = itemElement(key)) {
            overlay.frames << element(shown->family, shown->index)->geometry();
            // Appended together with the frame, so that frame i belongs to m_frameKeys[i] even
            // when a selected Key was skipped.
            m_frameKeys << key;
        }
    }
    m_canvas->setOverlay(overlay);
}

std::optional<QRectF> Designmode::itemTwips(qint32 key) const
{
    const std::optional<ItemElement> shown = itemElement(key);
    if (!shown)
        return std::nullopt;
    return twipsGeometry(shown->family, shown->index);
}

void Designmode::showItemTwips(qint32 key, const QRectF& twips)
{
    const std::optional<ItemElement> shown = itemElement(key);
    if (!shown)
        return;
    // An animation's three pictures share one rectangle.
    if (shown->family == Family::objlabel) {
        setTwipsGeometry(Family::objlabel, shown->index, twips);
        return;
    }
    // The pictures are elements with the same index in three families, and some of them may be
    // absent.
    for (const Family family : {Family::objimage, Family::objhimage, Family::objlimage}) {
        if (element(family, shown->index))
            setTwipsGeometry(family, shown->index, twips);
    }
}

// Content comes from the store, the rectangle from the surface. error must not be null, as each
// failure path writes to it.
std::optional<ItemRecord> Designmode::currentItem(qint32 key, QString* error)
{
    if (!m_store) {
        *error = u"No scene is open."_s;
        return std::nullopt;
    }
    Result<std::optional<ItemRecord>> found = m_store->findItem(key);
    if (!found) {
        *error = found.text();
        return std::nullopt;
    }
    if (!*found) {
        *error = u"There is no item with Key %1."_s.arg(key);
        return std::nullopt;
    }
    ItemRecord row = std::move(**found);
    takeShownRect(row);
    return row;
}

void Designmode::takeShownRect(ItemRecord& row) const
{
    // A row whose item is not shown keeps its stored rectangle. nearbyint follows the current
    // rounding mode, by default halves to even: 1206.5 gives 1206 and 1207.5 gives 1208.
    if (const std::optional<QRectF> shown = itemTwips(row.key)) {
        // Whole twips, as the file keeps them.
        row.itmLeft = qint32(std::nearbyint(shown->left()));
        row.itmTop = qint32(std::nearbyint(shown->top()));
        row.itmWidth = qint32(std::nearbyint(shown->width()));
        row.itmHeight = qint32(std::nearbyint(shown->height()));
    }
}

std::optional<QPointF> Designmode::pointerTwips() const
{
    if (!isVisible())
        return std::nullopt;
    const QPoint at = m_canvas->mapFromGlobal(QCursor::pos());
    if (!m_canvas->rect().contains(at))
        return std::nullopt;
    return QPointF(at) * kTwipsPerPixel;
}

} // namespace zem
