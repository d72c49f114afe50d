/*
 * Checks how findCuts works out what was cut by comparing a plant before and after. Each test
 * starts from the same small tree, copies it and edits the copy by hand into the state a cut would
 * leave. The differences then have to come back as cuts with a stub, as whole shoots, or as no cut
 * at all.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/growth_model.h"
#include "core/species.h"
#include "timelapse/found_cut.h"

namespace verdany::test {
namespace {

Node node(int64_t id, std::optional<int64_t> parent, Point start, Point pos) {
    Node n;
    n.id = id;
    n.parent = parent;
    n.start = start;
    n.pos = pos;
    n.width = 1;
    return n;
}

// A trunk of three internodes with a side shoot of two on its first.
GrowthModel tree() {
    GrowthModel m(Species::edera(), {0, 0}, 1, 1);
    // Ids equal the places in the list, so here an index and an id of the same node have the same
    // value.
    m.nodes =
        NodeList{node(0, std::nullopt, {0, 0}, {0, 10}), node(1, 0, {0, 10}, {0, 20}),
                 node(2, 1, {0, 20}, {0, 30}), node(3, 0, {0, 10}, {10, 15}), node(4, 3, {10, 15}, {20, 20})};
    // These links have to mirror the parents given above; a test that cuts a node off also clears
    // the link to it.
    m.nodes[0].axisChild = 1;
    m.nodes[0].laterals = {3};
    m.nodes[1].axisChild = 2;
    m.nodes[3].axisChild = 4;
    return m;
}

TEST(FindCuts, AStubCutAndAWholeSideShoot) {
    const GrowthModel before = tree();
    GrowthModel after = GrowthModel::copying(before);
    after.nodes[1].stub = true;
    after.nodes[1].pos = {0, 15};
    after.nodes[1].axisChild.reset();
    after.nodes[0].laterals.clear();
    for (int i : {2, 3, 4}) after.nodes[size_t(i)].removed = true;

    const std::vector<FoundCut> cuts = findCuts(before, after);
    ASSERT_EQ(cuts.size(), 2u);
    const FoundCut& stub = cuts[0];
    EXPECT_EQ(stub.root, 1);
    EXPECT_EQ(stub.rootID, 1);
    EXPECT_EQ(stub.ids, (std::set<int64_t>{2}));
    // The whole internode of the stub counts, not just the half cut off: 10 for node 1 and 10 for
    // node 2. t is how far along it the cut lies, (15 − 10) / 10.
    EXPECT_DOUBLE_EQ(stub.weight, 20);
    EXPECT_DOUBLE_EQ(stub.t, 0.5);
    EXPECT_EQ(stub.point, (Point{0, 15}));
    ASSERT_TRUE(stub.end);
    EXPECT_EQ(stub.end->pos, (Point{0, 15}));

    // A lateral cut flush at its base: its own id goes with it, and its child is not listed again.
    const FoundCut& flush = cuts[1];
    EXPECT_EQ(flush.root, 3);
    EXPECT_EQ(flush.ids, (std::set<int64_t>{3, 4}));
    EXPECT_DOUBLE_EQ(flush.weight, 2 * std::hypot(10, 5));
    EXPECT_EQ(flush.t, 0);
    EXPECT_EQ(flush.point, (Point{0, 10}));
    EXPECT_FALSE(flush.end);
}

TEST(FindCuts, AStubThatStaysIsNoCutButOneCutShorterIs) {
    GrowthModel before = tree();
    before.nodes[1].stub = true;
    before.nodes[1].pos = {0, 15};
    before.nodes[1].axisChild.reset();
    before.nodes[2].removed = true;
    GrowthModel same = GrowthModel::copying(before);
    // A stub that ends 0.4 further out has not been cut, while one 0.8 shorter has. Node 2 was
    // gone before, so that cut takes no ids with it.
    same.nodes[1].pos = {0, 15.4};
    EXPECT_TRUE(findCuts(before, same).empty());
    GrowthModel shorter = GrowthModel::copying(before);
    shorter.nodes[1].pos = {0, 14.2};
    const auto cuts = findCuts(before, shorter);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_TRUE(cuts[0].ids.empty());
}

TEST(FindCuts, ATrunkRemovedWithItsParentIsNotACut) {
    const GrowthModel before = tree();
    GrowthModel after = GrowthModel::copying(before);
    // A removed node makes a cut where its parent still stands. Here no parent is left, and the
    // first node has none.
    for (auto& n : after.nodes) n.removed = true;
    EXPECT_TRUE(findCuts(before, after).empty());
    EXPECT_TRUE(findCuts(before, GrowthModel::copying(before)).empty());
}

}  // namespace
}  // namespace verdany::test
