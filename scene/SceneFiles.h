#pragma once

#include "scene/Result.h"
#include "scene/ScenePath.h"

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace zem {

// The path as every message shows it, in double quotes.
QString quotedPath(const QString& path);

// The system's text for an errno value.
QString systemErrorText(int err);

// Refuses, before anything opens the path, a name that is missing or is not a regular file:
// opening a FIFO or a device would block or read without end.
Result<void> checkRegularFile(const ScenePath& path);

// Up to maxBytes leading bytes.
Result<QByteArray> readFileHead(const ScenePath& path, qint64 maxBytes);

// Why the connection's last call failed, from SQLite's extended result code and the system's errno.
FailureCause sqliteFailureCause(sqlite3* db);

// "<verb> "<path>": <reason>": the reason in plain words where the cause is known (a full disk, a
// read-only file, a file deleted under the connection, another program's lock, a journal left by a
// save that did not finish), else the engine's own text.
Failure sqliteFailure(sqlite3* db, const QString& path, const QString& verb);

// A read-only connection met a journal left by a save that did not finish.
bool isHotJournalError(sqlite3* db);
QString hotJournalText(const QString& path);

} // namespace zem
