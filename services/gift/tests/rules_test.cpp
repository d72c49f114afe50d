/*
 * Checks the service's small rules by calling them directly, without a server: which addresses,
 * messages, ids and codes are accepted, how header values are encoded, when a gift turns into a
 * return, and which request heads are refused. The tests run tables of named rows through a rule
 * and print the row's name on failure, so a new case is one more row. They share no state and may
 * run in any order. Times and limits are passed in as values, which lets the tests hit the edges
 * exactly.
 */
#include <gtest/gtest.h>

#include <string>

#include "gift/address_rules.h"
#include "gift/b64url.h"
#include "gift/gift_fate.h"
#include "gift/message_rules.h"
#include "gift/request_guard.h"
#include "gift/wire_rules.h"

namespace verdany {
namespace {

TEST(GiftRulesTest, AddressesAsTheGiftPanelChecksThem) {
    struct Row {
        const char* name;
        std::string address;
        bool accepted;
    };
    // The length limit covers the whole address: 250 + 4 = 254 characters pass and 251 + 4 = 255
    // do not. There must be a single @ with something before it and a dot after it. Line breaks
    // and angle brackets are refused because the address is later written between < and > in a
    // mail header, where they would end it early.
    const Row rows[] = {
        {"plain", "anna@example.com", true},
        {"one letter each side of the dot", "a@b.c", true},
        {"254 characters", std::string(250, 'a') + "@b.c", true},
        {"255 characters", std::string(251, 'a') + "@b.c", false},
        {"starts with @", "@example.com", false},
        {"no dot after @", "anna@example", false},
        {"dot only before @", "an.na@example", false},
        {"two @", "anna@ex@ample.com", false},
        {"no @", "anna.example.com", false},
        {"a blank", "an na@example.com", false},
        {"a no-break space", "anna\u00a0@example.com", false},
        {"a line break for a header", "anna@example.com\r\nBcc: x@y.z", false},
        {"angle brackets for the relay", "anna@example.com>,eve@evil.com", false},
        {"a control character", std::string("anna\x01@example.com"), false},
        {"not UTF-8", std::string("anna\xff@example.com"), false},
        {"letters outside ASCII", "anna@esempio.it", true},
        {"accented", "zoë@exämple.de", true},
    };
    for (const Row& row : rows) EXPECT_EQ(isAcceptedAddress(row.address), row.accepted) << row.name;
    // Both sides of the @ are lowered, so different spellings lead to one account.
    EXPECT_EQ(accountAddress("Anna@Example.COM"), "anna@example.com");
}

TEST(GiftRulesTest, MessagesAsTheGiftPanelChecksThem) {
    struct Row {
        const char* name;
        std::string message;
        bool accepted;
    };
    const Row rows[] = {
        {"empty", "", true},
        {"plain", "Buon compleanno! Curala bene.", true},
        {"300 scalars", std::string(300, 'a'), true},
        {"301 scalars", std::string(301, 'a'), false},
        {"300 scalars of two bytes",
         [] {
             // Each è is two bytes, so this text is 600 bytes long but still 300 scalars; a limit
             // in bytes would wrongly refuse it.
             std::string s;
             for (int i = 0; i < 300; ++i) s += "è";
             return s;
         }(),
         true},
        {"six lines", "1\n2\n3\n4\n5\n6", true},
        {"seven lines", "1\n2\n3\n4\n5\n6\n7", false},
        {"a tab", "ciao\tciao", false},
        {"a carriage return", "ciao\rciao", false},
        {"a zero-width space", "ciao\u200bciao", false},
        {"an at sign", "scrivimi a me at casa @", false},
        {"a hash", "#auguri", false},
        {"a slash", "1/2", false},
        {"a backslash", "a\\b", false},
        {"www in capitals", "vai su WWW punto", false},
        {"http", "Http dopo", false},
        {"a site", "guarda verdany.it domani", false},
        {"a site at the end", "guarda verdany.com", false},
        {"a site followed by a dash", "verdany.com-x", false},
        {"a capital after the dot", "ciao.Come stai", false},
        {"a time with a dot", "alle 10.30 in punto", true},
        {"a dot and one letter", "fine.a presto", true},
        {"a dot and a blank", "Fine. A presto", true},
        {"letters then a digit", "versione x.ab1", true},
        {"a word outside ASCII before the dot", "caffè.com", false},
        {"letters then a letter outside ASCII", "x.caffè", true},
        {"a dash before the dot", "-.it", false},
        {"an arrow before the dot", "\u2192.com", true},
        {"not UTF-8", std::string("ciao \xc3"), false},
    };
    // The rows with dots circle one pattern: a letter or dash before the dot, then at least two
    // ASCII letters that do not run on into another letter or digit. "verdany.com-x" and
    // "ciao.Come stai" fit it and are refused. "fine.a presto" has one letter after the dot,
    // "x.ab1" runs into a digit and "x.caffè" into a letter outside ASCII, and an arrow is no
    // letter, so these pass.
    for (const Row& row : rows) EXPECT_EQ(isAcceptedMessage(row.message), row.accepted) << row.name;
}

TEST(GiftRulesTest, HeaderFormRoundTripsAndRefusesWhatNoEncodingGives) {
    EXPECT_EQ(b64url(""), "");
    // The 16 bits split into 111110, 111111 and 1111 filled up with 00, that is 62, 63 and 60. The
    // first two are the signs where this alphabet has - and _ in place of + and /.
    EXPECT_EQ(b64url("\xfb\xff"), "-_8=");
    EXPECT_EQ(b64url("Ficus"), "RmljdXM=");
    // Lengths of 0, 1, 2 and 3 bytes go through each form of padding.
    for (const std::string text : {"", "a", "ab", "abc", "Ficus è bella", "\xfb\xff\xfe"}) {
        EXPECT_EQ(b64urlDecoded(b64url(text)), text) << text;
    }
    struct Row {
        const char* name;
        const char* text;
        std::optional<std::string> bytes;
    };
    // Padding may be whole or dropped, but nothing else may differ from what the encoder gives. A
    // lone "R" carries 6 bits, too few for a byte. In "Rmljdya=" the last three signs carry 18
    // bits for 2 bytes, and the two spare bits are not zero, so no bytes encode to it; accepting
    // it would give one value two spellings.
    const Row rows[] = {
        {"padding kept", "RmljdXM=", "Ficus"},       {"padding dropped", "RmljdXM", "Ficus"},
        {"standard alphabet", "+/8=", std::nullopt}, {"padding inside", "Rm=jdXM=", std::nullopt},
        {"a lone sign", "R", std::nullopt},          {"bits left over", "Rmljdya=", std::nullopt},
        {"a blank", "Rmlj dXM=", std::nullopt},      {"percent", "%41", std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(b64urlDecoded(row.text), row.bytes) << row.name;
}

TEST(GiftRulesTest, IdsAndCodesHaveTheClientsPatterns) {
    struct Row {
        const char* name;
        std::string text;
        bool plant;
        bool code;
    };
    // Each row goes through both patterns, since they overlap without being equal. A plant id may
    // be a single character, while a code needs more than nine; "k3m9tq2xza", with ten, is valid
    // as both. Capitals, _ and - are fine in a code but not in a plant id. Both stop at 64
    // characters and refuse dots, slashes and percent signs.
    const Row rows[] = {
        {"a plant id", "k3m9tq2xza", true, true},
        {"one character", "a", true, false},
        {"64 characters", std::string(64, 'a'), true, true},
        {"65 characters", std::string(65, 'a'), false, false},
        {"nine characters", "abcdefghj", true, false},
        {"a code with both cases and signs", "Ab_-0123456789", false, true},
        {"path tricks", "..%2F..%2Fetc", false, false},
        {"a dot", "abcdefghij.zip", false, false},
        {"a slash", "abcdefghij/x", false, false},
        {"SQL", "x'); DROP TABLE gifts;--", false, false},
        {"empty", "", false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isPlantId(row.text), row.plant) << row.name;
        EXPECT_EQ(isGiftCode(row.text), row.code) << row.name;
    }
}

TEST(GiftRulesTest, AGiftTurnsIntoAReturnAfterExactlyTenDays) {
    constexpr int64_t sent = 1'800'000'000;
    struct Row {
        const char* name;
        int64_t now;
        GiftKind kind;
    };
    // The edge belongs to the return: at `sent + giftWaitSeconds - 1` it is still a gift, one
    // second later it is not.
    const Row rows[] = {
        {"just sent", sent, GiftKind::regalo},
        {"one second short", sent + giftWaitSeconds - 1, GiftKind::regalo},
        {"ten days", sent + giftWaitSeconds, GiftKind::ritorno},
        {"a year", sent + 365 * 86400, GiftKind::ritorno},
    };
    // The waiting time passed in is the constant the rows are built from, so the test still checks
    // the edge if that constant changes.
    for (const Row& row : rows) EXPECT_EQ(giftKindAt(sent, row.now, giftWaitSeconds), row.kind) << row.name;
}

TEST(GiftRulesTest, TheGuardRefusesRequestsBeforeAnyRoute) {
    struct Row {
        const char* name;
        const char* method;
        const char* path;
        httplib::Headers headers;
        // Empty means that the guard lets the request go on to its route.
        std::optional<int> status;
    };
    // 45 headers with different names, enough to pass the default limit of HeadRules.
    const auto many = [] {
        httplib::Headers headers;
        for (int i = 0; i < 45; ++i) headers.emplace("X-Filler-" + std::to_string(i), "x");
        return headers;
    }();
    // An unknown path gives 404, a known one with the wrong method 405. A length together with
    // chunks, or two different lengths, would leave it open where the body ends, so the guard
    // answers 400 instead of picking one. Both Content-Length entries reach it because
    // httplib::Headers is a multimap. A length must be plain decimal digits, so "-1" and "0x10"
    // are refused.
    const Row rows[] = {
        {"pending", "GET", "/api/gift/pending", {}, std::nullopt},
        {"download", "GET", "/api/gift/abcdefghijk/plant", {}, std::nullopt},
        {"taken", "POST", "/api/gift/abcdefghijk/taken", {{"Content-Length", "0"}}, std::nullopt},
        {"send chunked", "POST", "/api/gift/send", {{"Transfer-Encoding", "chunked"}}, std::nullopt},
        {"unknown path", "GET", "/api/gift/", {}, 404},
        {"a path beyond", "GET", "/api/gift/abcdefghijk/plant/x", {}, 404},
        {"the root", "GET", "/", {}, 404},
        {"wrong method", "POST", "/api/gift/pending", {}, 405},
        {"delete", "DELETE", "/api/gift/abcdefghijk/taken", {}, 405},
        {"too many headers", "GET", "/api/gift/pending", many, 431},
        {"gzip body", "POST", "/api/gift/send", {{"Content-Encoding", "gzip"}}, 415},
        {"another transfer coding", "POST", "/api/gift/send", {{"Transfer-Encoding", "gzip, chunked"}}, 400},
        {"length and chunks",
         "POST",
         "/api/gift/send",
         {{"Transfer-Encoding", "chunked"}, {"Content-Length", "5"}},
         400},
        {"two lengths", "POST", "/api/gift/send", {{"Content-Length", "5"}, {"Content-Length", "6"}}, 400},
        {"a negative length", "POST", "/api/gift/send", {{"Content-Length", "-1"}}, 400},
        {"a length in hex", "POST", "/api/gift/send", {{"Content-Length", "0x10"}}, 400},
        {"a body on a GET", "GET", "/api/gift/pending", {{"Content-Length", "3"}}, 400},
    };
    for (const Row& row : rows) {
        // Only the head is passed in, so a refusal never depends on reading the body.
        EXPECT_EQ(headRefusal(row.method, row.path, row.headers, HeadRules{}), row.status) << row.name;
    }
}

}  // namespace
}  // namespace verdany
