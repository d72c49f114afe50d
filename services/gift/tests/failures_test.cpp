/*
 * Checks what a client is told, and what is kept, when the store, the mailer or the package folder
 * fails while the service runs. Two wrappers pass calls on to the real SQLite store and spool
 * mailer until a test sets their `failing` flag. The fixture hands them to the service and keeps
 * pointers to the same objects, so a test can switch a failure on and off between requests.
 * Accounts and the first gift are made while the parts they need still work; afterwards the tests
 * look at the state left behind.
 */
#include <atomic>
#include <functional>

#include <fstream>

#include "gift/spool_mailer.h"
#include "gift/sqlite_gift_store.h"
#include "wire_fixture.h"

namespace verdany {
namespace {

// The real store, until the test pulls the plug: then every call fails as a full or broken disk would.
class FailingStore final : public GiftStore {
public:
    explicit FailingStore(const std::filesystem::path& file) : store_(file) {}
    // Atomic because the test sets it from its own thread while the service's threads read it.
    std::atomic<bool> failing{false};

    bool addSignIn(const std::string& a, const std::string& d, const SignInRules& r) override {
        // The comma operator runs `check()` first: its exception keeps the call from reaching the
        // real store, and otherwise the right-hand value is returned. The methods below work the
        // same way.
        return check(), store_.addSignIn(a, d, r);
    }
    std::optional<std::string> redeemSignIn(const std::string& t, const std::string& c, int64_t n) override {
        return check(), store_.redeemSignIn(t, c, n);
    }
    // Goes through even while `failing` is set, so a request with a credential can still get its
    // account and reach the calls that do throw.
    std::optional<std::string> accountOf(const std::string& d) override { return store_.accountOf(d); }
    SendVerdict admits(const std::string& a, const std::string& p, const SendRules& r) override {
        return check(), store_.admits(a, p, r);
    }
    SendVerdict addGift(const GiftRecord& g, const SendRules& r) override {
        return check(), store_.addGift(g, r);
    }
    std::vector<HeldGift> pending(const std::string& a, int64_t n, int64_t r) override {
        return check(), store_.pending(a, n, r);
    }
    std::optional<HeldGift> held(const std::string& c, const std::string& a, int64_t n, int64_t r) override {
        return check(), store_.held(c, a, n, r);
    }
    bool take(const std::string& c, const std::string& a, int64_t n, int64_t r) override {
        return check(), store_.take(c, a, n, r);
    }
    std::vector<std::string> closedAmong(const std::string& a, const std::vector<std::string>& p) override {
        return check(), store_.closedAmong(a, p);
    }
    // Goes through as well, whatever the flag says.
    std::vector<std::string> waitingCodes() override { return store_.waitingCodes(); }

private:
    // Throws before the real store is touched, so a failed call cannot leave a half-done change in
    // the database.
    void check() const {
        if (failing) throw StoreError("disk I/O error");
    }
    SqliteGiftStore store_;
};

// The spool, until the test pulls the plug.
class FailingMailer final : public Mailer {
public:
    FailingMailer(const std::filesystem::path& spool, std::function<int64_t()> now)
        : spool_(spool, "regali@localhost.localdomain", std::move(now)) {}
    std::atomic<bool> failing{false};
    // Failure is reported by returning false, not by an exception as in the store. The short
    // circuit also keeps the failed mail out of the spool.
    bool send(const MailMessage& mail) override { return !failing && spool_.send(mail); }

private:
    SpoolMailer spool_;
};

class GiftFailuresTest : public WireTest {
protected:
    // Does not call the base class's SetUp: the service is started here with the wrappers in
    // place. Both sides share ownership, so the flags act on the very objects the service uses.
    void SetUp() override {
        store_ = std::make_shared<FailingStore>(data() / "regali.sqlite");
        // The lambda reads the fixture's clock anew at each call. It holds `this`, so the mailer
        // must not be used once the fixture is gone.
        mailer_ = std::make_shared<FailingMailer>(spool(), [this] { return now_.load(); });
        start({.store = store_, .mailer = mailer_});
    }

    std::shared_ptr<FailingStore> store_;
    std::shared_ptr<FailingMailer> mailer_;
};

TEST_F(GiftFailuresTest, AFailingStoreAnswers500AndChangesNothing) {
    const std::string anna = account("anna@example.com");
    const std::string bruno = account("bruno@example.com");
    const auto sent = send(anna, SendRequest{});
    ASSERT_EQ(sent->status, 200);
    // The download and taken rows need the code of a gift that exists; otherwise a refusal could
    // be about the gift and not the store.
    const std::string code = nlohmann::json::parse(sent->body).at("codice");
    SendRequest other;
    other.plant = "otherplant";
    struct Row {
        const char* name;
        std::function<httplib::Result()> request;
    };
    // The rows hold functions and not results: the table is built while the store works, and the
    // requests go out only when the loop below calls them.
    const Row rows[] = {
        {"pending", [&] { return get(bruno, "/api/gift/pending"); }},
        {"send", [&] { return send(anna, other); }},
        {"download", [&] { return get(bruno, "/api/gift/" + code + "/plant"); }},
        {"taken", [&] { return post(bruno, "/api/gift/" + code + "/taken"); }},
        {"copies", [&] { return post(anna, "/api/plants/check", R"({"piante":["abc"]})"); }},
        {"sign-in",
         [&] {
             return client_->Post("/api/account/signin", R"({"email":"carla@example.com"})",
                                  "application/json");
         }},
        {"token",
         [&] {
             // A made-up token as long as a real one. With a working store it gets 401, so a 500
             // here shows that the store was asked.
             const std::string body = nlohmann::json{{"token", std::string(43, 'A')}}.dump();
             return client_->Post("/api/account/token", body, "application/json");
         }},
    };
    store_->failing = true;
    // The answer must be 500 and not 401 or 404, which would tell the client that its credential
    // or its gift is gone.
    for (const Row& row : rows) EXPECT_TRUE(refusedWith(row.request(), 500, "altro")) << row.name;
    store_->failing = false;

    // Nothing of what failed happened, and the service goes on.
    ASSERT_EQ(pending(bruno).size(), 1u);
    // The failed `taken` did not close the gift, so its package can still be fetched.
    EXPECT_EQ(get(bruno, "/api/gift/" + code + "/plant")->status, 200);
    EXPECT_EQ(send(anna, other)->status, 200);
    EXPECT_FALSE(std::filesystem::exists(data() / "pacchetti" / "otherplant"));
}

TEST_F(GiftFailuresTest, APackageThatCannotBeWrittenOrAMailThatCannotGoOut) {
    const std::string anna = account("anna@example.com");
    const std::string bruno = account("bruno@example.com");
    // Set only after both accounts exist, since a sign-in cannot succeed without its mail, as the
    // next request shows.
    mailer_->failing = true;
    EXPECT_TRUE(refusedWith(
        client_->Post("/api/account/signin", R"({"email":"carla@example.com"})", "application/json"), 500,
        "altro"));
    // The gift's own mail failing loses no gift: it waits, and the recipient's check finds it.
    EXPECT_EQ(send(anna, SendRequest{})->status, 200);
    EXPECT_EQ(pending(bruno).size(), 1u);
    // With mail working again, the 500 below can come only from storing the package.
    mailer_->failing = false;

    // The package folder gone, with a file in its place: the upload cannot be stored.
    std::filesystem::remove_all(data() / "pacchetti");
    { std::ofstream blocker(data() / "pacchetti"); }
    // A second plant beside the gift already waiting: had the refused send been recorded, the
    // count below would be 2.
    SendRequest other;
    other.plant = "otherplant";
    EXPECT_TRUE(refusedWith(send(anna, other), 500, "altro"));
    EXPECT_EQ(pending(bruno).size(), 1u) << "the refused send recorded nothing";
}

}  // namespace
}  // namespace verdany
