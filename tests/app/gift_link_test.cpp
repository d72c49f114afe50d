/*
 * Checks how links given to the program are read and how much of them the log may show, through
 * plain calls to free functions that need no fixture. giftLinkCode and accountLinkToken give one
 * of three answers: no value for a link that is not theirs, an empty string for their own link
 * without a value, and otherwise the decoded value. giftCodeForLog and linkForLog shorten what
 * goes into the log, and linksInArguments picks the links out of a start's arguments.
 */
#include <gtest/gtest.h>

#include "app/gift_link.h"

namespace verdany {
namespace {

TEST(GiftLinkTest, OnlyVerdanyGiftLinksGiveACodeTheFirstItemCOrEmpty) {
    struct Case {
        const char* name;
        const char* link;
        // An empty string and std::nullopt compare as different here, so a case tells "our link,
        // but no code" from "not our link".
        std::optional<std::string> code;
    };
    // The scheme and host count as written, before decoding: %69 is the escape of i, so g%69ft
    // would pass as gift if it were decoded first. The value after c= is decoded, so a%2Fb%20c
    // gives "a/b c".
    const Case cases[] = {
        {"a code", "verdany://gift?c=Ab3_x-9KqzT", "Ab3_x-9KqzT"},
        {"a short code is the gift client's to judge", "verdany://gift?c=abc", "abc"},
        {"the first item c wins", "verdany://gift?x=1&c=first&c=second", "first"},
        {"no item c", "verdany://gift?x=1", ""},
        {"no query", "verdany://gift", ""},
        {"an item c without a value", "verdany://gift?c", ""},
        {"an item c with an empty value", "verdany://gift?c=", ""},
        {"a path after the host", "verdany://gift/ritira?c=abc", std::nullopt},
        {"a bare slash after the host", "verdany://gift/?c=abc", std::nullopt},
        {"a user part before the host", "verdany://evil.example@gift?c=abc", std::nullopt},
        {"an empty user part", "verdany://@gift?c=abc", std::nullopt},
        {"a port", "verdany://gift:80?c=abc", std::nullopt},
        {"a port and a path that climbs", "verdany://gift:80/x/../../y?c=abc", std::nullopt},
        {"an escaped host", "verdany://g%69ft?c=abc", std::nullopt},
        {"a fragment after the query is no part of the code", "verdany://gift?c=abc#x", "abc"},
        {"an escaped value is decoded", "verdany://gift?c=a%2Fb%20c", "a/b c"},
        {"another host", "verdany://regalo?c=abc", std::nullopt},
        {"the host in capitals is another host", "verdany://GIFT?c=abc", std::nullopt},
        {"host gift under another scheme", "https://gift?c=abc", std::nullopt},
        {"the scheme in capitals is another scheme", "VERDANY://gift?c=abc", std::nullopt},
        {"a scheme that only begins the same", "verdanyx://gift?c=abc", std::nullopt},
        {"no host", "verdany:gift?c=abc", std::nullopt},
        {"not a link", "piante.txt", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(giftLinkCode(c.link), c.code) << c.name;
}

TEST(GiftLinkTest, OnlyVerdanyAccountLinksGiveASignInToken) {
    EXPECT_EQ(accountLinkToken("verdany://account?t=Ab3_x-9KqzT"), "Ab3_x-9KqzT");
    EXPECT_EQ(accountLinkToken("verdany://account"), "");
    // The two hosts are not interchangeable: the account reader refuses gift here, and the gift
    // reader refuses account below.
    EXPECT_EQ(accountLinkToken("verdany://gift?t=abc"), std::nullopt);
    EXPECT_EQ(accountLinkToken("verdany://ACCOUNT?t=abc"), std::nullopt);
    EXPECT_EQ(giftLinkCode("verdany://account?c=abc"), std::nullopt);
}

TEST(GiftLinkTest, TheLogShowsOnlyTheStartOfACode) {
    EXPECT_EQ(giftCodeForLog("Ab3_x-9KqzT"), "Ab3_x-…");
    // The mark is added even when nothing was cut, so a short code appears in full before it.
    EXPECT_EQ(giftCodeForLog("abc"), "abc…");
    // The limit is six characters, not bytes: these six accented letters take twelve bytes in
    // UTF-8, and a cut at six bytes would keep just three of them.
    EXPECT_EQ(giftCodeForLog("àèìòùé€x"), "àèìòùé…");
}

TEST(GiftLinkTest, TheLogShowsALinkWithoutItsQueryAndNeverAtLength) {
    struct Case {
        const char* name;
        std::string link;
        std::string shown;
    };
    const std::string letters(300, 'a');
    const std::string accents = std::string(159, 'a') + "é" + "b";
    const Case cases[] = {
        {"a plain link", "mailto:nessuno", "mailto:nessuno"},
        {"a refused gift link keeps its code out", "verdany://GIFT?c=Ab3_x-9KqzT", "verdany://GIFT?…"},
        {"a fragment", "https://a.example/#segreto", "https://a.example/#…"},
        {"a long link", "https://a.example/" + letters, "https://a.example/" + letters.substr(0, 142) + "…"},
        {"a cut never splits a character", accents, std::string(159, 'a') + "…"},
    };
    for (const Case& c : cases) EXPECT_EQ(linkForLog(c.link), c.shown) << c.name;
}

TEST(GiftLinkTest, TheLinksOfAStartAreItsArgumentsThatAreNoOptions) {
    // Whatever begins with a dash is dropped, and so is the empty argument; the rest keep their
    // order.
    EXPECT_EQ(linksInArguments({"verdany://gift?c=abc", "--sposta-si", "-x", "verdany://gift", ""}),
              (std::vector<std::string>{"verdany://gift?c=abc", "verdany://gift"}));
    EXPECT_TRUE(linksInArguments({}).empty());
}

}  // namespace
}  // namespace verdany
