// Which leaf falls, the box its picture covers, its rendering off the main thread, and when leaves fall.

#include <gtest/gtest.h>

#include <vector>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "desktop/leaf_drop.h"
#include "desktop/leaf_schedule.h"
#include "desktop/plant_fixtures.h"
#include "desktop/random_source.h"
#include "platform/serial_queue.h"
#include "render/draw_state.h"
#include "render/drawn_model.h"
#include "render/tree_renderer.h"

namespace verdany {
namespace {

// Each pair is height, then size, and x stays 0. The leaves keep the order of the list, so the
// pools expected below are indices into it.
std::vector<LeafData> leavesAt(std::initializer_list<std::pair<double, double>> heightsAndSizes) {
    std::vector<LeafData> leaves;
    for (const auto& [y, size] : heightsAndSizes) leaves.push_back({.p = {0, y}, .size = size});
    return leaves;
}

// Two filters apply. A leaf must reach the threshold height, which itself counts: with eight
// heights it is 6, leaving indices 5, 6 and 7. It must also have at least 0.8 of the largest size:
// 5 against 9 fails, as 7.2 is needed, while 8 against 10 just passes. Indices come back in
// ascending order, not sorted by height.
TEST(LeafDropTest, TheLeafComesFromTheUpperQuarterAndBigLeavesArePreferred) {
    struct Row {
        const char* name;
        std::vector<LeafData> leaves;
        std::vector<size_t> pool;
    };
    const Row rows[] = {
        {"four heights: the threshold is the third, so the two highest",
         leavesAt({{10, 9}, {20, 9}, {30, 9}, {40, 9}}),
         {2, 3}},
        {"order does not matter", leavesAt({{40, 9}, {10, 9}, {30, 9}, {20, 9}}), {0, 2}},
        {"a small high leaf gives way to a big one", leavesAt({{10, 9}, {20, 9}, {30, 5}, {40, 9}}), {3}},
        {"at 0.8 of the largest a leaf is big", leavesAt({{10, 9}, {20, 9}, {30, 8}, {40, 10}}), {2, 3}},
        {"eight heights: the top three",
         leavesAt({{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}}),
         {5, 6, 7}},
        {"all at one height", leavesAt({{5, 4}, {5, 4}, {5, 4}}), {0, 1, 2}},
        {"one leaf", leavesAt({{5, 4}}), {0}},
        {"no leaves", {}, {}},
    };
    for (const Row& row : rows) EXPECT_EQ(leafPool(row.leaves), row.pool) << row.name;
}

TEST(LeafDropTest, TheBoxIsAWholePointSquareAroundTheMiddleOfTheLeaf) {
    // The middle lies 0.52 of the size along the leaf; the half side is 0.62 of the size and 3 points.
    EXPECT_EQ(leafBox({.p = {100, 50}, .angle = 0, .size = 15}), (Rect{95, 37, 26, 26}));
    // A quarter turn moves the offset of 7.8 from x to y, so the middle is (100, 57.8) and the
    // square starts at (87, 45).
    EXPECT_EQ(leafBox({.p = {100, 50}, .angle = 3.14159265358979 / 2, .size = 15}), (Rect{87, 45, 26, 26}));
}

TEST(LeafDropTest, OneLeafIsRenderedAloneOnTheQueueThatAsksWithItsOwnContext) {
    GrowthModel model = test::broadleaf();
    model.care.automatic = true;
    LightField light({400, 300}, 8);
    for (int i = 0; i < 40; ++i) model.step(light);
    const auto drawn = makeDrawState(drawnModel(model), light);
    // Without leaves `makeLeafDrop` returns nothing, so the growth steps must have produced some
    // before the drop can be tested.
    ASSERT_FALSE(drawn->leaves.empty());

    // The work queue makes its own renderer and renders there, as the falling leaf does.
    SerialQueue work("prova.foglie");
    // Declared outside the block so that the result outlives the renderer, which is destroyed on
    // the work queue when the block ends. `sync` waits for the block, so reading it afterwards
    // needs no lock.
    std::optional<LeafDropData> drop;
    work.sync([&] {
        const auto renderer = TreeRenderer::make(model.species, model.form());
        // A failed assertion here leaves only the lambda. `drop` then stays empty, and the
        // assertion after the block ends the test.
        ASSERT_NE(renderer, nullptr) << "the leaf is drawn on the GPU";
        RandomSource random(4);
        drop = makeLeafDrop(*drawn, *renderer, 2, random);
    });
    ASSERT_TRUE(drop);
    // The image is in pixels and the box in points: at scale 2 a box 26 points wide gives 52
    // pixels.
    EXPECT_EQ(drop->image.width(), static_cast<int>(drop->box.width * 2));
    EXPECT_EQ(drop->image.height(), static_cast<int>(drop->box.height * 2));
    EXPECT_EQ(drop->scale, 2);
    int covered = 0;
    // Only pixels more than half opaque count, so a faint edge or an empty picture cannot pass.
    // For an image of 52 × 52, over 135 of them are needed.
    for (int y = 0; y < drop->image.height(); ++y)
        for (int x = 0; x < drop->image.width(); ++x) covered += qAlpha(drop->image.pixel(x, y)) > 128;
    EXPECT_GT(covered, drop->image.width() * drop->image.height() / 20) << "the leaf shows in its box";

    // It is one of the pool's leaves, with its angle and size.
    bool fromPool = false;
    // Which leaf the random source picks is left open. Box, angle and size must all match the same
    // pool leaf, and exactly.
    for (size_t i : leafPool(drawn->leaves)) {
        const LeafData& leaf = drawn->leaves[i];
        fromPool |= leafBox(leaf) == drop->box && leaf.angle == drop->angle && leaf.size == drop->size;
    }
    EXPECT_TRUE(fromPool);

    // The renderer is made as before, so the missing leaves are what leaves the result empty.
    DrawState bare;
    RandomSource random(4);
    work.sync([&] {
        const auto renderer = TreeRenderer::make(model.species, model.form());
        EXPECT_FALSE(makeLeafDrop(bare, *renderer, 2, random)) << "no leaves, no drop";
    });
}

// A leaf is due once its time is no later than now, so equality drops it and sets the next one
// 3000 to 4200 seconds ahead. A due leaf that cannot be shown is put off by 300 seconds, from 4991
// to 5300 here, and does not fall. A time of 0 means none has been set yet, so it gets a first
// delay instead of counting as long overdue.
TEST(LeafScheduleTest, TheTimerDropsDueLeavesAndPutsOffTheRest) {
    struct Row {
        const char* name;
        LeafTimerPlant plant;
        bool drop;
        double earliest;
        double latest;
    };
    const double now = 5000;
    const Row rows[] = {
        {"no time yet: a first one, nothing falls",
         {.nextLeafFall = 0, .windowShown = true},
         false,
         now + 120,
         now + 4200},
        {"not due", {.nextLeafFall = now + 1, .windowShown = true}, false, now + 1, now + 1},
        {"due: a leaf and the next time",
         {.nextLeafFall = now, .windowShown = true},
         true,
         now + 3000,
         now + 4200},
        {"due while gardening",
         {.nextLeafFall = now - 9, .gardening = true, .windowShown = true},
         false,
         now + 300,
         now + 300},
        {"due with the screen off",
         {.nextLeafFall = now - 9, .screenOn = false, .windowShown = true},
         false,
         now + 300,
         now + 300},
        {"due with the window hidden", {.nextLeafFall = now - 9}, false, now + 300, now + 300},
    };
    RandomSource random(1);
    for (const Row& row : rows) {
        // The delays are random, so each row is drawn 20 times from one continuing source. Rows
        // whose earliest and latest times are equal demand that exact time on each draw.
        for (int i = 0; i < 20; ++i) {
            const LeafTimerStep step = leafTimerStep(row.plant, now, random);
            EXPECT_EQ(step.drop, row.drop) << row.name;
            EXPECT_GE(step.nextLeafFall, row.earliest) << row.name;
            EXPECT_LE(step.nextLeafFall, row.latest) << row.name;
        }
    }
}

}  // namespace
}  // namespace verdany
