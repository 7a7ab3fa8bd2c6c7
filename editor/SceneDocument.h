#pragma once

#include "editor/ItemKey.h"
#include "editor/SavedItem.h"
#include "editor/SavedScene.h"
#include "scene/Result.h"
#include "scene/ScenePath.h"
#include "scene/SceneRecords.h"
#include "scene/SceneTypes.h"

#include <QObject>
#include <QPair>
#include <QPointer>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QFileSystemWatcher;

namespace zem {

class DocumentFile;
class SceneEditLock;

// The scene being edited, under the design window: the open scene file, the items the surface shows
// (by ItemKey, each with its type, its place and size in twips and its element index), and the
// selection. Every change goes through it and is written at once (DocumentFile); then it tells its
// observers what changed, and they show it. It shows no window and no message: what the user must be
// told comes out of writeFailed() and fileGone().
//
// Items stack by key, the highest on top. The elements of the two families (pictures and labels) are
// numbered as the element arrays number them: each new item takes the next index of its family, an
// index is never used twice, and a family holds at most 32,767; an item beyond that stays in the file
// only.
class SceneDocument : public QObject {
    Q_OBJECT
public:
    using Rects = QList<QPair<ItemKey, QRectF>>;
    struct Item {
        ItemType type;
        QRectF rect;  // client twips
        qint16 index; // its element's index in its family
    };

    explicit SceneDocument(QObject* parent = nullptr);
    ~SceneDocument() override;

    // Opens the file for editing and starts watching it. The lock, when given, also tells whether the
    // path still names the file that was opened.
    Result<void> open(const ScenePath& path, const SceneEditLock* lock = nullptr);
    // Reads the Global row, handed to global, then every Items row in key order: each row the surface
    // can show becomes an item and is handed to shown, which may take its fields; every other row stays
    // in the file only.
    Result<void> load(const std::function<void(const GlobalRecord&)>& global,
                      const std::function<void(ItemRecord&)>& shown);
    bool isOpen() const { return m_file != nullptr; }
    // The file being edited, and the one that holds the scene as it stands (its recovery copy once the
    // file stopped taking changes).
    ScenePath path() const;
    ScenePath currentPath() const;
    int formatVersion() const;

    // Items, in stacking order (bottom first).
    ItemKeys keys() const;
    const Item* item(ItemKey key) const;
    std::optional<QRectF> rect(ItemKey key) const;
    Rects rects(const ItemKeys& keys) const;
    // The highest element index in use in the picture families and in the label family.
    qint16 imageCount() const { return m_counts[0]; }
    qint16 labelCount() const { return m_counts[1]; }
    // Every field of an item's row, its place and size as the surface has them in whole twips; nullopt
    // when the file has no such row.
    Result<std::optional<ItemRecord>> row(ItemKey key);
    // The same for a row the surface shows; a failure naming the key when there is none.
    Result<ItemRecord> shownRow(ItemKey key);
    Result<GlobalRecord> global();

    const ItemKeys& selection() const { return m_selection; }
    // Keys of no item and repeats are left out.
    void setSelection(const ItemKeys& keys);

    // A size the surface gives an item (a picture at its natural size): kept, and written with the
    // layout on close. No change of its own.
    void adoptRect(ItemKey key, const QRectF& rect);

    // The changes. Each is written at once; a failure means the file refused it and nothing changed.
    // A file that cannot take it (gone, full, read-only, locked) does not fail it: the change stays, the
    // scene goes to a recovery file, and writeFailed() tells the user.
    Result<void> setRects(const Rects& rects);
    // Complete rows with their keys (as an undo puts back what it took away).
    Result<void> addItems(const std::vector<ItemRecord>& rows);
    // Complete rows that take new keys (paste, duplicate, drops, Item Properties); their keys in order.
    Result<ItemKeys> addNewItems(std::vector<ItemRecord> rows);
    // A new item from Item Properties, its key taken with the row (which gets it): at its row's corner
    // with the size the row gives, a picture's and an animation's the template's until their picture
    // gives them one.
    Result<ItemKey> addItem(SavedItem& change);
    Result<void> deleteItems(const ItemKeys& keys);
    // The fields an edit writes into an item's row (Item Properties): whether the row was there.
    Result<bool> writeItem(const SavedItem& change);
    // Every field of an item's row but its Key, place and size, as an undo or redo of Item Properties
    // puts it back; the item is shown anew from the row, where it was.
    Result<void> rewriteItem(const ItemRecord& row);
    // The fields of the Global row (Scene Properties, its undo and redo).
    Result<void> writeGlobal(const SavedScene& change);
    // The layout as the editor closes: every item's place and size, and the window's rectangle when
    // given (only when the user placed the window).
    Result<void> writeLayout(const std::optional<QRectF>& window);

    // Whether a change could not be written into the scene file itself.
    bool lost() const;
    // The scene as it stands to a new file, which is then the file being edited.
    Result<void> saveAs(const ScenePath& target);
    // Looks at the file now: says fileGone() once when it was deleted, moved or replaced.
    void checkFile();

signals:
    void itemsAdded(const std::vector<zem::ItemRecord>& rows);
    void itemCreated(const zem::SavedItem& change);
    void itemsRemoved(const zem::ItemKeys& keys);
    void itemsMoved(const zem::ItemKeys& keys);
    void itemChanged(const zem::SavedItem& change);
    void sceneChanged(const zem::SavedScene& change);
    void selectionChanged();
    void writeFailed(const QString& message);
    void fileGone(const QString& message);

private:
    class TellAfter;

    // Registers a row the surface can show; false for one it cannot.
    bool adopt(const ItemRecord& row);
    void forget(const ItemKeys& keys);
    // Every item's place and size, and the window's rectangle when given, as one write.
    Result<void> writeRects(const std::optional<QRectF>& window, bool closing);
    // The rectangle of the row as the model holds it, in whole twips.
    void takeRect(ItemRecord& row) const;
    void watch();

    std::unique_ptr<DocumentFile> m_file;
    std::map<ItemKey, Item> m_items;
    ItemKeys m_selection;
    qint16 m_counts[2] = {0, 0};
    QPointer<QFileSystemWatcher> m_watcher;
    QStringList m_untold; // what writes of the change under way could not do
    bool m_toldGone = false;
};

} // namespace zem
