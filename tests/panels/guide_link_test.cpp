// The guide panel's link values: the index, chapters of the book, and everything else, which asks for
// nothing and never reads outside the book.

#include <gtest/gtest.h>

#include "panels/guide_link.h"

namespace verdany {
namespace {

TEST(GuideLinkTest, ValuesOfABookOfElevenChapters) {
    using Kind = GuideLink::Kind;
    const struct {
        const char* value;
        GuideLink link;
    } cases[] = {
        {"indice", {.kind = Kind::index}},
        {"c0", {.kind = Kind::chapter, .chapter = 0}},
        {"c6", {.kind = Kind::chapter, .chapter = 6}},
        {"c10", {.kind = Kind::chapter, .chapter = 10}},
        {"c+3", {.kind = Kind::chapter, .chapter = 3}},
        {"c007", {.kind = Kind::chapter, .chapter = 7}},
        {"c11", {}},
        {"c-1", {}},
        {"c-0", {.kind = Kind::chapter, .chapter = 0}},
        {"c+-1", {}},
        {"c999999999999", {}},
        {"c9223372036854775807", {}},
        {"c99999999999999999999999", {}},
        {"c", {}},
        {"c+", {}},
        {"c1x", {}},
        {"c 1", {}},
        {"C1", {}},
        {"x1", {}},
        {"Indice", {}},
        {"", {}},
        {"https://esempio.it", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(guideLink(c.value, 11), c.link) << c.value;
}

TEST(GuideLinkTest, AnEmptyBookHasNoChapterToOpen) {
    EXPECT_EQ(guideLink("c0", 0), GuideLink{});
    EXPECT_EQ(guideLink("indice", 0), GuideLink{.kind = GuideLink::Kind::index});
}

}  // namespace
}  // namespace verdany
