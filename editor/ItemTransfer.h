#pragma once

#include "scene/SceneRecords.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QUrl>

#include <optional>
#include <vector>

namespace zem {

class Designmode;

// Copy, paste, duplicate and drops on one design window. Ctrl+C puts the selected items on the
// clipboard (ItemClipboard), Ctrl+V adds what the clipboard holds, from this scene, another scene or
// another editor process, Ctrl+D copies the selection in place; URLs dropped from the file manager
// or a browser become items (DropImport). New items take new keys from NewKey, are written at once
// as one undo step and become the selection.
class ItemTransfer : public QObject {
    Q_OBJECT
public:
    explicit ItemTransfer(Designmode& surface);

    // Pasted and duplicated items lie 10 pixels right of and below their originals, unless pasted
    // under the pointer.
    static constexpr double kOffsetTwips = 150;

    // False when nothing was copied (no selection, or an item could not be read: the message shown).
    bool copySelection();
    // Under the pointer when it is over the surface (the items' top-left corner there), else offset
    // from where the items were. False when nothing was added.
    bool paste();
    bool duplicateSelection();
    // Items for the URLs from at (client twips), as one step; refused URLs are reported together.
    bool dropUrls(const QList<QUrl>& urls, const QPointF& at);

    // Moves the rows so that their common top-left corner goes to topLeft, or by offset; Null places
    // stay Null.
    static void moveRows(std::vector<ItemRecord>& rows, const std::optional<QPointF>& topLeft, const QPointF& offset);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<std::vector<ItemRecord>> selectedRows();
    // Takes a key for each row and adds them as one step named text. False when nothing was added.
    bool addRows(const QString& text, std::vector<ItemRecord> rows);

    Designmode& m_surface;
};

} // namespace zem
