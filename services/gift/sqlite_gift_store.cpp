/*
 * Keeps accounts, sign-ins, plants and gifts in one SQLite database. Changes go through a single
 * writer connection, under its lock and in a transaction, while plain lookups share a pool of
 * reader connections. A sign-in token is stored, then redeemed for a credential, which later names
 * its account. A gift waits until it is taken; whether it is held by its recipient or has gone
 * back to its sender is not stored but worked out from the time at each call. Rules that guard a
 * change are checked inside the same transaction as the change.
 */
#include "gift/sqlite_gift_store.h"

#include "gift/secrets.h"

namespace verdany {
namespace {

// This runs at each start, so every statement must be harmless when its table or index exists. A
// NULL in "used" or "taken" means not yet, and the three partial indexes hold only gifts still
// waiting. "given" becomes 1 once a plant has passed to a recipient; until then its owner is only
// the account that first named it.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts(address TEXT PRIMARY KEY, created INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS credentials(digest TEXT PRIMARY KEY, address TEXT NOT NULL,
    created INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS sign_ins(digest TEXT PRIMARY KEY, address TEXT NOT NULL, created INTEGER NOT NULL,
    expires INTEGER NOT NULL, used INTEGER) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS sign_ins_by_address ON sign_ins(address, created);
CREATE TABLE IF NOT EXISTS plants(id TEXT PRIMARY KEY, owner TEXT NOT NULL, given INTEGER NOT NULL)
    WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS gifts(code TEXT PRIMARY KEY, plant TEXT NOT NULL, sender TEXT NOT NULL,
    recipient TEXT NOT NULL, message TEXT NOT NULL, name TEXT NOT NULL, species TEXT NOT NULL,
    language TEXT NOT NULL, sent INTEGER NOT NULL, taken INTEGER, taken_by TEXT) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS gifts_waiting_for ON gifts(recipient, sent) WHERE taken IS NULL;
CREATE INDEX IF NOT EXISTS gifts_waiting_from ON gifts(sender, sent) WHERE taken IS NULL;
CREATE INDEX IF NOT EXISTS gifts_waiting_plant ON gifts(plant) WHERE taken IS NULL;
CREATE INDEX IF NOT EXISTS gifts_sent_by ON gifts(sender, sent);
)";

// The order is a contract: recordOf reads these columns by position and addGift binds its values
// in the same order, so all three must change together.
constexpr const char* kGiftColumns = "code, plant, sender, recipient, message, name, species, language, sent";

GiftRecord recordOf(const SqliteStatement& row) {
    return {.code = row.text(0),
            .plant = row.text(1),
            .sender = row.text(2),
            .recipient = row.text(3),
            .message = row.text(4),
            .name = row.text(5),
            .species = row.text(6),
            .language = row.text(7),
            .sent = row.integer(8)};
}

// The account a waiting gift is for at `now`: its recipient until it turns, then its sender.
std::string holderOf(const HeldGift& held) {
    return held.kind == GiftKind::regalo ? held.gift.recipient : held.gift.sender;
}

// An unknown code and a gift already taken both give nothing. The kind is worked out for `now`, so
// the same gift may have another holder in a later call.
std::optional<HeldGift> waitingGift(SqliteConnection& db, const std::string& code, int64_t now,
                                    int64_t returnAfter) {
    static const std::string sql =
        std::string("SELECT ") + kGiftColumns + " FROM gifts WHERE code = ?1 AND taken IS NULL";
    auto& row = db.statement(sql.c_str()).bind(1, code);
    if (!row.step()) return std::nullopt;
    HeldGift held{.gift = recordOf(row)};
    // A statement left in the middle of its rows would keep its read open on this connection, so
    // it is reset as soon as the record is made.
    row.reset();
    held.kind = giftKindAt(held.gift.sent, now, returnAfter);
    return held;
}

// The checks run from the plant to the sender: another owner, a gift of the plant still waiting,
// then the quota. A plant without a row belongs to nobody yet and passes the first. It takes the
// connection as an argument because both a reader and the writer run it.
SendVerdict verdictOn(SqliteConnection& db, const std::string& account, const std::string& plant,
                      const SendRules& rules) {
    auto& owner = db.statement("SELECT owner FROM plants WHERE id = ?1").bind(1, plant);
    const bool foreign = owner.step() && owner.text(0) != account;
    owner.reset();
    if (foreign) return SendVerdict::conflict;
    auto& waiting =
        db.statement("SELECT 1 FROM gifts WHERE plant = ?1 AND taken IS NULL LIMIT 1").bind(1, plant);
    const bool busy = waiting.step();
    waiting.reset();
    if (busy) return SendVerdict::conflict;
    // Gifts already taken count too. With `now` at 100000 and a window of 86400, a gift sent at
    // 13601 counts and one sent at 13600 does not.
    auto& count = db.statement("SELECT count(*) FROM gifts WHERE sender = ?1 AND sent > ?2")
                      .bind(1, account)
                      .bind(2, rules.now - rules.quotaWindow);
    count.step();
    const int64_t sends = count.integer(0);
    count.reset();
    // The new gift is not among those counted: with a quota of 10, nine earlier sends let it pass
    // and ten refuse it.
    return sends >= rules.quota ? SendVerdict::tooMany : SendVerdict::accepted;
}

}  // namespace

SqliteGiftStore::SqliteGiftStore(const std::filesystem::path& path, int readers)
    : writer_(std::make_unique<SqliteConnection>(path, true)) {
    // The writer comes first, since it creates the file and the tables, while the readers open the
    // database without the right to create it.
    writer_->execute(kSchema);
    for (int i = 0; i < readers; ++i) {
        auto reader = std::make_unique<Reader>();
        reader->db = std::make_unique<SqliteConnection>(path, false);
        readers_.push_back(std::move(reader));
    }
}

SqliteGiftStore::~SqliteGiftStore() = default;

// `work` runs under the lock of the reader it is given, so it must return values and never a
// reference to a statement. The pool needs at least one reader, because the index is taken modulo
// its size.
template <typename Work>
auto SqliteGiftStore::read(Work work) {
    // Any free reader will do; when all are busy, wait for the one whose turn it is.
    const unsigned start = nextReader_++;
    // With four readers and a start of 6 the order is 2, 3, 0, 1. The attempts do not wait, and
    // the moving start spreads the calls over the pool.
    for (size_t i = 0; i < readers_.size(); ++i) {
        Reader& reader = *readers_[(start + i) % readers_.size()];
        std::unique_lock lock(reader.lock, std::try_to_lock);
        if (lock.owns_lock()) return work(*reader.db);
    }
    Reader& reader = *readers_[start % readers_.size()];
    std::lock_guard lock(reader.lock);
    return work(*reader.db);
}

bool SqliteGiftStore::addSignIn(const std::string& address, const std::string& tokenDigest,
                                const SignInRules& rules) {
    std::lock_guard lock(writeLock_);
    return writer_->transaction([&] {
        // Tokens older than a day have no use left, not even for counting.
        writer_->statement("DELETE FROM sign_ins WHERE created <= ?1").bind(1, rules.now - 86400).run();
        // Used tokens count as well, since redeeming only marks them. With a limit of 5, the sixth
        // request within 3600 seconds is refused.
        auto& count = writer_->statement("SELECT count(*) FROM sign_ins WHERE address = ?1 AND created > ?2")
                          .bind(1, address)
                          .bind(2, rules.now - 3600);
        count.step();
        const int64_t recent = count.integer(0);
        count.reset();
        // Returning false is no error to the transaction, so it commits and the deletion of old
        // tokens stays.
        if (recent >= rules.perHour) return false;
        writer_->statement("INSERT INTO sign_ins(digest, address, created, expires) VALUES(?1, ?2, ?3, ?4)")
            .bind(1, tokenDigest)
            .bind(2, address)
            .bind(3, rules.now)
            .bind(4, rules.expires)
            .run();
        return true;
    });
}

std::optional<std::string> SqliteGiftStore::redeemSignIn(const std::string& tokenDigest,
                                                         const std::string& credentialDigest, int64_t now) {
    // Finding the token and marking it used happen under one write lock, so of two requests with
    // the same token only one gets a credential.
    std::lock_guard lock(writeLock_);
    return writer_->transaction([&]() -> std::optional<std::string> {
        auto& token = writer_
                          ->statement(
                              "SELECT digest, address FROM sign_ins WHERE digest = ?1 AND used IS NULL "
                              "AND expires > ?2")
                          .bind(1, tokenDigest)
                          .bind(2, now);
        // Unknown, used and expired tokens all end here with the same answer, and a token whose
        // expiry equals `now` is already expired.
        if (!token.step() || !sameSecret(token.text(0), tokenDigest)) {
            token.reset();
            return std::nullopt;
        }
        const std::string address = token.text(1);
        token.reset();
        // The row is kept, so that the token still counts towards the hourly limit in addSignIn.
        writer_->statement("UPDATE sign_ins SET used = ?2 WHERE digest = ?1")
            .bind(1, tokenDigest)
            .bind(2, now)
            .run();
        // The first sign-in creates the account; later ones leave the row and its creation time as
        // they are.
        writer_->statement("INSERT OR IGNORE INTO accounts(address, created) VALUES(?1, ?2)")
            .bind(1, address)
            .bind(2, now)
            .run();
        // An exception here undoes the whole transaction, so the token stays unused and can be
        // tried again.
        writer_->statement("INSERT INTO credentials(digest, address, created) VALUES(?1, ?2, ?3)")
            .bind(1, credentialDigest)
            .bind(2, address)
            .bind(3, now)
            .run();
        return address;
    });
}

std::optional<std::string> SqliteGiftStore::accountOf(const std::string& credentialDigest) {
    return read([&](SqliteConnection& db) -> std::optional<std::string> {
        auto& row = db.statement("SELECT digest, address FROM credentials WHERE digest = ?1")
                        .bind(1, credentialDigest);
        std::optional<std::string> address;
        if (row.step() && sameSecret(row.text(0), credentialDigest)) address = row.text(1);
        row.reset();
        return address;
    });
}

// This answer reserves nothing: another gift may be recorded before the caller goes on, which is
// why addGift decides again.
SendVerdict SqliteGiftStore::admits(const std::string& account, const std::string& plant,
                                    const SendRules& rules) {
    return read([&](SqliteConnection& db) { return verdictOn(db, account, plant, rules); });
}

SendVerdict SqliteGiftStore::addGift(const GiftRecord& gift, const SendRules& rules) {
    std::lock_guard lock(writeLock_);
    return writer_->transaction([&] {
        // The transaction already holds the write lock, so nothing can change between this verdict
        // and the insert.
        const SendVerdict verdict = verdictOn(*writer_, gift.sender, gift.plant, rules);
        if (verdict != SendVerdict::accepted) return verdict;
        // A plant seen for the first time becomes the sender's. An existing row is left alone, and
        // the verdict has shown that its owner is the sender.
        writer_->statement("INSERT OR IGNORE INTO plants(id, owner, given) VALUES(?1, ?2, 0)")
            .bind(1, gift.plant)
            .bind(2, gift.sender)
            .run();
        static const std::string insert =
            std::string("INSERT INTO gifts(") + kGiftColumns + ") VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
        writer_->statement(insert.c_str())
            .bind(1, gift.code)
            .bind(2, gift.plant)
            .bind(3, gift.sender)
            .bind(4, gift.recipient)
            .bind(5, gift.message)
            .bind(6, gift.name)
            .bind(7, gift.species)
            .bind(8, gift.language)
            .bind(9, gift.sent)
            .run();
        return SendVerdict::accepted;
    });
}

std::vector<HeldGift> SqliteGiftStore::pending(const std::string& account, int64_t now, int64_t returnAfter) {
    // The two halves meet at the cutoff without overlap: with a cutoff of 1000, a gift sent at
    // 1001 is listed for its recipient and one sent at 1000 for its sender. giftKindAt must draw
    // the same line, or a gift would be listed with the wrong kind. The code settles the order of
    // gifts sent at the same time.
    static const std::string sql = std::string("SELECT ") + kGiftColumns +
                                   " FROM gifts WHERE taken IS NULL AND ((recipient = ?1 AND sent > ?2) OR "
                                   "(sender = ?1 AND sent <= ?2)) ORDER BY sent, code";
    return read([&](SqliteConnection& db) {
        auto& rows = db.statement(sql.c_str()).bind(1, account).bind(2, returnCutoff(now, returnAfter));
        std::vector<HeldGift> gifts;
        while (rows.step()) {
            HeldGift held{.gift = recordOf(rows)};
            held.kind = giftKindAt(held.gift.sent, now, returnAfter);
            gifts.push_back(std::move(held));
        }
        return gifts;
    });
}

std::optional<HeldGift> SqliteGiftStore::held(const std::string& code, const std::string& account,
                                              int64_t now, int64_t returnAfter) {
    return read([&](SqliteConnection& db) -> std::optional<HeldGift> {
        auto gift = waitingGift(db, code, now, returnAfter);
        // A gift held by someone else gives the same answer as one that does not exist, so the
        // caller cannot learn that the code is real.
        if (!gift || holderOf(*gift) != account) return std::nullopt;
        return gift;
    });
}

bool SqliteGiftStore::take(const std::string& code, const std::string& account, int64_t now,
                           int64_t returnAfter) {
    std::lock_guard lock(writeLock_);
    return writer_->transaction([&] {
        auto& taken = writer_->statement("SELECT taken_by FROM gifts WHERE code = ?1 AND taken IS NOT NULL")
                          .bind(1, code);
        // Taking a gift again from the same account succeeds and changes nothing, so a client that
        // lost the first answer can repeat its request.
        const bool already = taken.step() && taken.text(0) == account;
        taken.reset();
        if (already) return true;
        const auto gift = waitingGift(*writer_, code, now, returnAfter);
        // The holder is worked out under the write lock, so sender and recipient cannot both take
        // the gift around the moment it turns.
        if (!gift || holderOf(*gift) != account) return false;
        writer_->statement("UPDATE gifts SET taken = ?2, taken_by = ?3 WHERE code = ?1")
            .bind(1, code)
            .bind(2, now)
            .bind(3, account)
            .run();
        // Only a gift taken by its recipient moves the plant. One that went back leaves the
        // plant's row untouched, since the sender never stopped being its owner.
        if (gift->kind == GiftKind::regalo) {
            // When A's plant P is taken by B, the row (P, A, 0) becomes (P, B, 1). closedAmong
            // then reports P to A but not to B.
            writer_
                ->statement(
                    "INSERT INTO plants(id, owner, given) VALUES(?1, ?2, 1) "
                    "ON CONFLICT(id) DO UPDATE SET owner = excluded.owner, given = 1")
                .bind(1, gift->gift.plant)
                .bind(2, account)
                .run();
        }
        return true;
    });
}

// This is more than a lookup: a plant without a row is claimed for the asking account, so it needs
// the writer.
std::vector<std::string> SqliteGiftStore::closedAmong(const std::string& account,
                                                      const std::vector<std::string>& plants) {
    std::lock_guard lock(writeLock_);
    return writer_->transaction([&] {
        std::vector<std::string> closed;
        for (const std::string& plant : plants) {
            auto& row = writer_->statement("SELECT owner, given FROM plants WHERE id = ?1").bind(1, plant);
            if (row.step()) {
                // A plant counts as closed only when it was handed over and now belongs to
                // another. A different owner with "given" at 0 is not reported.
                if (row.integer(1) != 0 && row.text(0) != account) closed.push_back(plant);
                row.reset();
                continue;
            }
            row.reset();
            // From here on verdictOn answers with a conflict when another account tries to send
            // this plant.
            writer_->statement("INSERT INTO plants(id, owner, given) VALUES(?1, ?2, 0)")
                .bind(1, plant)
                .bind(2, account)
                .run();
        }
        return closed;
    });
}

// Gifts that have turned back to their sender are included, since they too are not taken and still
// need their package.
std::vector<std::string> SqliteGiftStore::waitingCodes() {
    return read([&](SqliteConnection& db) {
        auto& rows = db.statement("SELECT code FROM gifts WHERE taken IS NULL");
        std::vector<std::string> codes;
        while (rows.step()) codes.push_back(rows.text(0));
        return codes;
    });
}

}  // namespace verdany
