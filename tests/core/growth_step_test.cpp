/*
 * Checks the model's daily step and the merging of old internodes against numbers worked out
 * beside each test. A test builds a small plant, sets the species and care values that matter,
 * runs the step over a light field, and reads back nodes, brakes, events and statistics. Many
 * expectations repeat the model's formula with the same species values, so they follow a changed
 * preset but not a changed formula. Nodes are addressed by index, while events name them by id.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/model_fixture.h"

namespace verdany {
namespace {

using test::addNode;
using test::addShoot;
using test::addTrunk;
using test::emptyModel;
using test::plainSpecies;

bool allZero(const CycleStats& s) {
    return s.nodes == 0 && s.buds == 0 && s.latent == 0 && s.leaves == 0 && s.grown == 0 && s.shed == 0 &&
           s.deadBuds == 0 && s.lightTotal == 0 && s.vigor == 0 && s.reserve == 0 && s.ms == 0;
}

// Copies the matching events in the order the model logged them, so a comparison with an expected
// list checks the order as well as the content.
std::vector<GrowthEvent> eventsOf(const GrowthModel& m, const EventKind& kind) {
    std::vector<GrowthEvent> out;
    for (const GrowthEvent& e : m.events)
        if (e.kind == kind) out.push_back(e);
    return out;
}

// Keeps water and nutrients topped up, so that no thirst counts as recent.
void watered(GrowthModel& m) {
    m.care.automatic = true;
    m.care.water = 1;
    m.care.nutrients = 1;
}

TEST(DailyCycleTest, ThePaceDecidesOnWhichDaysACycleRuns) {
    struct Row {
        const char* name;
        double pace;
        std::vector<int64_t> cycles;  // the model's cycle after each day
    };
    // Each day adds the pace to a credit, and a cycle runs when the credit reaches one. At 0.5 it
    // stands at 0.5 after day 1 and at 1 after day 2, hence 0, 1, 1, 2, 2, 3. At 2 a single day
    // pays for two cycles.
    const Row rows[] = {
        {"one a day", 1, {1, 2, 3, 4, 5, 6}},
        {"every other day", 0.5, {0, 1, 1, 2, 2, 3}},
        {"never", 0, {0, 0, 0, 0, 0, 0}},
        {"negative counts as none", -1, {0, 0, 0, 0, 0, 0}},
        {"two a day", 2, {2, 4, 6, 8, 10, 12}},
        {"a tenth: ten sums fall short of 1 by rounding only", 0.1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Row& r : rows) {
        Species s = plainSpecies(false);
        s.pace = r.pace;
        GrowthModel m(s, {100, 20}, 3, 1);
        LightField light({200, 200}, 8);
        for (size_t day = 0; day < r.cycles.size(); ++day) {
            const int64_t before = m.cycle;
            const CycleStats stats = m.step(light);
            EXPECT_EQ(m.days, static_cast<int64_t>(day) + 1) << r.name;
            EXPECT_EQ(m.cycle, r.cycles[day]) << r.name << " day " << day + 1;
            // What is left of the credit after a step must lie below the level that pays for a
            // cycle. That level sits a hair under 1, because ten additions of 0.1 give
            // 0.9999999999999999 and still have to count as a full cycle.
            EXPECT_LT(m.paceCredit, 0.999999999) << r.name;
            if (m.cycle == before) {
                EXPECT_TRUE(allZero(stats)) << r.name << " day " << day + 1;
            } else {
                EXPECT_GE(stats.nodes, 1) << r.name;
                EXPECT_EQ(stats.nodes, m.last.nodes) << r.name;
            }
        }
    }
}

TEST(DailyCycleTest, TheCrownEnvelopeBrakesAtItsEdgeAndCrowdingFreesIt) {
    struct Row {
        const char* name;
        bool limit;
        double lift;
        double crowding;
    };
    const Row rows[] = {
        {"no envelope", false, 0, 1},
        {"envelope, crowded", true, 0, 0},
        {"envelope, free", true, 0, 1},
        {"lifted envelope, crowded", true, 0.5, 0},
    };
    for (const Row& r : rows) {
        Species s = plainSpecies(false);
        s.crownLimit = r.limit;
        s.crownLift = r.lift;
        GrowthModel m = emptyModel(s, {300, 20});
        m.crowding = r.crowding;
        // The step runs cycle 1; these are the envelope's numbers there.
        const double cs = s.ageGrowth * std::log(1.0 / 200 + 1) + 1;
        const double maturity = s.freedomMax * (1 - std::exp(-1.0 / s.formFadeCycles));
        const double half = cs * s.crownWidth * 0.5;
        const double height = cs * s.height;
        const Point b = m.base;

        std::vector<Point> onEdge;  // points at envelope radius r = 1
        // Without lift the envelope is a half ellipse standing on the base, so its top, its widest
        // point and the point at sqrt(0.5) of both half axes all have radius 1; for the last, 0.5
        // + 0.5 = 1.
        if (r.lift == 0) {
            onEdge = {{b.x, b.y + height},
                      {b.x + half, b.y},
                      {b.x - half * std::sqrt(0.5), b.y + height * std::sqrt(0.5)}};
        } else {
            // With lift 0.5 the widest level is at half the height. The second point lies half way
            // down from there, at 0.5 - 0.5 * 0.5 = 0.25 of the height, where the edge has drawn
            // in to sqrt(1 - 0.25) = 0.866 of the half width.
            const double lift = height * r.lift;
            const double below = lift - 0.5 * (height - lift);  // k = -0.5: r = x / 0.75
            onEdge = {{b.x + half, b.y + lift}, {b.x + half * std::sqrt(0.75), b.y + below}};
        }
        const Point inside{b.x, b.y + 1};
        addNode(m, std::nullopt, b, inside, false);
        for (Point p : onEdge) addNode(m, 0, inside, p, true);

        LightField light({600, 800}, 8);
        m.step(light);
        ASSERT_EQ(m.brake.size(), onEdge.size() + 1) << r.name;
        // At radius 1 the envelope halves growth. Crowding, where 1 means free, gives back a share
        // of the other half in proportion to maturity: a maturity of 0.1 would make it 0.5 + 1 *
        // 0.1 * 0.5 = 0.55.
        const double expected = r.limit ? 0.5 + r.crowding * maturity * 0.5 : 1.0;
        for (size_t i = 1; i < m.brake.size(); ++i)
            EXPECT_NEAR(m.brake[i], expected, 1e-12) << r.name << " " << i;
        // With lift 0.5 the envelope closes at ground level, 0.5 - 0.5 = 0, so a point just above
        // the base is near its lower end rather than deep inside. The check for an almost free
        // node is therefore limited to the rows without lift.
        if (r.limit && r.lift == 0) {
            EXPECT_GT(m.brake[0], 0.99) << r.name;
        }
    }
}

// A trunk of six internodes with two mirrored side shoots on its fifth; the top is cut, so the
// better-lit side shoot takes over the trunk. Both shoots stand far outside the crown envelope, so
// neither grows and their tips keep the vigour the step handed them.
TEST(DailyCycleTest, ANewLeaderAfterACutTakesTheAxisShareOfTheVigour) {
    struct Row {
        const char* name;
        double dominance;
        double cutLeader;
    };
    const Row rows[] = {{"full answer", 0.7, 1}, {"half answer", 0.7, 0.5}, {"weak dominance", 0.52, 1}};
    for (const Row& r : rows) {
        Species s = plainSpecies(false);
        s.apicalDominance = r.dominance;
        s.cutLeader = r.cutLeader;
        s.crownLimit = true;
        s.crownWidth = 2;
        // Cells are 8 pt: the trunk stands in the middle of a column, the shoots mirror each other.
        GrowthModel m = emptyModel(s, {204, 20});
        m.crowding = 0;
        const int64_t top = addTrunk(m, 6, 10);
        for (int64_t i = 0; i < top; ++i) m.nodes[static_cast<size_t>(i)].tip.reset();
        const Point fork = m.nodes[4].pos;
        const int64_t left = addShoot(m, 4, {fork.x - 10, fork.y + 6}, true);
        const int64_t right = addShoot(m, 4, {fork.x + 10, fork.y + 6}, true);
        // The cut picks the new leader by the light stored in the tips, so these values must be
        // set before it. The step later replaces both, and they have no part in the vigour ratio.
        m.nodes[static_cast<size_t>(left)].tip->light = 0.6;
        m.nodes[static_cast<size_t>(right)].tip->light = 0.5;
        const int64_t count = std::ssize(m.nodes);

        ASSERT_EQ(m.cut(top, 0.5), 1) << r.name;
        const Node& leader = m.nodes[static_cast<size_t>(left)];
        EXPECT_EQ(leader.order, 0) << r.name;
        EXPECT_EQ(leader.axisIndex, 5) << r.name;
        EXPECT_EQ(m.nodes[static_cast<size_t>(right)].order, 1) << r.name;
        EXPECT_EQ(std::ssize(m.nodes), count) << r.name << ": nothing new grows";
        const auto led = eventsOf(m, EventKind::newLeader());
        ASSERT_EQ(led.size(), 1u) << r.name;
        EXPECT_EQ(led[0].node, leader.id) << r.name;

        // The field is 51 columns wide and x = 204 is the middle of column 25. The tips at 194 and
        // 214 fall in columns 24 and 26, so the two sides mirror each other and the light cancels
        // out of the ratio.
        LightField light({408, 300}, 8);
        m.step(light);
        ASSERT_TRUE(m.nodes[static_cast<size_t>(left)].tip && m.nodes[static_cast<size_t>(right)].tip);
        const Bud& a = *m.nodes[static_cast<size_t>(left)].tip;
        const Bud& b = *m.nodes[static_cast<size_t>(right)].tip;
        ASSERT_EQ(a.light, b.light) << r.name << ": the shoots see the same light";
        ASSERT_GT(b.vigor, 0) << r.name;
        const double lambda = r.dominance;
        // The leader's weight moves from the side share 1 - lambda to the axis share lambda as
        // `cutLeader` goes from 0 to 1. For 0.7 and 0.5 it is 0.3 + 0.5 * 0.4 = 0.5, a ratio of
        // 0.5 / 0.3 = 1.67; the full answer gives 0.7 / 0.3 = 2.33.
        const double k = (1 - lambda) + r.cutLeader * (2 * lambda - 1);
        EXPECT_NEAR(a.vigor / b.vigor, k / (1 - lambda), 1e-9) << r.name;
    }
}

// A fir whose trunk was cut above node 4 and goes on in a regrown leader, which carries the plant's
// only buds: its tip and a latent side bud that stays put.
TEST(DailyCycleTest, ARegrownLeaderHasALightFloorAndACapOnItsShare) {
    struct Row {
        const char* name;
        bool dark;
        bool floorAndCap;
    };
    const Row rows[] = {
        {"lit, capped", false, true},
        {"lit, uncapped", false, false},
        {"dark, with a light floor", true, true},
        {"dark, without", true, false},
    };
    for (const Row& r : rows) {
        Species s = Species::abete();
        ASSERT_EQ(s.leaderRate, 1.0);
        ASSERT_EQ(s.leaderLight, 0.6);
        if (!r.floorAndCap) {
            s.leaderRate.reset();
            s.leaderLight.reset();
        }
        GrowthModel m = emptyModel(s, {100, 20});
        const int64_t top = addTrunk(m, 6, 10);
        for (Node& n : m.nodes) {
            n.tip.reset();
            n.buds.clear();
        }
        // The cut state is built by hand: a stub on the trunk's end, and a shoot at node 4 with
        // order 0 and the trunk's next index, 5. `regrownLeader` has to recognise it before the
        // rest means anything.
        m.nodes[static_cast<size_t>(top)].stub = true;
        const int64_t leader = addShoot(m, 4, {103, 75}, true);
        Node& l = m.nodes[static_cast<size_t>(leader)];
        l.order = 0;
        l.axisIndex = 5;
        Bud latent;
        latent.born = -10;
        l.buds = {latent};
        l.tip->heading = Vec3::up;
        l.heading = Vec3::up;
        ASSERT_TRUE(m.regrownLeader(leader));
        const size_t before = m.nodes.size();

        // The dark field ends below the leader's tip.
        LightField light({200, r.dark ? 60.0 : 200.0}, 8);
        const CycleStats stats = m.step(light);
        const size_t grown = m.nodes.size() - before;
        if (r.dark) {
            const double floor = r.floorAndCap ? 0.6 : 0.0;
            EXPECT_NEAR(stats.lightTotal, floor * m.brake[static_cast<size_t>(leader)], 1e-12) << r.name;
            continue;
        }
        // The leader would be handed almost all the vigour; capped, its tip gets 1 and its side bud
        // the same cut share of the rest.
        const Bud& bud = m.nodes[static_cast<size_t>(leader)].buds.at(0);
        // The tip has moved on with the growth, so the split is rebuilt from the side bud, which
        // kept its place and its light. Tip and bud weigh lambda * tip and (1 - lambda) * side,
        // and d is their sum.
        const double lambda = s.apicalDominance;
        const double tip = bud.light * m.brake[static_cast<size_t>(leader)];
        const double side = tip * s.latentWeight;
        const double d = lambda * tip + (1 - lambda) * side;
        // An uncapped tip must be due more than two internodes' worth, or the rows with and
        // without the cap could grow alike.
        ASSERT_GT(stats.vigor * lambda * tip / d, 2) << r.name;
        if (r.floorAndCap) {
            EXPECT_EQ(grown, 1u) << r.name;
            // The tip's share V * lambda * tip / d is cut to 1, and the same factor applied to the
            // bud's share leaves (1 - lambda) * side / (lambda * tip). As side is tip *
            // latentWeight, light and brake drop out.
            EXPECT_NEAR(bud.vigor, (1 - lambda) / lambda * s.latentWeight, 1e-12) << r.name;
        } else {
            EXPECT_GE(grown, 2u) << r.name;
            EXPECT_NEAR(bud.vigor, (1 - lambda) * stats.vigor * side / d, 1e-12) << r.name;
        }
    }
}

TEST(DailyCycleTest, AfterAHardCutTheReserveDecaysAndRaisesTheDemand) {
    Species s = Species::latifoglia();
    GrowthModel m(s, {300, 20}, 11, 1);
    watered(m);
    LightField light({600, 600}, 8);
    for (int i = 0; i < 25; ++i) m.step(light);
    ASSERT_GT(m.alive(), 20);

    // Cut the trunk just above the protected internodes, and every side shoot of those.
    for (int64_t i = 0; i < 4; ++i) {
        const std::vector<int64_t> laterals = m.nodes[static_cast<size_t>(i)].laterals;
        for (int64_t l : laterals) m.cut(l, 0.1);
    }
    m.cut(*m.nodes[3].axisChild, 0.1);

    double reserve = m.rootReserve;
    for (int i = 0; i < 3; ++i) {
        const double multiplier = m.care.vigorMultiplier();
        const CycleStats stats = m.step(light);
        // The decay is expected while the crown gathers less light than the roots hold in reserve.
        // A reserve of 10 would go to 9.7, 9.41 and 9.13 over the three steps.
        ASSERT_LT(stats.lightTotal, reserve);
        reserve *= 0.97;
        EXPECT_DOUBLE_EQ(stats.reserve, reserve);
        EXPECT_DOUBLE_EQ(m.rootReserve, reserve);
        const double q = stats.lightTotal;
        const double cap = m.crownScale() * s.maxGrowth * (1 + m.crowding * m.maturity() * s.adultVigorGain);
        // `pruningResponse` blends between light alone at 0 and the reserve alone at 1. With light
        // 2, reserve 10 and a response of 0.5 the demand is that of light 2 + 0.5 * 8 = 6, before
        // the cap.
        const double demand = s.vigor * (q + s.pruningResponse * (reserve - q));
        EXPECT_DOUBLE_EQ(stats.vigor, multiplier * std::min(cap, demand));
        EXPECT_GT(demand, s.vigor * q);
    }
}

// A lit trunk with one side branch out in the dark, beyond the light field's right edge.
struct DarkBranch {
    GrowthModel model;
    int64_t branch = 0;
};

DarkBranch darkBranch(int64_t span, int64_t leafUntil) {
    Species s = plainSpecies(false);
    s.shedPatience = 2;
    GrowthModel m = emptyModel(s, {100, 20});
    watered(m);
    const int64_t top = addTrunk(m, 5, 10);
    for (int64_t i = 0; i < top; ++i) m.nodes[static_cast<size_t>(i)].tip.reset();
    const Point at = m.nodes[2].pos;
    const int64_t b = addShoot(m, 2, {at.x + 150, at.y + 5}, true);
    Node& n = m.nodes[static_cast<size_t>(b)];
    n.leafUntil = leafUntil;
    // A single internode leaves `span` unset; a larger value makes this one node count as a whole
    // branch of that size without building it.
    if (span > 1) n.span = span;
    return {std::move(m), b};
}

TEST(DailyCycleTest, ShadeSheddingSparesYoungBranchesAndLeafyBigOnes) {
    struct Row {
        const char* name;
        int64_t span;
        int64_t leafUntil;
        bool sheds;
    };
    const int64_t maxSize = plainSpecies(false).shedMaxSize;
    const Row rows[] = {
        {"small and leafy", 1, 1000, true},
        {"small and bare", 1, -1, true},
        {"bigger than shedMaxSize, leafy", maxSize + 1, 1000, false},
        {"bigger than shedMaxSize, bare", maxSize + 1, -1, true},
    };
    for (const Row& r : rows) {
        DarkBranch d = darkBranch(r.span, r.leafUntil);
        GrowthModel& m = d.model;
        const int64_t id = m.nodes[static_cast<size_t>(d.branch)].id;
        // A hash of the id adds a delay to the patience of 2. A hash of 0.5 adds 3, so the branch
        // starves for 5 cycles after the 6 of grace and falls in cycle 11.
        const int64_t due = m.species.shedPatience + static_cast<int64_t>(6 * stableHash01(id, 5));
        LightField light({200, 200}, 8);
        std::optional<int64_t> shedAt;
        for (int day = 0; day < 20 && !shedAt; ++day) {
            m.step(light);
            const Node& n = m.nodes[static_cast<size_t>(d.branch)];
            if (n.removed) {
                shedAt = m.cycle;
                break;
            }
            // Six cycles of grace, then one more starving cycle each step.
            EXPECT_EQ(n.starving, r.sheds ? std::max<int64_t>(m.cycle - 6, 0) : 0)
                << r.name << " " << m.cycle;
        }
        if (!r.sheds) {
            EXPECT_FALSE(shedAt) << r.name;
            continue;
        }
        ASSERT_TRUE(shedAt) << r.name;
        EXPECT_EQ(*shedAt, 6 + due) << r.name;
        // Side shoots the trunk grew meanwhile may be shed too; this branch is shed once.
        std::vector<GrowthEvent> shed = eventsOf(m, EventKind::shed());
        std::erase_if(shed, [&](const GrowthEvent& e) { return e.node != id; });
        ASSERT_EQ(shed.size(), 1u) << r.name;
        EXPECT_EQ(shed[0].cycle, *shedAt) << r.name;
        EXPECT_GE(m.last.shed, 1) << r.name;
    }
}

TEST(DailyCycleTest, DroughtShedsOneSmallBranchOnDryDaysThatAreMultiplesOfThree) {
    Species s = plainSpecies(false);
    s.shedPatience = 1000;  // no shading shed in the way
    GrowthModel m = emptyModel(s, {100, 20});
    const int64_t top = addTrunk(m, 8, 10);
    std::vector<int64_t> small;
    for (int64_t i = 1; i < top; ++i) {
        const Point at = m.nodes[static_cast<size_t>(i)].pos;
        const double side = i % 2 == 0 ? 1 : -1;
        small.push_back(addShoot(m, i, {at.x + side * 8, at.y + 4}, true));
    }
    const int64_t big = small.back();
    small.pop_back();
    m.nodes[static_cast<size_t>(big)].span = s.shedMaxSize + 1;

    // A harsh, long drought: no water, full thirst, but nutrients enough that no bud dries.
    m.care.severity = 0.5;
    m.care.water = 0;
    m.care.thirst = 1;
    m.care.nutrients = 1;
    m.care.riseDays = 2;  // fallDays 1: whole branches go once dryDays exceeds 16
    m.care.dryDays = 10;

    std::vector<int64_t> remaining;
    for (int64_t i : small) remaining.push_back(m.nodes[static_cast<size_t>(i)].id);
    std::vector<GrowthEvent> expected;
    LightField light({200, 200}, 8);
    for (int day = 0; day < 18; ++day) {
        // Read before the step: the shedding goes by the dry days counted so far, and the step
        // then adds one, which takes them from 10 to 28.
        const int64_t dry = m.care.dryDays;
        const int64_t cycle = m.cycle + 1;
        if (dry > 16 && dry % 3 == 0) {
            auto best = remaining.begin();
            // Mirrors the model's pick, the remaining branch with the highest hash of id and
            // cycle. As the cycle enters the hash, the ranking changes from one shedding to the
            // next.
            for (auto it = remaining.begin(); it != remaining.end(); ++it)
                if (stableHash01(*it, cycle) > stableHash01(*best, cycle)) best = it;
            expected.push_back({cycle, EventKind::droughtShed(), *best, std::nullopt});
            remaining.erase(best);
        }
        const CycleStats stats = m.step(light);
        EXPECT_EQ(stats.shed, dry > 16 && dry % 3 == 0 ? 1 : 0) << "dry day " << dry;
        ASSERT_FALSE(m.dead);
    }
    EXPECT_EQ(m.care.dryDays, 28);
    EXPECT_EQ(eventsOf(m, EventKind::droughtShed()), expected);
    EXPECT_EQ(expected.size(), 4u) << "dry days 18, 21, 24 and 27";
    EXPECT_FALSE(m.nodes[static_cast<size_t>(big)].removed)
        << "a branch over shedMaxSize is never drought-shed";
}

TEST(DailyCycleTest, StatisticsCountTheLiveNodesAndBudsAfterTheCycle) {
    Species s = plainSpecies(false);
    // Far outside the light field nothing gets light, so nothing grows or changes shape.
    GrowthModel m = emptyModel(s, {500, 500});
    const int64_t top = addTrunk(m, 3, 10);
    Node& t = m.nodes[static_cast<size_t>(top)];
    t.tip->dead = true;
    t.buds[0].born = -10;  // latent at cycle 1
    t.buds[1].dead = true;
    m.nodes[0].leafUntil = 0;  // bare at cycle 1
    const int64_t gone = addShoot(m, 1, {510, 530}, true);
    m.removeSubtree(gone);

    LightField light({100, 100}, 8);
    const CycleStats stats = m.step(light);
    // The removed shoot is in none of these counts. The two dead buds are the top's tip and its
    // second side bud, the latent one is its first, and two of the three internodes have leaves
    // because node 0 lost them.
    EXPECT_EQ(stats.nodes, 3);
    EXPECT_EQ(stats.buds, 9);
    EXPECT_EQ(stats.latent, 1);
    EXPECT_EQ(stats.deadBuds, 2);
    EXPECT_EQ(stats.leaves, 2);
    EXPECT_EQ(stats.grown, 0);
    EXPECT_EQ(stats.lightTotal, 0);
    EXPECT_EQ(stats.vigor, 0);
    EXPECT_GE(stats.ms, 0);
    EXPECT_EQ(m.last.nodes, 3);
}

TEST(DailyCycleTest, WoodFollowsThePipeModelAndNeverThins) {
    Species s = plainSpecies(false);
    s.ringRate.reset();
    GrowthModel m = emptyModel(s, {500, 500});
    const int64_t root = addNode(m, std::nullopt, m.base, {500, 510}, false);
    const int64_t a = addNode(m, root, {500, 510}, {500, 520}, false);
    const int64_t b = addNode(m, root, {500, 510}, {505, 518}, true);
    m.nodes[static_cast<size_t>(a)].width = 2;
    m.nodes[static_cast<size_t>(b)].width = 1.5;
    const int64_t thick = addNode(m, a, {500, 520}, {500, 530}, false);
    m.nodes[static_cast<size_t>(thick)].width = 9;

    LightField light({100, 100}, 8);
    m.step(light);
    // A parent's width to the power e is the sum over its children. With e = 2 the root would be
    // sqrt(81 + 2.25) = 9.12; with a single child the width passes unchanged, so node a goes from
    // 2 to 9.
    const double e = s.pipeExponent + m.maturity();
    EXPECT_EQ(m.nodes[static_cast<size_t>(thick)].width, 9) << "wider than a tip, never thinner";
    EXPECT_EQ(m.nodes[static_cast<size_t>(a)].width, 9) << "one child passes its width down";
    EXPECT_EQ(m.nodes[static_cast<size_t>(b)].width, 1.5);
    EXPECT_NEAR(m.nodes[static_cast<size_t>(root)].width, std::pow(std::pow(9, e) + std::pow(1.5, e), 1 / e),
                1e-9);
}

TEST(ConsolidationTest, MergesOldBareStraightWoodButNotTheTrunkBaseTipsOrLeaves) {
    GrowthModel m = emptyModel(plainSpecies(false), {100, 20});
    const int64_t top = addTrunk(m, 14, 10);
    for (Node& n : m.nodes) {
        n.leafUntil = 0;
        n.dir = std::numbers::pi / 2;
        if (n.axisIndex != top) n.tip.reset();
    }
    const Bud marked{0.25, 0};
    m.nodes[11].buds.push_back(marked);
    const int64_t side = addShoot(m, 12, {110, 150}, true);
    m.nodes[static_cast<size_t>(side)].leafUntil = 0;
    m.nodes[static_cast<size_t>(side)].tip.reset();
    m.cycle = 200;
    const int64_t topId = m.nodes[static_cast<size_t>(top)].id;

    // 12 internodes of 7 pt: at most 84 pt. Node 4 takes in nodes 5 to 11 (80 pt); node 12 carries a
    // side shoot and the top its tip.
    EXPECT_EQ(m.consolidate(), 7);
    // Fifteen nodes less seven leave eight. The merged one is node 4, and the old 12, 13 and side
    // shoot move to 5, 6 and 7, so links to them have to be rewritten while ids stay.
    ASSERT_EQ(m.nodes.size(), 8u);
    EXPECT_EQ(m.inconsistency(), std::nullopt);
    for (int64_t i = 0; i < 4; ++i) EXPECT_FALSE(m.nodes[static_cast<size_t>(i)].span) << i;
    const Node& merged = m.nodes[4];
    // Node 4 counts itself and the seven it took in. It begins at 20 + 4 * 10 = 60 and ends 80
    // points higher, at 140.
    EXPECT_EQ(merged.span, 8);
    EXPECT_EQ(merged.start, (Point{100, 60}));
    EXPECT_EQ(merged.pos, (Point{100, 140}));
    EXPECT_EQ(merged.buds, (std::vector<Bud>{Bud{}, marked})) << "the last two buds of the stretch";
    EXPECT_EQ(merged.axisChild, 5);
    EXPECT_EQ(m.nodes[5].parent, 4);
    EXPECT_EQ(m.nodes[5].laterals, std::vector<int64_t>{7});
    EXPECT_EQ(m.nodes[7].parent, 5);
    EXPECT_EQ(m.nodes[6].id, topId);

    // Leaves, a young age or a bend stop the merge.
    struct Row {
        const char* name;
        void (*change)(Node&);
    };
    const Row rows[] = {
        {"leafy", [](Node& n) { n.leafUntil = 190; }},
        {"young", [](Node& n) { n.born = 150; }},
        {"bent", [](Node& n) { n.dir += 0.4; }},
    };
    // Nodes 0 to 3 are protected, so only 4, 5 and 6 could merge. Changing the middle one bars
    // both joins, and since the tips are gone nothing but the change can stop them.
    for (const Row& r : rows) {
        GrowthModel k = emptyModel(plainSpecies(false), {100, 20});
        addTrunk(k, 7, 10);
        for (Node& n : k.nodes) {
            n.leafUntil = 0;
            n.dir = std::numbers::pi / 2;
            n.tip.reset();
        }
        k.cycle = 200;
        r.change(k.nodes[5]);
        EXPECT_EQ(k.consolidate(), 0) << r.name;
        EXPECT_EQ(k.nodes.size(), 7u) << r.name;
    }
}

}  // namespace
}  // namespace verdany
