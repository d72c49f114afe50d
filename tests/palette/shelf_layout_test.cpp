/*
 * Checks the shelf panel's geometry as plain arithmetic, without widgets: the panel's size from
 * the kind, count and height of its cards, then the places of the cards and labels inside it.
 */
#include <gtest/gtest.h>

#include "palette/shelf_layout.h"

namespace verdany {
namespace {

TEST(ShelfLayout, ThePanelFitsItsGridOrItsScreenButNeverLessThanOneRow) {
    struct Case {
        const char* name;
        ShelfKind kind;
        int64_t count;
        std::optional<double> cardHeight;
        double maxHeight;
        Size size;
    };
    // Height is header, 10 points of margin, then rows with 8 between them. Nine species make five
    // rows, 56 + 10 + 196 * 5 + 8 * 4 = 1078, which is held to 600. One plants row needs 70 + 10 +
    // 168 = 248, so a limit of 120 gives way.
    const Case cases[]{
        {"an empty plants shelf: one empty row under a two-line subtitle",
         ShelfKind::plants,
         0,
         std::nullopt,
         884,
         {486, 248}},
        {"six pots in two rows", ShelfKind::pots, 6, 168, 884, {486, 56 + 10 + 168 * 2 + 8}},
        {"four species of four rating rows, two to a row",
         ShelfKind::species,
         4,
         196,
         884,
         {328, 56 + 10 + 196 * 2 + 8}},
        {"too tall for the screen: the screen's height", ShelfKind::species, 9, 196, 600, {328, 600}},
        {"a small screen still shows one whole row", ShelfKind::plants, 7, 168, 120, {486, 70 + 10 + 168}},
    };
    for (const Case& c : cases) {
        const ShelfLayout::Panel p = ShelfLayout::panel(c.kind, c.count, c.cardHeight, c.maxHeight);
        EXPECT_EQ(p.size, c.size) << c.name;
        // The scroll area takes what the header and margin leave: 410 - 56 - 10 = 344 for six
        // pots, exactly their two rows.
        EXPECT_EQ(p.scroll,
                  (Rect{0, 10, c.size.width, c.size.height - (c.kind == ShelfKind::plants ? 70 : 56) - 10}))
            << c.name;
    }
    // 16 points of the screen's height stay free.
    EXPECT_EQ(ShelfLayout::maxHeight(900), 884);
    EXPECT_EQ(ShelfLayout::maxHeight(std::nullopt), 784) << "no screen";
    EXPECT_EQ(ShelfLayout::cardHeightFor(1), 168);
    EXPECT_EQ(ShelfLayout::cardHeightFor(4), 196);
}

TEST(ShelfLayout, CardsFillRowsLeftToRightInTheFlippedGrid) {
    const ShelfLayout::Panel pots = ShelfLayout::panel(ShelfKind::pots, 5, 168, 884);
    // Columns are 158 apart, rows the card's height plus 8, so the fourth pot starts again at x 10
    // and y 176.
    EXPECT_EQ(pots.cards, (std::vector<Point>{{10, 0}, {168, 0}, {326, 0}, {10, 176}, {168, 176}}));
    EXPECT_EQ(pots.grid, (Rect{0, 0, 486, 168 * 2 + 8}));

    const ShelfLayout::Panel species = ShelfLayout::panel(ShelfKind::species, 3, 196, 884);
    EXPECT_EQ(species.cards, (std::vector<Point>{{10, 0}, {168, 0}, {10, 204}}));

    // The labels hang from the top; the empty text sits in the middle of the one empty row.
    const ShelfLayout::Panel empty = ShelfLayout::panel(ShelfKind::plants, 0, std::nullopt, 884);
    // These heights count from the bottom: the title's upper edge is at 216 + 20 = 236, 12 below
    // the top. The empty text is centred on 86 + 8 = 94, which is 10 + 168 / 2.
    EXPECT_EQ(empty.title, (Rect{10, 248 - 32, 466, 20}));
    EXPECT_EQ(empty.subtitle, (Rect{40, 248 - 34 - 30, 406, 30}));
    EXPECT_EQ(empty.empty, (Rect{10, 86, 466, 16}));
    EXPECT_EQ(pots.subtitle.height, 15) << "a one-line subtitle elsewhere";
}

}  // namespace
}  // namespace verdany
