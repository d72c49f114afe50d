#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "gift/gift_store.h"
#include "gift/sqlite_connection.h"

namespace verdany {

// The embedded store: one SQLite database file. One connection writes, under a lock; a few more read at
// the same time, which write-ahead logging allows, so that pending checks never wait for an upload's
// commit.
class SqliteGiftStore final : public GiftStore {
public:
    // Opens or creates the database at `path` with `readers` reading connections; throws `StoreError`.
    explicit SqliteGiftStore(const std::filesystem::path& path, int readers = 4);
    ~SqliteGiftStore() override;

    bool addSignIn(const std::string& address, const std::string& tokenDigest,
                   const SignInRules& rules) override;
    std::optional<std::string> redeemSignIn(const std::string& tokenDigest,
                                            const std::string& credentialDigest, int64_t now) override;
    std::optional<std::string> accountOf(const std::string& credentialDigest) override;
    SendVerdict admits(const std::string& account, const std::string& plant, const SendRules& rules) override;
    SendVerdict addGift(const GiftRecord& gift, const SendRules& rules) override;
    std::vector<HeldGift> pending(const std::string& account, int64_t now, int64_t returnAfter) override;
    std::optional<HeldGift> held(const std::string& code, const std::string& account, int64_t now,
                                 int64_t returnAfter) override;
    bool take(const std::string& code, const std::string& account, int64_t now, int64_t returnAfter) override;
    std::vector<std::string> closedAmong(const std::string& account,
                                         const std::vector<std::string>& plants) override;
    std::vector<std::string> waitingCodes() override;

private:
    struct Reader {
        std::mutex lock;
        std::unique_ptr<SqliteConnection> db;
    };

    template <typename Work>
    auto read(Work work);

    std::mutex writeLock_;
    std::unique_ptr<SqliteConnection> writer_;
    std::vector<std::unique_ptr<Reader>> readers_;
    std::atomic<unsigned> nextReader_{0};
};

}  // namespace verdany
