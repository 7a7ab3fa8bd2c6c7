/*
 * Holds the column layout of the two scene tables as constant arrays and answers questions about
 * it: a column's definition by enum value, its enum value by name, and the whole numbers it may
 * hold in a given format. Array position is the link between all of these, since enum values are
 * cast to indexes and indexes back to enum values. Nothing here changes at run time.
 */
#include "scene/SceneSchema.h"

#include <QString>

#include <array>
#include <limits>

namespace zem {

namespace {

// Keep the rows in GlobalField order: SceneLeft has value 4 and must be the fifth row. A surplus
// row fails to compile, but a missing one leaves a last entry with a null name.
constexpr std::array<FieldDef, kGlobalFieldCount> kGlobalFields{{
    {"SceneInfo", FieldType::Memo, 0, false},
    {"BGEmbedded", FieldType::Boolean, 0, false},
    {"BGPic", FieldType::LongBinary, 0, false},
    {"SceneTop", FieldType::Integer, 0, false, true},
    {"SceneLeft", FieldType::Integer, 0, false, true},
    {"SceneWidth", FieldType::Integer, 0, false, true},
    {"SceneHeight", FieldType::Integer, 0, false, true},
    {"BGColor", FieldType::Text, 20, false},
    {"BGPath", FieldType::Text, 255, false},
    {"NewKey", FieldType::Long, 0, false},
}};

constexpr std::array<FieldDef, kItemFieldCount> kItemFields{{
    {"ItmTop", FieldType::Integer, 0, false, true},
    {"ItmLeft", FieldType::Integer, 0, false, true},
    {"ItmWidth", FieldType::Integer, 0, false, true},
    {"ItmHeight", FieldType::Integer, 0, false, true},
    {"Key", FieldType::Long, 0, true},
    {"ItmTooltip", FieldType::Text, 255, false},
    {"ItmType", FieldType::Integer, 0, false},
    {"ItmAction", FieldType::Integer, 0, false},
    {"ItmPicEmbedded", FieldType::Boolean, 0, false},
    {"ItmPicture", FieldType::LongBinary, 0, false},
    {"ItmPath", FieldType::Text, 255, false},
    {"ItmString", FieldType::Text, 255, false},
    {"ItmHPicEmbedded", FieldType::Boolean, 0, false},
    {"ItmHPicture", FieldType::LongBinary, 0, false},
    {"ItmHPath", FieldType::Text, 255, false},
    {"ItmLPicEmbedded", FieldType::Boolean, 0, false},
    {"ItmLPicture", FieldType::LongBinary, 0, false},
    {"ItmLPath", FieldType::Text, 255, false},
    {"ItmTextColor", FieldType::Text, 20, false},
    {"ItmHTextColor", FieldType::Text, 20, false},
    {"ItmFont", FieldType::Text, 255, false},
    {"ItmLaunchPath", FieldType::Text, 255, false},
    {"ItmLaunchParams", FieldType::Text, 255, false},
    {"ItmLaunchStyle", FieldType::Integer, 0, false},
    {"ItmPassword", FieldType::Text, 50, false},
}};

// The index of the first match is cast to Field, so "ITMTOOLTIP" matches entry 5 and gives
// ItemField::ItmTooltip.
template<typename Field, std::size_t N>
std::optional<Field> byName(const std::array<FieldDef, N>& defs, QStringView name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (name.compare(QLatin1String(defs[i].name), Qt::CaseInsensitive) == 0)
            return static_cast<Field>(i);
    }
    return std::nullopt;
}

} // namespace

IntegerRange integerRange(const FieldDef& def, int formatVersion)
{
    switch (def.type) {
    case FieldType::Boolean:
        // Only -1 and 0 are in range, so a stored 1 is not.
        return {-1, 0};
    case FieldType::Integer:
        // A position of 40000 passes in format 2 but not in format 1, while ItmType stops at 32767
        // in both.
        if (def.geometry && formatVersion >= 2)
            return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
        return {std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()};
    case FieldType::Long:
        return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    default:
        // With min above max the range is empty, so contains() is false for every number.
        return {0, -1};
    }
}

std::span<const FieldDef> globalFieldDefs()
{
    // The span views a static array, so it stays valid for the whole run.
    return kGlobalFields;
}

std::span<const FieldDef> itemFieldDefs()
{
    return kItemFields;
}

const FieldDef& fieldDef(GlobalField field)
{
    // The index is not checked, so field must be a declared enumerator.
    return kGlobalFields[static_cast<std::size_t>(field)];
}

const FieldDef& fieldDef(ItemField field)
{
    return kItemFields[static_cast<std::size_t>(field)];
}

std::optional<GlobalField> globalFieldByName(QStringView name)
{
    return byName<GlobalField>(kGlobalFields, name);
}

std::optional<ItemField> itemFieldByName(QStringView name)
{
    return byName<ItemField>(kItemFields, name);
}

} // namespace zem
