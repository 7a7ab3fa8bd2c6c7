#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace zem {

// The path as every message shows it, in double quotes.
QString quotedPath(const QString& path);

// The absolute form of a path given by the user, cleaned of "." and "..". Paths are QStrings
// decoded with decodeNativePath and reach the system through encodeNativePath, so a name that is
// not UTF-8 keeps its bytes. SQLite reads a name beginning with "file:" as a
// URI, and an absolute path never does. Empty when the path is empty or holds a NUL character,
// which the C APIs below would silently cut short.
QString absoluteScenePath(const QString& path);

// The system's text for an errno value.
QString systemErrorText(int err);

// Refuses, before anything opens the path, a name that is missing or is not a regular file:
// opening a FIFO or a device would block or read without end.
bool checkRegularFile(const QString& absolutePath, QString* error);

// Up to maxBytes leading bytes; *ok false when the file cannot be read. Opened without waiting, and
// read only when it is a regular file then: a FIFO or device put there after a check never blocks.
QByteArray readFileHead(const QString& absolutePath, qint64 maxBytes, bool* ok, QString* error);

// What a file type is, as a phrase: "a named pipe", "a folder", "a symbolic link", "a device", "a socket".
QString fileKindText(unsigned int mode);

// Why the files SQLite keeps beside a scene (its -journal, -wal and -shm) keep it from being opened:
// one of them is there and is not a regular file. Empty when each is missing or a regular file.
QString sideFileProblem(const QString& absoluteScenePath);

// "<verb> "<path>": <engine text>", with a plain sentence instead of the engine's for a hot journal.
QString sqliteErrorText(sqlite3* db, const QString& path, const QString& verb);

// A read-only connection met a journal left by a save that did not finish.
bool isHotJournalError(sqlite3* db);
QString hotJournalText(const QString& path);

} // namespace zem
