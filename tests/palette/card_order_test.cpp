/*
 * Checks the arithmetic of dragging a card in a column whose rows are 97 points apart. A drag
 * position is first held inside the column, then turned into a row, then into an order of cards or
 * a number of single moves.
 */
#include <gtest/gtest.h>

#include "palette/card_order.h"

namespace verdany {
namespace {

TEST(CardOrder, ADraggedCardStaysInsideTheColumn) {
    EXPECT_EQ(CardOrder::clampedTop(-50, 4), 0);
    // Four cards have their last row at 97 × 3 = 291, so 1000 stops there.
    EXPECT_EQ(CardOrder::clampedTop(1000, 4), 97 * 3);
    EXPECT_EQ(CardOrder::clampedTop(120, 4), 120);
    EXPECT_EQ(CardOrder::clampedTop(40, 1), 0) << "a lone card has one row";
}

TEST(CardOrder, SlotsAreTheNearestRowWithHalvesAwayFromZero) {
    struct Case {
        const char* name;
        double y;
        int64_t expected;
    };
    const Case cases[] = {
        {"top", 0, 0},         {"just under half a row", 48.4, 0}, {"half a row", 48.5, 1},
        {"third row", 194, 2}, {"past the end", 2000, 4},          {"above the top", -300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CardOrder::slot(c.y, 5), c.expected);
    }
}

TEST(CardOrder, TheOthersMakeRoomForTheDraggedCard) {
    EXPECT_EQ(CardOrder::dragOrder(3, 0, 5), (std::vector<int64_t>{3, 0, 1, 2, 4}));
    // 204 / 97 is about 2.1, so card 0 lands in row 2, after cards 1 and 2.
    EXPECT_EQ(CardOrder::dragOrder(0, 97 * 2 + 10, 5), (std::vector<int64_t>{1, 2, 0, 3, 4}));
    EXPECT_EQ(CardOrder::dragOrder(1, 97, 3), (std::vector<int64_t>{0, 1, 2})) << "its own row";
    EXPECT_EQ(CardOrder::dragOrder(0, 5000, 3), (std::vector<int64_t>{1, 2, 0}));
}

TEST(CardOrder, ADropMovesThePlantOnePlaceAtATime) {
    EXPECT_EQ(CardOrder::reorder(4, 1), (CardOrder::Reorder{.by = 1, .steps = 3}))
        << "three rows up: three places toward the front";
    // The sign of `by` gives the direction and `steps` the distance: from row 0 to row 2 is two
    // moves of -1.
    EXPECT_EQ(CardOrder::reorder(0, 2), (CardOrder::Reorder{.by = -1, .steps = 2}));
    EXPECT_EQ(CardOrder::reorder(2, 2), (CardOrder::Reorder{})) << "back in its own row: no reorder";
}

}  // namespace
}  // namespace verdany
