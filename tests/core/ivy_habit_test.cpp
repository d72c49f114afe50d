/*
 * Checks how an ivy plant is planted, anchored, cut, branched and revived, by building small
 * GrowthModel objects and reading their nodes back. Some tests set fields on hand-built trees,
 * while others let growIvy run for several cycles first. Random behaviour is tested in two ways:
 * by comparing the generator state with a copy advanced by hand, which fixes how many draws a call
 * takes, and by counting outcomes over thousands of calls. Node positions in the nodes vector
 * serve as indices for cut and laterals, so the order in which nodes are added matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/growth_model.h"
#include "core/ivy_fixture.h"
#include "core/model_fixture.h"

namespace verdany {
namespace {

using Mode = IvyNode::Mode;
using test::growIvy;
using test::ivyAt;
using test::lightOver;

constexpr double kPi = std::numbers::pi;
// Several tests place walls at x = 2 and x = 798, just inside the left and right edges of this
// area.
const Rect kScreen{0, 0, 800, 600};

// The last constructor argument scales both length and width: 7 * 1.5 = 10.5, so the internode
// runs from y = 40 to y = 50.5. Its angle of kPi / 2 together with the larger y shows that y grows
// upwards here.
TEST(IvyPlantingTest, AFreshIvyHasOneRisingInternodeWithATipAndThreeBuds) {
    const GrowthModel m(Species::edera(), Point{200, 40}, 5, 1.5);
    ASSERT_EQ(m.nodes.size(), 1u);
    EXPECT_TRUE(m.events.empty());
    EXPECT_EQ(m.nextID, 1);
    EXPECT_FALSE(m.isAnchored());

    const Node& n = m.nodes[0];
    EXPECT_EQ(n.id, 0);
    EXPECT_FALSE(n.parent);
    EXPECT_EQ(n.start, (Point{200, 40}));
    EXPECT_EQ(n.pos, (Point{200, 40 + 7 * 1.5}));
    EXPECT_DOUBLE_EQ(n.dir, kPi / 2);
    EXPECT_DOUBLE_EQ(n.axisAngle, kPi / 2);
    EXPECT_EQ(n.leafUntil, Species::edera().leafLife);
    EXPECT_DOUBLE_EQ(n.width, Species::edera().tipWidth * 1.5);
    ASSERT_TRUE(n.tip);
    EXPECT_DOUBLE_EQ(n.tip->angle, kPi / 2);
    ASSERT_EQ(n.buds.size(), 3u);
    EXPECT_DOUBLE_EQ(n.buds[0].angle, kPi / 2 + 0.6);
    EXPECT_DOUBLE_EQ(n.buds[1].angle, kPi / 2 - 0.6);
    EXPECT_DOUBLE_EQ(n.buds[2].angle, kPi / 2 + 1.1);
    EXPECT_EQ(n.ivy, IvyNode(Mode::free, 1));
    EXPECT_FALSE(n.heading);
    EXPECT_FALSE(n.z);
}

// Thirst alone does not stop growth. Full thirst halts the plant at severity 0.5 but not at
// severity 0, so the two values have to be read together.
TEST(IvyPlantingTest, ADeadOrParchedIvyGrowsNothingAndDrawsNothing) {
    struct Row {
        const char* name;
        bool dead;
        double severity;
        double thirst;
        bool grows;
    };
    for (const Row& row : {Row{"alive", false, 0.5, 0.5, true}, Row{"dead", true, 0, 0, false},
                           Row{"parched under severe care", false, 0.5, 1, false},
                           Row{"thirsty under gentle care", false, 0, 1, true}}) {
        SCOPED_TRACE(row.name);
        GrowthModel m = ivyAt({400, 60}, kScreen);
        m.dead = row.dead;
        m.care.severity = row.severity;
        m.care.thirst = row.thirst;
        // Comparing generator states catches work that adds no node: a plant that stands still
        // must not use up a single draw.
        const SplitMix64 before = m.rng;
        growIvy(m, lightOver(kScreen), 1);
        EXPECT_EQ(m.nodes.size() > 1, row.grows);
        EXPECT_EQ(m.rng != before, row.grows);
    }
}

TEST(IvyAnchorTest, OnlyLiveShootsOnAnIconOrUnderTheCeilingHoldThePlant) {
    struct Row {
        Mode mode;
        bool removed;
        bool anchored;
    };
    // The last two climb rows differ only in the removed flag, so a removed node must not count
    // even when its mode would hold the plant.
    for (const Row& row :
         {Row{Mode::free, false, false}, Row{Mode::creep, false, false}, Row{Mode::climb, false, true},
          Row{Mode::top, false, true}, Row{Mode::ceiling, false, true}, Row{Mode::climb, true, false}}) {
        SCOPED_TRACE(static_cast<int>(row.mode));
        GrowthModel m = test::potted(Species::edera());
        test::addTrunk(m, 3, 7);
        m.nodes[2].ivy = IvyNode(row.mode, 0);
        m.nodes[2].removed = row.removed;
        EXPECT_EQ(m.isAnchored(), row.anchored);
    }
}

TEST(IvyIconTest, FindsTheFirstIconCentredWithinSixPoints) {
    // The centres are (120, 120), (123, 117) and (320, 120). The first two overlap on purpose, so
    // that list order and distance can both be tested.
    const Supports s(kScreen, {Rect{100, 100, 40, 40}, Rect{103, 97, 40, 40}, Rect{300, 100, 40, 40}});
    EXPECT_EQ(GrowthModel::icon(std::nullopt, s), nullptr);
    // This point is off by (2, -1) from the first centre and by (-1, 2) from the second, so both
    // match equally well and the earlier icon is expected.
    EXPECT_EQ(GrowthModel::icon(Point{122, 119}, s), &s.icons[0]);
    // Now the first centre is 7 away in x alone and drops out, while the second is off by (4, -3),
    // a distance of 5.
    EXPECT_EQ(GrowthModel::icon(Point{127, 114}, s), &s.icons[1]);
    EXPECT_EQ(GrowthModel::icon(Point{320, 120}, s), &s.icons[2]);
    EXPECT_EQ(GrowthModel::icon(Point{326, 120}, s), nullptr);  // six points off is too far
    EXPECT_EQ(GrowthModel::icon(Point{200, 120}, s), nullptr);
}

// A trunk of six internodes (indices 0..5) with a side shoot 6 -> 7 on internode 4, all in free mode.
GrowthModel ivyTree() {
    GrowthModel m = test::potted(Species::edera());
    test::addTrunk(m, 6, 7);
    const int64_t side = test::addShoot(m, 4, {110, 88}, true);
    test::addShoot(m, side, {118, 92});
    for (Node& n : m.nodes) {
        n.ivy = IvyNode(Mode::free, 3);
        // The cut tests measure new bud angles against dir, so it is derived from each internode's
        // own start and end points.
        n.dir = std::atan2(n.pos.y - n.start.y, n.pos.x - n.start.x);
    }
    // A bud made by a cut carries this cycle as its born value, which the tests look for as 30.
    m.cycle = 30;
    return m;
}

TEST(IvyCutTest, TheFirstInternodeOfASideShootKeepsOneBudOnly) {
    GrowthModel m = ivyTree();
    // Node 6 has no internode of its own axis below it to bud, so the cut makes no random choice
    // and the generator must stay as it was.
    const SplitMix64 before = m.rng;
    std::vector<size_t> buds;
    for (const Node& n : m.nodes) buds.push_back(n.buds.size());

    // The result 2 matches node 6 plus node 7 beyond it. Node 6 itself stays as a stub, without a
    // tip and with one bud pointing straight along it.
    EXPECT_EQ(m.cut(6, 0.5), 2);
    ASSERT_EQ(m.nodes[6].buds.size(), 1u);
    EXPECT_DOUBLE_EQ(m.nodes[6].buds[0].angle, m.nodes[6].dir);
    EXPECT_EQ(m.nodes[6].buds[0].born, 30);
    EXPECT_FALSE(m.nodes[6].tip);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(m.nodes[i].buds.size(), buds[i]);
    EXPECT_EQ(m.rng, before);
}

TEST(IvyCutTest, ACutOnAnAxisAlsoBudsOneInternodeOfThatAxisBelow) {
    // Several seeds are tried because the lower internode and the side of its bud may differ from
    // run to run; the checks below hold for whichever is picked.
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        GrowthModel m = ivyTree();
        m.rng.state = seed;
        std::vector<size_t> buds;
        for (const Node& n : m.nodes) buds.push_back(n.buds.size());
        // A copy moved on by two draws is the state the model must reach, so a cut that draws once
        // or three times fails.
        SplitMix64 twice = m.rng;
        twice.next();
        twice.next();

        EXPECT_EQ(m.cut(5, 0.5), 1);
        ASSERT_EQ(m.nodes[5].buds.size(), 1u);
        EXPECT_DOUBLE_EQ(m.nodes[5].buds[0].angle, m.nodes[5].dir);
        int64_t budded = 0;
        for (size_t i = 0; i < 5; ++i) {
            if (m.nodes[i].buds.size() == buds[i]) continue;
            ++budded;
            ASSERT_EQ(m.nodes[i].buds.size(), buds[i] + 1);
            const Bud& b = m.nodes[i].buds.back();
            // The extra bud may lean to either side, hence the absolute value: 0.7 radians off the
            // internode's direction.
            EXPECT_NEAR(std::fabs(b.angle - m.nodes[i].dir), 0.7, 1e-12);
            EXPECT_EQ(b.born, 30);
        }
        EXPECT_EQ(budded, 1);
        EXPECT_EQ(m.nodes[6].buds.size(), buds[6]);  // another axis
        EXPECT_EQ(m.rng, twice);
    }
}

TEST(IvyCutTest, TheStubGrowsOnFromItsNewBud) {
    GrowthModel m = ivyAt({400, 60}, kScreen);
    const LightField light = lightOver(kScreen);
    growIvy(m, light, 12);
    int64_t target = -1;
    for (int64_t i = 0; i < std::ssize(m.nodes); ++i) {
        const Node& n = m.nodes[static_cast<size_t>(i)];
        // Later matches overwrite earlier ones, so the highest suitable index wins. It needs a
        // continuing axis to cut off and no side shoots, so that a lateral seen later can only
        // come from the new bud.
        if (!m.isProtected(i) && n.axisChild && n.laterals.empty() && !n.removed) target = i;
    }
    ASSERT_GE(target, 0);
    m.cut(target, 0.5);
    EXPECT_TRUE(m.nodes[static_cast<size_t>(target)].laterals.empty());
    // Growth is stepped one cycle at a time and stops at the first side shoot, with 20 cycles as
    // the upper bound.
    for (int c = 0; c < 20 && m.nodes[static_cast<size_t>(target)].laterals.empty(); ++c)
        growIvy(m, light, 1);
    ASSERT_EQ(m.nodes[static_cast<size_t>(target)].laterals.size(), 1u);
    // The bud is used up when it turns into a shoot.
    EXPECT_TRUE(m.nodes[static_cast<size_t>(target)].buds.empty());
    EXPECT_EQ(m.inconsistency(), std::nullopt);
}

TEST(IvyBranchTest, EveryModeBudsWhereItsChanceAllowsAndAlwaysDrawsTwice) {
    struct Row {
        const char* name;
        IvyNode state;
        std::vector<double> angles;  // the possible bud angles
    };
    // Builds a climbing state from a wall x and an optional icon centre. With the centre at x =
    // 130, walls at 103 and 157 are 27 to its left and right, and buds must point away from the
    // icon. Without an icon, a wall near the screen edge sends them inwards instead.
    auto climbing = [](std::optional<double> wall, std::optional<Point> on) {
        IvyNode s(Mode::climb, 0);
        s.wall = wall;
        s.on = on;
        return s;
    };
    const double dir = 0.3;
    const std::vector<Row> rows{
        {"ceiling hangs a shoot", IvyNode(Mode::ceiling, 0), {-kPi / 2}},
        {"creep", IvyNode(Mode::creep, 0), {kPi / 2 + 0.4, kPi / 2 - 0.4}},
        {"free", IvyNode(Mode::free, 4), {dir + 0.7, dir - 0.7}},
        {"top", IvyNode(Mode::top, 0), {0.7, kPi - 0.7}},
        {"climb without a wall", climbing(std::nullopt, std::nullopt), {0.7, kPi - 0.7}},
        {"left side of an icon", climbing(103, Point{130, 120}), {kPi - 0.7}},
        {"right side of an icon", climbing(157, Point{130, 120}), {0.7}},
        {"left edge of the area", climbing(2, std::nullopt), {0.7}},
        {"right edge of the area", climbing(798, std::nullopt), {kPi - 0.7}},
    };
    // A value of 1 makes each chance certain, while 2^50 makes a bud so unlikely that none is
    // expected in these few calls.
    Ivy always;
    always.dropEvery = always.branchCreep = always.branchFree = always.branchClimb = 1;
    Ivy never;
    never.dropEvery = never.branchCreep = never.branchFree = never.branchClimb = int64_t{1} << 50;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GrowthModel m = ivyAt({400, 60}, kScreen);
        m.cycle = 9;
        for (int k = 0; k < 16; ++k) {
            // The copy is taken anew in each round, because the call with never at the end of the
            // loop may also move the generator.
            SplitMix64 twice = m.rng;
            twice.next();
            twice.next();
            const std::optional<Bud> bud = m.ivyBranch(row.state, dir, always);
            ASSERT_TRUE(bud);
            EXPECT_EQ(bud->born, 9);
            bool listed = false;
            for (double a : row.angles) listed = listed || std::fabs(bud->angle - a) < 1e-12;
            EXPECT_TRUE(listed) << bud->angle;
            EXPECT_EQ(m.rng, twice);
            EXPECT_FALSE(m.ivyBranch(row.state, dir, never));
        }
    }
}

TEST(IvyBranchTest, ClimbersBudOnAverageOnceInBranchClimbSteps) {
    GrowthModel m = ivyAt({400, 60}, kScreen);
    int64_t buds = 0;
    for (int k = 0; k < 6000; ++k) buds += m.ivyBranch(IvyNode(Mode::climb, 0), 0, Ivy()).has_value();
    // One in six gives about 1000 buds in 6000 calls. The tolerance of 0.02 allows 120 more or
    // fewer, roughly four standard deviations.
    EXPECT_NEAR(static_cast<double>(buds) / 6000, 1.0 / 6, 0.02);
}

TEST(IvyLateralTest, ASideShootFromTheCeilingHangsWithMostlyShortLimits) {
    GrowthModel m = ivyAt({400, 60}, kScreen);
    test::addShoot(m, 0, {400, 80});
    IvyNode ceiling(Mode::ceiling, 0);
    // Direction and wall are set to values the side shoot must not take over: it is expected to
    // have dirX 1 and no wall.
    ceiling.dirX = -1;
    ceiling.wall = 798;
    m.nodes[1].ivy = ceiling;
    const Ivy params;
    int64_t shortOnes = 0;
    int64_t lowest = 1000;
    int64_t highest = 0;
    for (int k = 0; k < 4000; ++k) {
        const IvyNode s = m.ivyLateralState(1, Bud{}, params);
        ASSERT_EQ(s.mode, Mode::free);
        ASSERT_EQ(s.free, 1000);
        ASSERT_EQ(s.dirX, 1);
        ASSERT_FALSE(s.wall);
        ASSERT_TRUE(s.limit);
        lowest = std::min(lowest, *s.limit);
        highest = std::max(highest, *s.limit);
        // Counts limits below the midpoint of the range. An even spread would give about half, and
        // the bound of 65 % rules that out.
        if (*s.limit < (params.dropMin + params.dropMax) / 2) ++shortOnes;
    }
    EXPECT_GE(lowest, params.dropMin);
    EXPECT_LE(highest, params.dropMax - 1);
    // Besides staying inside the range, the samples must come close to both ends, so a limit stuck
    // in the middle fails.
    EXPECT_LT(lowest, params.dropMin + 3);
    EXPECT_GT(highest, params.dropMax - 10);
    EXPECT_GT(shortOnes, 4000 * 0.65);  // u squared: about 71 % land in the shorter half
}

TEST(IvyLateralTest, SideShootsStartFreeRememberingWhatTheirParentHeld) {
    GrowthModel m = ivyAt({400, 60}, kScreen);
    test::addShoot(m, 0, {400, 80});
    const Ivy params;
    // Replaces the parent's state before asking for a side shoot, so each call starts from exactly
    // the state passed in, whatever earlier calls left on node 1.
    auto lateralOf = [&](const IvyNode& parent) {
        m.nodes[1].ivy = parent;
        return m.ivyLateralState(1, Bud{}, params);
    };

    // A parent without any ivy state is allowed and gives a plain free shoot.
    m.nodes[1].ivy.reset();
    EXPECT_EQ(m.ivyLateralState(1, Bud{}, params), IvyNode(Mode::free, 0));

    IvyNode top(Mode::top, 0);
    top.on = Point{130, 120};
    top.away = 1;
    top.count = 5;
    IvyNode fromTop = lateralOf(top);
    EXPECT_EQ(fromTop.mode, Mode::free);
    EXPECT_EQ(fromTop.free, 0);
    // The icon the parent was on becomes the one the shoot skips, and the shoot itself is on none.
    EXPECT_EQ(fromTop.skip, (Point{130, 120}));
    EXPECT_EQ(fromTop.away, 1);
    EXPECT_EQ(fromTop.count, 0);
    EXPECT_FALSE(fromTop.on);

    // A skip already held by the parent takes precedence over the icon it is on.
    top.skip = Point{50, 50};
    EXPECT_EQ(lateralOf(top).skip, (Point{50, 50}));

    // A climber on the left edge sends its free side shoots away from that edge, one on the right
    // edge away from the right one.
    for (auto [wall, away] : {std::pair{2.0, -1}, std::pair{798.0, 1}}) {
        // About 8 % of side shoots go on climbing and keep the wall, some 240 of 3000. The others
        // turn free, drop the wall and keep only the side to avoid: -1 for x = 2 and 1 for x =
        // 798.
        IvyNode edge(Mode::climb, 0);
        edge.wall = wall;
        int64_t copies = 0;
        for (int k = 0; k < 3000; ++k) {
            const IvyNode s = lateralOf(edge);
            if (s.mode == Mode::climb) {
                ++copies;
                EXPECT_EQ(s.wall, wall);
                continue;
            }
            EXPECT_EQ(s.away, away);
            EXPECT_FALSE(s.wall);
        }
        EXPECT_NEAR(static_cast<double>(copies) / 3000, 0.08, 0.02);
    }

    IvyNode creeping(Mode::creep, 0);
    creeping.dirX = 1;
    creeping.count = 9;
    int64_t back = 0;
    for (int k = 0; k < 3000; ++k) {
        const IvyNode s = lateralOf(creeping);
        // Roughly one shoot in ten creeps on, in the opposite direction and with its count
        // restarted at 0; the other modes are not examined here.
        if (s.mode != Mode::creep) continue;
        ++back;
        EXPECT_EQ(s.dirX, -1);
        EXPECT_EQ(s.count, 0);
    }
    EXPECT_NEAR(static_cast<double>(back) / 3000, 0.1, 0.02);
}

TEST(IvyReviveTest, TheGardenerRaisesANewShootOnTheStumpAtOnce) {
    GrowthModel m = ivyAt({400, 60}, kScreen);
    m.care.water = 1;
    m.care.nutrients = 1;
    LightField light = lightOver(kScreen);
    growIvy(m, light, 20);
    m.dead = true;
    const std::optional<GrowthModel::GardenerPruned> pruned = m.gardenerPrune(GrowthModel::stumpLength);
    ASSERT_TRUE(pruned);
    // The prune result names the top internode by id, while nodes is addressed by index, so the
    // stump has to be searched for among the nodes still present.
    const auto stump =
        static_cast<size_t>(std::find_if(m.nodes.begin(), m.nodes.end(),
                                         [&](const Node& n) { return !n.removed && n.id == pruned->top; }) -
                            m.nodes.begin());
    const size_t before = m.nodes.size();
    // The side comes from a hash of id and cycle, not from the generator, so the test can work out
    // the starting angle itself.
    const double expected = stableHash01(pruned->top, m.cycle) < 0.5 ? kPi / 2 + 0.3 : kPi / 2 - 0.3;

    m.gardenerShoot(pruned->top, light);
    ASSERT_GT(m.nodes.size(), before);
    ASSERT_EQ(m.nodes[stump].laterals.size(), 1u);
    const Node& shoot = m.nodes[static_cast<size_t>(m.nodes[stump].laterals[0])];
    EXPECT_EQ(shoot.born, m.cycle);
    // The first step turns a rising shoot a quarter of the way to straight up, give or take 0.1.
    const double turned = expected + 0.25 * (kPi / 2 - expected);
    // For a start of kPi / 2 + 0.3 the turned angle is kPi / 2 + 0.225. The tolerance of 0.12
    // covers the 0.1 of variation with a little to spare.
    EXPECT_NEAR(shoot.dir, turned, 0.12);
    EXPECT_EQ(m.inconsistency(), std::nullopt);
}

}  // namespace
}  // namespace verdany
