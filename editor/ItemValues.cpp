/*
 * Turns what the item dialog holds into an ItemWrite, which pairs a record with the set of fields
 * Save is to write. newItemWrite builds a complete new row and itemChangesWrite an edit. Both fill
 * in the type's own fields, then the action, then the tooltip, and check text lengths last. A
 * value in the record counts only when its field is also in the set, so the helpers fill both
 * together. Pictures to embed are read from disk on the way. A failure gives nullopt and a
 * sentence for the user in *error, and the half-built write is dropped.
 */
#include "editor/ItemValues.h"

#include "platform/app/CommandLine.h"
#include "platform/graphics/PictureLoader.h"
#include "scene/SceneSchema.h"

#include <QFile>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// The three row fields that make up one picture slot, so that code can work by slot number instead
// of naming fields.
struct SlotFields {
    ItemField embedded;
    ItemField picture;
    ItemField path;
};
// The index is the slot number. The order must match the dialog's frames array (inactive,
// mouse-over, activate) and the record's own slot numbers, or pictures would be entered under
// another slot's fields.
constexpr SlotFields kSlotFields[3] = {
    {ItemField::ItmPicEmbedded, ItemField::ItmPicture, ItemField::ItmPath},
    {ItemField::ItmHPicEmbedded, ItemField::ItmHPicture, ItemField::ItmHPath},
    {ItemField::ItmLPicEmbedded, ItemField::ItmLPicture, ItemField::ItmLPath},
};

// Fetches the whole slot, changes one member and puts it back. The other members survive, so this
// and the two setters below can be called one after another on the same slot.
void setSlotFlag(ItemRecord& record, int slot, bool embedded)
{
    PictureSlot value = record.pictureSlot(slot);
    value.embedded = embedded;
    record.setPictureSlot(slot, value);
}

void setSlotPicture(ItemRecord& record, int slot, const QByteArray& bytes)
{
    PictureSlot value = record.pictureSlot(slot);
    value.picture = bytes;
    record.setPictureSlot(slot, value);
}

void setSlotPath(ItemRecord& record, int slot, const QString& path)
{
    PictureSlot value = record.pictureSlot(slot);
    value.path = path;
    record.setPictureSlot(slot, value);
}

// Embeds the slot's picture: flag True and the file's bytes; the path field is left alone.
bool embedSlot(ItemWrite& write, int slot, const PictureChoice& choice, QString* error)
{
    // Read before anything is changed, so a picture that cannot be read leaves both the record and
    // the field set as they were.
    std::optional<EmbeddedPicture> picture = readPictureToEmbed(choice.path, error);
    if (!picture)
        return false;
    setSlotFlag(write.record, slot, true);
    setSlotPicture(write.record, slot, picture->bytes);
    write.fields.insert(kSlotFields[slot].embedded);
    write.fields.insert(kSlotFields[slot].picture);
    return true;
}

// Links the slot to a file: flag False and the path as typed; the stored picture is left alone.
void linkSlot(ItemWrite& write, int slot, const PictureChoice& choice)
{
    // Nothing here can fail: the file is not opened or looked for, so a path to a missing file, or
    // an empty one, is stored like any other.
    setSlotFlag(write.record, slot, false);
    setSlotPath(write.record, slot, choice.path);
    write.fields.insert(kSlotFields[slot].embedded);
    write.fields.insert(kSlotFields[slot].path);
}

// Text, system info and time items share the same row fields, each filled from its own group of
// dialog values. The last branch takes whatever is neither Text nor SystemInfo; the callers come
// here only for the three text types, so that means TimeDate.
void writeTextFields(ItemWrite& write, const ItemDialogValues& values)
{
    ItemRecord& r = write.record;
    if (values.type == ItemType::Text) {
        r.itmString = trimSpaces(values.text);
        r.itmFont = composeFontSpec(values.textFont);
        r.itmTextColor = composeColourText(values.textColour);
        r.itmHTextColor = composeColourText(values.hiliteColour);
        write.fields |= {ItemField::ItmString, ItemField::ItmFont, ItemField::ItmTextColor, ItemField::ItmHTextColor};
    } else if (values.type == ItemType::SystemInfo) {
        r.itmString = trimSpaces(values.systemPattern);
        r.itmFont = composeFontSpec(values.systemFont);
        r.itmTextColor = composeColourText(values.systemColour);
        r.itmHTextColor = composeColourText(values.systemHiliteColour);
        write.fields |= {ItemField::ItmString, ItemField::ItmFont, ItemField::ItmTextColor, ItemField::ItmHTextColor};
    } else {
        // The format is stored untrimmed, unlike the text and the pattern above. A time item has
        // no highlight colour in the dialog, so ItmHTextColor stays out of the set and an edited
        // row keeps the one it had.
        r.itmString = values.format;
        r.itmFont = composeFontSpec(values.timeFont);
        r.itmTextColor = composeColourText(values.timeColour);
        write.fields |= {ItemField::ItmString, ItemField::ItmFont, ItemField::ItmTextColor};
    }
}

void writeActionFields(ItemWrite& write, const ItemDialogValues& values)
{
    // With an unknown list entry no action field enters the set, so an edited row keeps its old
    // action.
    const std::optional<ItemAction> action = selectedAction(values);
    if (!action)
        return;
    ItemRecord& r = write.record;
    r.itmAction = qint16(*action);
    write.fields.insert(ItemField::ItmAction);
    switch (*action) {
    case ItemAction::Launch:
        // Written exactly as typed: the runtime hands them to the shell layer unchanged.
        r.itmLaunchPath = values.launchPath;
        r.itmLaunchParams = values.launchParams;
        r.itmLaunchStyle = values.runStyle;
        write.fields |= {ItemField::ItmLaunchPath, ItemField::ItmLaunchParams, ItemField::ItmLaunchStyle};
        break;
    case ItemAction::OpenScene:
    case ItemAction::SwitchScene:
        // The scene file shares ItmLaunchPath with the program path of Launch. The parameters and
        // the run style are not in the set, so an edited row that used to launch something still
        // holds them.
        r.itmLaunchPath = values.sceneFile;
        write.fields.insert(ItemField::ItmLaunchPath);
        break;
    // The remaining actions take no argument, so the action code alone is written.
    default:
        break;
    }
}

// Rounds to the nearest whole twip, halves away from zero, and gives nullopt if the result is
// outside the range. With an upper bound of 32767, a value of 32767.25 becomes 32767 and fits,
// while 32767.5 becomes 32768 and is refused.
std::optional<qint32> wholeTwips(float value, const IntegerRange& range)
{
    // NaN has to be caught here: it compares false with both bounds and would pass the range test
    // below.
    if (!std::isfinite(value))
        return std::nullopt;
    // A double holds each 32-bit whole number exactly and a float does not, so the comparison with
    // the bounds is done in double.
    const double rounded = std::round(double(value));
    if (rounded < double(range.min) || rounded > double(range.max))
        return std::nullopt;
    return qint32(rounded);
}

// Names a field as the start of a sentence for the user. An empty type compares unequal to both
// item types, which gives the general wording.
QString describe(ItemField field, std::optional<qint16> type)
{
    const bool animation = type == qint16(ItemType::Animation);
    switch (field) {
    case ItemField::ItmTooltip:
        return u"The tooltip"_s;
    case ItemField::ItmString:
        return type == qint16(ItemType::SystemInfo) ? u"The pattern"_s : u"The text"_s;
    case ItemField::ItmFont:
        return u"The font name"_s;
    case ItemField::ItmPath:
        return animation ? u"The inactive picture's path"_s : u"The picture's path"_s;
    case ItemField::ItmHPath:
        return u"The mouse-over picture's path"_s;
    case ItemField::ItmLPath:
        return u"The activate picture's path"_s;
    case ItemField::ItmLaunchPath:
        return u"The path to launch or load"_s;
    case ItemField::ItmLaunchParams:
        return u"The parameters"_s;
    default:
        // Fields without a phrase of their own, such as the colours, go by their name in the
        // schema.
        return QString::fromLatin1(fieldDef(field).name);
    }
}

qsizetype characters(const QString& text)
{
    // As the file counts them: a character outside the basic plane is one character.
    qsizetype count = 0;
    // QString counts UTF-16 units. Two letters and one emoji have a size() of 4 but count as 3
    // here, because the inner step skips the second half of the pair. Half a pair on its own
    // counts as one character.
    for (qsizetype i = 0; i < text.size(); ++i, ++count) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    return count;
}

// Gives a pointer into the record itself, so it must not outlive r. A field not listed gives
// nullptr, and checkTextLengths then skips it; a new text field therefore has to be added here to
// have its length checked.
const std::optional<QString>* textOf(const ItemRecord& r, ItemField field)
{
    switch (field) {
    case ItemField::ItmTooltip:
        return &r.itmTooltip;
    case ItemField::ItmPath:
        return &r.itmPath;
    case ItemField::ItmString:
        return &r.itmString;
    case ItemField::ItmHPath:
        return &r.itmHPath;
    case ItemField::ItmLPath:
        return &r.itmLPath;
    case ItemField::ItmTextColor:
        return &r.itmTextColor;
    case ItemField::ItmHTextColor:
        return &r.itmHTextColor;
    case ItemField::ItmFont:
        return &r.itmFont;
    case ItemField::ItmLaunchPath:
        return &r.itmLaunchPath;
    case ItemField::ItmLaunchParams:
        return &r.itmLaunchParams;
    default:
        return nullptr;
    }
}

} // namespace

// error must point to a string, since it is written without a null test.
std::optional<EmbeddedPicture> readPictureToEmbed(const QString& path, QString* error)
{
    // An embedded slot with an empty path stores an empty picture.
    if (path.isEmpty())
        return EmbeddedPicture{};
    // A first pass through the picture loader, so that a missing file or one that is not a picture
    // is reported in the loader's own words.
    const Picture checked = loadPictureFile(path);
    if (!checked.loaded()) {
        *error = checked.error + u'.';
        return std::nullopt;
    }
    // The bytes are stored as they are, so the file's own format and quality are kept.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"Cannot read the picture \"%1\": %2."_s.arg(path, file.errorString());
        return std::nullopt;
    }
    // This is a second reading of the file, which may have changed since the first. Decoding these
    // bytes again makes sure that the image handed back is the one the stored bytes hold.
    EmbeddedPicture picture{file.readAll(), {}};
    const Picture decoded = loadPictureBytes(picture.bytes);
    if (!decoded.loaded()) {
        *error = u"Cannot read the picture \"%1\": the file changed while it was read."_s.arg(path);
        return std::nullopt;
    }
    picture.image = decoded.image;
    return picture;
}

FontSpec fontSpecOf(const QFont& font)
{
    FontSpec fs;
    fs.name = font.family();
    fs.bold = font.bold();
    fs.italic = font.italic();
    // Qt gives -1 for the point size of a font set in pixels, so the pixel size is converted
    // instead: 16 pixels become 12 points. If neither is positive, the default size of FontSpec
    // stays.
    if (font.pointSizeF() > 0)
        fs.size = float(font.pointSizeF());
    else if (font.pixelSize() > 0)
        fs.size = float(font.pixelSize()) * 0.75f; // 96 pixels to the inch
    fs.strikethrough = font.strikeOut();
    fs.underline = font.underline();
    return fs;
}

std::optional<ItemAction> selectedAction(const ItemDialogValues& values)
{
    // The tab decides which of the two function lists is looked at; the other list's value is
    // ignored. An unknown entry breaks out of the inner switch and ends at nullopt, like an
    // unknown tab.
    switch (values.actionTab) {
    case 0:
        return ItemAction::Launch;
    case 1:
        switch (values.sceneFunction) {
        case 0:
            return ItemAction::OpenScene;
        case 1:
            return ItemAction::CloseScene;
        case 2:
            return ItemAction::SwitchScene;
        }
        break;
    case 2:
        switch (values.systemFunction) {
        case 0:
            return ItemAction::ExitDesktop;
        case 1:
            return ItemAction::ExitWindows;
        case 2:
            return ItemAction::ShowRunDialog;
        }
        break;
    }
    return std::nullopt;
}

std::optional<ItemWrite> newItemWrite(const ItemDialogValues& values, float x, float y, int formatVersion,
                                      QString* error)
{
    // The range of ItmLeft serves for both coordinates. An x of 40000 is refused in format 1,
    // whose 16 bits end at 32767, and accepted from format 2 on. The test comes first, so no
    // picture is read for an item that cannot be placed.
    const IntegerRange range = integerRange(fieldDef(ItemField::ItmLeft), formatVersion);
    const std::optional<qint32> left = wholeTwips(x, range);
    const std::optional<qint32> top = wholeTwips(y, range);
    if (!left || !top) {
        *error = u"The new item cannot be placed there: this scene file holds places from %1 to %2 twips only."_s
                     .arg(range.min)
                     .arg(range.max);
        return std::nullopt;
    }
    ItemWrite write;
    ItemRecord& r = write.record;
    r.itmType = qint16(values.type);
    r.itmLeft = *left;
    r.itmTop = *top;
    // Width and height enter the set here but get their values in the switch below, so each type's
    // case has to assign both.
    write.fields |=
        {ItemField::ItmType, ItemField::ItmLeft, ItemField::ItmTop, ItemField::ItmWidth, ItemField::ItmHeight};

    // In a new row a slot is either embedded (the path field stays Null) or linked (the picture stays Null).
    auto addSlot = [&](int slot, const PictureChoice& choice) {
        // A new row has no stored picture to keep, so unlike in an edit the placeholder is not
        // asked about: a checked box means that the path is read.
        if (choice.embed)
            return embedSlot(write, slot, choice, error);
        linkSlot(write, slot, choice);
        return true;
    };
    switch (values.type) {
    case ItemType::Hotspot:
        r.itmWidth = 1000;
        r.itmHeight = 1000;
        break;
    case ItemType::Picture:
        // A placeholder size: the design surface shows the picture's own size and the layout save writes it.
        r.itmWidth = 10;
        r.itmHeight = 10;
        // Only embedding can fail here, and embedSlot has then already filled in *error.
        if (!addSlot(0, values.picture))
            return std::nullopt;
        break;
    case ItemType::Animation:
        r.itmWidth = 10;
        r.itmHeight = 10;
        for (int slot = 0; slot < 3; ++slot) {
            if (!addSlot(slot, values.frames[size_t(slot)]))
                return std::nullopt;
        }
        break;
    case ItemType::Text:
    case ItemType::TimeDate:
    case ItemType::SystemInfo:
        r.itmWidth = 2200;
        r.itmHeight = 255;
        writeTextFields(write, values);
        break;
    }
    writeActionFields(write, values);
    r.itmTooltip = trimSpaces(values.tooltip);
    write.fields.insert(ItemField::ItmTooltip);
    // Checked last because the limit applies to the text as stored, after trimming and after fonts
    // and colours have been composed.
    if (const QString tooLong = checkTextLengths(write); !tooLong.isEmpty()) {
        *error = tooLong;
        return std::nullopt;
    }
    return write;
}

std::optional<ItemWrite> itemChangesWrite(const ItemDialogValues& values, QString* error)
{
    ItemWrite write;
    ItemRecord& r = write.record;
    // Unchecked: linked, the old embedded bytes stay in the row unused. Checked with a new path: the
    // new picture replaces the stored one and the path field keeps its value. Checked with the
    // placeholder: nothing changes.
    auto changeSlot = [&](int slot, const PictureChoice& choice) {
        // Three outcomes: linking and keeping the stored picture both end in true, and only
        // reading a new picture can fail.
        if (!choice.embed)
            linkSlot(write, slot, choice);
        else if (!choice.keepsStoredPicture())
            return embedSlot(write, slot, choice, error);
        return true;
    };
    switch (values.type) {
    // A hotspot has no fields of its own to edit, so just the action and the tooltip are written.
    case ItemType::Hotspot:
        break;
    case ItemType::Picture:
        if (!changeSlot(0, values.picture))
            return std::nullopt;
        break;
    case ItemType::Animation:
        // The type in the record also steers the wording of checkTextLengths, which then speaks of
        // "The inactive picture's path" for slot 0.
        r.itmType = qint16(ItemType::Animation);
        write.fields.insert(ItemField::ItmType);
        for (int slot = 0; slot < 3; ++slot) {
            if (!changeSlot(slot, values.frames[size_t(slot)]))
                return std::nullopt;
        }
        break;
    case ItemType::Text:
    case ItemType::TimeDate:
    case ItemType::SystemInfo:
        r.itmType = qint16(values.type);
        write.fields.insert(ItemField::ItmType);
        writeTextFields(write, values);
        break;
    }
    writeActionFields(write, values);
    r.itmTooltip = trimSpaces(values.tooltip);
    // In the set even when the box is empty, so that clearing the tooltip replaces the old one.
    write.fields.insert(ItemField::ItmTooltip);
    if (const QString tooLong = checkTextLengths(write); !tooLong.isEmpty()) {
        *error = tooLong;
        return std::nullopt;
    }
    return write;
}

std::array<bool, 3> changedPictureSlots(const ItemDialogValues& values, const std::array<PictureSlot, 3>& loaded)
{
    auto changed = [&](int slot, const PictureChoice& choice) {
        // Judged by the path box alone: choosing a file counts as a change even if it holds the
        // same picture as the one stored.
        if (choice.embed)
            return !choice.keepsStoredPicture();
        const PictureSlot& before = loaded[size_t(slot)];
        // A Null path counts as an empty one, so a linked slot loaded without a path and still
        // showing an empty box is unchanged.
        return before.isEmbedded() || before.path.value_or(QString()) != choice.path;
    };
    switch (values.type) {
    case ItemType::Picture:
        return {changed(0, values.picture), false, false};
    case ItemType::Animation:
        return {changed(0, values.frames[0]), changed(1, values.frames[1]), changed(2, values.frames[2])};
    default:
        return {};
    }
}

QString checkTextLengths(const ItemWrite& write)
{
    // Reports the first text that is too long, in the order of the ItemField values, which have to
    // run from 0 without gaps. Fields outside the set are passed over, since they will not be
    // written.
    for (int i = 0; i < kItemFieldCount; ++i) {
        const auto field = ItemField(i);
        if (!write.fields.contains(field))
            continue;
        const std::optional<QString>* text = textOf(write.record, field);
        const FieldDef& def = fieldDef(field);
        // Skips fields that textOf does not know, Null values, and columns that the schema does
        // not define as Text.
        if (!text || !*text || def.type != FieldType::Text)
            continue;
        // A text of exactly the allowed size fits: with a size of 50, 50 characters pass and 51
        // are refused.
        if (characters(**text) > def.size)
            return u"%1 is longer than %2 characters. Please shorten it."_s.arg(describe(field, write.record.itmType))
                .arg(def.size);
    }
    return QString();
}

} // namespace zem
