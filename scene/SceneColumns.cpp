/*
 * Maps the columns of the Global and Items tables to record members, so that reading, binding and
 * checking share one table per record. Each table lists member pointers in stored column order,
 * and a field's enum value is the index into it, into the field definitions and, on reading, into
 * the row. std::visit then picks the code for the member's type. Reading marks bad values as
 * malformed and carries on, while the limit checks stop at the first field that cannot be stored
 * and return the reason.
 */
#include "scene/SceneColumns.h"

#include "scene/SceneFieldValue.h"
#include "scene/SceneTypes.h"

#include "scene/SqliteStatement.h"

#include <sqlite3.h>

#include <array>
#include <limits>
#include <variant>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// A variant of member pointers, so members of different types can sit in one array.
template<typename R> using Member = RecordMember<R>;

// Record members in the stored order of the columns.
const std::array<Member<GlobalRecord>, kGlobalFieldCount> kGlobalMembers{
    &GlobalRecord::sceneInfo, &GlobalRecord::bgEmbedded, &GlobalRecord::bgPic,       &GlobalRecord::sceneTop,
    &GlobalRecord::sceneLeft, &GlobalRecord::sceneWidth, &GlobalRecord::sceneHeight, &GlobalRecord::bgColor,
    &GlobalRecord::bgPath,    &GlobalRecord::newKey,
};

// The order here is the mapping itself: swapping two entries of the same type would still compile
// but would read and write each column into the other's member.
const std::array<Member<ItemRecord>, kItemFieldCount> kItemMembers{
    &ItemRecord::itmTop,
    &ItemRecord::itmLeft,
    &ItemRecord::itmWidth,
    &ItemRecord::itmHeight,
    &ItemRecord::key,
    &ItemRecord::itmTooltip,
    &ItemRecord::itmType,
    &ItemRecord::itmAction,
    &ItemRecord::itmPicEmbedded,
    &ItemRecord::itmPicture,
    &ItemRecord::itmPath,
    &ItemRecord::itmString,
    &ItemRecord::itmHPicEmbedded,
    &ItemRecord::itmHPicture,
    &ItemRecord::itmHPath,
    &ItemRecord::itmLPicEmbedded,
    &ItemRecord::itmLPicture,
    &ItemRecord::itmLPath,
    &ItemRecord::itmTextColor,
    &ItemRecord::itmHTextColor,
    &ItemRecord::itmFont,
    &ItemRecord::itmLaunchPath,
    &ItemRecord::itmLaunchParams,
    &ItemRecord::itmLaunchStyle,
    &ItemRecord::itmPassword,
};

// Null is a legitimate empty field and Malformed a value that cannot be used, so readRow can leave
// both unset yet record only the second.
enum class Cell { Null, Value, Malformed };

// The value is compared with the range as 64 bits, before the caller narrows it, so 70000 in a
// 16-bit field is caught instead of wrapping to 4464. Text and REAL values are malformed even when
// they look like whole numbers. out may be written on Malformed too, so use it only after Value.
Cell readCell(const SqliteStatement& row, int column, const IntegerRange& range, qint64* out)
{
    switch (row.columnType(column)) {
    case SQLITE_NULL:
        return Cell::Null;
    case SQLITE_INTEGER:
        *out = row.columnInt(column);
        return range.contains(*out) ? Cell::Value : Cell::Malformed;
    default:
        return Cell::Malformed;
    }
}

// Any non-zero integer is true, so both -1, which bindValue writes, and 1 are taken.
Cell readCell(const SqliteStatement& row, int column, bool* out)
{
    switch (row.columnType(column)) {
    case SQLITE_NULL:
        return Cell::Null;
    case SQLITE_INTEGER:
        *out = row.columnInt(column) != 0;
        return Cell::Value;
    default:
        return Cell::Malformed;
    }
}

// The size is tested before the text is fetched, so an oversized value is not turned into a
// QString.
Cell readCell(const SqliteStatement& row, int column, QString* out)
{
    switch (row.columnType(column)) {
    case SQLITE_NULL:
        return Cell::Null;
    case SQLITE_BLOB:
        return Cell::Malformed;
    default: // TEXT, or a number another tool stored in a text column: its decimal text
        if (row.columnBytes(column) > kMaxValueBytes)
            return Cell::Malformed;
        *out = row.columnText(column);
        return Cell::Value;
    }
}

// Only a BLOB counts as bytes here; text in such a column is malformed, not converted.
Cell readCell(const SqliteStatement& row, int column, QByteArray* out)
{
    switch (row.columnType(column)) {
    case SQLITE_NULL:
        return Cell::Null;
    case SQLITE_BLOB:
        if (row.columnBytes(column) > kMaxValueBytes)
            return Cell::Malformed;
        *out = row.columnBlob(column);
        return Cell::Value;
    default:
        return Cell::Malformed;
    }
}

// Reads column i into member i, so the row must come from a SELECT that lists the columns in
// stored order, as the column list functions give them. Field cannot be deduced from the
// arguments, which is why callers name it along with R.
template<typename R, typename Field, std::size_t N>
R readRow(const SqliteStatement& row, const std::array<Member<R>, N>& members, std::span<const FieldDef> defs,
          int formatVersion)
{
    R record;
    for (std::size_t i = 0; i < N; ++i) {
        const int column = int(i);
        std::visit(
            [&](auto member) {
                using M = std::remove_reference_t<decltype(record.*member)>;
                Cell cell = Cell::Null;
                // The plain qint32 case has to be tested first: it has no value_type, which the
                // later branches use.
                if constexpr (std::is_same_v<M, qint32>) {
                    // Key: required, so Null is as bad as a wrong type.
                    qint64 value = 0;
                    cell = readCell(row, column, integerRange(defs[i], formatVersion), &value);
                    // A plain integer has no empty state, so 0 stands in when the cell is
                    // unusable; the malformed set tells this from a stored 0.
                    record.*member = cell == Cell::Value ? qint32(value) : 0;
                    if (cell == Cell::Null)
                        cell = Cell::Malformed;
                } else if constexpr (std::is_integral_v<typename M::value_type> &&
                                     !std::is_same_v<typename M::value_type, bool>) {
                    // Read at full width, then narrowed only once the range check has passed.
                    qint64 value = 0;
                    cell = readCell(row, column, integerRange(defs[i], formatVersion), &value);
                    if (cell == Cell::Value)
                        record.*member = static_cast<typename M::value_type>(value);
                } else {
                    // Text, flags and bytes arrive here, and the type of value selects the
                    // readCell overload.
                    typename M::value_type value{};
                    cell = readCell(row, column, &value);
                    if (cell == Cell::Value)
                        record.*member = std::move(value);
                }
                // A malformed cell does not end the loop, so the other fields of a damaged row are
                // still read.
                if (cell == Cell::Malformed)
                    record.malformed.insert(static_cast<Field>(i));
            },
            members[i]);
    }
    return record;
}

// One overload per member type, so bindMember can pass whatever the member pointer yields. An
// unset optional becomes NULL, which keeps it distinct from empty text, zero and False.
bool bindValue(SqliteStatement& s, int index, const std::optional<QString>& v)
{
    return v ? s.bindText(index, *v) : s.bindNull(index);
}
bool bindValue(SqliteStatement& s, int index, const std::optional<bool>& v)
{
    // True is stored as -1 and False as 0; readCell takes any non-zero integer as true, so both
    // read back.
    return v ? s.bindInt(index, *v ? -1 : 0) : s.bindNull(index);
}
bool bindValue(SqliteStatement& s, int index, const std::optional<QByteArray>& v)
{
    return v ? s.bindBlob(index, *v) : s.bindNull(index);
}
bool bindValue(SqliteStatement& s, int index, const std::optional<qint16>& v)
{
    return v ? s.bindInt(index, *v) : s.bindNull(index);
}
bool bindValue(SqliteStatement& s, int index, const std::optional<qint32>& v)
{
    return v ? s.bindInt(index, *v) : s.bindNull(index);
}
// For a plain integer member, which always has a value and is therefore never bound as NULL.
bool bindValue(SqliteStatement& s, int index, qint32 v)
{
    return s.bindInt(index, v);
}

template<typename R> bool bindMember(SqliteStatement& statement, int index, const R& record, const Member<R>& member)
{
    return std::visit([&](auto m) { return bindValue(statement, index, record.*m); }, member);
}

// Gives the address of the optional inside the record, valid only as long as the record, or null
// when the member is not a text.
template<typename R> const std::optional<QString>* textMember(const R& record, const Member<R>& member)
{
    if (const auto* m = std::get_if<std::optional<QString> R::*>(&member))
        return &(record.*(*m));
    return nullptr;
}

// N comes from the member table's count, so defs must hold at least that many entries in the same
// order.
template<std::size_t N> QByteArray columnList(std::span<const FieldDef> defs)
{
    QByteArray list;
    for (std::size_t i = 0; i < N; ++i) {
        if (i)
            list += ", ";
        list += defs[i].name;
    }
    return list;
}

QString textTooLong(const FieldDef& def)
{
    return u"%1 is longer than %2 characters."_s.arg(QLatin1String(def.name)).arg(def.size);
}

QString valueTooBig(const FieldDef& def, const QString& row, qint64 bytes)
{
    return u"%1 of %2 holds %3 bytes; a field holds at most %4 bytes (%5 MiB)."_s.arg(QLatin1String(def.name), row)
        .arg(bytes)
        .arg(kMaxValueBytes)
        .arg(kMaxValueBytes / (1024 * 1024));
}

// Whether one field's value fits the file, checked here too because a file written by another tool
// may have no constraints. Empty when it does, else why not.
template<typename R>
QString checkValue(const R& record, const Member<R>& member, const FieldDef& def, int formatVersion, const QString& row)
{
    // Each member type gets its own branch: texts are checked for length and bytes, blobs for
    // bytes, optional integers for range. Flags and plain integers fall through to the last branch
    // and pass unchecked. Unset values pass in every branch.
    return std::visit(
        [&](auto m) -> QString {
            const auto& value = record.*m;
            using M = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<M, std::optional<QString>>) {
                if (!value)
                    return {};
                // The character limit applies to Text fields only; a text member of another field
                // type is held just to the byte limit below.
                if (def.type == FieldType::Text && characterCount(*value) > def.size)
                    return textTooLong(def);
                // Four bytes per character at most in UTF-8: only long texts need encoding to tell.
                if (value->size() > kMaxValueBytes / 4) {
                    const qint64 bytes = value->toUtf8().size();
                    if (bytes > kMaxValueBytes)
                        return valueTooBig(def, row, bytes);
                }
                return {};
            } else if constexpr (std::is_same_v<M, std::optional<QByteArray>>) {
                if (value && value->size() > kMaxValueBytes)
                    return valueTooBig(def, row, value->size());
                return {};
            } else if constexpr (std::is_same_v<M, std::optional<qint16>> || std::is_same_v<M, std::optional<qint32>>) {
                // The range depends on the format, so pass the version of the file that will hold
                // the value.
                const IntegerRange range = integerRange(def, formatVersion);
                if (value && !range.contains(*value))
                    return u"%1 of %2 is %3, outside %4 to %5."_s.arg(QLatin1String(def.name), row)
                        .arg(*value)
                        .arg(range.min)
                        .arg(range.max);
                return {};
            } else {
                return {};
            }
        },
        member);
}

FieldValue valueOf(const std::optional<QString>& v)
{
    return v ? FieldValue(*v) : FieldValue();
}
FieldValue valueOf(const std::optional<bool>& v)
{
    return v ? FieldValue(*v) : FieldValue();
}
FieldValue valueOf(const std::optional<QByteArray>& v)
{
    return v ? FieldValue(*v) : FieldValue();
}
// Both integer widths are widened to qint64, so callers of fieldValue meet a single integer type.
FieldValue valueOf(const std::optional<qint16>& v)
{
    return v ? FieldValue(qint64(*v)) : FieldValue();
}
FieldValue valueOf(const std::optional<qint32>& v)
{
    return v ? FieldValue(qint64(*v)) : FieldValue();
}
FieldValue valueOf(qint32 v)
{
    return FieldValue(qint64(v));
}

} // namespace

const std::array<RecordMember<GlobalRecord>, kGlobalFieldCount>& globalMembers()
{
    return kGlobalMembers;
}

const std::array<RecordMember<ItemRecord>, kItemFieldCount>& itemMembers()
{
    return kItemMembers;
}

// The enum value indexes the table without a bounds check, so field must be a real column and not
// a count or a marker.
FieldValue fieldValue(const GlobalRecord& record, GlobalField field)
{
    return std::visit([&](auto m) { return valueOf(record.*m); }, kGlobalMembers[std::size_t(field)]);
}

FieldValue fieldValue(const ItemRecord& record, ItemField field)
{
    return std::visit([&](auto m) { return valueOf(record.*m); }, kItemMembers[std::size_t(field)]);
}

// Starts from the UTF-16 length and takes one off for each surrogate pair: "a" followed by an
// emoji has size 3 and counts as 2. A lone surrogate counts as one.
qsizetype characterCount(const QString& text)
{
    qsizetype count = text.size();
    // Stopping one short keeps at(i + 1) inside the text; empty and one-unit texts skip the loop.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate()) {
            --count;
            // Steps over the low half, which has been counted with its pair.
            ++i;
        }
    }
    return count;
}

QByteArray globalColumnList()
{
    return columnList<kGlobalFieldCount>(globalFieldDefs());
}

QByteArray itemColumnList()
{
    return columnList<kItemFieldCount>(itemFieldDefs());
}

GlobalRecord readGlobalRow(const SqliteStatement& row, int formatVersion)
{
    return readRow<GlobalRecord, GlobalField>(row, kGlobalMembers, globalFieldDefs(), formatVersion);
}

ItemRecord readItemRow(const SqliteStatement& row, int formatVersion)
{
    return readRow<ItemRecord, ItemField>(row, kItemMembers, itemFieldDefs(), formatVersion);
}

bool bindGlobalField(SqliteStatement& statement, int index, const GlobalRecord& record, GlobalField field)
{
    return bindMember(statement, index, record, kGlobalMembers[std::size_t(field)]);
}

bool bindItemField(SqliteStatement& statement, int index, const ItemRecord& record, ItemField field)
{
    return bindMember(statement, index, record, kItemMembers[std::size_t(field)]);
}

// Goes through the fields in stored order and returns the first reason found, so one call may not
// report every problem. Fields outside the given set are not looked at, even when their values
// break a limit.
QString checkGlobalLimits(const GlobalRecord& record, GlobalFields fields, int formatVersion)
{
    for (int i = 0; i < kGlobalFieldCount; ++i) {
        const auto field = static_cast<GlobalField>(i);
        if (!fields.contains(field))
            continue;
        const FieldDef& def = fieldDef(field);
        const Member<GlobalRecord>& member = kGlobalMembers[std::size_t(i)];
        if (field == GlobalField::SceneInfo) {
            // textMember returns null for other member types, so the dereference below relies on
            // SceneInfo staying an optional QString in the table.
            const std::optional<QString>* text = textMember(record, member);
            if (*text && (*text)->isEmpty())
                return u"SceneInfo cannot hold empty text; it holds some text or nothing (Null)."_s;
        }
        if (const QString why = checkValue(record, member, def, formatVersion, u"the Global row"_s); !why.isEmpty())
            return why;
    }
    return {};
}

// key only names the row in the messages; it is not compared with record.key.
QString checkItemLimits(const ItemRecord& record, ItemFields fields, int formatVersion, qint32 key)
{
    // Tested ahead of the loop, so this message with its advice to upgrade is returned before any
    // general range message. An unset type passes.
    if (fields.contains(ItemField::ItmType) && record.itmType && !itemTypeFitsFormat(*record.itmType, formatVersion))
        return u"ItmType of the Items row with Key %1 is %2 (System Info), which a scene file of format %3 cannot "
               "hold; upgrade it to format %4 first."_s.arg(key)
                   .arg(*record.itmType)
                   .arg(formatVersion)
                   .arg(kSystemInfoFormatVersion);
    for (int i = 0; i < kItemFieldCount; ++i) {
        const auto field = static_cast<ItemField>(i);
        if (!fields.contains(field))
            continue;
        if (const QString why = checkValue(record, kItemMembers[std::size_t(i)], fieldDef(field), formatVersion,
                                           u"the Items row with Key %1"_s.arg(key));
            !why.isEmpty())
            return why;
    }
    return {};
}

} // namespace zem
