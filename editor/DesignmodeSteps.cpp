// Changes of the design surface as undo steps: each writes the scene file at once, and its undo and
// redo write too.
#include "editor/Designmode.h"

#include "editor/EditStep.h"
#include "editor/GeometryStep.h"
#include "platform/dialogs/MessageBox.h"
#include "scene/SceneStore.h"

#include <QUndoStack>

using namespace Qt::StringLiterals;

namespace zem {

bool Designmode::applyItemGeometries(const QList<QPair<qint32, QRectF>>& twips)
{
    if (!m_store)
        return false;
    std::vector<SceneStore::ElementRect> rects;
    rects.reserve(size_t(twips.size()));
    for (const auto& [key, r] : twips)
        rects.push_back({key, r.left(), r.top(), r.width(), r.height()});
    QString error;
    if (!m_store->writeItemRects(rects, &error)) {
        MessageBox::show(this, error);
        return false;
    }
    for (const auto& [key, r] : twips)
        showItemTwips(key, r);
    updateOverlay();
    return true;
}

bool Designmode::setItemGeometriesStep(const QString& text, const QList<QPair<qint32, QRectF>>& twips)
{
    GeometryStep::Rects before;
    GeometryStep::Rects after;
    for (const auto& [key, r] : twips) {
        if (const std::optional<QRectF> shown = itemTwips(key)) {
            before.append({key, *shown});
            after.append({key, r});
        }
    }
    if (after.isEmpty() || before == after)
        return true;
    if (!applyItemGeometries(after))
        return false;
    m_undo->push(new GeometryStep(this, text, before, after));
    return true;
}

bool Designmode::insertItems(const std::vector<ItemRecord>& rows)
{
    if (!m_store)
        return false;
    QString error;
    if (!m_store->addItems(rows, &error)) {
        MessageBox::show(this, error);
        return false;
    }
    for (const ItemRecord& row : rows)
        loadItem(row);
    return true;
}

bool Designmode::removeItems(const QList<qint32>& keys)
{
    if (!m_store)
        return false;
    QString error;
    if (!m_store->deleteItems(std::vector<qint32>(keys.begin(), keys.end()), &error)) {
        MessageBox::show(this, error);
        return false;
    }
    for (const qint32 key : keys) {
        if (const std::optional<ItemElement> shown = itemElement(key))
            removeElement(shown->family, shown->index);
    }
    return true;
}

bool Designmode::addItemsStep(const QString& text, const std::vector<ItemRecord>& rows)
{
    if (rows.empty())
        return true;
    if (!insertItems(rows))
        return false;
    QList<qint32> keys;
    for (const ItemRecord& row : rows)
        keys << row.key;
    setSelectedKeys(keys);
    m_undo->push(new EditStep(
        text,
        [this, rows, keys] {
            if (!insertItems(rows))
                return false;
            setSelectedKeys(keys);
            return true;
        },
        [this, keys] { return removeItems(keys); }));
    return true;
}

} // namespace zem
