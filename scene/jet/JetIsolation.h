#pragma once

#include "scene/jet/JetTables.h"

#include <QDeadlineTimer>

#include <sys/types.h>

namespace zem::jet {

// readTables run in a child process. A damaged file can still make the parsing library crash, exit
// or loop; in a child that ends in an error for this file instead of the end of the program.
// Gives up after timeoutMs.
bool readTablesIsolated(const QByteArray& file, const QStringList& tableNames, Database* out, QString* error,
                        int timeoutMs = 30000);

// The same, piece by piece as the child reads: a table's columns, then its rows, table after table, so
// that neither side holds every row. The child is ended when this goes.
class IsolatedTables {
public:
    IsolatedTables(const QByteArray& file, const QStringList& tableNames, int timeoutMs = 30000);
    ~IsolatedTables();
    IsolatedTables(const IsolatedTables&) = delete;
    IsolatedTables& operator=(const IsolatedTables&) = delete;

    enum class Piece { Table, Row, End, Failed };
    // Table: *table holds a table's name and columns (no rows); Row: *row one row of the last table;
    // End: every table is read; Failed: *error says why, and every later call fails the same way.
    Piece next(Table* table, std::vector<Value>* row, QString* error);

private:
    bool readFrame(QByteArray* payload, QString* reason);
    Piece fail(const QString& reason, QString* error);
    void finish(bool kill);

    QDeadlineTimer m_deadline;
    qint64 m_limit;
    qint64 m_read = 0;
    int m_fd = -1;
    pid_t m_pid = -1;
    int m_status = 0;
    QByteArray m_buffer;
    qsizetype m_at = 0; // where the unread part of m_buffer starts
    size_t m_columns = 0;
    QString m_failure;
};

// For tests: runs in the child just before it parses, to stand in for a library that crashes or hangs.
void setChildHookForTests(void (*hook)());

} // namespace zem::jet
