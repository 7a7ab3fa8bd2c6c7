/*
 * Shows a scene's items as elements of a canvas, in four families, and keeps them in step with the
 * document. The document's signals drive it: new rows go through loadItem, which takes type, index
 * and rectangle from the document and the content from the row, and later edits go through
 * itemChanged, itemsMoved and itemsRemoved. m_shown leads from a key to the item's main element,
 * the element's tag leads back, and m_twips holds the exact rectangles beside the canvas's pixels.
 * A whole scene comes in by beginLoad, loadRow per row, then endLoad; meanwhile pictures decode in
 * batches and fonts and time captions are reused.
 */
#include "editor/DesignSurface.h"

#include "editor/EditorContext.h"
#include "editor/SavedItem.h"
#include "editor/SavedScene.h"
#include "editor/SceneDocument.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/OleColours.h"
#include "platform/graphics/Twips.h"
#include "scene/FontSpec.h"
#include "sceneview/CanvasElement.h"
#include "sceneview/CaptionClock.h"
#include "sceneview/ElementFont.h"
#include "sceneview/SceneCanvas.h"

#include <QPalette>
#include <QSet>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Rows are built a batch at a time, so that a file of any size is never all in memory at once; each
// batch's pictures decode on worker threads while the next batch is read. (Smaller batches, to start
// decoding sooner, measured slower: each batch starts its own workers.)
constexpr size_t kBatchRows = 4096;

// Indexed by int(family), so the order must stay that of the Family enum.
constexpr const char* kFamilyNames[4] = {"objimage", "objhimage", "objlimage", "objlabel"};

} // namespace

// Rows read and not built yet: the batch being read, and the one read before it, whose pictures are
// decoding.
struct DesignSurface::Batches {
    std::vector<ItemRecord> reading;
    std::vector<ItemRecord> ready;
    // Pictures are looked up by row number within ready, so the two are replaced together; null
    // while ready is empty.
    std::unique_ptr<ItemPictures> readyPictures;

    // The batch read becomes the one whose pictures decode; the one before it is handed back.
    void pass(std::vector<ItemRecord>* built, std::unique_ptr<ItemPictures>* builtPictures)
    {
        *built = std::move(ready);
        *builtPictures = std::move(readyPictures);
        ready = std::move(reading);
        // A moved-from vector is valid but not promised to be empty, and loadRow counts on a size
        // of 0 to fill the next batch.
        reading = {};
        // Made only once ready holds its new rows, because the decoding works from them; an empty
        // batch starts none.
        readyPictures = ready.empty() ? nullptr : std::make_unique<ItemPictures>(ready, false);
    }
};

// Sets up each family with its template at index 0, which later elements start from, and then
// subscribes to the document. Items already in the document are not shown here; they arrive as
// rows.
DesignSurface::DesignSurface(SceneCanvas* canvas, SceneDocument& document, EditorContext& context, QWidget* window)
    : QObject(window), m_canvas(canvas), m_document(document), m_context(context), m_window(window)
{
    m_canvas->setBackground(defaultBackgroundColour(), QImage());
    // The picture families' border is a thin black line, whatever the desktop's colours.
    QPalette borders = m_canvas->palette();
    borders.setColor(QPalette::WindowText, Qt::black);
    m_canvas->setPalette(borders);
    for (const Family family : kFamilies) {
        const bool label = family == Family::objlabel;
        const int id = m_canvas->addFamily(QString::fromLatin1(kFamilyNames[int(family)]),
                                           label ? CanvasFamily::Kind::Text : CanvasFamily::Kind::Picture);
        // The rest of the class passes int(family) as the canvas's family id, so addFamily must
        // give out ids equal to the enum values.
        Q_ASSERT(id == int(family));
        // The template's entry has to exist before setTwipsGeometry writes to it, since that
        // method does no bounds check.
        m_twips[size_t(family)].push_back(QRectF());
        setTwipsGeometry(family, 0, templateTwips(family));
        if (!label)
            m_canvas->setElementBorder(id, 0, true);
    }
    m_canvas->setElementText(int(Family::objlabel), 0, u"Label1"_s);
    m_canvas->setElementTextColour(int(Family::objlabel), 0, systemColour(18).value_or(Qt::black));

    connect(&m_document, &SceneDocument::itemsAdded, this, &DesignSurface::itemsAdded);
    // Creation and change share one slot: itemChanged tells them apart by whether the key already
    // has an element.
    connect(&m_document, &SceneDocument::itemCreated, this, &DesignSurface::itemChanged);
    connect(&m_document, &SceneDocument::itemsRemoved, this, &DesignSurface::itemsRemoved);
    connect(&m_document, &SceneDocument::itemsMoved, this, &DesignSurface::itemsMoved);
    connect(&m_document, &SceneDocument::itemChanged, this, &DesignSurface::itemChanged);
    connect(&m_document, &SceneDocument::sceneChanged, this, &DesignSurface::sceneChanged);
    connect(&m_document, &SceneDocument::selectionChanged, this, &DesignSurface::updateOverlay);
}

// Defined here because Batches is complete only in this file, and destroying m_batches needs the
// complete type.
DesignSurface::~DesignSurface() = default;

// Asks for the system colour at each call; where there is none, the window's button colour stands
// in.
QColor DesignSurface::defaultBackgroundColour() const
{
    return systemColour(15).value_or(m_window->palette().color(QPalette::Button));
}

// Must come before the first loadRow, which uses m_batches unchecked. A set m_loadLocale also
// serves applyLabel as the sign that a load is running, and the one m_loadTime gives all time
// captions of the scene the same moment.
void DesignSurface::beginLoad()
{
    m_batches = std::make_unique<Batches>();
    m_loadLocale = DateTimeLocale::system();
    m_loadTime = QDateTime::currentDateTime();
}

// Takes the row's contents, so the caller must fill the record afresh before using it again.
// Elements appear with a delay of one batch: the 4096th row builds nothing yet, it only starts
// that batch's pictures, and the 8192nd builds the first 4096.
void DesignSurface::loadRow(ItemRecord& row)
{
    m_batches->reading.push_back(std::move(row));
    if (m_batches->reading.size() >= kBatchRows)
        buildBatch();
}

// With built false the rows still waiting are dropped, while elements from earlier batches stay on
// the canvas.
void DesignSurface::endLoad(bool built)
{
    // Two calls empty the pipeline. With 5000 rows, the first builds rows 1 to 4096 and starts the
    // pictures of the other 904, and the second builds those 904. This must precede the resets
    // below, as the last rows still use the load's locale, fonts and captions.
    if (m_batches && built) {
        buildBatch();
        buildBatch();
    }
    m_batches.reset();
    m_loadLocale.reset();
    m_loadFonts.clear();
    m_loadCaptions.clear();
}

// Builds the batch read before the current one, and sets the current one decoding. On the first
// call there is no earlier batch, so the loop runs over nothing.
void DesignSurface::buildBatch()
{
    std::vector<ItemRecord> built;
    std::unique_ptr<ItemPictures> pictures;
    m_batches->pass(&built, &pictures);
    // Points into a local object, hence the reset to null after the loop; from then on pictureOf
    // reads pictures directly.
    m_loadPictures = pictures.get();
    for (size_t i = 0; i < built.size(); ++i) {
        const ItemRecord& item = built[i];
        m_datapic = {item.itmPicture.value_or(QByteArray()), item.itmHPicture.value_or(QByteArray()),
                     item.itmLPicture.value_or(QByteArray())};
        // The row's place in its batch, by which pictureOf finds the decoded pictures; the rows
        // must keep the order they had when decoding began.
        m_loadRow = i;
        loadItem(item);
    }
    m_loadPictures = nullptr;
}

// A colour that is missing, empty, unreadable or unresolvable leaves the present background colour
// alone.
void DesignSurface::showGlobal(const GlobalRecord& global)
{
    m_datapic = {global.bgPic.value_or(QByteArray()), QByteArray(), QByteArray()};
    if (global.bgColor && !global.bgColor->isEmpty()) {
        // A colour that is no number keeps the default rather than ending the editor.
        if (const std::optional<OleColour> colour = parseColourText(*global.bgColor)) {
            if (const std::optional<QColor> resolved = resolveOleColour(*colour))
                setBackgroundColour(*resolved);
        }
    }
    showBackgroundPicture(global);
}

// The canvas can still return an element that was removed, so that case is turned into null here.
// Index 0 gives the template, which callers wanting items must exclude themselves.
const CanvasElement* DesignSurface::element(Family family, qint16 index) const
{
    const CanvasElement* e = m_canvas->element(int(family), index);
    return e && !e->isRemoved() ? e : nullptr;
}

QList<qint16> DesignSurface::indices(Family family) const
{
    QList<qint16> result;
    const CanvasFamily& f = m_canvas->family(int(family));
    // Starts past the template at 0; gaps left by removed elements are skipped.
    for (int index = 1; index < f.count(); ++index) {
        const CanvasElement* e = f[index];
        if (e && !e->isRemoved())
            result << qint16(index);
    }
    return result;
}

// Reads the key from the tag set by loadItem. The template yields nothing, though element would
// find it.
std::optional<ItemKey> DesignSurface::keyOf(Family family, qint16 index) const
{
    const CanvasElement* e = element(family, index);
    if (!e || index == 0)
        return std::nullopt;
    return ItemKey::fromTag(e->tag());
}

// The main element is the objimage one for hotspots, pictures and animations, and the objlabel one
// for the text kinds. A key whose element is gone counts as not shown.
std::optional<DesignSurface::Shown> DesignSurface::elementOf(ItemKey key) const
{
    const auto found = m_shown.constFind(key);
    if (found == m_shown.constEnd() || !element(found->family, found->index))
        return std::nullopt;
    return *found;
}

bool DesignSurface::createElement(Family family, qint16 index)
{
    // Index 0 is the template's, so it cannot be created again; any answer from the canvas other
    // than the index asked for counts as failure.
    if (index <= 0 || m_canvas->createElement(int(family), index) != index)
        return false;
    std::vector<QRectF>& twips = m_twips[size_t(family)];
    twips.resize(size_t(index) + 1);
    // Until the caller sets a rectangle, the new element has the template's.
    twips[size_t(index)] = twips.front();
    return true;
}

void DesignSurface::removeElement(Family family, qint16 index)
{
    if (index == 0 || !element(family, index))
        return;
    m_canvas->removeElement(int(family), index);
    // Without this the system clock's refresh would go on treating the removed label as one of its
    // captions.
    m_systemCaptions.remove(int(family), index);
}

QRectF DesignSurface::twipsGeometry(Family family, qint16 index) const
{
    return element(family, index) ? m_twips[size_t(family)][size_t(index)] : QRectF();
}

void DesignSurface::setTwipsGeometry(Family family, qint16 index, const QRectF& twips)
{
    // The twips are kept exactly as given, even a negative size; only the pixel rectangle is
    // clamped to zero. The index must already have its entry in m_twips.
    m_twips[size_t(family)][size_t(index)] = twips;
    // Rounded as the runtime rounds, so the element covers the pixels the item will cover there.
    m_canvas->setElementGeometry(
        int(family), index,
        twipsToPixels(twips.left(), twips.top(), qMax(0.0, twips.width()), qMax(0.0, twips.height())));
}

void DesignSurface::showItemTwips(ItemKey key, const QRectF& twips)
{
    const std::optional<Shown> shown = elementOf(key);
    if (!shown)
        return;
    // An animation's three pictures share one rectangle.
    if (shown->family == Family::objlabel) {
        setTwipsGeometry(Family::objlabel, shown->index, twips);
        return;
    }
    for (const Family family : {Family::objimage, Family::objhimage, Family::objlimage}) {
        // A hotspot or picture has no state elements of its own, so families without this index
        // are passed over.
        if (element(family, shown->index))
            setTwipsGeometry(family, shown->index, twips);
    }
}

// The element keeps its top left corner and takes the picture's size: at 15 twips a pixel, 100 by
// 40 pixels become 1500 by 600 twips. A null picture clears the element but leaves its size and
// the document's rectangle as they were.
void DesignSurface::setPicture(Family family, qint16 index, const CanvasPicture& picture)
{
    m_canvas->setElementPicture(int(family), index, picture);
    if (picture.isNull())
        return;
    QRectF twips = m_twips[size_t(family)][size_t(index)];
    twips.setSize(QSizeF(pixelsToTwips(picture.size().width()), pixelsToTwips(picture.size().height())));
    setTwipsGeometry(family, index, twips);
    // The item takes its main element's size; the layout writes it.
    if (family == Family::objimage) {
        // The key comes from the element's tag, so the tag must be set before the picture or the
        // document never learns the new size.
        if (const std::optional<ItemKey> key = keyOf(family, index))
            m_document.adoptRect(*key, twips);
    }
}

// Pixel rectangles of the visible items outside except. An animation counts once, since m_shown
// holds just its main element.
QList<QRectF> DesignSurface::frames(const ItemKeys& except) const
{
    const QSet<ItemKey> skip(except.begin(), except.end());
    QList<QRectF> others;
    others.reserve(m_shown.size());
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
        if (skip.contains(it.key()))
            continue;
        const CanvasElement* e = element(it->family, it->index);
        if (e && e->isVisible())
            others << QRectF(e->geometry());
    }
    return others;
}

void DesignSurface::updateOverlay()
{
    // Starts from the present overlay so that whatever else it carries survives; only the frames
    // are rebuilt.
    CanvasOverlay overlay = m_canvas->overlay();
    overlay.frames.clear();
    const ItemKeys& selection = m_document.selection();
    overlay.frames.reserve(selection.size());
    m_frameKeys.clear();
    for (const ItemKey key : selection) {
        if (const std::optional<Shown> shown = elementOf(key)) {
            overlay.frames << element(shown->family, shown->index)->geometry();
            // Grows in step with overlay.frames: entry i of one belongs to entry i of the other. A
            // selected key without an element is left out of both.
            m_frameKeys << key;
        }
    }
    m_canvas->setOverlay(overlay);
}

void DesignSurface::itemsAdded(const std::vector<ItemRecord>& rows)
{
    // Outside a batch m_loadPictures is null, so these rows' pictures are read on the spot.
    for (const ItemRecord& row : rows)
        loadItem(row);
    updateOverlay();
}

void DesignSurface::itemsRemoved(const ItemKeys& keys)
{
    for (const ItemKey key : keys) {
        const std::optional<Shown> shown = elementOf(key);
        if (!shown)
            continue;
        if (shown->family == Family::objlabel) {
            removeElement(Family::objlabel, shown->index);
        } else {
            // Rows of type 0, 1 and 2 show in the picture families, their state elements beside them.
            for (const Family family : {Family::objimage, Family::objhimage, Family::objlimage})
                removeElement(family, shown->index);
        }
        // Comes after the elements are removed, because their family and index were found through
        // this entry.
        m_shown.remove(key);
    }
    updateOverlay();
}

// The document has already moved the items; the new rectangles are fetched from it, and a key it
// no longer knows is skipped.
void DesignSurface::itemsMoved(const ItemKeys& keys)
{
    for (const ItemKey key : keys) {
        if (const std::optional<QRectF> twips = m_document.rect(key))
            showItemTwips(key, *twips);
    }
    updateOverlay();
}

// The document must hold the item before its row is shown: an unknown key is ignored, and the
// type, index and rectangle come from the document, not from the row. If the canvas refuses an
// element, the key does not enter m_shown.
void DesignSurface::loadItem(const ItemRecord& item, bool created)
{
    const ItemKey key(item.key);
    const SceneDocument::Item* modelled = m_document.item(key);
    if (!modelled)
        return;
    const ItemType type = modelled->type;
    const qint16 index = modelled->index;
    const QString tag = key.tag();
    // Assistive technology reads a picture element by its kind and Key (the editor shows no tooltips).
    auto name = [&](Family family) {
        static const QString kinds[] = {u"Hotspot"_s, u"Picture"_s,   u"Animation"_s,
                                        u"Text"_s,    u"Time/Date"_s, u"System Info"_s};
        // The table is indexed by int(type), so its order must follow ItemType. A picture with key
        // 12 reads "Picture (Key 12)".
        m_canvas->setElementName(int(family), index, kinds[int(type)] + u" (Key "_s + tag + u')');
    };
    switch (type) {
    case ItemType::Hotspot:
    case ItemType::Picture:
        if (!createElement(Family::objimage, index))
            return;
        // Goes before the picture, because setPicture keeps the position found here and replaces
        // the size.
        setTwipsGeometry(Family::objimage, index, modelled->rect);
        m_shown.insert(key, {Family::objimage, index});
        // Must precede givePicture: setPicture finds the item by this tag when it reports the new
        // size to the document.
        m_canvas->setElementTag(int(Family::objimage), index, tag);
        if (type == ItemType::Picture)
            givePicture(Family::objimage, index, item.pictureSlot(0), 0);
        name(Family::objimage);
        m_canvas->setElementVisible(int(Family::objimage), index, true);
        return;
    case ItemType::Animation:
        // The three elements share one index, which lets the other methods reach them all from the
        // main element's entry in m_shown.
        if (!createElement(Family::objimage, index) || !createElement(Family::objhimage, index) ||
            !createElement(Family::objlimage, index))
            return;
        for (const Family family : {Family::objimage, Family::objhimage, Family::objlimage})
            setTwipsGeometry(family, index, modelled->rect);
        m_shown.insert(key, {Family::objimage, index});
        m_canvas->setElementTag(int(Family::objimage), index, tag);
        givePicture(Family::objimage, index, item.pictureSlot(0), 0);
        name(Family::objimage);
        // The two state elements are not made visible here; the objimage element alone stands for
        // the animation.
        m_canvas->setElementVisible(int(Family::objimage), index, true);
        // A new item's state elements only keep the three families in step; they get their pictures
        // and tags when the scene is next loaded.
        if (created)
            return;
        givePicture(Family::objhimage, index, item.pictureSlot(1), 1);
        givePicture(Family::objlimage, index, item.pictureSlot(2), 2);
        m_canvas->setElementTag(int(Family::objhimage), index, tag);
        m_canvas->setElementTag(int(Family::objlimage), index, tag);
        return;
    case ItemType::Text:
    case ItemType::TimeDate:
    case ItemType::SystemInfo:
        if (!createElement(Family::objlabel, index))
            return;
        setTwipsGeometry(Family::objlabel, index, modelled->rect);
        m_shown.insert(key, {Family::objlabel, index});
        applyLabel(index, type, item);
        name(Family::objlabel);
        m_canvas->setElementTag(int(Family::objlabel), index, tag);
        m_canvas->setElementVisible(int(Family::objlabel), index, true);
        return;
    }
}

// Holder is the slot's number in the row, 0 to 2, used to find a picture already decoded. The two
// sources fail differently: bad embedded bytes empty the element without a word, while a file that
// fails brings a message and leaves the element's present picture. A file result that neither
// failed nor loaded changes nothing.
void DesignSurface::givePicture(Family family, qint16 index, const PictureSlot& slot, int holder)
{
    if (slot.isEmbedded()) {
        // Bytes that are no picture leave the element empty, as an empty embedded picture does.
        const ItemPictures::Result picture =
            pictureOf(holder, PictureSource{false, QString(), slot.picture.value_or(QByteArray())});
        setPicture(family, index, picture.loaded() ? picture.picture : CanvasPicture());
        return;
    }
    const QString path = slot.path.value_or(QString());
    const ItemPictures::Result picture = pictureOf(holder, PictureSource{true, path, QByteArray()});
    if (picture.failed()) {
        MessageBox::show(messageOwner(), u"Picture not found: "_s + path);
        return;
    }
    if (picture.loaded())
        setPicture(family, index, picture.picture);
}

// While a batch is being built the result comes from its decoded pictures, found by row and
// holder; otherwise the file or bytes are read and converted here, and the caller waits.
ItemPictures::Result DesignSurface::pictureOf(int holder, const PictureSource& source)
{
    if (m_loadPictures)
        return m_loadPictures->take(m_loadRow, holder, source);
    const Picture picture = source.isFile ? loadPictureFile(source.path) : loadPictureBytes(source.bytes);
    return {picture.status, picture.error, CanvasPicture::decoded(CanvasPicture::forDisplay(picture.image))};
}

// Applies colour, font and text in turn to a label that must already exist. A missing text counts
// as an empty one, whereas a missing colour or font leaves the label's own.
void DesignSurface::applyLabel(qint16 index, ItemType type, const ItemRecord& item)
{
    const int family = int(Family::objlabel);
    // Values that do not convert keep the element's.
    if (item.itmTextColor) {
        if (const std::optional<OleColour> colour = parseColourText(*item.itmTextColor)) {
            if (const std::optional<QColor> resolved = resolveOleColour(*colour))
                m_canvas->setElementTextColour(family, index, *resolved);
        }
    }
    if (item.itmFont) {
        // While loading, every label starts from the template's font: one font per FontSpec.
        auto found = m_loadLocale ? m_loadFonts.constFind(*item.itmFont) : m_loadFonts.constEnd();
        if (found != m_loadFonts.constEnd()) {
            m_canvas->setElementFont(family, index, *found);
        } else if (const Result<FontSpec> parsed = parseFontSpec(*item.itmFont)) {
            // The label's current font is the base. After a load that may be a font set by an
            // earlier edit, so the same text could give different fonts, and the result is stored
            // only while loading.
            const QFont font = elementFont(*parsed, element(Family::objlabel, index)->font());
            if (m_loadLocale)
                m_loadFonts.insert(*item.itmFont, font);
            m_canvas->setElementFont(family, index, font);
        }
    }
    if (type == ItemType::SystemInfo) {
        showSystemCaption(index, item.itmString.value_or(QString()));
    } else if (type == ItemType::Text) {
        m_canvas->setElementText(family, index, item.itmString.value_or(QString()));
    } else if (!m_loadLocale) {
        // A snapshot: the design surface never refreshes it.
        m_canvas->setElementText(
            family, index,
            FormatDateTime(QDateTime::currentDateTime(), item.itmString.value_or(QString()), DateTimeLocale::system()));
    } else {
        // A scene's time/date items show the moment it was loaded, formatted once per pattern.
        const QString pattern = item.itmString.value_or(QString());
        // Time and locale are fixed for the whole load, so equal patterns give equal text; a
        // thousand labels with one pattern are formatted once.
        auto found = m_loadCaptions.constFind(pattern);
        if (found == m_loadCaptions.constEnd())
            found = m_loadCaptions.insert(pattern, FormatDateTime(m_loadTime, pattern, *m_loadLocale));
        m_canvas->setElementText(family, index, *found);
    }
}

void DesignSurface::showSystemCaption(qint16 index, const QString& pattern)
{
    // Removed first so that an edited label has one entry, with the new pattern, rather than two.
    m_systemCaptions.remove(int(Family::objlabel), index);
    m_systemCaptions.add(*m_canvas, int(Family::objlabel), index, pattern, m_context.systemSampler());
    // The clock is made when the first system info label appears and then shared: each timeout
    // refreshes all registered captions.
    if (!m_systemClock) {
        m_systemClock = new CaptionClock(this);
        connect(m_systemClock, &CaptionClock::timeout, this,
                [this] { m_systemCaptions.refresh(*m_canvas, m_context.systemSampler()); });
    }
    m_systemClock->start();
}

// For an item already shown, only its content is updated here; its place changes through
// itemsMoved.
void DesignSurface::itemChanged(const SavedItem& saved)
{
    const ItemKey key(saved.row.key);
    std::optional<Shown> shown = elementOf(key);
    if (!shown) {
        // A new item from Item Properties, at the place the document gives it.
        const SceneDocument::Item* modelled = m_document.item(key);
        if (!modelled)
            return;
        ItemRecord row = saved.row;
        row.itmType = qint16(saved.type);
        loadItem(row, true);
        return;
    }
    const qint16 index = shown->index;
    // A changed picture replaces the element's, also by none when it cannot be read.
    auto showSlot = [&](Family family, int slot) {
        if (element(family, index)) {
            // Cleared first because givePicture leaves the element as it is when a file fails, and
            // the old picture would then stay. Clearing keeps the size.
            setPicture(family, index, CanvasPicture());
            givePicture(family, index, saved.row.pictureSlot(slot), slot);
        }
    };
    switch (saved.type) {
    case ItemType::Hotspot:
        return;
    case ItemType::Picture:
        if (saved.wroteSlot(0))
            showSlot(Family::objimage, 0);
        return;
    case ItemType::Animation:
        // Each picture goes to its own element, so the surface shows the inactive one; a slot saved as
        // it was leaves its element alone.
        if (saved.changedSlots[0])
            showSlot(Family::objimage, 0);
        if (saved.changedSlots[1])
            showSlot(Family::objhimage, 1);
        if (saved.changedSlots[2])
            showSlot(Family::objlimage, 2);
        return;
    case ItemType::Text:
    case ItemType::TimeDate:
    case ItemType::SystemInfo:
        if (element(Family::objlabel, index))
            applyLabel(index, saved.type, saved.row);
        return;
    }
}

// A written colour is shown, or the default if it does not resolve. If the colour was not among
// the written fields, a resolvable one in the row is still applied and anything else leaves the
// background alone. The picture is reloaded only when it was written.
void DesignSurface::sceneChanged(const SavedScene& saved)
{
    // A colour the scene does not name (as an undo may put back) shows the default.
    const std::optional<OleColour> colour = saved.row.bgColor ? parseColourText(*saved.row.bgColor) : std::nullopt;
    const std::optional<QColor> resolved = colour ? resolveOleColour(*colour) : std::nullopt;
    if (saved.written.contains(GlobalField::BGColor))
        setBackgroundColour(resolved.value_or(defaultBackgroundColour()));
    else if (resolved)
        setBackgroundColour(*resolved);
    if (saved.wroteBackgroundPicture())
        showBackgroundPicture(saved.row);
}

void DesignSurface::setBackgroundColour(const QColor& colour)
{
    // The canvas takes colour and picture together, so each setter hands back the other half
    // unchanged.
    m_canvas->setBackground(colour, m_canvas->backgroundPicture());
}

QColor DesignSurface::backgroundColour() const
{
    return m_canvas->backgroundColour();
}

void DesignSurface::setBackgroundPicture(const QImage& picture)
{
    // Converted for display before it is stored, so backgroundPicture returns the converted image,
    // not necessarily the one passed in.
    m_canvas->setBackground(m_canvas->backgroundColour(), CanvasPicture::forDisplay(picture));
}

QImage DesignSurface::backgroundPicture() const
{
    return m_canvas->backgroundPicture();
}

// The embedded flag outranks a path. Unreadable embedded bytes clear the background, and so does a
// scene with neither source, but a file that does not load brings a message and leaves the
// previous picture in place.
void DesignSurface::showBackgroundPicture(const GlobalRecord& global)
{
    if (global.bgEmbedded.value_or(false)) {
        const Picture picture = loadPictureBytes(global.bgPic.value_or(QByteArray()));
        setBackgroundPicture(picture.loaded() ? picture.image : QImage());
    } else if (global.bgPath && !global.bgPath->isEmpty()) {
        const Picture picture = loadPictureFile(*global.bgPath);
        if (picture.loaded())
            setBackgroundPicture(picture.image);
        else
            MessageBox::show(messageOwner(), u"Picture not found: "_s + *global.bgPath);
    } else {
        setBackgroundPicture(QImage());
    }
}

QWidget* DesignSurface::messageOwner() const
{
    // While the scene loads the window is not on screen yet, and cannot own a message box.
    return m_window->isVisible() ? m_window : nullptr;
}

} // namespace zem
