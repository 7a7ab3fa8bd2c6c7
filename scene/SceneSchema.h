#pragma once

#include <QStringView>

#include <optional>
#include <span>

namespace zem {

enum class FieldType { Boolean, Integer, Long, Text, LongBinary, Memo };

struct FieldDef {
    const char* name; // spelling used when the file is created
    FieldType type;
    int size;              // characters for Text, 0 otherwise
    bool required;         // only Items.Key
    bool geometry = false; // a position or size: an Integer of 16 bits in format 1, of 32 bits from format 2
};

// The range of whole numbers a Boolean, Integer or Long field holds in a file of the given format.
struct IntegerRange {
    qint64 min;
    qint64 max;
    bool contains(qint64 value) const { return value >= min && value <= max; }
};
IntegerRange integerRange(const FieldDef& def, int formatVersion);

// The largest value (text in UTF-8, or bytes) one field may hold. SQLite's own limit is set to room
// for a whole row of such values.
inline constexpr qint64 kMaxValueBytes = 64 * 1024 * 1024;

// Columns of Global and Items, in stored order. The enum value is the column's position.
enum class GlobalField : int {
    SceneInfo,
    BGEmbedded,
    BGPic,
    SceneTop,
    SceneLeft,
    SceneWidth,
    SceneHeight,
    BGColor,
    BGPath,
    NewKey,
};
inline constexpr int kGlobalFieldCount = 10;

enum class ItemField : int {
    ItmTop,
    ItmLeft,
    ItmWidth,
    ItmHeight,
    Key,
    ItmTooltip,
    ItmType,
    ItmAction,
    ItmPicEmbedded,
    ItmPicture,
    ItmPath,
    ItmString,
    ItmHPicEmbedded,
    ItmHPicture,
    ItmHPath,
    ItmLPicEmbedded,
    ItmLPicture,
    ItmLPath,
    ItmTextColor,
    ItmHTextColor,
    ItmFont,
    ItmLaunchPath,
    ItmLaunchParams,
    ItmLaunchStyle,
    ItmPassword,
};
inline constexpr int kItemFieldCount = 25;

std::span<const FieldDef> globalFieldDefs();
std::span<const FieldDef> itemFieldDefs();
const FieldDef& fieldDef(GlobalField field);
const FieldDef& fieldDef(ItemField field);

// Field lookup by name ignores letter case, so "itmleft" and "ITMLEFT" both find ItmLeft.
std::optional<GlobalField> globalFieldByName(QStringView name);
std::optional<ItemField> itemFieldByName(QStringView name);

// A set of fields of one table, used for "which fields to write" and "which fields were malformed".
template<typename Field> class FieldSet {
public:
    constexpr FieldSet() = default;
    constexpr FieldSet(std::initializer_list<Field> fields)
    {
        for (Field f : fields)
            insert(f);
    }
    constexpr void insert(Field f) { m_bits |= bit(f); }
    constexpr void remove(Field f) { m_bits &= ~bit(f); }
    constexpr bool contains(Field f) const { return (m_bits & bit(f)) != 0; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr FieldSet operator|(FieldSet o) const { return fromBits(m_bits | o.m_bits); }
    constexpr FieldSet& operator|=(FieldSet o)
    {
        m_bits |= o.m_bits;
        return *this;
    }
    constexpr bool operator==(const FieldSet&) const = default;
    constexpr quint32 bits() const { return m_bits; }

private:
    static constexpr quint32 bit(Field f) { return quint32(1) << static_cast<int>(f); }
    static constexpr FieldSet fromBits(quint32 b)
    {
        FieldSet s;
        s.m_bits = b;
        return s;
    }
    quint32 m_bits = 0;
};

using GlobalFields = FieldSet<GlobalField>;
using ItemFields = FieldSet<ItemField>;

} // namespace zem
