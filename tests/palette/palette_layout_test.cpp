/*
 * Checks the palette's geometry with plain numbers and no widgets. Screen rectangles have y
 * growing upwards, so a top edge is `maxY()`, while cards and scroll offsets count downwards from
 * the top of their column. The bar's height comes first, then the placement of bar and cards
 * around a fixed top-left corner, then scrolling, and finally whether a saved corner may be used
 * again.
 */
#include <gtest/gtest.h>

#include <array>

#include "palette/palette_layout.h"

namespace verdany {
namespace {

constexpr std::array<int64_t, 6> groups{1, 6, 2, 3, 3, 2};
// A 1440 × 900 screen with a 28-point panel along its top.
const Rect visible{0, 0, 1440, 872};

TEST(PaletteBar, SeventeenButtonsInSixGroupsMakeAnEightHundredNinePointBar) {
    const PaletteLayout::Bar bar = PaletteLayout::bar(groups);
    // 17 buttons of 40 make 680, 11 gaps inside groups make 44, 5 gaps between groups make 65 and
    // the margins 20: 809 in all.
    EXPECT_EQ(bar.height, 809);
    ASSERT_EQ(bar.buttons.size(), 17u);
    ASSERT_EQ(bar.separators.size(), 5u);
    // 10 points of margin at the top and bottom.
    EXPECT_EQ(bar.buttons.front(), (Rect{10, 809 - 10 - 40, 44, 40}));
    EXPECT_EQ(bar.buttons.back().y, 10);
    // 4 points between the buttons of a group; 13 with a separator between groups.
    EXPECT_EQ(bar.buttons[0].y, 759);
    // The first group has one button, so the wide gap follows at once: 759 - 13 - 40 = 706.
    EXPECT_EQ(bar.buttons[1].y, 706);
    EXPECT_EQ(bar.buttons[2].y, bar.buttons[1].y - 44);
    // The gap runs from 746 to 759. The line sits nearer the upper button, 3.5 points under it,
    // and is centred across the 64-point bar.
    EXPECT_EQ(bar.separators[0], (Rect{16, 754.5, 32, 1}));
}

TEST(PalettePlacement, SizesFollowTheNumberOfCards) {
    struct Case {
        const char* name;
        int64_t cards;
        double paletteWidth;
        double scrollHeight;
        double columnHeight;
    };
    // The bar takes 64 points, the gap 8 and the cards 200, which gives 272. Twelve cards need
    // 1156 points of column, but the scroll view stops at the bar's 809.
    const Case cases[] = {
        {"no plants: the bar alone, no scroll view", 0, 64, 0, 0},
        {"one card", 1, 272, 89, 89},
        {"three cards hang from the top", 3, 272, 283, 283},
        {"twelve cards scroll inside the bar's height", 12, 272, 809, 12 * 89 + 11 * 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = PaletteLayout::place(c.cards, 809, {900, 850}, visible);
        EXPECT_EQ(p.frame.width, c.paletteWidth);
        EXPECT_EQ(p.frame.height, 809);
        EXPECT_EQ(p.frame.maxY(), 850) << "the top-left corner stays put";
        EXPECT_EQ(p.scroll.height, c.scrollHeight);
        EXPECT_EQ(p.scroll.maxY(), 809) << "the scroll view starts at the palette's top";
        EXPECT_EQ(p.scroll.width, c.cards == 0 ? 0 : 200);
        EXPECT_EQ(p.scroll.x, 72);
        EXPECT_EQ(p.column.height, c.columnHeight);
        ASSERT_EQ(p.cards.size(), static_cast<size_t>(c.cards));
        // A row is 97 points: a card of 89 and a gap of 8. The first card is at y 0, the top of
        // the column.
        for (size_t i = 0; i < p.cards.size(); ++i) EXPECT_EQ(p.cards[i], (Rect{0, 97.0 * i, 200, 89}));
    }
}

TEST(PalettePlacement, TheFirstCardPullsAPaletteAtTheRightEdgeBackInside) {
    const Point corner = PaletteLayout::defaultTopLeft(64, visible);
    EXPECT_EQ(corner, (Point{1440 - 64 - 24, 872 - 24}));
    const auto bare = PaletteLayout::place(0, 809, corner, visible);
    EXPECT_EQ(bare.frame.x, corner.x);
    // The corner starts at x 1352, and 1352 + 272 would reach 1624. The frame moves left to 1168,
    // with no margin kept at the edge.
    const auto carded = PaletteLayout::place(1, 809, corner, visible);
    EXPECT_EQ(carded.frame.maxX(), 1440) << "only the right edge is held inside the visible frame";
}

TEST(PaletteScroll, TheSelectedCardScrollsIntoViewWithEightPointsAround) {
    struct Case {
        const char* name;
        int64_t cards;
        int64_t selected;
        double offset;
        double expected;
    };
    const double visibleHeight = 809;
    // Card 8 spans 776 to 865, so with its margin it needs an offset of 873 - 809 = 64. The last
    // card would ask for 355 but is held to the column's end at 347, and the first would ask for
    // -8 but is held at 0.
    const Case cases[] = {
        {"one card never scrolls", 1, 0, 0, 0},
        {"three cards fit", 3, 2, 0, 0},
        {"the last of twelve scrolls to the column's end", 12, 11, 0, 12 * 89 + 11 * 8 - 809},
        {"a card below the view comes up to show its bottom margin", 12, 8, 0, 97 * 8 + 89 + 8 - 809},
        {"a card above the view comes down to its top margin", 12, 2, 300, 97 * 2 - 8},
        {"a card already seen leaves the offset alone", 12, 5, 100, 100},
        {"the first card scrolls to the very top", 12, 0, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double column = c.cards * 89.0 + (c.cards - 1) * 8.0;
        // The view is never taller than its column, so a short column has no room to scroll.
        EXPECT_EQ(PaletteLayout::scrollToCard(c.selected, c.offset, std::min(visibleHeight, column), column),
                  c.expected);
    }
}

TEST(PaletteCorner, ASavedCornerCountsOnlyNearTheVisibleFrame) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::optional<Point> expected;
    };
    // The tolerance is 40 points beyond an edge, inclusive: 1480 passes and 1481 doesn't. A y of
    // 1000 is beyond 872 + 40 = 912. Text that doesn't parse into two finite numbers gives no
    // corner, the same as no saved text.
    const Case cases[] = {
        {"inside", "{500, 700}", Point{500, 700}},
        {"written by us", PaletteLayout::pointText({1352.5, 848}), Point{1352.5, 848}},
        {"40 points past the right edge", "{1480, 700}", Point{1480, 700}},
        {"41 points past the right edge", "{1481, 700}", std::nullopt},
        {"40 points under the bottom", "{100, -40}", Point{100, -40}},
        {"on another screen above", "{100, 1000}", std::nullopt},
        {"to the left of the screen", "{-41, 300}", std::nullopt},
        {"no saved corner", std::nullopt, std::nullopt},
        {"not a point", "{abc, 3}", std::nullopt},
        {"one number", "{300}", std::nullopt},
        {"not finite", "{inf, 3}", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PaletteLayout::savedTopLeft(c.text, visible), c.expected);
    }
}

}  // namespace
}  // namespace verdany
