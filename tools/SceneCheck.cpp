#include "tools/SceneCheck.h"

#include "platform/graphics/PictureLoader.h"
#include "scene/ColourText.h"
#include "scene/FontSpec.h"
#include "scene/SceneReader.h"
#include "scene/SceneStore.h"
#include "scene/SceneTypes.h"

using namespace Qt::StringLiterals;

namespace zem {

namespace {

const char* const kSlotPictures[] = {"ItmPicture", "ItmHPicture", "ItmLPicture"};
const char* const kSlotPaths[] = {"ItmPath", "ItmHPath", "ItmLPath"};

// A picture slot as it is shown: embedded bytes when the flag is True, else the file the path names.
// Null or empty means no picture, which is not a problem.
void checkSlot(const PictureSlot& slot, const QString& where, const char* pictureField, const char* pathField,
               QStringList* problems)
{
    if (slot.isEmbedded()) {
        if (!slot.picture || slot.picture->isEmpty())
            return;
        const Picture picture = loadPictureBytes(*slot.picture);
        if (picture.failed())
            problems->append(u"%1: the embedded picture in %2 cannot be shown: %3"_s.arg(
                where, QLatin1String(pictureField), picture.error));
        return;
    }
    if (!slot.path || slot.path->isEmpty())
        return;
    const Picture picture = loadPictureFile(*slot.path);
    if (picture.failed())
        problems->append(u"%1: %2 \"%3\" names no readable picture: %4"_s.arg(where, QLatin1String(pathField),
                                                                              *slot.path, picture.error));
}

template<typename Field>
void listMalformed(FieldSet<Field> malformed, int count, const QString& where, QStringList* problems)
{
    for (int i = 0; i < count; ++i) {
        const auto field = static_cast<Field>(i);
        if (malformed.contains(field))
            problems->append(u"%1: %2 holds a value of the wrong type or out of range."_s.arg(
                where, QLatin1String(fieldDef(field).name)));
    }
}

// Colour and font texts the readers cannot parse; they show the default instead. Empty is the default.
void checkColour(const std::optional<QString>& text, const QString& where, const char* field, QStringList* problems)
{
    if (text && !text->isEmpty() && !parseColourText(*text))
        problems->append(
            u"%1: %2 \"%3\" is no colour; the default colour is shown."_s.arg(where, QLatin1String(field), *text));
}

void checkFont(const std::optional<QString>& text, const QString& where, QStringList* problems)
{
    QString why;
    if (text && !text->isEmpty() && !parseFontSpec(*text, &why))
        problems->append(u"%1: ItmFont cannot be used, so the default font is shown: %2"_s.arg(where, why));
}

} // namespace

QStringList checkScene(const QString& path)
{
    QStringList problems;
    QString error;
    std::unique_ptr<SceneReader> reader = openSceneForReading(path, &error);
    if (!reader)
        return error.split(u'\n');

    if (auto* store = dynamic_cast<SceneStore*>(reader.get())) {
        QStringList damage;
        if (!store->quickCheck(&damage, &error))
            problems.append(error);
        for (const QString& line : damage)
            problems.append(u"Database check: %1"_s.arg(line));
    }

    if (const std::optional<GlobalRecord> global = reader->readGlobal(&error)) {
        listMalformed(global->malformed, kGlobalFieldCount, u"Global"_s, &problems);
        checkSlot(global->background(), u"Background"_s, "BGPic", "BGPath", &problems);
        checkColour(global->bgColor, u"Global"_s, "BGColor", &problems);
    } else {
        problems.append(error);
    }

    std::vector<ItemRecord> items;
    if (!reader->readItems(&items, &error)) {
        problems.append(error);
        return problems;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ItemRecord& item = items[i];
        const QString where = item.malformed.contains(ItemField::Key)
                                  ? u"Item %1 in key order (its Key is unusable)"_s.arg(i + 1)
                                  : u"Item with Key %1"_s.arg(item.key);
        listMalformed(item.malformed, kItemFieldCount, where, &problems);
        // Only the shownSlots the item shows: a Picture its first, an Animation all three.
        int shownSlots = 0;
        if (item.itmType == qint16(ItemType::Picture))
            shownSlots = 1;
        else if (item.itmType == qint16(ItemType::Animation))
            shownSlots = 3;
        for (int slot = 0; slot < shownSlots; ++slot)
            checkSlot(item.pictureSlot(slot), where, kSlotPictures[slot], kSlotPaths[slot], &problems);
        if (item.itmType == qint16(ItemType::Text) || item.itmType == qint16(ItemType::TimeDate)) {
            checkColour(item.itmTextColor, where, "ItmTextColor", &problems);
            checkColour(item.itmHTextColor, where, "ItmHTextColor", &problems);
            checkFont(item.itmFont, where, &problems);
        }
    }
    return problems;
}

} // namespace zem
