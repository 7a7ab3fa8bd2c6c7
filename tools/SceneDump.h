#pragma once

#include "scene/Result.h"
#include "scene/ScenePath.h"
#include <QByteArray>

#include <QString>

#include <functional>

namespace zem {

// Writes the Global row and every Items row of a scene file as indented JSON, a row at a time, so a
// large file is never held whole: each column under its name, Null as null, each BLOB as
// {"bytes", "format", "sha256"}, and a row's malformed fields listed under "malformed". The bytes are
// those QJsonDocument::toJson(QJsonDocument::Indented) gives for the same document (keys in
// sorted order). `write` receives the text in pieces. A failure when the file cannot be read: nothing
// has been written then if it could not be opened, and the text stops short if a row could not be read.
Result<void> dumpScene(const ScenePath& path, const std::function<void(const QByteArray&)>& write);

} // namespace zem
