#pragma once

struct sqlite3;

namespace zem {

// One write transaction (BEGIN IMMEDIATE, so a writer waits for the lock up front instead of failing
// half-way). Rolled back on destruction unless commit() succeeded.
class SqliteTransaction {
public:
    explicit SqliteTransaction(sqlite3* db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    // SQLITE_OK when the transaction began.
    int beginResult() const { return m_beginResult; }
    bool isActive() const { return m_active; }
    // The SQLite result code of COMMIT. After a failure the transaction is rolled back on destruction.
    int commit();
    void rollback();

private:
    sqlite3* m_db;
    int m_beginResult;
    bool m_active = false;
};

} // namespace zem
