#include "editor/Designmode.h"

#include "editor/EditorContext.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/OleColours.h"
#include "platform/graphics/PictureLoader.h"
#include "platform/graphics/Twips.h"
#include "scene/ColourText.h"
#include "scene/DateTimeFormat.h"
#include "scene/FontSpec.h"
#include "scene/SceneStore.h"
#include "scene/SceneTypes.h"
#include "sceneview/CanvasElement.h"
#include "sceneview/CaptionClock.h"
#include "sceneview/ElementFont.h"
#include "sceneview/SceneCanvas.h"

#include <QDateTime>

#include <limits>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Rows are built a batch at a time, so that a file of any size is never all in memory at once; each
// batch's pictures decode on worker threads while the next batch is read. (Smaller batches, to start
// decoding sooner, measured slower: each batch starts its own workers.)
constexpr size_t kBatchRows = 4096;

enum class RowFamily { None, Pictures, Labels };

RowFamily familyOf(const ItemRecord& row)
{
    if (!row.itmType)
        return RowFamily::None;
    switch (ItemType(*row.itmType)) {
    case ItemType::Hotspot:
    case ItemType::Picture:
    case ItemType::Animation:
        return RowFamily::Pictures;
    case ItemType::Text:
    case ItemType::TimeDate:
    case ItemType::SystemInfo:
        return RowFamily::Labels;
    }
    return RowFamily::None;
}

} // namespace

// Rows read and not built yet: the batch being read, and the one read before it, whose pictures
// are decoding. Rows that can make no element (an unknown type, or a family whose 16-bit indices
// are used up) are not kept: building them would do nothing.
struct Designmode::ReadRows {
    std::vector<ItemRecord> reading;
    std::vector<ItemRecord> ready;
    std::unique_ptr<ItemPictures> readyPictures;
    int pictureRows = 0;
    int labelRows = 0;

    bool keep(const ItemRecord& row)
    {
        const RowFamily family = familyOf(row);
        if (family == RowFamily::None)
            return false;
        int& count = family == RowFamily::Pictures ? pictureRows : labelRows;
        if (count == std::numeric_limits<qint16>::max())
            return false;
        ++count;
        return true;
    }
    bool readingIsFull() const { return reading.size() >= kBatchRows; }
    // The batch read becomes the one whose pictures decode; the one before it is handed back.
    void pass(std::vector<ItemRecord>* built, std::unique_ptr<ItemPictures>* builtPictures)
    {
        *built = std::move(ready);
        *builtPictures = std::move(readyPictures);
        ready = std::move(reading);
        reading = {};
        readyPictures = ready.empty() ? nullptr : std::make_unique<ItemPictures>(ready, false);
    }
};

bool Designmode::LoadScene()
{
    m_context.LabelCount = 0;
    m_context.ImageCount = 0;

    Result<std::unique_ptr<SceneStore>> opened = SceneStore::open(m_context.ScenePath, SceneStore::Mode::ReadWrite);
    if (!opened)
        return fail(opened.text());
    m_store = std::move(*opened);
    const Result<GlobalRecord> global = m_store->readGlobal();
    if (!global)
        return fail(global.text());
    m_datapic = {global->bgPic.value_or(QByteArray()), QByteArray(), QByteArray()};

    placeWindow(*global);

    if (global->bgColor && !global->bgColor->isEmpty()) {
        // A colour that is no number keeps the default rather than ending the editor.
        if (const std::optional<OleColour> colour = parseColourText(*global->bgColor))
            setBackgroundColour(*colour);
    }

    showBackgroundPicture(*global);

    m_loadLocale = DateTimeLocale::system();
    m_loadTime = QDateTime::currentDateTime();
    ReadRows rows;
    const Result<void> read = m_store->visitItems([this, &rows](ItemRecord& row) {
        if (rows.keep(row))
            rows.reading.push_back(std::move(row));
        if (rows.readingIsFull())
            loadRows(rows);
        return true;
    });
    // A file that fails part-way shows its error, without the rows read after the last batch.
    if (read) {
        loadRows(rows);
        loadRows(rows);
    }
    m_loadLocale.reset();
    m_loadFonts.clear();
    m_loadCaptions.clear();
    if (!read)
        return fail(read.text());
    update();
    return true;
}

void Designmode::loadRows(ReadRows& rows)
{
    std::vector<ItemRecord> built;
    std::unique_ptr<ItemPictures> pictures;
    rows.pass(&built, &pictures);
    m_loadPictures = pictures.get();
    for (size_t i = 0; i < built.size(); ++i) {
        const ItemRecord& item = built[i];
        m_datapic = {item.itmPicture.value_or(QByteArray()), item.itmHPicture.value_or(QByteArray()),
                     item.itmLPicture.value_or(QByteArray())};
        m_loadRow = i;
        loadItem(item);
    }
    m_loadPictures = nullptr;
}

void Designmode::placeWindow(const GlobalRecord& global)
{
    // Only SceneTop decides whether the scene has a stored rectangle; a missing companion keeps
    // the default for that one value. The rectangle is the client area's, as the runtime shows it
    // on its borderless window; the sizing border lies around it.
    if (!global.sceneTop)
        return;
    const QRect def = m_requestedClient;
    const QRectF twips(global.sceneLeft ? double(*global.sceneLeft) : pixelsToTwips(def.left()),
                       double(*global.sceneTop),
                       global.sceneWidth ? double(*global.sceneWidth) : pixelsToTwips(def.width()),
                       global.sceneHeight ? double(*global.sceneHeight) : pixelsToTwips(def.height()));
    m_requestedTwips = twips;
    m_requestedClient = QRect(twipsToPixels(twips.left()), twipsToPixels(twips.top()),
                              qMax(1, twipsToPixels(twips.width())), qMax(1, twipsToPixels(twips.height())));
    setGeometry(m_requestedClient.marginsAdded(borderMargins()));
}

void Designmode::loadItem(const ItemRecord& item, const std::optional<QPointF>& newAt)
{
    if (!item.itmType)
        return;
    const ItemType type = ItemType(*item.itmType);
    const QString tag = QString::number(item.key);
    // A new item goes to the spot that was right-clicked; a picture element keeps its template's
    // size there until its picture gives it one.
    auto place = [&](Family family, qint16 index, bool sizedByPicture) {
        if (!newAt)
            placeElement(family, index, item);
        else if (sizedByPicture)
            moveTwips(family, index, newAt->x(), newAt->y());
        else
            setTwipsGeometry(family, index,
                             QRectF(newAt->x(), newAt->y(),
                                    item.itmWidth ? double(*item.itmWidth) : twipsGeometry(family, index).width(),
                                    item.itmHeight ? double(*item.itmHeight) : twipsGeometry(family, index).height()));
    };
    // Assistive technology reads a picture element by its kind and Key (the editor shows no tooltips).
    auto name = [&](Family family, qint16 index) {
        static const QString kinds[] = {u"Hotspot"_s, u"Picture"_s,   u"Animation"_s,
                                        u"Text"_s,    u"Time/Date"_s, u"System Info"_s};
        m_canvas->setElementName(int(family), index, kinds[int(type)] + u" (Key "_s + tag + u')');
    };
    switch (type) {
    case ItemType::Hotspot:
    case ItemType::Picture: {
        const qint16 index = nextImageIndex();
        if (!createElement(Family::objimage, index))
            return;
        place(Family::objimage, index, type == ItemType::Picture);
        if (type == ItemType::Picture)
            givePicture(Family::objimage, index, item.pictureSlot(0), 0);
        name(Family::objimage, index);
        m_canvas->setElementVisible(int(Family::objimage), index, true);
        m_canvas->setElementTag(int(Family::objimage), index, tag);
        m_itemElements.insert(item.key, {Family::objimage, index});
        return;
    }
    case ItemType::Animation: {
        const qint16 index = nextImageIndex();
        if (!createElement(Family::objimage, index) || !createElement(Family::objhimage, index) ||
            !createElement(Family::objlimage, index))
            return;
        for (const Family family : {Family::objimage, Family::objhimage, Family::objlimage})
            place(family, index, true);
        givePicture(Family::objimage, index, item.pictureSlot(0), 0);
        name(Family::objimage, index);
        m_canvas->setElementVisible(int(Family::objimage), index, true);
        m_canvas->setElementTag(int(Family::objimage), index, tag);
        m_itemElements.insert(item.key, {Family::objimage, index});
        // A new item's state elements only keep the three families in step; they get their pictures
        // and tags when the scene is next loaded.
        if (newAt)
            return;
        givePicture(Family::objhimage, index, item.pictureSlot(1), 1);
        givePicture(Family::objlimage, index, item.pictureSlot(2), 2);
        m_canvas->setElementTag(int(Family::objhimage), index, tag);
        m_canvas->setElementTag(int(Family::objlimage), index, tag);
        return;
    }
    case ItemType::Text:
    case ItemType::TimeDate:
    case ItemType::SystemInfo: {
        const qint16 index = nextLabelIndex();
        if (!createElement(Family::objlabel, index))
            return;
        place(Family::objlabel, index, false);
        applyLabel(index, type, item);
        name(Family::objlabel, index);
        m_canvas->setElementTag(int(Family::objlabel), index, tag);
        m_canvas->setElementVisible(int(Family::objlabel), index, true);
        m_itemElements.insert(item.key, {Family::objlabel, index});
        return;
    }
    }
}

void Designmode::placeElement(Family family, qint16 index, const ItemRecord& item)
{
    // Only ItmLeft decides; a Null among the other three keeps the template's value for it.
    if (!item.itmLeft)
        return;
    const QRectF was = twipsGeometry(family, index);
    setTwipsGeometry(family, index,
                     QRectF(*item.itmLeft, item.itmTop ? double(*item.itmTop) : was.top(),
                            item.itmWidth ? double(*item.itmWidth) : was.width(),
                            item.itmHeight ? double(*item.itmHeight) : was.height()));
}

void Designmode::givePicture(Family family, qint16 index, const PictureSlot& slot, int holder)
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

ItemPictures::Result Designmode::pictureOf(int holder, const PictureSource& source)
{
    if (m_loadPictures)
        return m_loadPictures->take(m_loadRow, holder, source);
    const Picture picture = source.isFile ? loadPictureFile(source.path) : loadPictureBytes(source.bytes);
    return {picture.status, picture.error, CanvasPicture::decoded(CanvasPicture::forDisplay(picture.image))};
}

void Designmode::applyLabel(qint16 index, ItemType type, const ItemRecord& item)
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
        auto found = m_loadCaptions.constFind(pattern);
        if (found == m_loadCaptions.constEnd())
            found = m_loadCaptions.insert(pattern, FormatDateTime(m_loadTime, pattern, *m_loadLocale));
        m_canvas->setElementText(family, index, *found);
    }
}

void Designmode::showSystemCaption(qint16 index, const QString& pattern)
{
    m_systemCaptions.remove(int(Family::objlabel), index);
    m_systemCaptions.add(*m_canvas, int(Family::objlabel), index, pattern, m_context.systemSampler());
    if (!m_systemClock) {
        m_systemClock = new CaptionClock(this);
        connect(m_systemClock, &CaptionClock::timeout, this,
                [this] { m_systemCaptions.refresh(*m_canvas, m_context.systemSampler()); });
    }
    m_systemClock->start();
}

void Designmode::showBackgroundPicture(const GlobalRecord& global)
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

QWidget* Designmode::messageOwner()
{
    // While the scene loads the window is not on screen yet, and cannot own a message box.
    return isVisible() ? this : nullptr;
}

} // namespace zem
