/*
 * Drives account sign-in over the wire: an address is posted, the mailed link is read back from
 * the spool folder, and its token is exchanged for a credential that later requests carry. The
 * tests use the fixture's client, folders and clock `now_`, which they move forward by hand
 * instead of waiting. Order matters: the helper looks at the last mail in the spool, so a token
 * has to be read before another mail goes out.
 */
#include <fstream>

#include "gift/testing/spool_reader.h"
#include "wire_fixture.h"

namespace verdany {
namespace {

using GiftAccountsTest = WireTest;

// An httplib Result holds no response when the connection failed, so callers that read `->status`
// directly count on a reply having come.
httplib::Result askSignIn(httplib::SSLClient& client, const std::string& address) {
    return client.Post("/api/account/signin", nlohmann::json{{"email", address}, {"lingua", "en"}}.dump(),
                       "application/json");
}

httplib::Result redeem(httplib::SSLClient& client, const std::string& token) {
    return client.Post("/api/account/token", nlohmann::json{{"token", token}}.dump(), "application/json");
}

// Gives an empty string both when the spool holds no mail and when the last mail has no such link,
// so a caller must check the token before building on it.
std::string lastToken(const std::filesystem::path& spool) {
    const auto mails = spoolMails(spool);
    return mails.empty() ? "" : linkValue(mails.back(), "verdany://account?t=").value_or("");
}

TEST_F(GiftAccountsTest, ASignInLinkWorksOnceAndOnlyWhileItIsFresh) {
    ASSERT_EQ(askSignIn(*client_, "Anna@Example.com")->status, 200);
    const auto mails = spoolMails(spool());
    ASSERT_EQ(mails.size(), 1u);
    // The mail goes to the address as it was typed; only the account is put in lower case, as the
    // search of the store further down shows.
    EXPECT_NE(mails[0].find("To: <Anna@Example.com>"), std::string::npos);
    EXPECT_NE(mails[0].find("Subject: Your Verdany sign-in link"), std::string::npos);
    const std::string token = lastToken(spool());
    // Must hold before the rows below are built: `substr(1)` throws on an empty string.
    ASSERT_EQ(token.size(), 43u);

    struct Row {
        const char* name;
        std::string token;
    };
    // Four wrong tokens of 43, 42, 44 and 0 characters. They are tried first on purpose: none of
    // them may use up the real token, which is redeemed right after.
    const Row wrong[] = {
        {"another token", std::string(43, 'A')},
        {"the token cut short", token.substr(1)},
        {"the token with a sign more", token + "A"},
        {"no token", ""},
    };
    for (const Row& row : wrong)
        EXPECT_TRUE(refusedWith(redeem(*client_, row.token), 401, "altro")) << row.name;

    const auto first = redeem(*client_, token);
    ASSERT_TRUE(first && first->status == 200);
    const std::string credential = nlohmann::json::parse(first->body).at("credenziale");
    EXPECT_EQ(credential.size(), 43u);
    // A used token gets the same 401 and `altro` as an unknown one, while the credential from its
    // first use goes on working.
    EXPECT_TRUE(refusedWith(redeem(*client_, token), 401, "altro")) << "a used token";
    EXPECT_EQ(get(credential, "/api/gift/pending")->status, 200);

    // The account is the address in lower case: a gift to any spelling of it arrives.
    const std::string bruno = account("bruno@example.com");
    SendRequest request;
    request.to = "ANNA@example.com";
    ASSERT_EQ(send(bruno, request)->status, 200);
    EXPECT_EQ(pending(credential).size(), 1u);

    // A token past its fifteen minutes is refused.
    ASSERT_EQ(askSignIn(*client_, "carla@example.com")->status, 200);
    const std::string late = lastToken(spool());
    // 15 * 60 = 900 seconds land exactly on the limit, so this also pins that a token is already
    // refused at the limit itself and not one second later.
    now_ += 15 * 60;
    EXPECT_TRUE(refusedWith(redeem(*client_, late), 401, "altro"));

    // Nothing secret stays in the store: neither tokens nor credentials are there in the clear.
    std::string bytes;
    // In SQLite's write-ahead mode recent rows may still sit in the -wal file, so both files are
    // searched. A file that cannot be opened adds nothing to `bytes`.
    for (const char* file : {"regali.sqlite", "regali.sqlite-wal"}) {
        std::ifstream database(data() / file, std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(database), std::istreambuf_iterator<char>());
    }
    // Without this check an unread file would leave `bytes` empty, and the two searches below
    // would pass for no reason.
    ASSERT_NE(bytes.find("anna@example.com"), std::string::npos) << "the files are the store's";
    EXPECT_EQ(bytes.find(credential), std::string::npos);
    EXPECT_EQ(bytes.find(token), std::string::npos);
}

TEST_F(GiftAccountsTest, SignInsAreRefusedForBadAddressesAndPastFiveMailsAnHour) {
    struct Row {
        const char* name;
        std::string body;
        int status;
        const char* errore;
    };
    // `errore` names the field at fault; a body that cannot be parsed has no field to name and
    // gets `altro`.
    const Row rows[] = {
        {"no address", "{}", 400, "email"},
        {"an address without a dot", R"({"email":"anna@example"})", 400, "email"},
        {"a line break for a header", R"({"email":"anna@example.com\r\nBcc: eve@evil.com"})", 400, "email"},
        {"a number", R"({"email":5})", 400, "email"},
        {"not JSON", "email=anna", 400, "altro"},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(refusedWith(client_->Post("/api/account/signin", row.body, "application/json"),
                                row.status, row.errore))
            << row.name;
    }
    EXPECT_TRUE(spoolMails(spool()).empty());
    // Five requests at one reading of the clock fill the hour's quota, so the sixth gets 429. It
    // is spelled with a capital to show that the count goes by account and not by spelling.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(askSignIn(*client_, "anna@example.com")->status, 200) << i;
    EXPECT_TRUE(refusedWith(askSignIn(*client_, "Anna@example.com"), 429, "altro"));
    EXPECT_EQ(askSignIn(*client_, "bruno@example.com")->status, 200) << "another address is not held up";
    // Exactly 3600 seconds after the five mails they no longer count.
    now_ += 3600;
    EXPECT_EQ(askSignIn(*client_, "anna@example.com")->status, 200);
}

}  // namespace
}  // namespace verdany
