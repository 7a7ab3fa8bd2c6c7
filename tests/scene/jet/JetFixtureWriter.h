#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Writes small Jet 3 and Jet 4 database files for tests, following the published description of the
// format: a header page, a table of contents, and per table a definition page, data pages and
// long-value pages. Only what readers need is written (no indexes, no properties).
namespace jetfix {

enum class Type : quint8 { Boolean = 1, Byte = 2, Integer = 3, Long = 4, Text = 10, LongBinary = 11, Memo = 12 };

// Where a Memo or Long Binary value is stored: after its header in the row, in one row of a
// long-value page, or in a chain of rows on several such pages.
enum class Placement { Auto, InRow, OnePage, ManyPages };

struct Cell {
    enum class Kind { Null, Integer, Text, Bytes };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    QString text;
    QByteArray bytes;
    Placement placement = Placement::Auto;

    static Cell null() { return {}; }
    static Cell number(qint64 v) { return {Kind::Integer, v, {}, {}, Placement::Auto}; }
    static Cell flag(bool v) { return number(v ? -1 : 0); }
    static Cell string(const QString& v, Placement p = Placement::Auto) { return {Kind::Text, 0, v, {}, p}; }
    static Cell binary(const QByteArray& v, Placement p = Placement::Auto) { return {Kind::Bytes, 0, {}, v, p}; }
};

struct Column {
    QString name;
    Type type = Type::Long;
    int size = 0; // characters, for Text
};

struct Table {
    QString name;
    std::vector<Column> columns;
    std::vector<std::vector<Cell>> rows; // one cell per column
};

struct Options {
    int version = 4;          // 3 or 4
    bool compressText = true; // Jet 4: store text that allows it in the compressed form
};

// Throws std::runtime_error when a row does not fit a page or a cell does not fit its column.
QByteArray writeJet(const std::vector<Table>& tables, const Options& options = {});

// The scene file's two tables with their columns in stored order and no rows.
Table sceneGlobalTable();
Table sceneItemsTable();

// Positions of the Items columns in stored order, for filling rows of sceneItemsTable().
namespace ItemColumn {
enum {
    Top,
    Left,
    Width,
    Height,
    Key,
    Tooltip,
    Type,
    Action,
    PicEmb,
    Pic,
    Path,
    String,
    HEmb,
    HPic,
    HPath,
    LEmb,
    LPic,
    LPath,
    TextColor,
    HTextColor,
    Font,
    LaunchPath,
    LaunchParams,
    LaunchStyle,
    Password
};
} // namespace ItemColumn

// The offset of a page, for tests that damage one.
inline int pageSize(int version)
{
    return version == 3 ? 2048 : 4096;
}

} // namespace jetfix
