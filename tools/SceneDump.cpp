#include "tools/SceneDump.h"

#include "platform/graphics/PictureLoader.h"
#include "scene/SceneFieldValue.h"
#include "scene/SceneReader.h"
#include "scene/SceneStore.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

QJsonValue jsonOf(const FieldValue& value)
{
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag;
    if (const auto* number = std::get_if<qint64>(&value))
        return *number;
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    if (const auto* bytes = std::get_if<QByteArray>(&value)) {
        const QByteArray format = sniffPictureFormat(bytes->left(64));
        return QJsonObject{
            {u"bytes"_s, qint64(bytes->size())},
            {u"sha256"_s, QString::fromLatin1(QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex())},
            {u"format"_s, format.isEmpty() ? QJsonValue() : QJsonValue(QString::fromLatin1(format))},
        };
    }
    return QJsonValue::Null;
}

template<typename Record, typename Field> QJsonObject rowObject(const Record& record, std::span<const FieldDef> defs)
{
    QJsonObject row;
    QJsonArray malformed;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const auto field = static_cast<Field>(i);
        const QString name = QString::fromLatin1(defs[i].name);
        if (record.malformed.contains(field)) {
            row.insert(name, QJsonValue::Null);
            malformed.append(name);
        } else {
            row.insert(name, jsonOf(fieldValue(record, field)));
        }
    }
    // Values that read as null because they were of the wrong type or out of range.
    if (!malformed.isEmpty())
        row.insert(u"malformed"_s, malformed);
    return row;
}

} // namespace

bool dumpScene(const QString& path, QByteArray* json, QString* error)
{
    std::unique_ptr<SceneReader> reader = openSceneForReading(path, error);
    if (!reader)
        return false;
    QJsonObject document{{u"file"_s, reader->path()}};

    if (const std::optional<GlobalRecord> global = reader->readGlobal(error)) {
        document.insert(u"global"_s, rowObject<GlobalRecord, GlobalField>(*global, globalFieldDefs()));
    } else {
        // An empty Global table is something to show, not a failure.
        auto* store = dynamic_cast<SceneStore*>(reader.get());
        QString countError;
        if (!store || store->globalRowCount(&countError) != 0)
            return false;
        document.insert(u"global"_s, QJsonValue::Null);
    }

    std::vector<ItemRecord> items;
    if (!reader->readItems(&items, error))
        return false;
    QJsonArray rows;
    for (const ItemRecord& item : items)
        rows.append(rowObject<ItemRecord, ItemField>(item, itemFieldDefs()));
    document.insert(u"items"_s, rows);
    *json = QJsonDocument(document).toJson(QJsonDocument::Indented);
    return true;
}

} // namespace zem
