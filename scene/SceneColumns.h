#pragma once

#include "scene/SceneRecords.h"
#include "scene/SceneSchema.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <variant>

namespace zem {

class SqliteStatement;

// A pointer to one field's member of a record, for code that walks every field in stored order.
template<typename R>
using RecordMember = std::variant<std::optional<QString> R::*, std::optional<bool> R::*, std::optional<QByteArray> R::*,
                                  std::optional<qint16> R::*, std::optional<qint32> R::*, qint32 R::*>;

// Each record's members in the stored order of the columns (index = the field's enum value).
const std::array<RecordMember<GlobalRecord>, kGlobalFieldCount>& globalMembers();
const std::array<RecordMember<ItemRecord>, kItemFieldCount>& itemMembers();

// The quoted, comma-separated column list of a table in stored order, for SELECTs.
QByteArray globalColumnList();
QByteArray itemColumnList();

// Fill a record from a row whose columns are in stored order, starting at column 0. Values of the
// wrong storage class, out of the range the file's format gives the field, or larger than
// kMaxValueBytes stay nullopt and are listed in the record's malformed set.
GlobalRecord readGlobalRow(const SqliteStatement& row, int formatVersion);
ItemRecord readItemRow(const SqliteStatement& row, int formatVersion);

// Bind the value of one field (NULL for nullopt) to a parameter.
bool bindGlobalField(SqliteStatement& statement, int index, const GlobalRecord& record, GlobalField field);
bool bindItemField(SqliteStatement& statement, int index, const ItemRecord& record, ItemField field);

// The limits the file's CHECK constraints hold for its format, and kMaxValueBytes, checked here too
// because a file written by another tool may have no constraints. Empty when every listed field may
// be stored, else why not, naming the field, the row (by its Key) and the limit.
QString checkGlobalLimits(const GlobalRecord& record, GlobalFields fields, int formatVersion);
QString checkItemLimits(const ItemRecord& record, ItemFields fields, int formatVersion, qint32 key);

// Characters as SQLite's length() counts them (code points, not UTF-16 units).
qsizetype characterCount(const QString& text);

} // namespace zem
