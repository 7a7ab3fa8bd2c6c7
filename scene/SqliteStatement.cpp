/*
 * Carries Qt values into and out of one SQLite statement. The SQL is prepared once in the
 * constructor; a caller checks that this worked, binds parameters (counted from 1), calls step()
 * and, while that returns SQLITE_ROW, reads columns (counted from 0). reset() readies the same
 * statement for another run.
 */
#include "scene/SqliteStatement.h"

#include <sqlite3.h>

namespace zem {

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql)
{
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

bool SqliteStatement::bindNull(int index)
{
    return sqlite3_bind_null(m_stmt, index) == SQLITE_OK;
}

bool SqliteStatement::bindInt(int index, qint64 value)
{
    return sqlite3_bind_int64(m_stmt, index, value) == SQLITE_OK;
}

bool SqliteStatement::bindText(int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, since utf8 is gone when this function
    // returns. A null QString is stored as empty text; NULL needs bindNull().
    return sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                               SQLITE_UTF8) == SQLITE_OK;
}

bool SqliteStatement::bindBlob(int index, const QByteArray& bytes)
{
    // sqlite3_bind_blob with no data would store NULL, and "emptied" must stay distinct from Null.
    if (bytes.isEmpty())
        return sqlite3_bind_zeroblob(m_stmt, index, 0) == SQLITE_OK;
    return sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

int SqliteStatement::step()
{
    return sqlite3_step(m_stmt);
}

// Drops the bound values too, so a parameter not bound again is NULL in the next run.
void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int SqliteStatement::columnType(int column) const
{
    return sqlite3_column_type(m_stmt, column);
}

qint64 SqliteStatement::columnInt(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

qint64 SqliteStatement::columnBytes(int column) const
{
    return sqlite3_column_bytes(m_stmt, column);
}

QString SqliteStatement::columnText(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // Asked after sqlite3_column_text, so the count is that of the UTF-8 form just produced. SQL
    // NULL gives a null pointer and so a null QString.
    const int bytes = sqlite3_column_bytes(m_stmt, column);
    return text ? QString::fromUtf8(text, bytes) : QString();
}

// SQL NULL also comes out as an empty array here; columnType() tells the two apart.
QByteArray SqliteStatement::columnBlob(int column) const
{
    const void* data = sqlite3_column_blob(m_stmt, column);
    const int bytes = sqlite3_column_bytes(m_stmt, column);
    // A zero-length BLOB comes back as a null pointer; it is still an (empty) value.
    return data ? QByteArray(static_cast<const char*>(data), bytes) : QByteArray("", 0);
}

int sqliteExec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

} // namespace zem
