/*
 * Checks how a plant is turned for display and picked on screen, with coordinates small enough to
 * work out by hand. The view angle turns x and z about the base and leaves y alone; viewed()
 * applies this to a copy of a solid plant's nodes, and the shears search looks for wood around a
 * screen point. Where the view is turned it is by a quarter, so that x becomes depth and z runs to
 * screen left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/growth_model.h"
#include "core/test_models.h"

namespace verdany {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(ModelViewTest, ScreenAndDepthTurnAboutTheBase) {
    GrowthModel m = test::emptyModel(test::plainSpecies(true), Point{100, 20});
    m.viewAngle = kPi / 2;
    const Vec3 p{110, 50, 0};
    // With dx = 10 and z = 0, a quarter turn gives x = 100 + 10 cos = 100 and a depth of 10 sin =
    // 10. The tolerance is needed because the cosine of a rounded pi/2 is not exactly zero; y
    // isn't turned and is compared exactly.
    EXPECT_NEAR(m.screen(p).x, 100, 1e-12);
    EXPECT_EQ(m.screen(p).y, 50);
    EXPECT_NEAR(m.depth(p), 10, 1e-12);
    EXPECT_NEAR(m.screen(Vec3{100, 0, 7}).x, 93, 1e-12);
    m.viewAngle = 0;
    EXPECT_EQ(m.screen(p), (Point{110, 50}));
    EXPECT_EQ(m.depth(Vec3{110, 50, 3}), 3);
}

TEST(ModelViewTest, ViewedTurnsTheNodesOfSolidPlants) {
    GrowthModel m = test::emptyModel(test::plainSpecies(true), Point{100, 20});
    m.viewAngle = kPi / 2;
    // Rising to the right: seen from the side it rises straight up, 10 pt in front.
    test::addNode(m, std::nullopt, Point{100, 20}, Point{110, 30}, false, 100, 0.0, 0.0);
    m.nodes[0].heading = Vec3{1, 1, 0}.unit();
    m.nodes[0].axisHeading = Vec3{0, 0, 1};
    m.nodes[0].tip = Bud{};
    m.nodes[0].tip->heading = Vec3{1, 0, 0};  // points at the viewer once turned: takes the node's dir
    m.nodes[0].buds.push_back(Bud{});
    m.nodes[0].buds[0].heading = Vec3{0, 0, 1};
    // Level and pointing at the viewer after the turn, without length on screen: dir stays.
    test::addNode(m, 0, Point{110, 30}, Point{115, 30}, true, 100, 0.0, 0.0);
    m.nodes[1].dir = 0.7;
    m.nodes[1].heading = Vec3{1, 0, 0};
    // No heading: its dir is read as one in the plane, which the turn points at the viewer; the
    // turned internode still has length on screen.
    test::addNode(m, 0, Point{110, 30}, Point{120, 40}, true, 100, 0.0, 0.0);
    m.nodes[2].dir = 0;
    test::addNode(m, 0, Point{110, 30}, Point{130, 30}, true, 100, 0.0, 0.0);
    m.nodes[3].removed = true;

    const GrowthModel v = m.viewed();
    const Node& a = v.nodes[0];
    EXPECT_NEAR(a.pos.x, 100, 1e-12);
    EXPECT_EQ(a.pos.y, 30);
    EXPECT_NEAR(*a.z, 10, 1e-12);
    EXPECT_NEAR(*a.z0, 0, 1e-12);
    EXPECT_NEAR(a.dir, kPi / 2, 1e-12);
    EXPECT_NEAR(a.axisAngle, kPi, 1e-12);  // +z turns into screen left
    EXPECT_NEAR(a.tip->angle, a.dir, 1e-12);
    EXPECT_NEAR(a.buds[0].angle, kPi, 1e-12);
    EXPECT_EQ(a.heading, m.nodes[0].heading) << "headings are not turned";
    EXPECT_EQ(v.nodes[1].dir, 0.7);
    // The turned internode runs from (100, 30) to (100, 40), so the angle comes from its line on
    // screen, not from the stored 0.
    EXPECT_NEAR(v.nodes[2].dir, kPi / 2, 1e-12);
    EXPECT_EQ(v.nodes[3], m.nodes[3]);
    EXPECT_EQ(m.nodes[0].pos, (Point{110, 30})) << "the model itself is unchanged";

    Species flat = test::plainSpecies(false);
    GrowthModel f = test::emptyModel(flat, Point{100, 20});
    f.viewAngle = kPi / 2;
    test::addNode(f, std::nullopt, Point{100, 20}, Point{110, 30}, false, 100, 0.0, 5.0);
    // A flat plant ignores the view angle even when a node has a depth, here 5.
    EXPECT_EQ(f.viewed().nodes, f.nodes);
}

TEST(ModelViewTest, MergeableWhenTheJointLiesNearTheStraightLine) {
    GrowthModel m = test::emptyModel(test::plainSpecies(true), Point{0, 0});
    Node a;
    a.start = Point{0, 0};
    a.pos = Point{0, 10};
    a.width = 1;
    auto continuation = [](Point end, double z = 0) {
        Node b;
        b.start = Point{0, 10};
        b.pos = end;
        b.z = z;
        return b;
    };
    struct Row {
        const char* name;
        Node b;
        double maxTurn, maxLen;
        bool merges;
    };
    // The first internode runs from (0, 0) to (0, 10). For the end (5, 18) the turn is atan(5/8) =
    // 0.56, within 1.0, but the joint lies 5 x 10 / 18.7 = 2.7 pt off the straight line, so the
    // two stay apart; the row bent in depth has the same numbers in z. The length limit covers
    // both internodes: 20 pt fits 25 but not 15.
    const Row rows[] = {
        {"straight", continuation({0, 20}), 0.3, 25, true},
        {"too long", continuation({0, 20}), 0.3, 15, false},
        {"turned too far", continuation({3, 19.5}), 0.2, 25, false},
        {"slight bend, joint 0.5 pt off the line", continuation({1, 19.95}), 0.3, 25, true},
        {"bend within the turn, joint 2.7 pt off", continuation({5, 18}), 1.0, 25, false},
        {"bent in depth", continuation({0, 18}, 5), 1.0, 25, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(m.mergeable3(a, row.b, row.maxTurn, row.maxLen), row.merges) << row.name;
    // A thicker first internode allows a larger offset, so the 2.7 pt refused in the table now
    // passes.
    a.width = 7;  // 0.4 x 7 = 2.8 pt of allowance
    EXPECT_TRUE(m.mergeable3(a, continuation({5, 18}), 1.0, 25));
}

// A trunk from (0, 0) to (0, 40), 6 pt thick, and a branch from (0, 20) to (30, 20), 4 pt thick.
GrowthModel shearsModel(bool solid) {
    GrowthModel m = test::emptyModel(test::plainSpecies(solid), Point{0, 0});
    test::addNode(m, std::nullopt, Point{0, 0}, Point{0, 40}, false, 100, 0.0, 0.0);
    m.nodes[0].width = 6;
    test::addNode(m, 0, Point{0, 20}, Point{30, 20}, true, 100, 0.0, 0.0);
    m.nodes[1].width = 4;
    return m;
}

TEST(ModelViewTest, ShearsOnAFlatPlantPreferTheLowerOrder) {
    const GrowthModel m = shearsModel(false);
    const ShearsHits inBoth = m.shearsHits(Point{2, 20.5}, 3, 2, false);
    // Distances run from the surface of the wood and are negative inside: 2 - 3 = -1 for the
    // trunk, 0.5 - 2 = -1.5 for the branch. Both contain the point; top goes to the lower order,
    // near to the smallest distance.
    ASSERT_TRUE(inBoth.top);
    EXPECT_EQ(inBoth.top->node, 0);
    EXPECT_NEAR(inBoth.top->t, 20.5 / 40, 1e-12);
    EXPECT_NEAR(inBoth.top->distance, -1, 1e-12);
    ASSERT_TRUE(inBoth.near);
    EXPECT_EQ(inBoth.near->node, 1) << "deeper inside the branch";
    EXPECT_NEAR(inBoth.near->distance, -1.5, 1e-12);

    const ShearsHits beside = m.shearsHits(Point{15, 23}, 2, 2, false);
    EXPECT_FALSE(beside.top) << "not on the wood";
    ASSERT_TRUE(beside.near);
    EXPECT_EQ(beside.near->node, 1);
    EXPECT_NEAR(beside.near->t, 0.5, 1e-12);
    EXPECT_NEAR(beside.near->distance, 1, 1e-12);

    EXPECT_EQ(m.shearsHits(Point{15, 26}, 2, 2, false), ShearsHits{});
    EXPECT_EQ(m.shearsHits(Point{NAN, 20}, 2, 2, false), ShearsHits{});
}

TEST(ModelViewTest, ShearsOnASolidPlantTakeTheFrontmostWood) {
    GrowthModel m = shearsModel(true);
    m.nodes[1].z0 = 10;
    m.nodes[1].z = 10;
    // The point is 1 pt from the trunk's axis and on the branch's, so the distances are 1 - 3 = -2
    // and 0 - 2 = -2. Depth decides top, where the branch's 10 beats the trunk's 0; near ignores
    // depth and keeps the first node.
    const ShearsHits hits = m.shearsHits(Point{1, 20}, 3, 2, false);
    ASSERT_TRUE(hits.top);
    EXPECT_EQ(hits.top->node, 1) << "the branch lies in front of the trunk";
    EXPECT_EQ(hits.near->node, 0) << "the first of equal distances";

    // 3 pt from the branch's axis: outside its 2 pt radius, within a target of 4.
    EXPECT_FALSE(m.shearsHits(Point{15, 23}, 3, 2, false).top);
    ASSERT_TRUE(m.shearsHits(Point{15, 23}, 3, 4, false).top);
    EXPECT_EQ(m.shearsHits(Point{15, 23}, 3, 4, false).top->node, 1);

    // A yuccaLeaf makes the branch count as a leaf, which the last argument excludes, so the trunk
    // behind it is hit instead.
    m.nodes[1].yuccaLeaf = YuccaLeaf{};
    EXPECT_EQ(m.shearsHits(Point{1, 20}, 3, 2, true).top->node, 0) << "leaves skipped";
    m.nodes[0].removed = true;
    EXPECT_FALSE(m.shearsHits(Point{1, 20}, 3, 2, true).top);
}

}  // namespace
}  // namespace verdany
