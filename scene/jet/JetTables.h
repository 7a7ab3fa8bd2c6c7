#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

namespace zem::jet {

// Column type codes as a Jet file stores them.
enum class ColumnType : int {
    Boolean = 1,
    Byte = 2,
    Integer = 3,
    Long = 4,
    Currency = 5,
    Single = 6,
    Double = 7,
    DateTime = 8,
    Binary = 9,
    Text = 10,
    LongBinary = 11,
    Memo = 12,
};

// One stored value, as read from the file.
struct Value {
    enum class Kind : quint8 { Null, Integer, Text, Bytes, Bad };
    Kind kind = Kind::Null;
    qint64 integer = 0; // Boolean (-1 True, 0 False), Byte, Integer, Long
    QString text;       // Text and Memo; other column types as the library renders them; Bad: the reason
    QByteArray bytes;   // Long Binary and Binary

    static Value null() { return {}; }
    static Value ofInteger(qint64 v) { return {Kind::Integer, v, {}, {}}; }
    static Value ofText(const QString& v) { return {Kind::Text, 0, v, {}}; }
    static Value ofBytes(const QByteArray& v) { return {Kind::Bytes, 0, {}, v}; }
    static Value bad(const QString& reason) { return {Kind::Bad, 0, reason, {}}; }

    bool isNull() const { return kind == Kind::Null; }
    bool operator==(const Value&) const = default;
};

struct Column {
    QString name;
    int type = 0; // a ColumnType code, or another code the file uses
    int size = 0; // bytes, as the file declares them
    bool operator==(const Column&) const = default;
};

struct Table {
    QString name;
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows; // in the order the file stores them; one value per column

    // -1 when there is none; names are matched ignoring case.
    int columnIndex(QStringView columnName) const;
};

struct Database {
    int version = 0; // 3 or 4
    std::vector<Table> tables;

    // nullptr when the file has no such table; names are matched ignoring case.
    const Table* table(QStringView tableName) const;
};

// Reads the named user tables of a Jet 3 or Jet 4 file held in memory (names matched ignoring case);
// a table the file does not have is left out. The bytes must have passed inspectJetHeader.
// A value that cannot be read becomes a Bad value; a file whose structure cannot be read gives false
// with *error (a reason, without the file name).
bool readTables(const QByteArray& file, const QStringList& tableNames, Database* out, QString* error);

// The same tables handed over as they are read, none of them held: each table's name and columns
// (its rows empty), then each of its rows. A sink that returns false stops the reading, which then
// gives false with *error untouched.
struct TableSink {
    std::function<bool(const Table& columns)> table;
    std::function<bool(std::vector<Value>& row)> row;
};
bool readTables(const QByteArray& file, const QStringList& tableNames, const TableSink& sink, QString* error);

} // namespace zem::jet
