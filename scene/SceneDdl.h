#pragma once

#include <QByteArray>

namespace zem {

// The statements that create the tables and the index of a new scene file, as one SQL text.
// Each limit of a field is a CHECK constraint, so the file itself refuses values out of range.
QByteArray sceneSchemaSql();

} // namespace zem
