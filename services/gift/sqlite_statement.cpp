/*
 * Wraps one SQLite prepared statement for its whole life, from compiling to finalizing. Parameters
 * are bound first, `step` then moves from row to row, and `text` and `integer` read the row it
 * stopped on. `bind` and `reset` return the statement itself, so calls can be chained. A refused
 * prepare, bind or step ends in `fail`, which adds the connection's own message.
 */
#include "gift/sqlite_statement.h"

#include <sqlite3.h>

#include "gift/gift_store.h"

namespace verdany {
namespace {

[[noreturn]] void fail(sqlite3* db, const char* what) {
    throw StoreError(std::string(what) + ": " + sqlite3_errmsg(db));
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement_, nullptr) != SQLITE_OK) {
        fail(db, "prepare");
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

SqliteStatement& SqliteStatement::reset() {
    // Rewinding alone keeps the old parameter values, hence the second call.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go away before the
    // statement runs.
    if (sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK) {
        fail(db_, "bind");
    }
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

bool SqliteStatement::step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    fail(db_, "step");
}

void SqliteStatement::run() {
    while (step()) {
    }
}

std::string SqliteStatement::text(int column) const {
    // The text is fetched before its size, because fetching may convert the value and the size
    // then counts the converted bytes. A NULL column reads as an empty string.
    const auto* bytes = sqlite3_column_text(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size))
                 : std::string();
}

int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

}  // namespace verdany
