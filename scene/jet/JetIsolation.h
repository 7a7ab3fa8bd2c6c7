#pragma once

#include "scene/jet/JetTables.h"

namespace zem::jet {

// readTables run in a child process. A damaged file can still make the parsing library crash, exit
// or loop; in a child that ends in an error for this file instead of the end of the program.
// Gives up after timeoutMs.
bool readTablesIsolated(const QByteArray& file, const QStringList& tableNames, Database* out, QString* error,
                        int timeoutMs = 30000);

// For tests: runs in the child just before it parses, to stand in for a library that crashes or hangs.
void setChildHookForTests(void (*hook)());

} // namespace zem::jet
