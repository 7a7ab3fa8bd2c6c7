#pragma once

#include <QByteArray>
#include <QString>

namespace zem {

// The Global row and every Items row of a scene file as indented JSON: each column under its
// name, Null as null, each BLOB as {"bytes", "sha256", "format"}. False with *error when the file
// cannot be read.
bool dumpScene(const QString& path, QByteArray* json, QString* error);

} // namespace zem
