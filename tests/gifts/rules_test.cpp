/*
 * Checks the rules of gifting that need neither a window nor a running service: answers decoded
 * from JSON, the service address, the limits on email and message, the choice of picture and the
 * folder for a closed plant. Most tests are tables of input and expected result, run in a loop
 * that prints the input on failure. Many rows come in pairs on either side of a limit, so a
 * changed limit makes one of them fail.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gifts/gift_endpoint.h"
#include "gifts/gift_rules.h"
#include "gifts/gift_wire.h"
#include "gifts/verdany_gifts.h"

namespace verdany {
namespace {

// One answer of the service and the text it must give; no text means that the send was accepted.
struct OutcomeCase {
    int64_t status;
    std::string body;
    std::optional<std::string> text;
};

// The status decides first, and for 400 the body picks the text. Status 0 stands beside 500 in
// getting the connection text.
TEST(GiftWire, TheSendsAnswerChoosesTheUsersText) {
    const std::string generic =
        "Il servizio non ha accettato la pianta. Riprova; se succede di nuovo, scrivi al supporto di "
        "Verdany.";
    const std::string connection =
        "Non riesco a raggiungere Verdany: controlla la connessione e riprova. La pianta resta tua.";
    const std::vector<OutcomeCase> cases{
        {200, "{\"codice\":\"abcdefghjk\"}", std::nullopt},
        {400, "{\"errore\":\"email\"}", "Questo indirizzo email non sembra giusto."},
        {400, "{\"errore\":\"messaggio\"}", messageRule},
        {400, "{\"errore\":\"altro\"}", generic},
        // A number beside the texts: the body is not one of texts only, so the generic text shows.
        {400, "{\"errore\":\"email\",\"n\":3}", generic},
        {400, "non json", generic},
        {409, "{\"errore\":\"altro\"}",
         "Questa pianta non si può regalare: ha già un regalo in attesa, o non risulta tua."},
        {413, "", "La pianta è troppo grande per essere regalata (più di 64 MB)."},
        {429, "", "Hai già fatto 4 regali nelle ultime 24 ore: riprova domani."},
        {500, "{\"errore\":\"altro\"}", connection},
        {0, "", connection},
    };
    for (const OutcomeCase& c : cases) {
        // A body that cannot be decoded still goes through sendOutcome, so that the status alone
        // can give a text.
        EXPECT_EQ(sendOutcome(c.status, decodeRefusal(c.body)), c.text) << c.status << " " << c.body;
    }
}

TEST(GiftWire, APendingAnswerDecodesOnlyWhole) {
    // Unknown keys are skipped both in the gift and beside the list, so the service can add fields
    // without breaking this client.
    const std::optional<std::vector<Gift>> gifts = decodePending(
        R"({"regali":[{"codice":"abcdefghjk","tipo":"regalo","da":null,"messaggio":"ciao","altro":5}],)"
        R"("x":1})");
    ASSERT_TRUE(gifts);
    ASSERT_EQ(gifts->size(), 1u);
    EXPECT_EQ((*gifts)[0].codice, "abcdefghjk");
    EXPECT_FALSE((*gifts)[0].da) << "null is no value";
    EXPECT_EQ((*gifts)[0].messaggio, "ciao");
    // An empty list is a valid answer and differs from one that could not be decoded.
    EXPECT_TRUE(decodePending(R"({"regali":[]})").value().empty());
    EXPECT_FALSE(decodePending(R"({"regali":[{"codice":"abcdefghjk"}]})")) << "a gift without its kind";
    // A sender of the wrong type spoils the whole answer, whereas null is accepted.
    EXPECT_FALSE(decodePending(R"({"regali":[{"codice":"abcdefghjk","tipo":"regalo","da":4}]})"));
    EXPECT_FALSE(decodePending(R"({"altro":[]})"));
    EXPECT_FALSE(decodePending(""));
}

TEST(GiftWire, TheCopiesAnswerIsAnObjectOfListsOfTexts) {
    EXPECT_EQ(decodeClosed(R"({"chiuse":["a","b"],"altre":[]})"), (std::vector<std::string>{"a", "b"}));
    // A key that is not needed still has to hold a list of texts; a number there refuses
    // everything.
    EXPECT_FALSE(decodeClosed(R"({"chiuse":["a"],"n":1})"));
    EXPECT_FALSE(decodeClosed(R"({"chiuse":[1]})"));
    // Well formed, but without the list that is asked for.
    EXPECT_FALSE(decodeClosed(R"({"altre":[]})"));
    EXPECT_EQ(copiesBody({"a", "b"}), R"({"piante":["a","b"]})");
}

TEST(GiftWire, GiftCodesHaveTheClientsShape) {
    EXPECT_FALSE(giftCodeAccepted("abcdefghj")) << "9 characters";
    EXPECT_TRUE(giftCodeAccepted("abcdefghjk"));
    // It has 11 characters, so the length is fine and the dot alone refuses it.
    EXPECT_FALSE(giftCodeAccepted("abcde.ghjkl")) << "a dot";
    EXPECT_TRUE(giftCodeAccepted(std::string(64, 'A')));
    EXPECT_FALSE(giftCodeAccepted(std::string(65, 'A')));
    EXPECT_TRUE(giftCodeAccepted("A-b_c-D_e0"));
    // The first six characters and an ellipsis.
    EXPECT_EQ(giftCodeShort("abcdefghjk"), "abcdef…");
}

TEST(GiftEndpoint, PlainHttpOnlyToLoopback) {
    struct Case {
        std::string address;
        std::optional<std::string> base;
    };
    const std::vector<Case> cases{
        {"https://regali.example", "https://regali.example/"},
        {"https://regali.example:8443/v1/", "https://regali.example:8443/v1/"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
        {"http://127.9.9.9/", "http://127.9.9.9/"},
        {"http://localhost:1", "http://localhost:1/"},
        {"http://[::1]:8080", "http://[::1]:8080/"},
        {"http://10.0.0.1", std::nullopt},
        {"http://128.0.0.1", std::nullopt},
        {"http://regali.example", std::nullopt},
        {"http://127.0.0.1.example", std::nullopt},
        {"http://user@127.0.0.1", std::nullopt},
        {"https://", std::nullopt},
        {"ftp://127.0.0.1", std::nullopt},
        {"https://a.example/?x", std::nullopt},
        {"https://a.example/\r\nHost: b", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<GiftEndpoint> endpoint = giftEndpoint(c.address);
        // The conversion lets a refused address compare equal to a missing base.
        EXPECT_EQ(endpoint ? std::optional<std::string>(endpoint->base) : std::nullopt, c.base) << c.address;
    }
    EXPECT_TRUE(giftEndpoint("http://127.0.0.1")->plain);
    // The flag follows the scheme, not the host.
    EXPECT_FALSE(giftEndpoint("https://127.0.0.1")->plain);
}

TEST(GiftRules, TheAddressCheck) {
    const std::string problem = "Scrivi l'email di chi riceve la pianta.";
    const std::string local(64, 'a');
    // The parts are 64 + 1 + 185 + 4 = 254 characters, with the local part at 64.
    const std::string long254 = local + "@" + std::string(254 - 64 - 1 - 4, 'b') + ".com";
    ASSERT_EQ(long254.size(), 254u);
    struct Case {
        std::string email;
        bool ok;
    };
    // Adding "m" to the long address makes 255 characters ending in ".comm", so its shape stays
    // good and just the length is wrong.
    const std::vector<Case> cases{
        {"a@b.c", true},
        {"anna@esempio.it", true},
        {long254, true},
        {long254 + "m", false},
        {"@esempio.it", false},
        {"anna@esempio", false},
        {"a@b@c.it", false},
        {"anna @esempio.it", false},
        {"anna@esem\tpio.it", false},
        {"", false},
        {"anna.esempio.it", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(emailProblem(c.email), c.ok ? std::nullopt : std::optional<std::string>(problem))
            << c.email;
    }
}

TEST(GiftRules, TheMessageCheck) {
    struct Case {
        std::string name;
        std::string message;
        bool ok;
    };
    // Six lines hold five line breaks; one more break makes the seventh.
    std::string sixLines = "uno\ndue\ntre\nquattro\ncinque\nsei";
    // The 300 scalars are 150 of one byte and 150 of two, 450 bytes together, so a limit counted
    // in bytes would refuse them. A dot between digits passes as a time, while one between letters
    // is taken for a site.
    const std::vector<Case> cases{
        {"empty", "", true},
        {"300 scalars",
         std::string(150, 'a') +
             [] {
                 std::string s;
                 // The è is two bytes in UTF-8, so it is appended as a string and not repeated as
                 // a char.
                 for (int i = 0; i < 150; ++i) s += "è";
                 return s;
             }(),
         true},
        {"301 scalars", std::string(301, 'a'), false},
        {"6 lines", sixLines, true},
        {"7 lines", sixLines + "\nsette", false},
        {"tab", "ciao\tamico", false},
        {"carriage return", "ciao\ramico", false},
        {"at", "scrivimi a casa@", false},
        {"hash", "#auguri", false},
        {"slash", "1/2", false},
        {"backslash", "a\\b", false},
        {"www", "guarda WWW qui", false},
        {"http", "Http e basta", false},
        {"a site", "vai su esempio.it oggi", false},
        {"a time", "alle 10.30 in punto", true},
        {"two words joined by a dot", "bello.Davvero", false},
        {"a dot and a blank", "bello. Davvero", true},
    };
    for (const Case& c : cases) {
        // Compares whether there is a problem, not which text it has.
        EXPECT_EQ(messageProblem(c.message).has_value(), !c.ok) << c.name;
    }
    // Four scalars in six bytes.
    EXPECT_EQ(scalarCount("èè a"), 4);
}

TEST(GiftPicture, FallsBackBySizeAndOtherwiseHasNone) {
    std::vector<int> asked;
    const auto drawing = [&asked](std::vector<std::pair<int, size_t>> sizes) {
        return [&asked, sizes](int px) -> std::optional<std::string> {
            asked.push_back(px);
            for (const auto& [at, bytes] : sizes) {
                if (at == px) return std::string(bytes, 'p');
            }
            return std::nullopt;
        };
    };
    // Exactly 1000000 bytes are still accepted at the first size.
    EXPECT_EQ(giftPicture(drawing({{800, 1000000}}))->size(), 1000000u);
    asked.clear();
    EXPECT_EQ(giftPicture(drawing({{800, 1000001}, {560, 5}}))->size(), 5u);
    // The search stops at the first picture that fits, so 400 is not asked for.
    EXPECT_EQ(asked, (std::vector<int>{800, 560}));
    asked.clear();
    EXPECT_FALSE(giftPicture(drawing({{800, 1000001}, {560, 1000001}, {400, 1000001}})));
    // After 400 there is no smaller size to try, and the result is empty.
    EXPECT_EQ(asked, (std::vector<int>{800, 560, 400}));
}

TEST(GiftClose, ANameTakenInChiuseGetsTheSeconds) {
    const std::filesystem::path store = std::filesystem::temp_directory_path() / "verdany-chiuse-prova";
    // The path is the same in each run, so leftovers of an interrupted one must go first or the
    // name would already be taken. A missing folder is no error.
    std::filesystem::remove_all(store);
    EXPECT_EQ(closedFolder(store, "abcdefghjk", 77), store / "chiuse" / "abcdefghjk");
    // Takes the plain name, so the next call has to fall back to the one with the seconds, 77.
    std::filesystem::create_directories(store / "chiuse" / "abcdefghjk");
    EXPECT_EQ(closedFolder(store, "abcdefghjk", 77), store / "chiuse" / "abcdefghjk-77");
    std::filesystem::remove_all(store);
}

}  // namespace
}  // namespace verdany
