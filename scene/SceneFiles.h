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

// Up to maxBytes leading bytes. Opened without waiting, and read only when it is a regular file then:
// a FIFO or device put there after a check never blocks.
Result<QByteArray> readFileHead(const ScenePath& path, qint64 maxBytes);

// An exclusive flock on the descriptor, taken now or not at all.
bool lockNow(int fd);

// What a file type is, as a phrase: "a named pipe", "a folder", "a symbolic link", "a device", "a socket".
QString fileKindText(unsigned int mode);

// Why the files SQLite keeps beside a scene (its -journal, -wal and -shm) keep it from being opened:
// one of them is there and is not a regular file. Empty when each is missing or a regular file.
QString sideFileProblem(const ScenePath& path);

// Why the connection's last call failed, from SQLite's extended result code and the system's errno.
FailureCause sqliteFailureCause(sqlite3* db);

// "<verb> "<path>": <reason>": the reason in plain words where the cause is known (a full disk, a
// read-only file, a file deleted under the connection, another program's lock, a journal left by a
// save that did not finish, a journal that is no file), else the engine's own text.
Failure sqliteFailure(sqlite3* db, const QString& path, const QString& verb);

// A read-only connection met a journal left by a save that did not finish. The text names the
// program that stopped: an upgrade leaves a note saying so, a conversion's file has a name of its own,
// and every other writer is the editor.
bool isHotJournalError(sqlite3* db);
QString hotJournalText(const QString& path);

} // namespace zem
