/*
 * Makes edits undoable: a change is in the document before its step is pushed, and the step keeps
 * copies of the data it needs to run either way later. setRects, addItems and deleteItems make the
 * change themselves, while the other three record one that a dialog has already saved. The steps
 * refer to the document by reference, so it must outlive them.
 */
#include "editor/EditCommands.h"

#include "editor/EditStep.h"
#include "editor/GeometryStep.h"

#include <QUndoStack>

using namespace Qt::StringLiterals;

namespace zem {

EditCommands::EditCommands(SceneDocument& document, QObject* parent)
    : QObject(parent), m_document(document), m_undo(new QUndoStack(this))
{
}

// Keys the document has no rectangle for are left out. Once one rectangle differs, the unmoved
// ones among the rest are written and stored too.
Result<void> EditCommands::setRects(const QString& text, const SceneDocument::Rects& after, int run)
{
    SceneDocument::Rects before;
    SceneDocument::Rects changed;
    for (const auto& [key, rect] : after) {
        if (const std::optional<QRectF> now = m_document.rect(key)) {
            before.append({key, *now});
            changed.append({key, rect});
        }
    }
    if (changed.isEmpty() || before == changed)
        return {};
    // Written before the push: a refused change must leave no step that would undo what never
    // happened.
    if (const Result<void> done = m_document.setRects(changed); !done)
        return done;
    m_undo->push(new GeometryStep(m_document, text, before, changed, run));
    return {};
}

Result<ItemKeys> EditCommands::addItems(const QString& text, std::vector<ItemRecord> rows)
{
    if (rows.empty())
        return ItemKeys();
    const Result<ItemKeys> keys = m_document.addNewItems(rows);
    if (!keys)
        return keys;
    // With its key in place, a row comes back under the same key on redo, so later steps that name
    // the item by key still find it.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].key = (*keys)[qsizetype(i)].value();
    m_document.setSelection(*keys);
    SceneDocument& document = m_document;
    // push() calls redo at once; EditStep lets that first call pass, or the rows would be added
    // twice.
    m_undo->push(new EditStep(
        text,
        [&document, rows, keys = *keys] {
            if (!document.addItems(rows))
                return false;
            document.setSelection(keys);
            return true;
        },
        [&document, keys = *keys] { return document.deleteItems(keys).ok(); }));
    return keys;
}

Result<void> EditCommands::deleteItems(ItemKeys keys)
{
    if (keys.isEmpty())
        return {};
    // Every field as the surface shows it, pictures included, for the undo to put back.
    std::vector<ItemRecord> rows;
    // All rows are read before anything is deleted, so a missing or unreadable one ends the
    // command with the scene unchanged.
    for (const ItemKey key : keys) {
        Result<std::optional<ItemRecord>> row = m_document.row(key);
        if (!row)
            return row.failure();
        if (!*row)
            return Failure{u"Internal Error: Key "_s + key.tag() + u" not found..."_s};
        rows.push_back(std::move(**row));
    }
    if (const Result<void> done = m_document.deleteItems(keys); !done)
        return done;
    SceneDocument& document = m_document;
    m_undo->push(new EditStep(
        u"Delete"_s, [&document, keys] { return document.deleteItems(keys).ok(); },
        [&document, rows, keys] {
            if (!document.addItems(rows))
                return false;
            document.setSelection(keys);
            return true;
        }));
    return {};
}

// Reads the row back as the dialog saved it. Without a row there is nothing for a redo to restore,
// so no step is pushed.
void EditCommands::addedItem(ItemKey key)
{
    const Result<std::optional<ItemRecord>> row = m_document.row(key);
    if (!row || !*row)
        return;
    m_document.setSelection({key});
    const std::vector<ItemRecord> rows{**row};
    SceneDocument& document = m_document;
    m_undo->push(new EditStep(
        u"Add"_s,
        [&document, rows, key] {
            if (!document.addItems(rows))
                return false;
            document.setSelection({key});
            return true;
        },
        [&document, key] { return document.deleteItems({key}).ok(); }));
}

// before has to be read ahead of the dialog's Save. The state after it is read here, so call this
// before the item changes again.
void EditCommands::itemProperties(const ItemRecord& before, ItemKey key)
{
    const Result<std::optional<ItemRecord>> after = m_document.row(key);
    if (!after || !*after)
        return;
    SceneDocument& document = m_document;
    m_undo->push(new EditStep(
        u"Properties"_s, [&document, row = **after] { return document.rewriteItem(row).ok(); },
        [&document, row = before] { return document.rewriteItem(row).ok(); }));
}

// The undo pairs the old values with the same set of written fields, which keeps the fields the
// dialog left alone out of it.
void EditCommands::sceneProperties(const GlobalRecord& before, const SavedScene& saved)
{
    SceneDocument& document = m_document;
    m_undo->push(new EditStep(
        u"Scene Properties"_s, [&document, saved] { return document.writeGlobal(saved).ok(); },
        [&document, undone = SavedScene{before, saved.written}] { return document.writeGlobal(undone).ok(); }));
}

} // namespace zem
