/*
 * Tests how an ivy's shoots move and multiply. The first half feeds single steps a point, a
 * direction and a state, and reads back the next ones, or nothing where the shoot ends. The second
 * half runs whole growth passes and follows the state kept on the grown internodes. A shoot
 * changes between growing free, climbing, walking an icon's top, creeping on the floor and walking
 * under the ceiling, and columns claimed in the model's cell sets keep shoots apart. Steps draw
 * from the model's random generator, so many positions are checked within a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "core/cell_index.h"
#include "core/growth_model.h"
#include "core/ivy_fixture.h"
#include "core/model_fixture.h"

namespace verdany {
namespace {

using Mode = IvyNode::Mode;
using Move = GrowthModel::IvyMove;
using test::growIvy;
using test::inMode;
using test::ivyAt;
using test::lightOver;

constexpr double kPi = std::numbers::pi;
const Rect kArea{0, 0, 400, 300};
const Rect kIcon{100, 100, 60, 40};  // centre (130, 120); stems on it lie 3 points inside
constexpr double kColumn = 7 * 1.5;  // width of a ceiling or floor column at scale 1

int64_t column(double x) {
    return floorCell(x / kColumn);
}

IvyNode state(Mode mode, int64_t free) {
    return IvyNode(mode, free);
}

// Single steps of a shoot in the 400 x 300 area; a step is 6.3 to 7.7 points long.
class IvyStepTest : public ::testing::Test {
protected:
    // Runs on the shared model, so a step advances its random generator and can claim columns that
    // a later step in the same test then meets. The supports are built anew for each call.
    std::optional<Move> step(Point p, double d, const IvyNode& s, std::vector<Rect> icons = {}) {
        return m.ivyStep(p, d, s, params, Supports(kArea, std::move(icons)));
    }

    GrowthModel m = ivyAt({200, 60}, kArea);
    Ivy params;
};

TEST_F(IvyStepTest, RisingIntoTheTopBandGoesUnderTheCeilingUnlessItsColumnIsTaken) {
    const std::optional<Move> move = step({205, 285}, kPi / 2, state(Mode::free, 0));
    ASSERT_TRUE(move);
    EXPECT_EQ(move->state.mode, Mode::ceiling);
    EXPECT_EQ(move->state.free, 0);
    EXPECT_EQ(move->state.count, 0);
    EXPECT_DOUBLE_EQ(move->point.y, 298);
    EXPECT_EQ(column(move->point.x), 19);
    EXPECT_TRUE(m.ceilingCells.empty());  // entering does not claim the column yet

    m.ceilingCells.insert(19);
    EXPECT_FALSE(step({205, 285}, kPi / 2, state(Mode::free, 0)));
}

TEST_F(IvyStepTest, FallingBelowTheFloorCreepsSidewaysUnlessTheColumnIsTaken) {
    const std::optional<Move> move = step({200, 4}, -kPi / 2, state(Mode::free, 10));
    ASSERT_TRUE(move);
    EXPECT_EQ(move->state.mode, Mode::creep);
    EXPECT_DOUBLE_EQ(move->point.y, 2);
    // Landing on the floor moves the shoot sideways by 0.7 of a step: 4.9 points, give or take a
    // tenth for the varying step length.
    EXPECT_NEAR(std::fabs(move->point.x - 200), 0.7 * 7, 0.7 * 0.7 + 1e-9);
    EXPECT_EQ(move->state.dirX, move->point.x > 200 ? 1 : -1);
    EXPECT_TRUE(m.floorCells.contains(column(move->point.x)));

    // From x = 200 the shoot lands near 195.1 or 204.9, in column 18 or 19. Landing claims the
    // column at once, unlike entering the ceiling, and holding both leaves no way out.
    m.floorCells = {18, 19};  // both sides of x = 200
    EXPECT_FALSE(step({200, 4}, -kPi / 2, state(Mode::free, 10)));
}

TEST_F(IvyStepTest, ASideBandTurnsAFreeShootIntoAClimberUnlessItMustKeepAway) {
    struct Row {
        const char* name;
        Point p;
        double d;
        double wall;
    };
    for (const Row& row : {Row{"left", {15, 100}, kPi, 2}, Row{"right", {385, 100}, 0, 398}}) {
        SCOPED_TRACE(row.name);
        const std::optional<Move> move = step(row.p, row.d, state(Mode::free, 0));
        ASSERT_TRUE(move);
        EXPECT_EQ(move->state.mode, Mode::climb);
        EXPECT_EQ(move->state.wall, row.wall);
        EXPECT_EQ(move->point.x, row.wall);
        EXPECT_NEAR(move->point.y, 100 + 0.7 * 7, 0.5);
        EXPECT_FALSE(move->state.on);
    }
    // A set `away` keeps the shoot from attaching to the side here: it goes on free, no nearer the
    // edge than the wall line at x = 2, with its counters running on.
    IvyNode keepAway = state(Mode::free, 0);
    keepAway.away = -1;
    keepAway.count = 4;
    const std::optional<Move> move = step({15, 100}, kPi, keepAway);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->state.mode, Mode::free);
    EXPECT_EQ(move->state.free, 1);
    EXPECT_EQ(move->state.count, 5);
    EXPECT_EQ(move->state.away, -1);
    EXPECT_GE(move->point.x, 2);
}

TEST_F(IvyStepTest, AShootHeadingIntoItsOwnPotGoesRoundItsNearSide) {
    m.potSize = Size{60, 50};  // the pot spans x 170..230 and y 12..62, passed 2 points wide
    // The step from x = 165 would enter the pot, so it stops at 170 - 2 = 168 and the shoot slides
    // down the near side. The new direction is that of the actual move, 3 points across.
    const std::optional<Move> move = step({165, 40}, 0, state(Mode::free, 10));
    ASSERT_TRUE(move);
    EXPECT_EQ(move->state.mode, Mode::free);
    EXPECT_EQ(move->state.free, 11);
    EXPECT_DOUBLE_EQ(move->point.x, 168);
    EXPECT_LT(move->point.y, 40);
    EXPECT_DOUBLE_EQ(move->dir, std::atan2(move->point.y - 40, 3));

    // The generator gets a known state, and the same step without a pot passes straight through:
    // even the shortest one, 6.3 points from 165, ends beyond 168.
    m.rng.state = 11;
    m.potless = true;
    const std::optional<Move> through = step({165, 40}, 0, state(Mode::free, 10));
    ASSERT_TRUE(through);
    EXPECT_GT(through->point.x, 168);
}

TEST_F(IvyStepTest, AFreeShootLandsOnAnIconFromAboveAndClimbsItFromTheSide) {
    // Falling from the top edge at y = 140 the shoot would end inside the icon, so it is placed on
    // the stem line, 140 - 3 = 137. `on` keeps the icon's centre, by which later steps find it
    // again.
    const std::optional<Move> landed = step({130, 140}, -kPi / 2, state(Mode::free, 10), {kIcon});
    ASSERT_TRUE(landed);
    EXPECT_EQ(landed->state.mode, Mode::top);
    EXPECT_DOUBLE_EQ(landed->point.y, 137);
    EXPECT_EQ(landed->state.on, (Point{130, 120}));
    EXPECT_EQ(landed->state.free, 0);

    const std::optional<Move> climbing = step({98, 115}, 0, state(Mode::free, 0), {kIcon});
    ASSERT_TRUE(climbing);
    EXPECT_EQ(climbing->state.mode, Mode::climb);
    EXPECT_EQ(climbing->state.wall, 103);
    EXPECT_EQ(climbing->state.on, (Point{130, 120}));
    EXPECT_DOUBLE_EQ(climbing->point.x, 103);
    EXPECT_NEAR(climbing->point.y, 115 + 0.7 * 7, 0.5);
}

TEST_F(IvyStepTest, TheIconAShootLeftIsNeitherSoughtNorTakenAgain) {
    IvyNode left = state(Mode::free, 0);
    // The icon is recognised by its centre, and (131, 118) is close enough to the real (130, 120)
    // to count as the same one.
    left.skip = Point{131, 118};
    const std::optional<Move> move = step({98, 115}, 0, left, {kIcon});
    ASSERT_TRUE(move);
    EXPECT_EQ(move->state.mode, Mode::free);
    EXPECT_DOUBLE_EQ(move->point.x, 102);  // slides along the icon's left side
    EXPECT_EQ(move->state.skip, left.skip);

    // Without the skip the icon draws a rising shoot toward it; with it the shoot keeps its course.
    GrowthModel twin = GrowthModel::copying(m);
    // The twin starts from the same generator state, so the two steps differ by the skip alone.
    // The icon's centre (150, 180) lies at atan2(30, 50) = 0.54 from the shoot, lower than the
    // course of 0.6, so the drawn direction must turn out smaller.
    const Supports icons(kArea, {Rect{130, 160, 40, 40}});
    const std::optional<Move> drawn = twin.ivyStep({100, 150}, 0.6, state(Mode::free, 0), params, icons);
    left.skip = Point{150, 180};
    const std::optional<Move> ignored = m.ivyStep({100, 150}, 0.6, left, params, icons);
    ASSERT_TRUE(drawn && ignored);
    EXPECT_LT(drawn->dir, ignored->dir - 0.05);
}

TEST_F(IvyStepTest, AClimberWalksOntoItsIconsTopWhenItGetsThere) {
    IvyNode climbing = state(Mode::climb, 0);
    climbing.wall = 103;
    climbing.on = Point{130, 120};
    climbing.count = 3;

    const std::optional<Move> on = step({103, 110}, kPi / 2, climbing, {kIcon});
    ASSERT_TRUE(on);
    EXPECT_EQ(on->state.mode, Mode::climb);
    EXPECT_EQ(on->state.count, 4);
    EXPECT_NEAR(on->point.x, 103, 0.6);
    EXPECT_NEAR(on->point.y, 117, 0.71);

    // From 134 a step would reach 141, above the stem line at 137, so the shoot turns the corner.
    // It moves half a step, 3.5 points, away from the wall it climbed, and `count` starts again
    // for the new mode.
    const std::optional<Move> top = step({103, 134}, kPi / 2, climbing, {kIcon});
    ASSERT_TRUE(top);
    EXPECT_EQ(top->state.mode, Mode::top);
    EXPECT_EQ(top->state.dirX, 1);
    EXPECT_EQ(top->state.count, 0);
    EXPECT_EQ(top->state.wall, 103);
    EXPECT_DOUBLE_EQ(top->point.y, 137);
    EXPECT_NEAR(top->point.x, 103 + 3.5, 0.36);
}

TEST_F(IvyStepTest, AShootWhoseIconMovedAwayLetsGoAndDroops) {
    for (Mode mode : {Mode::climb, Mode::top}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // The shoot held the left side of an icon centred at (330, 120), which has moved away.
        IvyNode held = state(mode, 0);
        held.wall = 303;
        held.on = Point{330, 120};
        held.count = 6;
        const std::optional<Move> move = step({303, 120}, kPi / 2, held, {Rect{450, 100, 60, 40}});
        ASSERT_TRUE(move);
        EXPECT_EQ(move->state.mode, Mode::free);
        // Starting the free count past `rise` skips the upward phase, so the shoot droops at once.
        // From pi / 2 the turn is 0.3 * pi, which ends at 0.2 * pi, about 0.63.
        EXPECT_EQ(move->state.free, params.rise + 1);
        EXPECT_EQ(move->state.count, 0);
        EXPECT_EQ(move->state.skip, (Point{330, 120}));
        EXPECT_FALSE(move->state.on);
        EXPECT_FALSE(move->state.wall);
        // Drooping: `gravity` of the half turn from straight up toward straight down, give or take 0.1.
        EXPECT_NEAR(move->dir, kPi / 2 - 0.3 * kPi, 0.11);
    }
}

TEST_F(IvyStepTest, WalkingOffAnIconTopBridgesToANeighbourOrDroops) {
    struct Row {
        const char* name;
        std::vector<Rect> icons;
        int8_t dirX;
        Point p;
        double dir;
        int64_t free;
    };
    const Rect right{200, 105, 60, 40};
    const Rect left{0, 95, 60, 40};
    const Rect farRight{260, 100, 60, 40};
    const Rect above{200, 160, 60, 40};
    // The neighbours that work stand 40 points from the icon's edge, with tops 5 points higher or
    // lower. The others stand 100 points off, on the wrong side, or 60 points higher. A bridging
    // shoot heads level and starts its free count at 0; a drooping one starts at 7 and points 0.5
    // below level.
    const std::vector<Row> rows{
        {"neighbour to the right", {kIcon, right}, 1, {159, 137}, 0, 0},
        {"neighbour to the left", {left, kIcon}, -1, {101, 137}, kPi, 0},
        {"alone", {kIcon}, 1, {159, 137}, -0.5, 7},
        {"alone, walking left", {kIcon}, -1, {101, 137}, kPi + 0.5, 7},
        {"neighbour too far", {kIcon, farRight}, 1, {159, 137}, -0.5, 7},
        {"neighbour behind", {kIcon, left}, 1, {159, 137}, -0.5, 7},
        {"neighbour too high", {kIcon, above}, 1, {159, 137}, -0.5, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IvyNode walking = state(Mode::top, 0);
        walking.on = Point{130, 120};
        walking.dirX = row.dirX;
        walking.wall = 103;
        const std::optional<Move> move = step(row.p, 0, walking, row.icons);
        ASSERT_TRUE(move);
        EXPECT_EQ(move->state.mode, Mode::free);
        EXPECT_EQ(move->state.free, row.free);
        EXPECT_EQ(move->state.dirX, 1);
        EXPECT_EQ(move->state.skip, (Point{130, 120}));
        EXPECT_FALSE(move->state.on);
        EXPECT_FALSE(move->state.wall);
        EXPECT_DOUBLE_EQ(move->dir, row.dir);
        // Bridging or not, the step off the edge covers half a step at 0.5 below level, 3.5 *
        // sin(-0.5) = -1.7, so y ends near 135.3. The direction left for the next step is what
        // differs.
        const double a = row.dirX < 0 ? kPi + 0.5 : -0.5;
        EXPECT_NEAR(move->point.y, 137 + 0.5 * 7 * std::sin(a), 0.2);
    }
}

TEST_F(IvyStepTest, ASideEdgeClimberTurnsUnderTheCeilingTowardTheMiddle) {
    for (auto [wall, toward] : {std::pair{398.0, -1}, std::pair{2.0, 1}}) {
        SCOPED_TRACE(wall);
        IvyNode edge = state(Mode::climb, 0);
        edge.wall = wall;
        edge.away = 1;
        const std::optional<Move> move = step({wall, 295}, kPi / 2, edge);
        ASSERT_TRUE(move);
        EXPECT_EQ(move->state.mode, Mode::ceiling);
        EXPECT_EQ(move->state.dirX, toward);
        EXPECT_EQ(move->state.wall, wall);
        EXPECT_EQ(move->state.away, 1);
        EXPECT_DOUBLE_EQ(move->point.y, 298);
        EXPECT_NEAR(move->point.x, wall + 3.5 * toward, 0.36);
    }
    IvyNode edge = state(Mode::climb, 0);
    edge.wall = 398;
    // The turn would land 3.5 points in, at x = 394.5, so a held column there ends the shoot.
    m.ceilingCells.insert(column(394.5));
    EXPECT_FALSE(step({398, 295}, kPi / 2, edge));
}

TEST_F(IvyStepTest, UnderTheCeilingAShootStopsAtASideOrAnotherShootsColumn) {
    IvyNode under = state(Mode::ceiling, 0);
    under.dirX = -1;
    EXPECT_FALSE(step({5, 298}, kPi, under));

    under.dirX = 1;
    // From x = 100, in column 9, a step lands between 106.3 and 107.7, in the held column 10. From
    // 95 it ends near 102, still in column 9, so the shoot does not block itself.
    m.ceilingCells = {column(107)};
    EXPECT_FALSE(step({100, 298}, 0, under));  // the next column is held
    m.ceilingCells = {column(95)};
    const std::optional<Move> same = step({95, 298}, 0, under);  // its own column is no obstacle
    ASSERT_TRUE(same);
    EXPECT_EQ(same->state.mode, Mode::ceiling);
    EXPECT_EQ(same->state.count, 1);
    EXPECT_LE(same->point.y, 298);
    EXPECT_GE(same->point.y, 298 - 1.25);
    EXPECT_TRUE(m.ceilingCells.contains(column(same->point.x)));
}

TEST_F(IvyStepTest, OnTheFloorAShootClimbsASideOrStopsAtAnotherShootsColumn) {
    IvyNode creeping = state(Mode::creep, 0);
    creeping.dirX = -1;
    // The step from 25 would end near 18, inside the band along the left side, so the shoot moves
    // to the wall at x = 2 and goes up a full step.
    const std::optional<Move> up = step({25, 2}, kPi, creeping);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->state.mode, Mode::climb);
    EXPECT_EQ(up->state.wall, 2);
    EXPECT_FALSE(up->state.on);
    EXPECT_DOUBLE_EQ(up->point.x, 2);
    EXPECT_NEAR(up->point.y, 9, 0.71);

    creeping.dirX = 1;
    // 195 is in column 18 and a step ends near 202, in the held column 19; from 200 it ends near
    // 207, still in 19.
    m.floorCells = {column(202)};
    EXPECT_FALSE(step({195, 2}, 0, creeping));  // the next column is held
    m.floorCells = {column(200)};
    const std::optional<Move> on = step({200, 2}, 0, creeping);  // its own column is no obstacle
    ASSERT_TRUE(on);
    EXPECT_EQ(on->state.mode, Mode::creep);
    EXPECT_GE(on->point.y, 2);
    EXPECT_LE(on->point.y, 3);
}

TEST_F(IvyStepTest, AHangingShootGrowsExactlyItsLimit) {
    // Free counts from 1000 up mark hanging shoots, and the excess over 1000 is the number of
    // steps taken. With a limit of 5 the sixth call gives nothing; the bound of 10 keeps a broken
    // limit from looping for ever.
    IvyNode hanging = state(Mode::free, 1000);
    hanging.limit = 5;
    Point p{200, 250};
    double d = -kPi / 2;
    int64_t steps = 0;
    while (std::optional<Move> move = step(p, d, hanging)) {
        ASSERT_LT(steps, 10);
        ++steps;
        p = move->point;
        d = move->dir;
        hanging = move->state;
        EXPECT_LT(move->dir, -kPi / 2 + 0.3);
        EXPECT_GT(move->dir, -kPi / 2 - 0.3);
    }
    EXPECT_EQ(steps, 5);
}

TEST(IvyGrowTest, WithoutVigourThePassDrawsOnceAndGrowsNothing) {
    GrowthModel m = ivyAt({200, 60}, kArea);
    m.care.severity = 0.5;
    m.care.thirst = 1;
    // A copy of the generator advanced by one draw stands for the expected state. An idle pass has
    // to use up that single draw, or later cycles would take another random course.
    SplitMix64 once = m.rng;
    once.next();
    m.ivyGrow(Ivy(), lightOver(kArea));
    EXPECT_EQ(m.nodes.size(), 1u);
    EXPECT_EQ(m.rng, once);
}

TEST(IvyGrowTest, ANewIvyWithSixStepsGrowsItsTipTwiceAndTwoOfItsThreeBuds) {
    GrowthModel m = ivyAt({200, 60}, Rect{0, 0, 2000, 1200});
    m.care.water = 0;  // a vigour multiplier of exactly 1
    m.care.nutrients = 0;
    ASSERT_EQ(m.care.vigorMultiplier(), 1);
    Ivy params;
    // The budget is growth * (1 + 0.6 * ln(1 + cycle / 150)), so dividing by that factor at cycle
    // 1 leaves six steps: two for the tip and two for each of two buds.
    params.growth = 6 / (1 + 0.6 * std::log(1 + 1.0 / 150));
    m.cycle = 1;
    m.ivyGrow(params, lightOver(kArea));

    ASSERT_EQ(m.nodes.size(), 7u);
    EXPECT_EQ(m.nextID, 7);
    const Node& first = m.nodes[0];
    EXPECT_FALSE(first.tip);
    EXPECT_EQ(first.laterals.size(), 2u);
    EXPECT_EQ(first.buds.size(), 1u);
    // Each shoot, the axis and both side shoots, is two internodes with a tip at its end.
    std::vector<int64_t> starts{*first.axisChild, first.laterals[0], first.laterals[1]};
    for (size_t k = 0; k < starts.size(); ++k) {
        SCOPED_TRACE(k);
        const Node& a = m.nodes[static_cast<size_t>(starts[k])];
        ASSERT_TRUE(a.axisChild);
        const Node& b = m.nodes[static_cast<size_t>(*a.axisChild)];
        EXPECT_FALSE(a.tip);
        ASSERT_TRUE(b.tip);
        EXPECT_DOUBLE_EQ(b.tip->angle, b.dir);
        EXPECT_EQ(b.tip->born, 1);
        EXPECT_EQ(a.order, k == 0 ? 0 : 1);
        EXPECT_EQ(a.axisIndex, k == 0 ? 1 : 0);
        EXPECT_EQ(b.axisIndex, a.axisIndex + 1);
        EXPECT_EQ(a.born, 1);
        EXPECT_EQ(a.leafUntil, 1 + Species::edera().leafLife);
        EXPECT_EQ(a.start, first.pos);
        EXPECT_EQ(b.start, a.pos);
        EXPECT_EQ(*b.parent, starts[k]);
    }
    EXPECT_EQ(m.inconsistency(), std::nullopt);
}

TEST(IvyGrowTest, CrowdedFreeTipsWaitAndTheirBudsStayDormant) {
    GrowthModel m = test::emptyModel(Species::edera(), {300, 60}, 3);
    m.supports = std::make_shared<const Supports>(kArea, std::vector<Rect>{});
    // Eleven internodes end in the 24-point cell of (300, 60): more than `crowded` allows.
    std::optional<int64_t> last;
    // The points run from x = 300.5 to 305.5 at y = 61, inside the cell from 288 to 312 and 48 to
    // 72. The last internode alone gets a tip, but each has a bud that could sprout.
    for (int k = 0; k < 11; ++k) {
        last = test::addNode(m, last, {300 + k * 0.5, 60}, {300.5 + k * 0.5, 61}, false);
        m.nodes.back().ivy = IvyNode(Mode::free, 2);
        m.nodes.back().buds = {Bud{}};
    }
    m.nodes.back().tip = Bud{};
    const int64_t crowdedTip = *last;
    // A climber on the left edge, out in the open.
    const int64_t climber = test::addNode(m, std::nullopt, {2, 100}, {2, 107}, false);
    m.nodes.back().ivy = IvyNode(Mode::climb, 0);
    m.nodes.back().ivy->wall = 2;
    m.nodes.back().tip = Bud{1.57};

    m.cycle = 5;
    m.ivyGrow(Ivy(), lightOver(kArea));
    EXPECT_TRUE(m.crowdedCells.contains(m.crowdKey({300, 60})));
    EXPECT_EQ(m.crowdedCells.size(), 1u);
    EXPECT_TRUE(m.nodes[static_cast<size_t>(crowdedTip)].tip);
    for (int64_t i = 0; i <= crowdedTip; ++i) {
        EXPECT_EQ(m.nodes[static_cast<size_t>(i)].buds.size(), 1u);
        EXPECT_TRUE(m.nodes[static_cast<size_t>(i)].laterals.empty());
    }
    // The climber alone takes the attached share, one step more than a free tip may.
    ASSERT_TRUE(m.nodes[static_cast<size_t>(climber)].axisChild);
    int64_t grown = 0;
    for (std::optional<int64_t> at = m.nodes[static_cast<size_t>(climber)].axisChild; at;
         at = m.nodes[static_cast<size_t>(*at)].axisChild)
        ++grown;
    EXPECT_EQ(grown, Ivy().perTip + 1);
}

// Every live internode lies inside the area the ivy lives in.
void expectInside(const GrowthModel& m, const Rect& area) {
    for (const Node& n : m.nodes) {
        if (n.removed) continue;
        ASSERT_GE(n.pos.x, area.minX()) << n.id;
        ASSERT_LE(n.pos.x, area.maxX()) << n.id;
        ASSERT_GE(n.pos.y, area.minY()) << n.id;
        ASSERT_LE(n.pos.y, area.maxY()) << n.id;
    }
}

TEST(IvyGrowTest, TheIvyClimbsAnIconBesideItsPotAndWalksAlongItsTop) {
    const Rect icon{340, 20, 64, 160};  // centre (372, 100)
    GrowthModel m = ivyAt({300, 60}, Rect{0, 0, 800, 600}, {icon});
    m.potSize = Size{60, 50};
    growIvy(m, lightOver(Rect{0, 0, 800, 600}), 16);

    const std::vector<const Node*> climbing = inMode(m, Mode::climb);
    const std::vector<const Node*> onTop = inMode(m, Mode::top);
    ASSERT_GE(climbing.size(), 5u);
    ASSERT_GE(onTop.size(), 3u);
    EXPECT_TRUE(m.isAnchored());
    for (const Node* n : climbing) {
        EXPECT_EQ(n->ivy->on, (Point{372, 100}));
        // The stem line lies 3 points inside the icon: 340 + 3 = 343 on this side and 180 - 3 =
        // 177 at the top.
        EXPECT_EQ(n->ivy->wall, 343);  // the side facing the pot
        EXPECT_NEAR(n->pos.x, 343, 0.61);
        EXPECT_LE(n->pos.y, 177);
    }
    for (const Node* n : onTop) {
        EXPECT_NEAR(n->pos.y, 177, 0.51);
        EXPECT_GE(n->pos.x, 340);
        // The walk may pass the icon's right edge at 404 by a margin of 2 and one longest step,
        // 7.7, so up to 413.7.
        EXPECT_LE(n->pos.x, 404 + 2 + 7.7);
    }
    expectInside(m, Rect{0, 0, 800, 600});
    EXPECT_EQ(m.inconsistency(), std::nullopt);
}

TEST(IvyGrowTest, TheIvyCreepsAlongTheFloorAndClimbsTheSideItReaches) {
    const Rect area{0, 0, 500, 600};
    GrowthModel m = ivyAt({250, 60}, area);
    const LightField light = lightOver(area);
    growIvy(m, light, 20);
    const std::vector<const Node*> creeping = inMode(m, Mode::creep);
    ASSERT_GE(creeping.size(), 5u);
    for (const Node* n : creeping) {
        EXPECT_GE(n->pos.y, 2);
        EXPECT_LE(n->pos.y, 3);
    }
    // Creeping stems do not count as a hold. The plant is anchored once a shoot has reached a side
    // and climbed it.
    EXPECT_FALSE(m.isAnchored());

    growIvy(m, light, 40);
    bool edge = false;
    for (const Node* n : inMode(m, Mode::climb)) {
        if (n->ivy->on) continue;
        edge = true;
        EXPECT_TRUE(n->ivy->wall == 2.0 || n->ivy->wall == 498.0);
        // The first internode on a side sits exactly on the wall line; later ones, with a count
        // above 0, wobble off it.
        EXPECT_EQ(n->pos.x == 2 || n->pos.x == 498, n->ivy->count == 0);
    }
    EXPECT_TRUE(edge);
    EXPECT_TRUE(m.isAnchored());
    expectInside(m, area);
}

TEST(IvyGrowTest, TheIvyWalksUnderTheTopOfTheScreenAndHangsShootsFromIt) {
    const Rect area{0, 0, 600, 200};
    GrowthModel m = ivyAt({300, 150}, area);
    growIvy(m, lightOver(area), 30);

    const std::vector<const Node*> under = inMode(m, Mode::ceiling);
    ASSERT_GE(under.size(), 10u);
    for (const Node* n : under) {
        EXPECT_LE(n->pos.y, 198);
        EXPECT_GE(n->pos.y, 198 - 1.25);
    }
    // Hanging shoots start from internodes under the ceiling and grow down, each within its limit.
    int64_t hanging = 0;
    for (const Node& n : m.nodes) {
        if (n.removed || !n.ivy || n.ivy->free < 1000) continue;
        ++hanging;
        ASSERT_TRUE(n.ivy->limit);
        EXPECT_LE(n.ivy->free - 1000, *n.ivy->limit);
        EXPECT_GE(*n.ivy->limit, Ivy().dropMin);
        EXPECT_LT(n.pos.y, n.start.y);
        // Index 0 is the first internode of a hanging shoot, so its parent is where the shoot set
        // out.
        if (n.axisIndex == 0) {
            EXPECT_EQ(m.nodes[static_cast<size_t>(*n.parent)].ivy->mode, Mode::ceiling);
        }
    }
    EXPECT_GE(hanging, 10);
    expectInside(m, area);
}

TEST(IvyGrowTest, WithoutSupportsTheIvyLivesInItsLightField) {
    GrowthModel m(Species::edera(), {100, 60}, 4, 1.0);
    const LightField light(Size{200, 150}, 8);  // an area of 200 x 125
    growIvy(m, light, 30);
    EXPECT_FALSE(inMode(m, Mode::ceiling).empty());
    for (const Node* n : inMode(m, Mode::ceiling)) EXPECT_LE(n->pos.y, 123);
    expectInside(m, Rect{0, 0, 200, 125});
}

TEST(IvyGrowTest, AnIvyFarOffScreenGrowsABoundedNumberOfInternodes) {
    struct Row {
        const char* name;
        Point base;
        double scale;
        bool supports;
    };
    for (const Row& row : {Row{"far right and below", {9e6, -9e6}, 1, true},
                           Row{"far left, no supports", {-9e6, 5e6}, 1, false},
                           Row{"tiny", {300, 60}, 1e-9, true}, Row{"huge", {300, 60}, 900, true}}) {
        SCOPED_TRACE(row.name);
        GrowthModel m(Species::edera(), row.base, 8, row.scale);
        if (row.supports)
            m.supports = std::make_shared<const Supports>(Rect{0, 0, 800, 600}, std::vector<Rect>{kIcon});
        growIvy(m, LightField(Size{800, 625}, 8), 25);
        // At most the budget of every cycle, which stays under 15 steps while the plant is this small.
        EXPECT_LE(std::ssize(m.nodes), 1 + 25 * 15);
        EXPECT_EQ(m.inconsistency(), std::nullopt);
        // Keys and columns of points beyond any integer range are still numbers.
        (void)m.crowdKey({1e300, -1e300});
        // Creeping at x = -1e300 must end as a climb up the side, not fail on a column number that
        // no integer can hold.
        const std::optional<Move> move =
            m.ivyStep({-1e300, 2}, 0, IvyNode(Mode::creep, 0), Ivy(), Supports(kArea, {}));
        ASSERT_TRUE(move);
        EXPECT_EQ(move->state.mode, Mode::climb);
    }
}

TEST(IvyGrowTest, AStoredIvyGrowsOnExactlyAsOneThatWasNeverStored) {
    const Rect area{0, 0, 700, 400};
    const std::vector<Rect> icons{Rect{360, 40, 64, 70}, Rect{440, 40, 64, 70}, Rect{60, 200, 64, 70}};
    const LightField light = lightOver(area);
    GrowthModel straight = ivyAt({300, 60}, area, icons, 21);
    straight.potSize = Size{60, 50};
    growIvy(straight, light, 60);

    GrowthModel stored = GrowthModel::decode(straight.encode());
    // Supports and pot size are set by hand, so both plants meet the same surroundings. From there
    // the encodings can agree only if the random stream goes on where it stood.
    stored.supports = straight.supports;
    stored.potSize = straight.potSize;
    growIvy(straight, light, 60);
    growIvy(stored, light, 60);
    EXPECT_EQ(stored.encode(), straight.encode());
    EXPECT_GT(straight.nodes.size(), 300u);
    EXPECT_FALSE(inMode(straight, Mode::top).empty());
}

}  // namespace
}  // namespace verdany
