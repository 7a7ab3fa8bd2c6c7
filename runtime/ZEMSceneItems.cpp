// Building a scene window's items from its Items rows.
#include "runtime/ZEMScene.h"

#include "platform/graphics/OleColours.h"
#include "platform/graphics/PictureLoader.h"
#include "platform/graphics/Twips.h"
#include "platform/log/ErrorLog.h"
#include "scene/FontSpec.h"
#include "scene/SceneTypes.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

ItemField pathField(int slot)
{
    static constexpr ItemField fields[] = {ItemField::ItmPath, ItemField::ItmHPath, ItemField::ItmLPath};
    return fields[slot];
}

ItemField embeddedPictureField(int slot)
{
    static constexpr ItemField fields[] = {ItemField::ItmPicture, ItemField::ItmHPicture, ItemField::ItmLPicture};
    return fields[slot];
}

std::optional<QRect> itemRectangle(const ItemRecord& row)
{
    if (!row.itmLeft || !row.itmTop || !row.itmWidth || !row.itmHeight)
        return std::nullopt;
    return twipsToPixels(*row.itmLeft, *row.itmTop, *row.itmWidth, *row.itmHeight);
}

template<typename Element> bool placeElement(Element* element, const ItemRecord& row)
{
    const std::optional<QRect> rect = itemRectangle(row);
    if (!rect)
        return false;
    element->setGeometry(*rect);
    return true;
}

template<typename Element> bool setTooltip(Element* element, const ItemRecord& row)
{
    if (!row.itmTooltip)
        return false;
    element->setToolTip(*row.itmTooltip);
    return true;
}

bool setTextColour(TextElement* element, const ItemRecord& row)
{
    if (!row.itmTextColor)
        return false;
    const std::optional<QColor> colour = resolveColourText(*row.itmTextColor);
    if (!colour)
        return false;
    element->setTextColour(*colour);
    return true;
}

bool setFontFrom(TextElement* element, const ItemRecord& row)
{
    if (!row.itmFont)
        return false;
    const std::optional<FontSpec> parsed = parseFontSpec(*row.itmFont);
    if (!parsed || !(parsed->size > 0))
        return false;
    QFont font = element->font();
    font.setFamilies({parsed->name});
    font.setBold(parsed->bold);
    font.setItalic(parsed->italic);
    font.setPointSizeF(parsed->size);
    font.setStrikeOut(parsed->strikethrough);
    font.setUnderline(parsed->underline);
    element->setFont(font);
    return true;
}

// What loadSlot reads for a slot, or nothing when it decodes nothing there.
std::optional<PictureSource> slotSource(const ItemRecord& row, int slot)
{
    const PictureSlot picture = row.pictureSlot(slot);
    if (picture.isEmbedded()) {
        if (row.malformed.contains(embeddedPictureField(slot)) || !picture.picture || picture.picture->isEmpty())
            return std::nullopt;
        return PictureSource{false, QString(), *picture.picture};
    }
    if (!picture.path || row.malformed.contains(pathField(slot)) || picture.path->isEmpty())
        return std::nullopt;
    return PictureSource{true, *picture.path, QByteArray()};
}

} // namespace

void ZEMScene::step(bool succeeded)
{
    // A failed step is one log line naming the picture path remembered last; building goes on.
    if (!succeeded)
        ErrorLog::append(u"Picture "_s, m_rememberedPath);
}

void ZEMScene::connectElement(PictureElement* element, void (ZEMScene::*dblClick)(int), void (ZEMScene::*move)(int))
{
    connect(element, &PictureElement::doubleClicked, this, [this, dblClick](int i) { (this->*dblClick)(i); });
    connect(element, &PictureElement::mouseMoved, this, [this, move](int i) { (this->*move)(i); });
}

void ZEMScene::connectElement(TextElement* element, void (ZEMScene::*dblClick)(int), void (ZEMScene::*move)(int))
{
    connect(element, &TextElement::doubleClicked, this, [this, dblClick](int i) { (this->*dblClick)(i); });
    connect(element, &TextElement::mouseMoved, this, [this, move](int i) { (this->*move)(i); });
}

void ZEMScene::startDecodingPictures()
{
    std::vector<PictureSource> sources;
    m_batchIndex.assign(m_rows.size() * 3, -1);
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const ItemRecord& row = m_rows[r];
        if (row.malformed.contains(ItemField::ItmType) || !row.itmType)
            continue;
        const ItemType type = ItemType(*row.itmType);
        const int slotCount = type == ItemType::Picture ? 1 : type == ItemType::Animation ? 3 : 0;
        for (int slot = 0; slot < slotCount; ++slot) {
            if (std::optional<PictureSource> source = slotSource(row, slot)) {
                m_batchIndex[r * 3 + size_t(slot)] = int(sources.size());
                sources.push_back(std::move(*source));
            }
        }
    }
    m_pictureBatch = std::make_unique<PictureBatch>(std::move(sources));
}

Picture ZEMScene::decodedPicture(int entryIndex, int slot, const PictureSource& source)
{
    const size_t at = size_t(entryIndex) * 3 + size_t(slot);
    if (m_pictureBatch && at < m_batchIndex.size() && m_batchIndex[at] >= 0)
        return m_pictureBatch->take(m_batchIndex[at]);
    return source.isFile ? loadPictureFile(source.path) : loadPictureBytes(source.bytes);
}

void ZEMScene::BuildItems()
{
    m_rememberedPath.clear();
    int count = 0;
    for (const ItemRecord& row : m_rows) {
        m_itemTable.emplace_back();
        buildElements(row, count);
        fillEntry(row, m_itemTable.back());
        ++count;
    }
    m_pictureBatch.reset();
    m_batchIndex.clear();
}

void ZEMScene::buildElements(const ItemRecord& row, int entryIndex)
{
    if (row.malformed.contains(ItemField::ItmType)) {
        step(false);
        return;
    }
    if (!row.itmType)
        return;
    switch (ItemType(*row.itmType)) {
    case ItemType::Hotspot:
        buildPictureItem(row, entryIndex, false);
        break;
    case ItemType::Picture:
        buildPictureItem(row, entryIndex, true);
        break;
    case ItemType::Animation:
        buildAnimation(row, entryIndex);
        break;
    case ItemType::Text:
        buildLabel(row, entryIndex, false);
        break;
    case ItemType::TimeDate:
        buildLabel(row, entryIndex, true);
        break;
    default:
        break; // no element, but the entry keeps later items' indices in step with their rows
    }
}

bool ZEMScene::loadSlot(PictureElement* element, const ItemRecord& row, int entryIndex, int slot,
                        bool emptyPathIsNoPicture)
{
    const PictureSlot picture = row.pictureSlot(slot);
    if (picture.isEmbedded()) {
        if (row.malformed.contains(embeddedPictureField(slot)))
            return false;
        const Picture loaded =
            decodedPicture(entryIndex, slot, PictureSource{false, QString(), picture.picture.value_or(QByteArray())});
        if (loaded.loaded())
            element->setPicture(loaded.image);
        return !loaded.failed();
    }
    const bool unreadable = !picture.path || row.malformed.contains(pathField(slot));
    if (emptyPathIsNoPicture && (unreadable || picture.path->isEmpty()))
        return true;
    if (unreadable)
        return false;
    m_rememberedPath = *picture.path;
    const Picture loaded = decodedPicture(entryIndex, slot, PictureSource{true, m_rememberedPath, QByteArray()});
    if (loaded.loaded())
        element->setPicture(loaded.image);
    return !loaded.failed();
}

void ZEMScene::buildPictureItem(const ItemRecord& row, int entryIndex, bool withPicture)
{
    PictureElement* element = m_picctrl.create();
    connectElement(element, &ZEMScene::picctrl_DblClick, &ZEMScene::picctrl_MouseMove);
    m_itemTable[size_t(entryIndex)].elementIndex = qint16(element->index());
    step(placeElement(element, row));
    if (withPicture)
        step(loadSlot(element, row, entryIndex, 0, false));
    element->show();
    step(setTooltip(element, row));
    element->setTag(QString::number(entryIndex));
}

void ZEMScene::buildAnimation(const ItemRecord& row, int entryIndex)
{
    PictureElement* inactive = m_anictrl.create();
    PictureElement* over = m_anictrl2.create();
    PictureElement* activated = m_anictrl3.create();
    connectElement(inactive, &ZEMScene::anictrl_DblClick, &ZEMScene::anictrl_MouseMove);
    connectElement(over, &ZEMScene::anictrl2_DblClick, &ZEMScene::anictrl2_MouseMove);
    connectElement(activated, &ZEMScene::anictrl3_DblClick, &ZEMScene::anictrl3_MouseMove);
    m_itemTable[size_t(entryIndex)].elementIndex = qint16(inactive->index());

    const std::optional<QRect> rect = itemRectangle(row);
    if (rect) {
        for (PictureElement* e : {inactive, over, activated})
            e->setGeometry(*rect);
    }
    step(rect.has_value());
    // An empty inactive path is no picture, without a log line; the other two try the path as it is.
    step(loadSlot(inactive, row, entryIndex, 0, true));
    step(loadSlot(over, row, entryIndex, 1, false));
    step(loadSlot(activated, row, entryIndex, 2, false));
    if (row.itmTooltip) {
        for (PictureElement* e : {inactive, over, activated})
            e->setToolTip(*row.itmTooltip);
    }
    step(row.itmTooltip.has_value());
    for (PictureElement* e : {inactive, over, activated})
        e->setTag(QString::number(entryIndex));
    inactive->show();
}

void ZEMScene::buildLabel(const ItemRecord& row, int entryIndex, bool timeDate)
{
    if (timeDate && !m_timer1->isActive())
        m_timer1->start();
    ElementArray<TextElement>& array = timeDate ? m_tdctrl : m_labelctrl;
    TextElement* element = array.create();
    if (timeDate)
        connectElement(element, &ZEMScene::tdctrl_DblClick, &ZEMScene::tdctrl_MouseMove);
    else
        connectElement(element, &ZEMScene::labelctrl_DblClick, &ZEMScene::labelctrl_MouseMove);
    m_itemTable[size_t(entryIndex)].elementIndex = qint16(element->index());
    step(placeElement(element, row));
    if (row.itmString && !row.malformed.contains(ItemField::ItmString)) {
        element->setText(timeDate ? FormatDateTime(QDateTime::currentDateTime(), *row.itmString, m_locale)
                                  : *row.itmString);
        step(true);
    } else {
        step(false);
    }
    step(setTextColour(element, row));
    step(setFontFrom(element, row));
    element->show();
    step(setTooltip(element, row));
    element->setTag(QString::number(entryIndex));
}

void ZEMScene::fillEntry(const ItemRecord& row, ItemEntry& entry)
{
    // Texts: Null reads as empty text; a stored value of the wrong kind is a failure.
    const auto text = [this, &row](const std::optional<QString>& value, ItemField field) {
        step(!row.malformed.contains(field));
        return row.malformed.contains(field) ? QString() : value.value_or(QString());
    };
    // Numbers: Null reads as 0 without a log line; the editor leaves the launch fields Null for every
    // action that does not use them, and those lines would only name an unrelated picture.
    const auto number = [this, &row](const std::optional<qint16>& value, ItemField field) {
        step(!row.malformed.contains(field));
        return value.value_or(0);
    };
    step(row.itmTooltip.has_value());
    entry.tooltip = row.itmTooltip.value_or(QString());
    entry.action = number(row.itmAction, ItemField::ItmAction);
    entry.type = number(row.itmType, ItemField::ItmType);
    entry.text = text(row.itmString, ItemField::ItmString);
    entry.textColor = text(row.itmTextColor, ItemField::ItmTextColor);
    entry.hoverColor = text(row.itmHTextColor, ItemField::ItmHTextColor);
    entry.launchPath = text(row.itmLaunchPath, ItemField::ItmLaunchPath);
    entry.launchParams = text(row.itmLaunchParams, ItemField::ItmLaunchParams);
    entry.launchStyle = number(row.itmLaunchStyle, ItemField::ItmLaunchStyle);
    entry.password = text(row.itmPassword, ItemField::ItmPassword);
}

} // namespace zem
