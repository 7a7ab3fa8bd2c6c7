#include "scene/SceneColumns.h"

#include "scene/SceneFieldValue.h"

#include "scene/SqliteStatement.h"

#include <sqlite3.h>

#include <array>
#include <limits>
#include <variant>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

template<typename R>
using Member = std::variant<std::optional<QString> R::*, std::optional<bool> R::*, std::optional<QByteArray> R::*,
                            std::optional<qint16> R::*, std::optional<qint32> R::*, qint32 R::*>;

// Record members in the stored order of the columns.
const std::array<Member<GlobalRecord>, kGlobalFieldCount> kGlobalMembers{
    &GlobalRecord::sceneInfo, &GlobalRecord::bgEmbedded, &GlobalRecord::bgPic,       &GlobalRecord::sceneTop,
    &GlobalRecord::sceneLeft, &GlobalRecord::sceneWidth, &GlobalRecord::sceneHeight, &GlobalRecord::bgColor,
    &GlobalRecord::bgPath,    &GlobalRecord::newKey,
};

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

enum class Cell { Null, Value, Malformed };

template<typename Int> Cell readInteger(const SqliteStatement& row, int column, Int* out)
{
    switch (row.columnType(column)) {
    case SQLITE_NULL:
        return Cell::Null;
    case SQLITE_INTEGER: {
        const qint64 value = row.columnInt(column);
        if (value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max())
            return Cell::Malformed;
        *out = static_cast<Int>(value);
        return Cell::Value;
    }
    default:
        return Cell::Malformed;
    }
}

Cell readCell(const SqliteStatement& row, int column, qint16* out)
{
    return readInteger(row, column, out);
}

Cell readCell(const SqliteStatement& row, int column, qint32* out)
{
    return readInteger(row, column, out);
}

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

Cell readCell(const SqliteStatement& row, int column, QString* out)
{
    switch (row.columnType(column)) {
    case SQLITE_NULL:
        return Cell::Null;
    case SQLITE_BLOB:
        return Cell::Malformed;
    default: // TEXT, or a number another tool stored in a text column: its decimal text
        *out = row.columnText(column);
        return Cell::Value;
    }
}

Cell readCell(const SqliteStatement& row, int column, QByteArray* out)
{
    switch (row.columnType(column)) {
    case SQLITE_NULL:
        return Cell::Null;
    case SQLITE_BLOB:
        *out = row.columnBlob(column);
        return Cell::Value;
    default:
        return Cell::Malformed;
    }
}

template<typename R, typename Field, std::size_t N>
R readRow(const SqliteStatement& row, const std::array<Member<R>, N>& members)
{
    R record;
    for (std::size_t i = 0; i < N; ++i) {
        const int column = int(i);
        std::visit(
            [&](auto member) {
                using M = std::remove_reference_t<decltype(record.*member)>;
                Cell cell = Cell::Null;
                if constexpr (std::is_same_v<M, qint32>) {
                    // Key: required, so Null is as bad as a wrong type.
                    qint32 value = 0;
                    cell = readCell(row, column, &value);
                    record.*member = cell == Cell::Value ? value : 0;
                    if (cell == Cell::Null)
                        cell = Cell::Malformed;
                } else {
                    typename M::value_type value{};
                    cell = readCell(row, column, &value);
                    if (cell == Cell::Value)
                        record.*member = std::move(value);
                }
                if (cell == Cell::Malformed)
                    record.malformed.insert(static_cast<Field>(i));
            },
            members[i]);
    }
    return record;
}

bool bindValue(SqliteStatement& s, int index, const std::optional<QString>& v)
{
    return v ? s.bindText(index, *v) : s.bindNull(index);
}
bool bindValue(SqliteStatement& s, int index, const std::optional<bool>& v)
{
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
bool bindValue(SqliteStatement& s, int index, qint32 v)
{
    return s.bindInt(index, v);
}

template<typename R> bool bindMember(SqliteStatement& statement, int index, const R& record, const Member<R>& member)
{
    return std::visit([&](auto m) { return bindValue(statement, index, record.*m); }, member);
}

template<typename R> const std::optional<QString>* textMember(const R& record, const Member<R>& member)
{
    if (const auto* m = std::get_if<std::optional<QString> R::*>(&member))
        return &(record.*(*m));
    return nullptr;
}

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

FieldValue fieldValue(const GlobalRecord& record, GlobalField field)
{
    return std::visit([&](auto m) { return valueOf(record.*m); }, kGlobalMembers[std::size_t(field)]);
}

FieldValue fieldValue(const ItemRecord& record, ItemField field)
{
    return std::visit([&](auto m) { return valueOf(record.*m); }, kItemMembers[std::size_t(field)]);
}

qsizetype characterCount(const QString& text)
{
    qsizetype count = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate()) {
            --count;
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

GlobalRecord readGlobalRow(const SqliteStatement& row)
{
    return readRow<GlobalRecord, GlobalField>(row, kGlobalMembers);
}

ItemRecord readItemRow(const SqliteStatement& row)
{
    return readRow<ItemRecord, ItemField>(row, kItemMembers);
}

bool bindGlobalField(SqliteStatement& statement, int index, const GlobalRecord& record, GlobalField field)
{
    return bindMember(statement, index, record, kGlobalMembers[std::size_t(field)]);
}

bool bindItemField(SqliteStatement& statement, int index, const ItemRecord& record, ItemField field)
{
    return bindMember(statement, index, record, kItemMembers[std::size_t(field)]);
}

QString checkGlobalLimits(const GlobalRecord& record, GlobalFields fields)
{
    for (int i = 0; i < kGlobalFieldCount; ++i) {
        const auto field = static_cast<GlobalField>(i);
        if (!fields.contains(field))
            continue;
        const std::optional<QString>* text = textMember(record, kGlobalMembers[std::size_t(i)]);
        if (!text || !*text)
            continue;
        const FieldDef& def = fieldDef(field);
        if (field == GlobalField::SceneInfo && (*text)->isEmpty())
            return u"SceneInfo cannot hold empty text; it holds some text or nothing (Null)."_s;
        if (def.type == FieldType::Text && characterCount(**text) > def.size)
            return textTooLong(def);
    }
    return {};
}

QString checkItemLimits(const ItemRecord& record, ItemFields fields)
{
    for (int i = 0; i < kItemFieldCount; ++i) {
        const auto field = static_cast<ItemField>(i);
        if (!fields.contains(field))
            continue;
        const std::optional<QString>* text = textMember(record, kItemMembers[std::size_t(i)]);
        if (!text || !*text)
            continue;
        const FieldDef& def = fieldDef(field);
        if (def.type == FieldType::Text && characterCount(**text) > def.size)
            return textTooLong(def);
    }
    return {};
}

} // namespace zem
