#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace zem {

// Short-lived RAII wrapper around one prepared statement. Values go in only through bind*().
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // False when preparing failed; sqlite3_errmsg() of the connection then tells why.
    bool isValid() const { return m_stmt != nullptr; }

    bool bindNull(int index);
    bool bindInt(int index, qint64 value);
    bool bindText(int index, const QString& text);
    // An empty array is stored as a zero-length BLOB, not as NULL.
    bool bindBlob(int index, const QByteArray& bytes);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    void reset();

    int columnType(int column) const;
    qint64 columnInt(int column) const;
    // The size in bytes of a TEXT (as UTF-8) or BLOB value, without copying it.
    qint64 columnBytes(int column) const;
    // The column read as text; INTEGER and REAL values give their decimal text.
    QString columnText(int column) const;
    QByteArray columnBlob(int column) const;

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// Runs SQL without parameters; the SQLite result code.
int sqliteExec(sqlite3* db, const char* sql);

} // namespace zem
