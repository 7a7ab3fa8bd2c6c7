#include "editor/Designmode.h"

#include "editor/DesignSurface.h"
#include "editor/EditorContext.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/PictureLoader.h"
#include "platform/graphics/Twips.h"
#include "scene/ColourText.h"
#include "scene/DateTimeFormat.h"
#include "scene/SceneStore.h"
#include "scene/SceneTypes.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace zem {

bool Designmode::LoadScene()
{
    m_context.LabelCount = 0;
    m_context.ImageCount = 0;

    QString error;
    m_store = SceneStore::open(m_context.ScenePath, SceneStore::Mode::ReadWrite, &error);
    if (!m_store)
        return fail(error);
    const std::optional<GlobalRecord> global = m_store->readGlobal(&error);
    if (!global)
        return fail(error);
    m_datapic = {global->bgPic.value_or(QByteArray()), QByteArray(), QByteArray()};

    // Only SceneTop decides whether the scene has a stored rectangle; a missing companion keeps
    // the default for that one value.
    if (global->sceneTop) {
        const QRect def = m_requestedPixels;
        const QRectF twips(global->sceneLeft ? double(*global->sceneLeft) : pixelsToTwips(def.left()),
                           double(*global->sceneTop),
                           global->sceneWidth ? double(*global->sceneWidth) : pixelsToTwips(def.width()),
                           global->sceneHeight ? double(*global->sceneHeight) : pixelsToTwips(def.height()));
        m_requestedTwips = twips;
        m_requestedPixels = QRect(twipsToPixels(twips.left()), twipsToPixels(twips.top()),
                                  qMax(minimumWidth(), twipsToPixels(twips.width())),
                                  qMax(minimumHeight(), twipsToPixels(twips.height())));
        setGeometry(m_requestedPixels);
    }

    if (global->bgColor && !global->bgColor->isEmpty()) {
        // A colour that is no number keeps the default rather than ending the editor.
        if (const std::optional<OleColour> colour = parseColourText(*global->bgColor))
            setBackgroundColour(*colour);
    }

    showBackgroundPicture(*global);

    std::vector<ItemRecord> items;
    if (!m_store->readItems(&items, &error))
        return fail(error);
    // The pictures loadItem will ask for, decoded together on worker threads.
    std::vector<PictureSource> sources;
    std::vector<std::array<int, 3>> itemSlots(items.size(), {-1, -1, -1});
    for (size_t i = 0; i < items.size(); ++i) {
        const ItemRecord& item = items[i];
        if (!item.itmType)
            continue;
        const ItemType type = ItemType(*item.itmType);
        const int slotCount = type == ItemType::Picture ? 1 : type == ItemType::Animation ? 3 : 0;
        for (int slot = 0; slot < slotCount; ++slot) {
            const PictureSlot picture = item.pictureSlot(slot);
            PictureSource source;
            if (picture.isEmbedded()) {
                source.bytes = picture.picture.value_or(QByteArray());
                if (source.bytes.isEmpty())
                    continue;
            } else {
                source.isFile = true;
                source.path = picture.path.value_or(QString());
                if (source.path.isEmpty())
                    continue;
            }
            itemSlots[i][size_t(slot)] = int(sources.size());
            sources.push_back(std::move(source));
        }
    }
    m_pictureBatch = std::make_unique<PictureBatch>(std::move(sources));
    m_loadLocale = DateTimeLocale::system();
    m_loading = true;
    for (size_t i = 0; i < items.size(); ++i) {
        const ItemRecord& item = items[i];
        m_datapic = {item.itmPicture.value_or(QByteArray()), item.itmHPicture.value_or(QByteArray()),
                     item.itmLPicture.value_or(QByteArray())};
        m_batchSlots = itemSlots[i];
        loadItem(item);
    }
    m_batchSlots = {-1, -1, -1};
    m_pictureBatch.reset();
    m_loadLocale.reset();
    m_loading = false;
    m_outline->raise();
    update();
    return true;
}

void Designmode::loadItem(const ItemRecord& item, const std::optional<QPointF>& newAt)
{
    if (!item.itmType)
        return;
    const ItemType type = ItemType(*item.itmType);
    const QString tag = QString::number(item.key);
    // A new item goes to the spot that was right-clicked; a picture element keeps its template's
    // size there until its picture gives it one.
    auto place = [&](DesignElement* e, bool sizedByPicture) {
        if (!newAt)
            placeElement(e, item);
        else if (sizedByPicture)
            e->moveTwips(newAt->x(), newAt->y());
        else
            e->setTwipsGeometry(newAt->x(), newAt->y(), item.itmWidth ? double(*item.itmWidth) : e->twipsWidth(),
                                item.itmHeight ? double(*item.itmHeight) : e->twipsHeight());
    };
    switch (type) {
    case ItemType::Hotspot:
    case ItemType::Picture: {
        DesignElement* e = createElement(Family::objimage, nextImageIndex());
        if (!e)
            return;
        place(e, type == ItemType::Picture);
        if (type == ItemType::Picture)
            givePicture(e, item.pictureSlot(0), 0);
        e->setVisible(true);
        e->setTag(tag);
        return;
    }
    case ItemType::Animation: {
        const qint16 index = nextImageIndex();
        DesignElement* main = createElement(Family::objimage, index);
        DesignElement* over = createElement(Family::objhimage, index);
        DesignElement* active = createElement(Family::objlimage, index);
        if (!main || !over || !active)
            return;
        place(main, true);
        place(over, true);
        place(active, true);
        givePicture(main, item.pictureSlot(0), 0);
        main->setVisible(true);
        main->setTag(tag);
        // A new item's state elements only keep the three families in step; they get their pictures
        // and tags when the scene is next loaded.
        if (newAt)
            return;
        givePicture(over, item.pictureSlot(1), 1);
        givePicture(active, item.pictureSlot(2), 2);
        over->setTag(tag);
        active->setTag(tag);
        return;
    }
    case ItemType::Text:
    case ItemType::TimeDate: {
        DesignElement* e = createElement(Family::objlabel, nextLabelIndex());
        if (!e)
            return;
        place(e, false);
        applyLabel(e, type, item);
        e->setTag(tag);
        e->setVisible(true);
        return;
    }
    }
}

void Designmode::placeElement(DesignElement* element, const ItemRecord& item)
{
    // Only ItmLeft decides; a Null among the other three keeps the template's value for it.
    if (!item.itmLeft)
        return;
    element->setTwipsGeometry(*item.itmLeft, item.itmTop ? double(*item.itmTop) : element->twipsTop(),
                              item.itmWidth ? double(*item.itmWidth) : element->twipsWidth(),
                              item.itmHeight ? double(*item.itmHeight) : element->twipsHeight());
}

void Designmode::givePicture(DesignElement* element, const PictureSlot& slot, int holder)
{
    if (slot.isEmbedded()) {
        // Bytes that are no picture leave the element empty, as an empty embedded picture does.
        const Picture picture = pictureOf(holder, PictureSource{false, QString(), slot.picture.value_or(QByteArray())});
        element->setPicture(picture.loaded() ? picture.image : QImage());
        return;
    }
    const QString path = slot.path.value_or(QString());
    const Picture picture = pictureOf(holder, PictureSource{true, path, QByteArray()});
    if (picture.failed()) {
        MessageBox::show(messageOwner(), u"Picture not found: "_s + path);
        return;
    }
    if (picture.loaded())
        element->setPicture(picture.image);
}

Picture Designmode::pictureOf(int holder, const PictureSource& source)
{
    const int at = m_batchSlots[size_t(holder)];
    if (m_pictureBatch && at >= 0)
        return m_pictureBatch->take(at);
    return source.isFile ? loadPictureFile(source.path) : loadPictureBytes(source.bytes);
}

void Designmode::applyLabel(DesignElement* element, ItemType type, const ItemRecord& item)
{
    // Values that do not convert keep the element's.
    if (item.itmTextColor) {
        if (const std::optional<OleColour> colour = parseColourText(*item.itmTextColor))
            element->setForeColour(*colour);
    }
    if (item.itmFont)
        element->setFontSpec(*item.itmFont);
    if (type == ItemType::Text) {
        element->setCaption(item.itmString.value_or(QString()));
    } else {
        // A snapshot: the design surface never refreshes it.
        element->setCaption(FormatDateTime(QDateTime::currentDateTime(), item.itmString.value_or(QString()),
                                           m_loadLocale ? *m_loadLocale : DateTimeLocale::system()));
    }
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
