#pragma once

#include "scene/SceneSchema.h"

#include <QByteArray>

namespace zem {

// The statements that create the tables and the index of a new scene file of the given format, as
// one SQL text. Each limit of a field is a CHECK constraint, so the file itself refuses values out
// of range.
QByteArray sceneSchemaSql(int formatVersion);

// One column's definition as the format gives it, "    Name TYPE CHECK (...)", under the spelling
// `name` (a plain identifier that matches def.name without regard to case).
QByteArray sceneColumnSql(const FieldDef& def, const QByteArray& name, int formatVersion);

} // namespace zem
