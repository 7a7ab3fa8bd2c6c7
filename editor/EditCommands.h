#pragma once

#include "editor/SceneDocument.h"

#include <QObject>

class QUndoStack;

namespace zem {

// The scene document's changes as undo steps, one undo stack per document. Each command makes its
// change through the document (written at once) and, when it was made, pushes the step that undoes
// it; undo and redo make their changes through the document in turn. A failure is the document's:
// the change was refused and nothing changed; the caller shows it.
class EditCommands : public QObject {
    Q_OBJECT
public:
    explicit EditCommands(SceneDocument& document, QObject* parent = nullptr);

    SceneDocument& document() const { return m_document; }
    QUndoStack* undoStack() const { return m_undo; }

    // A new run: the steps of one run (a held arrow key, one Resize dialog) merge into one.
    int newRun() { return ++m_runs; }

    // Items' rectangles as one step named text; before are the document's. Nothing when nothing moves.
    Result<void> setRects(const QString& text, const SceneDocument::Rects& after, int run = 0);
    // Complete rows under new keys as one step, selected afterwards; undo deletes them, redo puts them
    // back with the same keys.
    Result<ItemKeys> addItems(const QString& text, std::vector<ItemRecord> rows);
    // The items as one step; undo puts them back, every field as the surface shows it. A row that is
    // gone refuses the lot with "Internal Error: Key n not found...".
    Result<void> deleteItems(ItemKeys keys);
    // The steps of the property dialogs, whose Save wrote the change through the document already:
    // a new item (undo deletes it), an item's fields (undo puts back every field of before), the
    // scene's fields (undo writes back the same fields of before).
    void addedItem(ItemKey key);
    void itemProperties(const ItemRecord& before, ItemKey key);
    void sceneProperties(const GlobalRecord& before, const SavedScene& saved);

private:
    SceneDocument& m_document;
    QUndoStack* m_undo;
    int m_runs = 0;
};

} // namespace zem
