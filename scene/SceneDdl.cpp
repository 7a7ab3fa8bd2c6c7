/*
 * Generates the SQL of a new scene file from the field definitions. sceneSchemaSql builds both
 * tables through tableSql, which asks sceneColumnSql for each column, then adds the index. Ranges
 * depend on the format version, so the same version must be used for creating and checking.
 */
#include "scene/SceneDdl.h"

namespace zem {

namespace {

// Both bounds are allowed. SQLite lets a CHECK pass when its result is NULL, so a column without
// NOT NULL still accepts NULL.
QByteArray rangeCheck(const QByteArray& name, const IntegerRange& range)
{
    return " CHECK (" + name + " BETWEEN " + QByteArray::number(range.min) + " AND " + QByteArray::number(range.max) +
           ")";
}

QByteArray tableSql(const char* table, std::span<const FieldDef> defs, int formatVersion)
{
    QByteArray sql = QByteArray("CREATE TABLE ") + table + " (\n";
    for (std::size_t i = 0; i < defs.size(); ++i) {
        sql += sceneColumnSql(defs[i], defs[i].name, formatVersion);
        sql += i + 1 < defs.size() ? ",\n" : "\n";
    }
    // STRICT makes SQLite refuse a value that doesn't fit the declared type, such as letters in an
    // INTEGER column.
    sql += ") STRICT;\n";
    return sql;
}

} // namespace

QByteArray sceneColumnSql(const FieldDef& def, const QByteArray& name, int formatVersion)
{
    QByteArray sql = "    " + name;
    switch (def.type) {
    case FieldType::Boolean:
        sql += " INTEGER CHECK (" + name + " IN (-1, 0))";
        break;
    case FieldType::Integer:
        sql += " INTEGER" + rangeCheck(name, integerRange(def, formatVersion));
        break;
    case FieldType::Long:
        sql += def.required ? " INTEGER NOT NULL" : " INTEGER";
        sql += rangeCheck(name, integerRange(def, formatVersion));
        break;
    case FieldType::Text:
        // length() counts code points, which is why characterCount does too.
        sql += " TEXT CHECK (length(" + name + ") <= " + QByteArray::number(def.size) + ")";
        break;
    case FieldType::Memo:
        sql += " TEXT";
        // The scene description is the one text field that refuses empty text.
        if (qstricmp(def.name, "SceneInfo") == 0)
            sql += " CHECK (" + name + " <> '')";
        break;
    case FieldType::LongBinary:
        sql += " BLOB";
        break;
    }
    return sql;
}

QByteArray sceneSchemaSql(int formatVersion)
{
    // Key is not an INTEGER PRIMARY KEY: SQLite would invent one for a row added without it.
    return tableSql("Global", globalFieldDefs(), formatVersion) + tableSql("Items", itemFieldDefs(), formatVersion) +
           "CREATE UNIQUE INDEX Main ON Items(Key);\n";
}

} // namespace zem
