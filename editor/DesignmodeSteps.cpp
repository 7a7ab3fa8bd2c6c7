// Changes of the design surface as undo steps: each writes the scene file at once, and its undo and
// redo write too.
#include "editor/Designmode.h"

#include "editor/EditStep.h"
#include "editor/EditorContext.h"
#include "editor/GeometryStep.h"
#include "editor/SavedScene.h"
#include "platform/app/ProgramControl.h"
#include "platform/dialogs/MessageBox.h"
#include "scene/ColourText.h"
#include "scene/SceneStore.h"

#include <QSet>
#include <QUndoStack>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// What an undo of Item Properties writes back: everything the dialog may have changed, never the
// Key or the place and size, which the surface owns.
ItemFields contentFields()
{
    ItemFields fields;
    // Starts from all fields and takes five out, so a new ItemField is restored by undo unless it
    // is excluded here. The cast relies on the enum running from 0 to kItemFieldCount - 1 without
    // gaps.
    for (int i = 0; i < kItemFieldCount; ++i)
        fields.insert(ItemField(i));
    for (const ItemField f :
         {ItemField::Key, ItemField::ItmTop, ItemField::ItmLeft, ItemField::ItmWidth, ItemField::ItmHeight})
        fields.remove(f);
    return fields;
}

} // namespace

QList<QPair<qint32, QRectF>> Designmode::shownGeometries(const QList<qint32>& keys) const
{
    QList<QPair<qint32, QRectF>> rects;
    rects.reserve(keys.size());
    for (const qint32 key : keys) {
        if (const std::optional<QRectF> shown = itemTwips(key))
            rects.append({key, *shown});
    }
    return rects;
}

// The file is written first and the surface follows when that succeeded, so a failure here leaves
// the elements where they stood before the call.
bool Designmode::applyItemGeometries(const QList<QPair<qint32, QRectF>>& twips)
{
    if (!m_store)
        return false;
    std::vector<SceneStore::ElementRect> rects;
    rects.reserve(size_t(twips.size()));
    for (const auto& [key, r] : twips)
        rects.push_back({key, r.left(), r.top(), r.width(), r.height()});
    if (const Result<void> written = m_store->writeItemRects(rects); !written) {
        MessageBox::show(this, written.text());
        return false;
    }
    for (const auto& [key, r] : twips)
        showItemTwips(key, r);
    updateOverlay();
    return true;
}

// Writes and shows the new rectangles, then records the step, so a failed write leaves nothing on
// the undo stack. True can also mean there was nothing to do: an empty list or unchanged
// rectangles add no step.
bool Designmode::pushGeometries(const QString& text, const QList<QPair<qint32, QRectF>>& before,
                                const QList<QPair<qint32, QRectF>>& after, int run)
{
    if (after.isEmpty() || before == after)
        return true;
    if (!applyItemGeometries(after)) {
        // A drag may have shown the new rectangle already.
        for (const auto& [key, r] : before)
            showItemTwips(key, r);
        updateOverlay();
        return false;
    }
    m_undo->push(new GeometryStep(this, text, before, after, run));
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
    return pushGeometries(text, before, after);
}

void Designmode::dropMove(const ElementRef& source, const QPointF& corner)
{
    // An element that belongs to no item has no Key to write under, so it goes through moveTwips
    // and no step is pushed here.
    const std::optional<qint32> key = keyOf(source.family(), source.index());
    if (!key) {
        moveTwips(source.family(), source.index(), corner.x(), corner.y());
        return;
    }
    // One offset for the whole group keeps its layout. With a zero m_dropShift, a source at (200,
    // 100) dropped at (300, 150) gives (100, 50), and a group member at (500, 400) goes to (600,
    // 450).
    const QPointF delta = corner + m_dropShift - twipsGeometry(source.family(), source.index()).topLeft();
    const QList<QPair<qint32, QRectF>> before = shownGeometries(dropGroup(*key));
    QList<QPair<qint32, QRectF>> after;
    for (const auto& [k, r] : before)
        after.append({k, r.translated(delta)});
    pushGeometries(u"Move"_s, before, after);
}

// Store first, surface second: a refused batch loads no element. It serves an addition, its redo
// and the undo of a deletion, so the rows must already carry their Keys.
bool Designmode::insertItems(const std::vector<ItemRecord>& rows)
{
    if (!m_store)
        return false;
    if (const Result<void> added = m_store->addItems(rows); !added) {
        MessageBox::show(this, added.text());
        return false;
    }
    for (const ItemRecord& row : rows)
        loadItem(row);
    return true;
}

bool Designmode::removeItems(QList<qint32> keys)
{
    if (!m_store)
        return false;
    if (const Result<void> deleted = m_store->deleteItems(std::vector<qint32>(keys.begin(), keys.end())); !deleted) {
        MessageBox::show(this, deleted.text());
        return false;
    }
    forgetItems(keys);
    return true;
}

void Designmode::forgetItems(const QList<qint32>& keys)
{
    // Out of the selection in one go, rather than one frame update per item removed.
    const QSet<qint32> gone(keys.begin(), keys.end());
    QList<qint32> kept;
    for (const qint32 key : std::as_const(m_selection)) {
        if (!gone.contains(key))
            kept << key;
    }
    setSelectedKeys(kept);
    for (const qint32 key : keys) {
        if (const std::optional<ItemElement> shown = itemElement(key))
            removeElement(shown->family, shown->index);
    }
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
    // Has to follow insertItems, because setSelectedKeys drops Keys that have no element yet.
    setSelectedKeys(keys);
    // The first function is the redo, the second the undo. They hold their own copies of the rows
    // and Keys, because the step outlives this call.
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

// Expects the item to be in the store already, so it is read back rather than inserted. The row
// found, with the shown rectangle, is what redo inserts; if it cannot be read, no step is made and
// the error text is dropped.
void Designmode::addedItemStep(qint32 key)
{
    QString error;
    const std::optional<ItemRecord> row = currentItem(key, &error);
    if (!row)
        return;
    setSelectedKeys({key});
    const std::vector<ItemRecord> rows{*row};
    m_undo->push(new EditStep(
        u"Add"_s,
        [this, rows, key] {
            if (!insertItems(rows))
                return false;
            setSelectedKeys({key});
            return true;
        },
        [this, key] { return removeItems({key}); }));
}

void Designmode::deleteItemsStep(QList<qint32> keys)
{
    // A copy: removing elements changes the selection it may have come from.
    if (keys.isEmpty() || !m_store)
        return;
    if (MessageBox::show(this, u"Are you sure you wish to delete this object?"_s, MsgButtons::OkCancel,
                         u"Delete object?"_s) != MsgAnswer::Ok)
        return;
    // Every field as the surface shows it, pictures included, for the undo to put back.
    std::vector<ItemRecord> rows;
    // All rows are collected before anything is deleted, so a Key that is not found ends the call
    // with file and surface unchanged.
    for (const qint32 key : keys) {
        Result<std::optional<ItemRecord>> row = m_store->findItem(key);
        if (!row) {
            // The file failed under us: show the database's text and end, as for any other such failure.
            MessageBox::show(this, row.text());
            endProgram(1);
            return;
        }
        if (!*row) {
            MessageBox::show(this, u"Internal Error: Key "_s + QString::number(key) + u" not found..."_s);
            return;
        }
        // The undo inserts this row, so it must carry the rectangle on screen rather than the one
        // last stored.
        takeShownRect(**row);
        rows.push_back(std::move(**row));
    }
    if (const Result<void> deleted = m_store->deleteItems(std::vector<qint32>(keys.begin(), keys.end())); !deleted) {
        MessageBox::show(this, deleted.text());
        endProgram(1);
        return;
    }
    forgetItems(keys);
    m_undo->push(new EditStep(
        u"Delete"_s, [this, keys] { return removeItems(keys); },
        [this, rows, keys] {
            if (!insertItems(rows))
                return false;
            setSelectedKeys(keys);
            return true;
        }));
}

// Writes the content fields, then replaces the element by one loaded from the row. The row's own
// place and size are neither written nor, while the item has an element, shown.
bool Designmode::rewriteItem(const ItemRecord& row)
{
    if (!m_store)
        return false;
    if (const Result<bool> written = m_store->updateItem(row.key, row, contentFields()); !written) {
        MessageBox::show(this, written.text());
        return false;
    }
    // Shown anew from the row, at the place the surface has for it.
    const bool selected = m_selection.contains(row.key);
    ItemRecord shown = row;
    if (const std::optional<QRectF> twips = itemTwips(row.key)) {
        shown.itmLeft = qint32(qRound(twips->left()));
        shown.itmTop = qint32(qRound(twips->top()));
        shown.itmWidth = qint32(qRound(twips->width()));
        shown.itmHeight = qint32(qRound(twips->height()));
        const std::optional<ItemElement> element = itemElement(row.key);
        // The rectangle had to be read before this, as it goes with the element. itemTwips having
        // a value means that itemElement has one too, so the dereference holds.
        removeElement(element->family, element->index);
    }
    loadItem(shown);
    // Added at the end in case the removal dropped it from the selection: for item 7, the
    // selection 3, 7, 9 then becomes 3, 9, 7. If it is still there, setSelectedKeys discards the
    // repeat.
    if (selected)
        setSelectedKeys(m_selection + QList<qint32>{row.key});
    return true;
}

// before is the row from ahead of the change; the later one is read back from the store, so the
// dialog must have saved by now. Both directions go through rewriteItem and leave Key, place and
// size in the file alone.
void Designmode::itemPropertiesStep(const ItemRecord& before, qint32 key)
{
    QString error;
    const std::optional<ItemRecord> after = currentItem(key, &error);
    if (!after)
        return;
    m_undo->push(new EditStep(
        u"Properties"_s, [this, row = *after] { return rewriteItem(row); },
        [this, row = before] { return rewriteItem(row); }));
}

void Designmode::scenePropertiesStep(const GlobalRecord& before, const SavedScene& saved)
{
    // The fields the dialog wrote, each with its value before and after.
    auto write = [this](const GlobalRecord& row, GlobalFields fields) {
        if (!m_store)
            return false;
        if (const Result<void> written = m_store->updateGlobal(row, fields); !written) {
            MessageBox::show(this, written.text());
            return false;
        }
        // Undone to a colour the scene did not name, the surface shows the default again.
        if (fields.contains(GlobalField::BGColor) && !(row.bgColor && parseColourText(*row.bgColor)))
            setBackgroundColour(defaultBackgroundColour());
        // The fields just written are passed on as the saved ones, from which showScene decides
        // whether to show the background picture again.
        showScene(SavedScene{row, fields});
        return true;
    };
    // Undo writes the earlier row with the same field set the dialog wrote, so neither direction
    // asks for fields outside that set.
    m_undo->push(new EditStep(
        u"Scene Properties"_s, [write, saved] { return write(saved.row, saved.written); },
        [write, before, fields = saved.written] { return write(before, fields); }));
}

} // namespace zem
