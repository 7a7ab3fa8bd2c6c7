#pragma once

#include "scene/SceneRecords.h"

#include <QByteArray>
#include <QString>

#include <variant>

namespace zem {

// One field of a record, whatever its type: Null (monostate), a flag, a number, text or bytes.
// For code that walks every field by its enum, such as a dump.
using FieldValue = std::variant<std::monostate, bool, qint64, QString, QByteArray>;

FieldValue fieldValue(const GlobalRecord& record, GlobalField field);
FieldValue fieldValue(const ItemRecord& record, ItemField field);

} // namespace zem
