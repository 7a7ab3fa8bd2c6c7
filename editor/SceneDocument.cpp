/*
 * Keeps the items, their rectangles and the selection in memory in step with an open scene file.
 * An edit packs copies of its data into a change, hands that to DocumentFile::write(), and only
 * after success updates the items and emits a signal. Messages that arrive during the write are
 * queued and go out when the function's TellAfter is destroyed, behind the change signals. open()
 * must have succeeded before load() or an edit, since these use the file without checking it; the
 * simple queries, saveAs() and writeLayout() cope with no file.
 */
#include "editor/SceneDocument.h"

#include "editor/DocumentFile.h"
#include "editor/ElementFamily.h"
#include "scene/SceneStore.h"

#include <QFileSystemWatcher>
#include <QSet>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// How a message names an edit of the surface that the file could not take.
const QString kChange = u"The change"_s;

std::vector<SceneStore::ElementRect> elementRects(const SceneDocument::Rects& rects)
{
    std::vector<SceneStore::ElementRect> out;
    out.reserve(size_t(rects.size()));
    for (const auto& [key, r] : rects)
        out.push_back({key.value(), r.left(), r.top(), r.width(), r.height()});
    return out;
}

// The rectangle a row gives its element: only ItmLeft decides, and a Null among the other three keeps
// the template's value for it.
QRectF rowRect(const ItemRecord& row, Family family)
{
    const QRectF t = templateTwips(family);
    if (!row.itmLeft)
        return t;
    // A row with left 300, width 900 and the other two Null gets left 300, the template's top,
    // width 900 and the template's height. With a Null left, a width of 900 would be ignored
    // altogether.
    return QRectF(*row.itmLeft, row.itmTop ? double(*row.itmTop) : t.top(),
                  row.itmWidth ? double(*row.itmWidth) : t.width(),
                  row.itmHeight ? double(*row.itmHeight) : t.height());
}

} // namespace

// Tells what a write could not do once the change it belongs to has been made and shown, so that the
// message stands over the change kept on screen.
class SceneDocument::TellAfter {
public:
    explicit TellAfter(SceneDocument& document) : m_document(document) {}
    ~TellAfter()
    {
        // The queue is emptied before the first message is emitted, so a slot that starts another
        // write adds to a fresh list and does not disturb this loop. Being in a destructor, it
        // also runs on the early returns of a failed write.
        for (const QString& message : std::exchange(m_document.m_untold, {}))
            emit m_document.writeFailed(message);
    }
    TellAfter(const TellAfter&) = delete;
    TellAfter& operator=(const TellAfter&) = delete;

private:
    SceneDocument& m_document;
};

SceneDocument::SceneDocument(QObject* parent) : QObject(parent) {}

SceneDocument::~SceneDocument() = default;

Result<void> SceneDocument::open(const ScenePath& path, const SceneEditLock* lock)
{
    Result<std::unique_ptr<DocumentFile>> file = DocumentFile::open(path, lock);
    if (!file)
        return file.failure();
    // Nothing of the scene held so far is touched until the new file has opened, so a failure
    // above leaves the document as it was. The items and selection dropped below are cleared
    // without any signal; observers have to reset themselves.
    m_file = std::move(*file);
    m_file->setFailureHandler([this](const QString& message) { m_untold << message; });
    m_items.clear();
    m_selection.clear();
    m_counts[0] = m_counts[1] = 0;
    m_toldGone = false;
    watch();
    return {};
}

Result<void> SceneDocument::load(const std::function<void(const GlobalRecord&)>& global,
                                 const std::function<void(ItemRecord&)>& shown)
{
    SceneStore& store = m_file->reader();
    const Result<GlobalRecord> row = store.readGlobal();
    if (!row)
        return row.failure();
    global(*row);
    return store.visitItems([&](ItemRecord& item) {
        // A row that is not adopted still returns true, so that the visit goes on to the rows
        // after it. If reading fails part of the way, the rows already adopted stay in the model.
        if (adopt(item))
            shown(item);
        return true;
    });
}

ScenePath SceneDocument::path() const
{
    return m_file ? m_file->path() : ScenePath();
}

ScenePath SceneDocument::currentPath() const
{
    return m_file ? m_file->currentPath() : ScenePath();
}

int SceneDocument::formatVersion() const
{
    return m_file ? m_file->formatVersion() : kOldestSceneFormatVersion;
}

bool SceneDocument::adopt(const ItemRecord& row)
{
    const std::optional<Family> family = familyOf(row.itmType);
    if (!family)
        return false;
    // Labels count in slot 1 and the other families share slot 0: a picture, a label and a second
    // picture get the indexes 1, 1 and 2. Nothing lowers a count while the scene is open, which is
    // why the index of a deleted item does not come back.
    qint16& count = m_counts[*family == Family::objlabel ? 1 : 0];
    // Tested before the increment, as a qint16 cannot go past 32767.
    if (count == std::numeric_limits<qint16>::max())
        return false;
    ++count;
    // A key that is already registered is overwritten and receives a new index.
    m_items[ItemKey(row.key)] = Item{ItemType(*row.itmType), rowRect(row, *family), count};
    return true;
}

void SceneDocument::forget(const ItemKeys& keys)
{
    const QSet<ItemKey> gone(keys.begin(), keys.end());
    ItemKeys kept;
    for (const ItemKey key : std::as_const(m_selection)) {
        if (!gone.contains(key))
            kept << key;
    }
    // Selection and items are both updated before the first signal, so a slot on itemsRemoved that
    // asks the document finds the keys in neither.
    const bool selectionChanges = kept != m_selection;
    m_selection = kept;
    for (const ItemKey key : keys)
        m_items.erase(key);
    emit itemsRemoved(keys);
    if (selectionChanges)
        emit selectionChanged();
}

ItemKeys SceneDocument::keys() const
{
    ItemKeys keys;
    keys.reserve(qsizetype(m_items.size()));
    for (const auto& [key, item] : m_items)
        keys << key;
    return keys;
}

const SceneDocument::Item* SceneDocument::item(ItemKey key) const
{
    const auto found = m_items.find(key);
    // The pointer leads into the map: it stays valid while other items come and go, but not once
    // this key is erased.
    return found == m_items.end() ? nullptr : &found->second;
}

std::optional<QRectF> SceneDocument::rect(ItemKey key) const
{
    const Item* shown = item(key);
    return shown ? std::optional<QRectF>(shown->rect) : std::nullopt;
}

SceneDocument::Rects SceneDocument::rects(const ItemKeys& keys) const
{
    Rects out;
    out.reserve(keys.size());
    for (const ItemKey key : keys) {
        if (const Item* shown = item(key))
            out.append({key, shown->rect});
    }
    return out;
}

void SceneDocument::takeRect(ItemRecord& row) const
{
    // The model can be ahead of the file, for instance after adoptRect(), so its rectangle
    // replaces the one the file gave. Halves go to the even neighbour: 100.5 becomes 100 and 101.5
    // becomes 102. A row with no shown item keeps its own values.
    if (const Item* shown = item(ItemKey(row.key))) {
        // Whole twips, as the file keeps them.
        row.itmLeft = qint32(std::nearbyint(shown->rect.left()));
        row.itmTop = qint32(std::nearbyint(shown->rect.top()));
        row.itmWidth = qint32(std::nearbyint(shown->rect.width()));
        row.itmHeight = qint32(std::nearbyint(shown->rect.height()));
    }
}

Result<std::optional<ItemRecord>> SceneDocument::row(ItemKey key)
{
    if (!m_file)
        return Failure{u"No scene is open."_s};
    // There are two levels of result: a failure means the read went wrong, an empty optional means
    // that the read worked and found no such row.
    Result<std::optional<ItemRecord>> found = m_file->reader().findItem(key.value());
    if (found && *found)
        takeRect(**found);
    return found;
}

Result<ItemRecord> SceneDocument::shownRow(ItemKey key)
{
    Result<std::optional<ItemRecord>> found = row(key);
    if (!found)
        return found.failure();
    if (!*found)
        return Failure{u"There is no item with Key %1."_s.arg(key.value())};
    return std::move(**found);
}

Result<GlobalRecord> SceneDocument::global()
{
    if (!m_file)
        return Failure{u"No scene is open."_s};
    return m_file->reader().readGlobal();
}

void SceneDocument::setSelection(const ItemKeys& keys)
{
    ItemKeys selection;
    QSet<ItemKey> seen;
    selection.reserve(keys.size());
    for (const ItemKey key : keys) {
        // The first occurrence sets the place: 3, 9, 3 with no item 9 leaves just 3. The signal is
        // sent only if the filtered list differs from the present selection, so setting the same
        // keys again is silent.
        if (item(key) && !seen.contains(key)) {
            seen.insert(key);
            selection << key;
        }
    }
    if (selection == m_selection)
        return;
    m_selection = selection;
    emit selectionChanged();
}

void SceneDocument::adoptRect(ItemKey key, const QRectF& rect)
{
    const auto found = m_items.find(key);
    // Neither a write nor a signal follows. Until the layout is written, the new rectangle lives
    // in the model alone, where row() and rects() already report it.
    if (found != m_items.end())
        found->second.rect = rect;
}

Result<void> SceneDocument::setRects(const Rects& rects)
{
    const TellAfter tell(*this);
    Rects known;
    for (const auto& [key, r] : rects) {
        if (item(key))
            known.append({key, r});
    }
    // Rectangles for unknown keys are dropped; if none is left, the call succeeds without a write.
    if (known.isEmpty())
        return {};
    const std::vector<SceneStore::ElementRect> written = elementRects(known);
    // The lambda holds its own copy of the data, so it can be copied or run again without reaching
    // into this call's locals. The other edits build their changes the same way.
    const Result<void> done =
        m_file->write({kChange, [written](SceneStore& store) { return store.writeItemRects(written); }});
    if (!done)
        return done;
    ItemKeys moved;
    for (const auto& [key, r] : known) {
        m_items[key].rect = r;
        moved << key;
    }
    emit itemsMoved(moved);
    return {};
}

Result<void> SceneDocument::addItems(const std::vector<ItemRecord>& rows)
{
    const TellAfter tell(*this);
    if (rows.empty())
        return {};
    const Result<void> done = m_file->write({kChange, [rows](SceneStore& store) { return store.addItems(rows); }});
    if (!done)
        return done;
    std::vector<ItemRecord> shown;
    for (const ItemRecord& row : rows) {
        // Rows that adopt() refuses are in the file by now but are not announced, as the surface
        // has no element for them.
        if (adopt(row))
            shown.push_back(row);
    }
    emit itemsAdded(shown);
    return {};
}

Result<ItemKeys> SceneDocument::addNewItems(std::vector<ItemRecord> rows)
{
    const TellAfter tell(*this);
    if (rows.empty())
        return ItemKeys();
    // The keys are taken in the same transaction as the rows are added, so that a file that fails
    // half-way holds neither; the copy a failed file's change goes to takes the same keys.
    auto keys = std::make_shared<std::vector<qint32>>();
    const Result<void> done = m_file->write({kChange, [rows, keys](SceneStore& store) -> Result<void> {
                                                 Result<std::vector<qint32>> taken = store.addNewItems(rows);
                                                 if (!taken)
                                                     return taken.failure();
                                                 *keys = std::move(*taken);
                                                 return {};
                                             }});
    if (!done)
        return done.failure();
    // The loop below pairs keys and rows by position, so it needs exactly one key for each row.
    if (keys->size() != rows.size())
        return Failure{u"The new items could not be given keys."_s};
    ItemKeys added;
    std::vector<ItemRecord> shown;
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].key = (*keys)[i];
        // Every key is returned, even for a row the surface cannot show, so that the result
        // matches the rows one to one; itemsAdded carries the shown ones only.
        added << ItemKey(rows[i].key);
        if (adopt(rows[i]))
            shown.push_back(rows[i]);
    }
    emit itemsAdded(shown);
    return added;
}

Result<ItemKey> SceneDocument::addItem(SavedItem& change)
{
    const TellAfter tell(*this);
    // The key comes out through a shared pointer because the lambda works on its own copies and
    // its result can only say whether it failed.
    auto taken = std::make_shared<qint32>(0);
    const ItemRecord row = change.row;
    const Result<void> done = m_file->write({kChange, [row, taken](SceneStore& store) -> Result<void> {
                                                 Result<std::vector<qint32>> keys = store.addNewItems({row});
                                                 if (!keys)
                                                     return keys.failure();
                                                 *taken = keys->front();
                                                 return {};
                                             }});
    if (!done)
        return done.failure();
    change.row.key = *taken;
    ItemRecord shown = change.row;
    // The type comes from the change, since its row need not carry one. It is set on the copy used
    // for adopting, which leaves change.row as it was written apart from the new key.
    shown.itmType = qint16(change.type);
    if (!adopt(shown))
        return ItemKey(*taken);
    // adopt() has just taken the size from the row, so this must follow it. A picture row 900 wide
    // keeps its corner but is shown at the template's size until adoptRect() brings another.
    if (change.type == ItemType::Picture || change.type == ItemType::Animation)
        m_items[ItemKey(*taken)].rect.setSize(templateTwips(Family::objimage).size());
    emit itemCreated(change);
    return ItemKey(*taken);
}

Result<void> SceneDocument::deleteItems(const ItemKeys& keys)
{
    const TellAfter tell(*this);
    if (keys.isEmpty())
        return {};
    std::vector<qint32> values;
    for (const ItemKey key : keys)
        values.push_back(key.value());
    // The file is given every key, also those of rows that are not shown, whereas only the shown
    // ones are passed on to forget() and its signal.
    const Result<void> done =
        m_file->write({kChange, [values](SceneStore& store) { return store.deleteItems(values); }});
    if (!done)
        return done;
    ItemKeys shown;
    for (const ItemKey key : keys) {
        if (item(key))
            shown << key;
    }
    forget(shown);
    return {};
}

Result<bool> SceneDocument::writeItem(const SavedItem& change)
{
    const TellAfter tell(*this);
    const qint32 key = change.row.key;
    const ItemRecord values = change.row;
    const ItemFields fields = change.written;
    auto found = std::make_shared<bool>(true);
    const Result<void> done = m_file->write({kChange, [key, values, fields, found](SceneStore& store) -> Result<void> {
                                                 Result<bool> written = store.updateItem(key, values, fields);
                                                 if (!written)
                                                     return written.failure();
                                                 *found = *written;
                                                 return {};
                                             }});
    if (!done)
        return done.failure();
    // A missing row is no failure: the call returns false and sends no signal. The model's type
    // and rectangle are left alone here, unlike in rewriteItem().
    if (*found)
        emit itemChanged(change);
    return *found;
}

Result<void> SceneDocument::rewriteItem(const ItemRecord& row)
{
    const TellAfter tell(*this);
    ItemFields content;
    // Starting from all fields and taking five out means that Null values are written too, which
    // clears whatever the edit being undone had put there.
    for (int i = 0; i < kItemFieldCount; ++i)
        content.insert(ItemField(i));
    for (const ItemField f :
         {ItemField::Key, ItemField::ItmTop, ItemField::ItmLeft, ItemField::ItmWidth, ItemField::ItmHeight})
        content.remove(f);
    const ItemKey key(row.key);
    const Result<void> done = m_file->write({kChange, [row, content](SceneStore& store) -> Result<void> {
                                                 Result<bool> written = store.updateItem(row.key, row, content);
                                                 return written ? Result<void>() : Result<void>(written.failure());
                                             }});
    if (!done)
        return done;
    const Item* shown = item(key);
    if (!shown)
        return {};
    // Shown anew, at the place the surface has for it, and still selected if it was.
    ItemRecord placed = row;
    takeRect(placed);
    // Both are read before the erase: shown points at the entry that is about to go, and slots on
    // itemsRemoved run before the item is back.
    const QRectF rect = shown->rect;
    const bool selected = m_selection.contains(key);
    m_items.erase(key);
    emit itemsRemoved({key});
    if (adopt(placed)) {
        // placed holds whole twips, and adopt() took the rectangle from it. A left edge of 100.4
        // would now be 100, so the exact rectangle is put back.
        m_items[key].rect = rect;
        emit itemsAdded({placed});
    }
    // m_selection itself was not altered here; the signal lets observers apply it to the new
    // element.
    if (selected)
        emit selectionChanged();
    return {};
}

Result<void> SceneDocument::writeGlobal(const SavedScene& change)
{
    const TellAfter tell(*this);
    const GlobalRecord values = change.row;
    const GlobalFields fields = change.written;
    const Result<void> done =
        m_file->write({kChange, [values, fields](SceneStore& store) { return store.updateGlobal(values, fields); }});
    if (!done)
        return done;
    // The document keeps no copy of the Global row, so the signal is what carries the new values
    // to observers.
    emit sceneChanged(change);
    return {};
}

Result<void> SceneDocument::writeLayout(const std::optional<QRectF>& window)
{
    // Closing with no scene open counts as success.
    if (!m_file)
        return {};
    return writeRects(window, true);
}

Result<void> SceneDocument::writeRects(const std::optional<QRectF>& window, bool closing)
{
    const TellAfter tell(*this);
    Rects all;
    // All items are written, moved or not, because adoptRect() leaves no mark on those it changed.
    for (const auto& [key, shown] : m_items)
        all.append({key, shown.rect});
    const std::vector<SceneStore::ElementRect> elements = elementRects(all);
    FileChange change{u"The layout"_s, [window, elements](SceneStore& store) -> Result<void> {
                          Result<SceneStore::LayoutOutcome> saved = store.saveLayout(window, elements);
                          return saved ? Result<void>() : Result<void>(saved.failure());
                      }};
    change.closing = closing;
    return m_file->write(change);
}

bool SceneDocument::lost() const
{
    return m_file && m_file->lost();
}

Result<void> SceneDocument::saveAs(const ScenePath& target)
{
    if (!m_file)
        return Failure{u"No scene is open."_s};
    // On failure the function stops here, with the watcher and the gone flag still as they were.
    if (const Result<void> saved = m_file->saveAs(target); !saved)
        return saved;
    // Cleared so that the loss of the new file can be reported in its turn.
    m_toldGone = false;
    watch();
    // As it stands: with the places and sizes the surface gave its items (a picture's natural size).
    return writeRects(std::nullopt, false);
}

void SceneDocument::checkFile()
{
    if (!m_file || m_toldGone || !m_file->pathLost())
        return;
    // Set before the signal, so that a watcher event arriving while a slot is still showing the
    // message does not report the loss twice.
    m_toldGone = true;
    emit fileGone(u"%1 was deleted, moved or replaced by another program while it was being edited.\n\n"
                  "Save the scene as it stands under a new name with \"Save As...\", or close the editor with "
                  "\"Close\": the scene then goes to a recovery file beside it."_s.arg(m_file->path().quoted()));
}

void SceneDocument::watch()
{
    // A new watcher replaces the old one so that the paths of the previous file are dropped with
    // it. On the first call the pointer is null and the delete does nothing.
    delete m_watcher;
    m_watcher = new QFileSystemWatcher(this);
    // The file for a change in place or its deletion, the folder for a rename over it or away from it.
    const ScenePath watched = m_file->path();
    m_watcher->addPath(watched.text());
    m_watcher->addPath(watched.folder());
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &SceneDocument::checkFile);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &SceneDocument::checkFile);
}

} // namespace zem
