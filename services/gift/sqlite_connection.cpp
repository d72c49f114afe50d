/*
 * Opens and configures a SQLite connection and keeps its prepared statements, keyed by their SQL
 * text. Failures while opening or executing become exceptions, which the transaction wrapper
 * relies on to roll back.
 */
#include "gift/sqlite_connection.h"

#include <sqlite3.h>

#include "gift/gift_store.h"

namespace verdany {

SqliteConnection::SqliteConnection(const std::filesystem::path& path, bool create) {
    // NOMUTEX leaves out SQLite's own lock on the connection, so two threads must never use it at
    // once.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE |
                      (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the handle is closed.
        const std::string reason = db_ ? sqlite3_errmsg(db_) : "no memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("open: " + reason);
    }
    sqlite3_busy_timeout(db_, 10000);
    execute("PRAGMA journal_mode=WAL");
    execute("PRAGMA synchronous=FULL");
    execute("PRAGMA foreign_keys=ON");
}

SqliteConnection::~SqliteConnection() {
    // sqlite3_close refuses while prepared statements remain, so they go first.
    statements_.clear();
    sqlite3_close(db_);
}

void SqliteConnection::execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string reason = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw StoreError(reason);
    }
}

SqliteStatement& SqliteConnection::statement(const char* sql) {
    // Equal SQL text shares one statement, so a caller must be done with its rows before the same
    // text is asked for again.
    auto& slot = statements_[sql];
    if (!slot) slot = std::make_unique<SqliteStatement>(db_, sql);
    return slot->reset();
}

void SqliteConnection::rollback() noexcept {
    // The result is ignored: SQLite may already have rolled back by itself, and the first
    // exception is the one to report.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace verdany
