#include "scene/SceneDdl.h"

#include "scene/SceneSchema.h"

namespace zem {

namespace {

QByteArray columnSql(const FieldDef& def)
{
    const QByteArray name(def.name);
    QByteArray sql = "    " + name;
    switch (def.type) {
    case FieldType::Boolean:
        sql += " INTEGER CHECK (" + name + " IN (-1, 0))";
        break;
    case FieldType::Integer:
        sql += " INTEGER CHECK (" + name + " BETWEEN -32768 AND 32767)";
        break;
    case FieldType::Long:
        sql += def.required ? " INTEGER NOT NULL" : " INTEGER";
        sql += " CHECK (" + name + " BETWEEN -2147483648 AND 2147483647)";
        break;
    case FieldType::Text:
        sql += " TEXT CHECK (length(" + name + ") <= " + QByteArray::number(def.size) + ")";
        break;
    case FieldType::Memo:
        sql += " TEXT";
        // The scene description is the one text field that refuses empty text.
        if (name == "SceneInfo")
            sql += " CHECK (" + name + " <> '')";
        break;
    case FieldType::LongBinary:
        sql += " BLOB";
        break;
    }
    return sql;
}

QByteArray tableSql(const char* table, std::span<const FieldDef> defs)
{
    QByteArray sql = QByteArray("CREATE TABLE ") + table + " (\n";
    for (std::size_t i = 0; i < defs.size(); ++i) {
        sql += columnSql(defs[i]);
        sql += i + 1 < defs.size() ? ",\n" : "\n";
    }
    sql += ") STRICT;\n";
    return sql;
}

} // namespace

QByteArray sceneSchemaSql()
{
    // Key is not an INTEGER PRIMARY KEY: SQLite would invent one for a row added without it.
    return tableSql("Global", globalFieldDefs()) + tableSql("Items", itemFieldDefs()) +
           "CREATE UNIQUE INDEX Main ON Items(Key);\n";
}

} // namespace zem
