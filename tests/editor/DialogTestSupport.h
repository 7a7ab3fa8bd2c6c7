#pragma once

// Small helpers shared by the property dialog tests.

#include "scene/SceneFieldValue.h"
#include "scene/SceneRecords.h"
#include "scene/SceneSchema.h"

#include <QCryptographicHash>
#include <QStringList>

namespace zem {

// Every field of a row as "Field=value" lines, so a comparison failure names the fields that differ.
// Null is "Field=<null>", bytes "Field=<n bytes md5>".
inline QStringList describeRow(const ItemRecord& row)
{
    QStringList lines;
    for (int i = 0; i < kItemFieldCount; ++i) {
        const auto field = ItemField(i);
        const FieldValue value = fieldValue(row, field);
        QString text;
        if (std::holds_alternative<std::monostate>(value))
            text = QStringLiteral("<null>");
        else if (const bool* flag = std::get_if<bool>(&value))
            text = *flag ? QStringLiteral("True") : QStringLiteral("False");
        else if (const qint64* number = std::get_if<qint64>(&value))
            text = QString::number(*number);
        else if (const QString* s = std::get_if<QString>(&value))
            text = u'"' + *s + u'"';
        else if (const QByteArray* bytes = std::get_if<QByteArray>(&value))
            text = QStringLiteral("<%1 bytes %2>")
                       .arg(bytes->size())
                       .arg(QString::fromLatin1(QCryptographicHash::hash(*bytes, QCryptographicHash::Md5).toHex()));
        lines << QString::fromLatin1(fieldDef(field).name) + u'=' + text;
    }
    return lines;
}

// The names of the fields that are not Null.
inline QStringList nonNullFields(const ItemRecord& row)
{
    QStringList names;
    for (int i = 0; i < kItemFieldCount; ++i) {
        if (!std::holds_alternative<std::monostate>(fieldValue(row, ItemField(i))))
            names << QString::fromLatin1(fieldDef(ItemField(i)).name);
    }
    return names;
}

} // namespace zem
