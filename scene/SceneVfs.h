#pragma once

namespace zem {

// The name of an SQLite VFS that is the system's own, except that it never opens a database, journal
// or write-ahead log that is not a regular file: a FIFO there would block the opening for good, a
// device would be read without end, and a link would send the journal elsewhere. SQLite then fails
// with SQLITE_CANTOPEN, and sideFileProblem (SceneFiles.h) names the cause. Registered on first use.
const char* sceneVfsName();

} // namespace zem
