#include "scene/SqliteTransaction.h"

#include "scene/SqliteStatement.h"

#include <sqlite3.h>

namespace zem {

SqliteTransaction::SqliteTransaction(sqlite3* db) : m_db(db), m_beginResult(sqliteExec(db, "BEGIN IMMEDIATE"))
{
    m_active = m_beginResult == SQLITE_OK;
}

SqliteTransaction::~SqliteTransaction()
{
    rollback();
}

int SqliteTransaction::commit()
{
    if (!m_active)
        return SQLITE_MISUSE;
    // On failure the transaction stays active, so the caller can still read the error text before
    // the destructor rolls it back.
    const int rc = sqliteExec(m_db, "COMMIT");
    if (rc == SQLITE_OK)
        m_active = false;
    return rc;
}

void SqliteTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    // A failed COMMIT may already have ended the transaction.
    if (!sqlite3_get_autocommit(m_db))
        sqliteExec(m_db, "ROLLBACK");
}

} // namespace zem
