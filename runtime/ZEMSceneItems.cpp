// Building a scene window's items from its Items rows.
#include "runtime/ZEMScene.h"

#include "platform/graphics/OleColours.h"
#include "platform/graphics/PictureLoader.h"
#include "platform/graphics/Twips.h"
#include "platform/log/ErrorLog.h"
#include "runtime/RuntimeContext.h"
#include "scene/FontSpec.h"
#include "scene/SceneTypes.h"
#include "sceneview/ElementFont.h"
#include "sceneview/ItemPictures.h"
#include "sceneview/SceneCanvas.h"

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Slots run from 0 to 2 in the order buildAnimation loads them into anictrl, anictrl2 and
// anictrl3. The index is not checked, so callers pass only these three. embeddedPictureField must
// keep the same order.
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

// All four values must be present; one Null means no rectangle at all. A stored 0 is a value, not
// a Null, so an item at left 0, top 0 still gets its place.
std::optional<QRect> itemRectangle(const ItemRecord& row)
{
    if (!row.itmLeft || !row.itmTop || !row.itmWidth || !row.itmHeight)
        return std::nullopt;
    return twipsToPixels(*row.itmLeft, *row.itmTop, *row.itmWidth, *row.itmHeight);
}

} // namespace

void ZEMScene::step(bool succeeded)
{
    // A failed step is one log line naming the picture path remembered last; building goes on. The
    // lines are written once the pictures are in, in the order of the steps.
    if (!succeeded)
        m_buildLog.push_back({m_rememberedPath, -1});
}

void ZEMScene::stepSlot(std::optional<bool> succeeded)
{
    if (succeeded)
        step(*succeeded);
    else
        m_buildLog.push_back({m_rememberedPath, int(m_pendingSlots.size()) - 1});
}

// On false the element keeps the geometry it was created with, and the caller hands the result to
// step for the log.
bool ZEMScene::placeElement(Family family, int element, const ItemRecord& row)
{
    const std::optional<QRect> rect = itemRectangle(row);
    if (!rect)
        return false;
    m_canvas->setElementGeometry(int(family), element, *rect);
    return true;
}

bool ZEMScene::setTooltip(Family family, int element, const ItemRecord& row)
{
    if (!row.itmTooltip)
        return false;
    m_canvas->setElementToolTip(int(family), element, *row.itmTooltip);
    return true;
}

bool ZEMScene::setFontFrom(Family family, int element, const ItemRecord& row)
{
    if (!row.itmFont)
        return false;
    auto found = m_fonts.constFind(*row.itmFont);
    if (found == m_fonts.constEnd()) {
        const Result<FontSpec> parsed = parseFontSpec(*row.itmFont);
        if (!parsed || !fontSizeUsable(*parsed))
            return false;
        found = m_fonts.insert(*row.itmFont, elementFont(*parsed, m_canvas->font()));
    }
    m_canvas->setElementFont(int(family), element, *found);
    return true;
}

void ZEMScene::BuildItems()
{
    m_streamError.clear();
    buildRows([this](const std::function<void(ItemRecord&)>& build) {
        if (m_streamRows) {
            // The same committed state as the first reading: the snapshot is still held.
            const Result<void> read = m_data1->visitItems([&build](ItemRecord& row) {
                build(row);
                return true;
            });
            if (!read)
                m_streamError = read.text().isEmpty() ? m_path + u" could not be read."_s : read.text();
        } else {
            // Each row goes as soon as it is built, so that a large scene's peak stays lower.
            for (; !m_rows.empty(); m_rows.pop_front())
                build(m_rows.front());
        }
    });
    attachPictures();
}

void ZEMScene::buildRows(const std::function<void(const std::function<void(ItemRecord&)>&)>& rows)
{
    m_rememberedPath.clear();
    m_itemTable.reserve(m_rowCount);
    m_buildLog.clear();
    m_pendingSlots.clear();
    int count = 0;
    rows([this, &count](ItemRecord& row) {
        m_itemTable.emplace_back();
        buildElements(row, count);
        fillEntry(row, m_itemTable.back());
        // A built row is not needed again: letting it go as we build keeps a large scene's peak lower.
        row = ItemRecord();
        ++count;
    });
    m_fonts.clear();
    m_rows = std::deque<ItemRecord>();
}

void ZEMScene::discardBuildLog()
{
    m_buildLog.clear();
    m_pendingSlots.clear();
}

void ZEMScene::attachPictures()
{
    // The pictures go in after every element is built, so that building runs while they decode.
    // The pictures that show first, then the mouse-over and activated ones, each in the order decoded.
    std::vector<bool> failed(m_pendingSlots.size());
    for (const bool shownFirst : {true, false}) {
        for (size_t i = 0; i < m_pendingSlots.size(); ++i) {
            const PendingSlot& pending = m_pendingSlots[i];
            if ((pending.slot == 0) != shownFirst)
                continue;
            const ItemPictures::Result loaded =
                m_pictures->take(size_t(pending.entryIndex), pending.slot, pending.source);
            if (loaded.loaded())
                m_canvas->setElementPicture(int(pending.family), pending.element, loaded.picture);
            failed[i] = loaded.failed();
        }
    }
    for (const LogStep& entry : m_buildLog) {
        if (entry.pendingSlot < 0 || failed[size_t(entry.pendingSlot)])
            ErrorLog::append(u"Picture "_s, entry.path);
    }
    discardBuildLog();
    m_deferred = m_pictures ? m_pictures->deferredPictures() : std::vector<CanvasPicture>();
    m_pictures.reset();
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
        buildLabel(row, entryIndex, Family::labelctrl);
        break;
    case ItemType::TimeDate:
        buildLabel(row, entryIndex, Family::tdctrl);
        break;
    case ItemType::SystemInfo:
        buildLabel(row, entryIndex, Family::sysctrl);
        break;
    default:
        break; // no element, but the entry keeps later items' indices in step with their rows
    }
}

std::optional<bool> ZEMScene::loadSlot(Family family, int element, const ItemRecord& row, int entryIndex, int slot,
                                       bool emptyPathIsNoPicture)
{
    const PictureSlot picture = row.pictureSlot(slot);
    PictureSource source;
    if (picture.isEmbedded()) {
        if (row.malformed.contains(embeddedPictureField(slot)))
            return false;
        source = PictureSource{false, QString(), picture.picture.value_or(QByteArray())};
    } else {
        const bool unreadable = !picture.path || row.malformed.contains(pathField(slot));
        if (emptyPathIsNoPicture && (unreadable || picture.path->isEmpty()))
            return true;
        if (unreadable)
            return false;
        m_rememberedPath = *picture.path;
        source = PictureSource{true, m_rememberedPath, QByteArray()};
    }
    // Taken once every element is built (attachPictures).
    m_pendingSlots.push_back({entryIndex, slot, family, element, std::move(source)});
    return std::nullopt;
}

void ZEMScene::buildPictureItem(const ItemRecord& row, int entryIndex, bool withPicture)
{
    const int element = m_canvas->createElement(int(Family::picctrl));
    m_itemTable[size_t(entryIndex)].elementIndex = element;
    m_canvas->setElementRole(int(Family::picctrl), element, withPicture ? QAccessible::Graphic : QAccessible::Button);
    step(placeElement(Family::picctrl, element, row));
    if (withPicture)
        stepSlot(loadSlot(Family::picctrl, element, row, entryIndex, 0, false));
    m_canvas->setElementVisible(int(Family::picctrl), element, true);
    step(setTooltip(Family::picctrl, element, row));
    m_canvas->setElementTag(int(Family::picctrl), element, QString::number(entryIndex));
}

void ZEMScene::buildAnimation(const ItemRecord& row, int entryIndex)
{
    static constexpr Family families[] = {Family::anictrl, Family::anictrl2, Family::anictrl3};
    int element = 0;
    for (const Family family : families) {
        element = m_canvas->createElement(int(family));
        m_canvas->setElementRole(int(family), element, QAccessible::Button);
    }
    m_itemTable[size_t(entryIndex)].elementIndex = element;

    const std::optional<QRect> rect = itemRectangle(row);
    if (rect) {
        for (const Family family : families)
            m_canvas->setElementGeometry(int(family), element, *rect);
    }
    step(rect.has_value());
    // An empty inactive path is no picture, without a log line; the other two try the path as it is.
    stepSlot(loadSlot(Family::anictrl, element, row, entryIndex, 0, true));
    stepSlot(loadSlot(Family::anictrl2, element, row, entryIndex, 1, false));
    stepSlot(loadSlot(Family::anictrl3, element, row, entryIndex, 2, false));
    if (row.itmTooltip) {
        for (const Family family : families)
            m_canvas->setElementToolTip(int(family), element, *row.itmTooltip);
    }
    step(row.itmTooltip.has_value());
    const QString tag = QString::number(entryIndex);
    for (const Family family : families)
        m_canvas->setElementTag(int(family), element, tag);
    m_canvas->setElementVisible(int(Family::anictrl), element, true);
}

void ZEMScene::buildLabel(const ItemRecord& row, int entryIndex, Family family)
{
    const bool timeDate = family == Family::tdctrl;
    const bool system = family == Family::sysctrl;
    const bool usablePattern = timeDate && row.itmString && !row.malformed.contains(ItemField::ItmString);
    if (timeDate || system) {
        // The clock ticks as often as the finest pattern needs; a Null pattern formats as empty text.
        // System values are read each second.
        m_captionPeriod =
            finerPeriod(m_captionPeriod, system ? CaptionPeriod::Second
                                                : captionPeriod(usablePattern ? *row.itmString : QString(), m_locale));
        m_timer1->setPeriod(m_captionPeriod);
        m_timer1->start();
    }
    const int element = m_canvas->createElement(int(family));
    m_itemTable[size_t(entryIndex)].elementIndex = element;
    m_canvas->setElementRole(int(family), element, timeDate ? QAccessible::Clock : QAccessible::StaticText);
    step(placeElement(family, element, row));
    if (row.itmString && !row.malformed.contains(ItemField::ItmString)) {
        if (system) {
            std::vector<MissingSystemValue> missing;
            m_systemCaptions.add(*m_canvas, int(family), element, *row.itmString, m_context.systemSampler(), &missing);
            logMissingSystemValues(missing);
        } else {
            m_canvas->setElementText(int(family), element,
                                     timeDate ? FormatDateTime(QDateTime::currentDateTime(), *row.itmString, m_locale)
                                              : *row.itmString);
        }
        step(true);
    } else {
        step(false);
    }
    if (row.itmTextColor) {
        const std::optional<QColor> colour = resolveColourText(*row.itmTextColor);
        if (colour)
            m_canvas->setElementTextColour(int(family), element, *colour);
        step(colour.has_value());
    } else {
        step(false);
    }
    step(setFontFrom(family, element, row));
    m_canvas->setElementVisible(int(family), element, true);
    step(setTooltip(family, element, row));
    m_canvas->setElementTag(int(family), element, QString::number(entryIndex));
}

// Copies what the window needs later, as BuildItems clears the row right after this. It runs for
// every row, whatever its type, and leaves elementIndex to the build methods.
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
    // Unlike the other texts, a Null tooltip counts as a failure here, besides the step made while
    // the element was built.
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
