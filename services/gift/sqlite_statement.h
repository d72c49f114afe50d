#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace verdany {

// One prepared statement with bound parameters only: no value from outside is ever written into SQL
// text. Reset for its next use when `SqliteConnection::statement` hands it out again. Every failure
// throws `StoreError`.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Clears the bindings and rewinds, so that the statement starts afresh.
    SqliteStatement& reset();

    // Binds parameter `index` (from 1).
    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bind(int index, int64_t value);

    // Steps once: true while a row is there to read.
    bool step();

    // Steps to the end, for statements that give no rows.
    void run();

    std::string text(int column) const;
    int64_t integer(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace verdany
