#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "gift/sqlite_statement.h"

struct sqlite3;

namespace verdany {

// One connection to the service's database in write-ahead-log mode with full synchronisation, so that a
// committed transaction survives a kill and a power cut, and readers on other connections go on while
// one writer commits. Not thread-safe: its owner serialises the use of each connection.
class SqliteConnection {
public:
    // Opens (and with `create`, creates) the database at `path`; throws `StoreError`.
    SqliteConnection(const std::filesystem::path& path, bool create);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs SQL text of the program's own (never with values from outside in it).
    void execute(const char* sql);

    // The prepared statement for `sql`, made once per connection and reset for each use.
    SqliteStatement& statement(const char* sql);

    // Runs `work` in one transaction that takes the write lock at once: committed when `work` returns,
    // rolled back when it throws.
    template <typename Work>
    auto transaction(Work work) -> decltype(work()) {
        execute("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                execute("COMMIT");
            } else {
                auto result = work();
                execute("COMMIT");
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

private:
    void rollback() noexcept;

    sqlite3* db_ = nullptr;
    std::map<std::string, std::unique_ptr<SqliteStatement>> statements_;
};

}  // namespace verdany
