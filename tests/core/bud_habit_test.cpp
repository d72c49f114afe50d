/*
 * Checks how buds turn into internodes in a GrowthModel: at planting, by vigour, in spurs, after
 * cuts and on old wood. Most cases build a small tree by hand with the fixture functions,
 * overwrite node fields directly, then run one operation such as budsGrow, cut or resprout and
 * read back nodes and events. New internodes are appended, so a size taken before the call is also
 * the index of the first new node. Where random draws matter, a second SplitMix64 in the same
 * state runs alongside the model to predict them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/bud_habit.h"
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

constexpr double kPi = std::numbers::pi;

// Node links are signed 64-bit indices while the container takes size_t, hence the cast. Nothing
// checks the index, so it must belong to an existing node.
Node& at(GrowthModel& m, int64_t i) {
    return m.nodes[static_cast<size_t>(i)];
}

// The angle and the heading must agree: both point straight up. The tests use born to choose the
// bud's kind: the model's current cycle for a fresh bud, a birth more than latentAge cycles back
// for a latent one. The woken mark stays unset.
Bud budWith(double vigor, int64_t born = 0) {
    Bud b;
    b.angle = kPi / 2;
    b.born = born;
    b.heading = Vec3::up;
    b.vigor = vigor;
    return b;
}

// A trunk whose internodes carry no tip but the top's; test trees otherwise give every node one.
int64_t bareTrunk(GrowthModel& m, int64_t count, double step = 10) {
    const int64_t top = addTrunk(m, count, step);
    // The loop stops short of top, which is the index of the last node: with count 6, top is 5 and
    // nodes 0 to 4 lose their tips.
    for (int64_t i = 0; i < top; ++i) at(m, i).tip.reset();
    for (Node& n : m.nodes) {
        // Both forms of the direction are set on each node, so the trunk is upright in the plane
        // and in space alike.
        n.dir = kPi / 2;
        n.heading = Vec3::up;
    }
    return top;
}

TEST(BudHabitTest, PlantingLaysTheFirstInternodeWithItsBuds) {
    for (const Species& s : {Species::latifoglia(), Species::abete()}) {
        const uint64_t seed = 99;
        GrowthModel m(s, {50, 30}, seed, 1.5);
        // Lengths and widths are compared with the scaled form, but leafUntil and the branch angle
        // with the unscaled species: the factor 1.5 must not stretch a lifetime or an angle.
        const Species form = s.scaled(1.5);
        ASSERT_EQ(m.nodes.size(), 1u) << s.id;
        const Node& n = m.nodes[0];
        EXPECT_EQ(m.nextID, 1);
        EXPECT_EQ(n.id, 0);
        EXPECT_FALSE(n.parent);
        EXPECT_EQ(n.start, (Point{50, 30}));
        EXPECT_EQ(n.pos, (Point{50, 30 + form.internodeLength})) << s.id;
        EXPECT_EQ(n.dir, kPi / 2);
        EXPECT_EQ(n.axisAngle, kPi / 2);
        EXPECT_EQ(n.leafUntil, s.leafLife);
        EXPECT_EQ(n.width, form.tipWidth);
        EXPECT_EQ(n.z0, 0.0);
        EXPECT_EQ(n.z, 0.0);
        EXPECT_EQ(n.heading, Vec3::up);
        EXPECT_EQ(n.axisHeading, Vec3::up);
        ASSERT_TRUE(n.tip);
        EXPECT_EQ(n.tip->angle, kPi / 2);
        EXPECT_EQ(n.tip->heading, Vec3::up);
        EXPECT_EQ(n.tip->vigor, 0);

        // Starts from the planting seed and repeats the draws the constructor should make. The
        // alternate form makes one draw for its single bud, the other form 1 + 4 x 2 = 9.
        SplitMix64 mirror{seed};
        if (s.phyllotaxis == Phyllotaxis::alternate) {
            ASSERT_EQ(n.buds.size(), 1u) << s.id;
            // The draw shifts the branch angle by at most 0.075 either way; a draw of 0.9, for
            // instance, adds 0.4 x 0.15 = 0.06.
            const double opening = s.branchAngle + (mirror.nextDouble() - 0.5) * 0.15;
            EXPECT_NEAR(n.buds[0].heading->angle(Vec3::up), opening, 1e-9) << s.id;
        } else {
            ASSERT_EQ(n.buds.size(), 4u) << s.id;
            for (int k = 0; k < 9; ++k) mirror.next();  // the whorl's phase, then two draws per bud
        }
        // Equal generator states show that planting drew exactly as many numbers as the mirror,
        // which matters because every later draw continues from here.
        EXPECT_EQ(m.rng, mirror) << s.id;
        EXPECT_EQ(m.inconsistency(), std::nullopt) << s.id;
    }
}

TEST(BudHabitTest, VigourTurnsIntoInternodesByChanceOrByLatentThreshold) {
    // A tip with vigour 0.4 grows one internode in about four cycles of ten.
    GrowthModel base = emptyModel(plainSpecies(false), {100, 20});
    addNode(base, std::nullopt, base.base, {100, 30}, false);
    at(base, 0).tip = budWith(0.4);
    int grown = 0;
    for (uint64_t seed = 0; seed < 1000; ++seed) {
        // Each seed starts from a fresh copy, so growth in one round can't leak into the next.
        GrowthModel m = GrowthModel::copying(base);
        m.rng.state = seed;
        // Copied before budsGrow runs, so its first number is the one the tip's growth is decided
        // by.
        SplitMix64 mirror = m.rng;
        CycleStats stats;
        m.budsGrow(1, stats);
        const bool grew = mirror.nextDouble() < 0.4;
        ASSERT_EQ(m.nodes.size(), grew ? 2u : 1u) << seed;
        ASSERT_EQ(stats.grown, grew ? 1 : 0);
        grown += grew;
    }
    // The mean is 400 and the standard deviation about 15.5, so the bounds lie almost four
    // deviations out. The seeds are fixed, so the count is the same on each run.
    EXPECT_GT(grown, 340);
    EXPECT_LT(grown, 460);

    // A latent bud grows the whole part of its vigour once that reaches the threshold, drawing nothing.
    struct Row {
        double vigor;
        size_t added;
    };
    const Species s = plainSpecies(false);
    // The rows below are written for a threshold of 2, so a changed preset should fail here first.
    ASSERT_EQ(s.latentThreshold, 2);
    // 1.9 stays below the threshold and grows nothing. 2.7 gives two internodes, its fraction 0.7
    // being dropped rather than drawn for. 2.0 shows that reaching the threshold is enough.
    for (const Row& r : {Row{1.9, 0}, Row{2.7, 2}, Row{2.0, 2}}) {
        GrowthModel m = GrowthModel::copying(base);
        // Without its tip the node can grow only from the lateral bud under test.
        at(m, 0).tip.reset();
        m.cycle = 20;
        // At cycle 20 this bud is latentAge + 1 cycles old, just past the age at which it counts
        // as latent.
        at(m, 0).buds = {budWith(r.vigor, 20 - s.latentAge - 1)};
        const SplitMix64 before = m.rng;
        CycleStats stats;
        m.budsGrow(1, stats);
        EXPECT_EQ(m.nodes.size(), 1 + r.added) << r.vigor;
        if (r.added == 0) {
            EXPECT_EQ(m.rng, before) << "no number is drawn for a latent bud";
            EXPECT_EQ(at(m, 0).buds.size(), 1u);
        } else {
            EXPECT_TRUE(at(m, 0).buds.empty()) << "the bud became the shoot";
            // Only the first new internode hangs on node 0 as a lateral; the second continues from
            // node 1.
            EXPECT_EQ(at(m, 0).laterals, std::vector<int64_t>{1});
        }
    }
}

TEST(BudHabitTest, ANodeWithoutRoomInTheCrownGrowsNothingButKeepsItsLeaves) {
    struct Row {
        const char* name;
        double vigor;
        int64_t leafUntil;
    };
    const Species s = plainSpecies(false);
    // With vigour 5 the blocked node still renews its leaves, to cycle 40 plus leafLife. With
    // vigour 0 it keeps the 12 it was built with, so the renewal depends on the wish to grow and
    // not on the lack of room.
    for (const Row& r : {Row{"would grow", 5, 40 + s.leafLife}, Row{"would not grow", 0, 12}}) {
        GrowthModel m = emptyModel(s, {100, 20});
        m.cycle = 40;
        addNode(m, std::nullopt, m.base, {100, 30}, false, 12);
        at(m, 0).tip = budWith(r.vigor, 40);
        at(m, 0).buds = {budWith(r.vigor, 40)};
        // One entry for the one node, low enough to stop both the tip and the lateral bud even at
        // vigour 5.
        m.brake = {0.1};
        CycleStats stats;
        m.budsGrow(1, stats);
        EXPECT_EQ(m.nodes.size(), 1u) << r.name;
        EXPECT_TRUE(at(m, 0).tip) << r.name;
        EXPECT_EQ(at(m, 0).buds.size(), 1u) << r.name;
        EXPECT_EQ(at(m, 0).leafUntil, r.leafUntil) << r.name;
        EXPECT_EQ(stats.grown, 0) << r.name;
    }
}

TEST(BudHabitTest, SideShootsFromThickWoodAreSpursThatStopAfterTheirCycles) {
    struct Row {
        const char* name;
        double width;
        bool woken;
        bool spur;
    };
    const Row rows[] = {
        {"wood at the spur width", 3.6, false, true},
        {"thinner wood", 3.5, false, false},
        {"a bud woken by a cut", 5, true, false},
    };
    Species s = plainSpecies(false);
    s.spurRatio = 0.3;
    // The minimum of 3 is below all three row widths, so the ratio to the base width decides: 3.5
    // passes the minimum but misses 3.6. The woken bud sits on wood of width 5 and still gives an
    // ordinary shoot.
    s.spurMinWidth = 3;
    s.spurCycles = 3;
    for (const Row& r : rows) {
        GrowthModel m = emptyModel(s, {100, 20});
        m.cycle = 10;
        addNode(m, std::nullopt, m.base, {100, 30}, false);
        at(m, 0).width = 12;  // spur wood is 0.3 x 12 = 3.6 pt wide or more
        const int64_t wood = addNode(m, 0, {100, 30}, {100, 40}, false);
        at(m, wood).width = r.width;
        Bud bud = budWith(1, 10);
        if (r.woken) bud.woken = true;
        at(m, wood).buds = {bud};
        CycleStats stats;
        m.budsGrow(2, stats);
        ASSERT_GT(m.nodes.size(), 2u) << r.name;
        for (size_t i = 2; i < m.nodes.size(); ++i) {
            // The end is fixed when the shoot starts: cycle 10 plus spurCycles 3 gives 13.
            EXPECT_EQ(m.nodes[i].spurUntil, r.spur ? std::optional<int64_t>(13) : std::nullopt) << r.name;
            // Only the first internode of a spur carries the sprout mark; the ones after it leave
            // it unset.
            EXPECT_EQ(m.nodes[i].sprout, r.spur && i == 2 ? std::optional<bool>(true) : std::nullopt)
                << r.name;
        }
        if (!r.spur) continue;

        // The spur's tip grows on, and its new internodes stay spur wood, until cycle 13.
        const auto spur = static_cast<int64_t>(m.nodes.size()) - 1;
        ASSERT_TRUE(at(m, spur).tip);
        at(m, spur).tip->vigor = 1;
        m.cycle = 12;
        const size_t before = m.nodes.size();
        m.budsGrow(std::ssize(m.nodes), stats);
        ASSERT_GT(m.nodes.size(), before) << r.name;
        // The end is inherited from the spur's earlier wood, not counted anew, which would give 12
        // + 3 = 15.
        EXPECT_EQ(m.nodes.back().spurUntil, 13) << r.name;
        // Cycle 13 itself is already too late: a spur grows only while the cycle is below
        // spurUntil.
        m.cycle = 13;
        // Both the tip and a lateral bud get ample vigour, so that only the spent spur can explain
        // why nothing grows.
        m.nodes.back().tip->vigor = 5;
        m.nodes.back().buds = {budWith(5, 13)};
        const size_t spent = m.nodes.size();
        m.budsGrow(std::ssize(m.nodes), stats);
        EXPECT_EQ(m.nodes.size(), spent) << r.name << ": a spent spur grows nothing";
    }
}

TEST(BudHabitTest, ACutWakesTheBudsOfTheInternodesBelowCountingTheirSpans) {
    // The woken mark exempts a bud from becoming a spur, so it is set only for a species that
    // forms spurs; with a ratio of 0 it stays unset.
    for (const double spurRatio : {0.0, 0.3}) {
        Species s = plainSpecies(false);
        s.pruneWake = 4;
        s.adventitious = true;
        s.spurRatio = spurRatio;
        GrowthModel m = emptyModel(s, {100, 20});
        const int64_t top = bareTrunk(m, 8);
        m.cycle = 50;
        // The cut is at node 7 and pruneWake is 4. Node 6 uses up three of the four, node 5 the
        // last one, and node 4 is out of reach. Were nodes counted singly, waking would run on
        // down to node 3.
        at(m, 6).span = 3;      // counts as three internodes
        at(m, 5).buds.clear();  // bare: an adventitious bud appears
        const int64_t cutAt = top;

        const auto preview = m.regrowthPreview(cutAt);
        const SplitMix64 drawn = m.rng;
        const auto nodes = m.nodes;
        // Both points belong to node 6, drawn 2.5 away from its end. Node 5 has no bud to show, so
        // its own position is listed among the new ones.
        ASSERT_EQ(preview.buds.size(), 2u);
        for (const Point& p : preview.buds)
            EXPECT_NEAR(std::hypot(p.x - at(m, 6).pos.x, p.y - at(m, 6).pos.y), 2.5, 1e-12);
        EXPECT_EQ(preview.newBuds, std::vector<Point>{at(m, 5).pos});
        EXPECT_EQ(m.nodes, nodes) << "the preview changes nothing";
        EXPECT_EQ(m.rng, drawn);

        // Waking sets born to the current cycle, so an old bud counts as fresh again and is no
        // longer latent.
        m.wakeBuds(cutAt);
        for (const Bud& b : at(m, 6).buds) {
            EXPECT_EQ(b.born, 50);
            EXPECT_EQ(b.woken, spurRatio > 0 ? std::optional<bool>(true) : std::nullopt);
        }
        ASSERT_EQ(at(m, 5).buds.size(), 1u);
        EXPECT_EQ(at(m, 5).buds[0].born, 50);
        for (const Bud& b : at(m, 4).buds)
            EXPECT_EQ(b.born, 0) << "waking stops after four counted internodes";
    }
}

TEST(BudHabitTest, CuttingTheTrunkOfAFirRaisesANewLeaderCuttingABranchOnlyWakesBuds) {
    GrowthModel m = emptyModel(Species::abete(), {100, 20});
    const int64_t top = bareTrunk(m, 6);
    const int64_t branch = addShoot(m, 4, {120, 70}, true);
    m.cycle = 30;

    const size_t before = m.nodes.size();
    m.cut(branch, 0.5);
    // Cut nodes stay in the list, so an unchanged size means that nothing regrew.
    EXPECT_EQ(m.nodes.size(), before);
    ASSERT_EQ(m.events.size(), 1u);
    EXPECT_EQ(m.events[0].kind, EventKind::cut());

    m.cut(top, 0.5);
    ASSERT_EQ(m.nodes.size(), before + 3) << "three internodes at most";
    const Node& first = m.nodes[before];
    // The new leader stands where the cut top stood: on node 4, with order 0 and axisIndex 5. It
    // is nevertheless linked as a lateral of node 4, which is how regrownLeader can tell it from
    // the first trunk.
    EXPECT_EQ(first.parent, 4);
    EXPECT_EQ(first.order, 0);
    EXPECT_EQ(first.axisIndex, 5);
    EXPECT_EQ(at(m, 4).laterals.back(), static_cast<int64_t>(before));
    ASSERT_EQ(m.events.size(), 3u);
    // The new leader is recorded before the cut that caused it. Events name a node by its id, not
    // by its index.
    EXPECT_EQ(m.events[1].kind, EventKind::newLeader());
    EXPECT_EQ(m.events[1].node, first.id);
    EXPECT_EQ(m.events[2].kind, EventKind::cut());
    EXPECT_TRUE(m.regrownLeader(std::ssize(m.nodes) - 1));
    EXPECT_EQ(m.inconsistency(), std::nullopt);
}

TEST(BudHabitTest, CuttingALeaderHandsTheAxisToTheBestLitShootNearestTheCut) {
    Species s = Species::latifoglia();
    GrowthModel m = emptyModel(s, {100, 20});
    const int64_t top = bareTrunk(m, 8);
    // A side branch of three internodes on node 5, and a brighter one lower down on node 4.
    const int64_t a = addShoot(m, 5, {110, 75}, true);
    const int64_t b = addShoot(m, a, {115, 85});
    const int64_t c = addShoot(m, b, {118, 95});
    const int64_t lower = addShoot(m, 4, {90, 70}, true);
    // Leaves node c as the only tip of this branch, so the branch is judged by the light 0.3
    // there.
    at(m, a).tip.reset();
    at(m, b).tip.reset();
    at(m, c).tip->light = 0.3;
    at(m, lower).tip->light = 0.9;
    const size_t count = m.nodes.size();

    m.cut(top, 0.5);
    EXPECT_EQ(m.nodes.size(), count) << "nothing new grows";
    // The whole branch moves up to order 0 and its count goes on from node 5, giving 6, 7 and 8.
    // The shoot on node 4 stays a side branch although its light is 0.9: nearness to the cut comes
    // before light.
    for (int64_t i : {a, b, c}) EXPECT_EQ(at(m, i).order, 0) << i;
    EXPECT_EQ(at(m, a).axisIndex, 6);
    EXPECT_EQ(at(m, b).axisIndex, 7);
    EXPECT_EQ(at(m, c).axisIndex, 8);
    EXPECT_EQ(at(m, lower).order, 1);
    ASSERT_EQ(m.events.size(), 2u);
    EXPECT_EQ(m.events[0].kind, EventKind::newLeader());
    // When an existing branch takes over, the event names its end; a newly grown leader is named
    // by its first internode.
    EXPECT_EQ(m.events[0].node, at(m, c).id);
    for (int64_t i : {a, b, c}) EXPECT_TRUE(m.regrownLeader(i)) << i;

    // A branch's leader goes to its own side shoot, with no event.
    GrowthModel k = emptyModel(s, {100, 20});
    bareTrunk(k, 5);
    const int64_t base = addShoot(k, 3, {110, 60}, true);
    const int64_t mid = addShoot(k, base, {120, 65});
    const int64_t end = addShoot(k, mid, {130, 70});
    const int64_t twig = addShoot(k, base, {112, 70}, true);
    at(k, base).tip.reset();
    at(k, mid).tip.reset();
    at(k, twig).tip->light = 0.5;
    k.cut(end, 0.5);
    // The twig sits on the branch's first internode, so it takes the branch's order 1 and the next
    // place, 1.
    EXPECT_EQ(at(k, twig).order, 1);
    EXPECT_EQ(at(k, twig).axisIndex, 1);
    ASSERT_EQ(k.events.size(), 1u);
    EXPECT_EQ(k.events[0].kind, EventKind::cut());
}

TEST(BudHabitTest, TheGardenersStumpRaisesALeaderInTheLightOfItsField) {
    GrowthModel m = emptyModel(Species::latifoglia(), {100, 20});
    bareTrunk(m, 12);
    m.dead = true;
    const auto pruned = m.gardenerPrune(GrowthModel::stumpLength);
    ASSERT_TRUE(pruned);
    const size_t before = m.nodes.size();
    LightField light({200, 300}, 8);
    light.sun = Point{150, 280};
    m.gardenerShoot(pruned->top, light);
    ASSERT_GT(m.nodes.size(), before);
    ASSERT_LE(m.nodes.size(), before + 3);
    const Node& first = m.nodes[before];
    // The pruning result gives an id while parent is an index, so the parent is looked up before
    // the two are compared.
    EXPECT_EQ(m.nodes[static_cast<size_t>(*first.parent)].id, pruned->top);
    EXPECT_EQ(first.order, 0);
    EXPECT_EQ(m.sun, light.sun);
    EXPECT_FALSE(m.stepLight) << "the field is the model's only for the call";
}

// A trunk of bare old wood; nodes 5 and 6 are thicker and stand low.
GrowthModel oldWood(const Species& s) {
    GrowthModel m = emptyModel(s, {100, 20});
    bareTrunk(m, 8, 6);
    // With the cycle at 300, leaves that ended at 0 are long gone, which makes the wood bare.
    for (Node& n : m.nodes) n.leafUntil = 0;
    m.cycle = 300;
    return m;
}

TEST(BudHabitTest, OldWoodBreaksOnlyOnALivePlantOutOfDrought) {
    struct Row {
        const char* name;
        bool dead;
        bool drought;
        bool breaks;
    };
    const Row rows[] = {
        {"alive", false, false, true}, {"dead", true, false, false}, {"in drought", false, true, false}};
    Species s = Species::bonsai();
    // A chance of 1 takes luck out of the test, leaving only the conditions on the node and the
    // plant.
    s.oldWoodChance = 1;  // every node that qualifies
    for (const Row& r : rows) {
        GrowthModel m = oldWood(s);
        // Node 5 is exactly at the limit and has no bud, so this row covers both the inclusive
        // bound and a shoot that needs no bud.
        at(m, 5).width = s.oldWoodWidth;
        at(m, 5).buds.clear();
        at(m, 6).width = s.oldWoodWidth + 1;  // its last lateral bud becomes the shoot
        const Bud kept = at(m, 6).buds.front();
        m.dead = r.dead;
        if (r.drought) {
            // Any severity above 0 together with full thirst stops growth.
            m.care.severity = 0.5;
            m.care.thirst = 1;
        }
        const size_t before = m.nodes.size();
        CycleStats stats;
        m.budsGrow(std::ssize(m.nodes), stats);
        if (!r.breaks) {
            EXPECT_EQ(m.nodes.size(), before) << r.name;
            continue;
        }
        // Each shoot is extended to at least oldWoodLength internodes.
        std::vector<int64_t> firsts;
        for (size_t i = before; i < m.nodes.size(); ++i) {
            const Node& n = m.nodes[i];
            EXPECT_EQ(n.leafUntil, 300 + s.leafLife * s.oldWoodLeaves) << r.name;
            // The sprout mark is on the first internode only, so this collects one parent for each
            // shoot.
            if (n.sprout) firsts.push_back(*n.parent);
        }
        EXPECT_EQ(firsts, (std::vector<int64_t>{5, 6})) << r.name;
        EXPECT_GE(m.nodes.size(), before + 2 * static_cast<size_t>(s.oldWoodLength)) << r.name;
        EXPECT_EQ(at(m, 6).buds, std::vector<Bud>{kept}) << r.name;
        EXPECT_EQ(m.inconsistency(), std::nullopt) << r.name;
    }
}

TEST(BudHabitTest, BareOldTrunkAndMainBranchWoodResprouts) {
    const Species s = Species::abete();
    ASSERT_TRUE(s.resprout);
    // A cycle in which node 6 of the trunk, and only it, draws below the trunk's chance of 0.005.
    GrowthModel m = oldWood(s);
    // With no buds and no tip left, new nodes can come only from resprouting.
    for (Node& n : m.nodes) n.buds.clear();
    at(m, 7).tip.reset();
    int64_t cycle = 300;
    // The chance is a hash of node id and cycle, not a draw from the generator, so a fitting cycle
    // can be searched for beforehand. About one cycle in two hundred fits.
    auto chance = [&](int64_t i, int64_t c) { return stableHash01(at(m, i).id, c); };
    auto onlySix = [&](int64_t c) {
        for (int64_t i = 4; i < 8; ++i)
            if ((chance(i, c) < 0.005) != (i == 6)) return false;
        return true;
    };
    while (!onlySix(cycle)) ++cycle;
    m.cycle = cycle;

    struct Row {
        const char* name;
        bool dead;
        bool drought;
        size_t shoots;
    };
    const Row rows[] = {{"alive", false, false, 1}, {"dead", true, false, 0}, {"in drought", false, true, 0}};
    for (const Row& r : rows) {
        GrowthModel k = GrowthModel::copying(m);
        k.dead = r.dead;
        if (r.drought) {
            k.care.severity = 0.5;
            k.care.thirst = 1;
        }
        const size_t before = k.nodes.size();
        CycleStats stats;
        k.budsGrow(std::ssize(k.nodes), stats);
        size_t shoots = 0;
        for (size_t i = before; i < k.nodes.size(); ++i)
            if (k.nodes[i].sprout) {
                ++shoots;
                EXPECT_EQ(k.nodes[i].parent, 6) << r.name;
                EXPECT_EQ(k.nodes[i].order, 1) << r.name;
            }
        EXPECT_EQ(shoots, r.shoots) << r.name;
        // For the dead and the thirsty plant the bound is 0, so this also rules out growth without
        // a sprout mark.
        EXPECT_LE(k.nodes.size() - before, r.shoots * 4) << r.name << ": a trunk resprout has vigour 4";
    }

    // A side shoot on the node keeps it from breaking.
    GrowthModel k = GrowthModel::copying(m);
    addShoot(k, 6, {110, 80}, true);
    const size_t before = k.nodes.size();
    // Called directly rather than through budsGrow, so the side shoot's own tip can't add nodes
    // and blur the count.
    k.resprout(std::ssize(k.nodes));
    EXPECT_EQ(k.nodes.size(), before);
}

TEST(BudHabitTest, ARegrownLeaderIsAnAxisThatStartedAsASideShoot) {
    GrowthModel m = emptyModel(plainSpecies(false), {100, 20});
    bareTrunk(m, 3);
    const int64_t side = addShoot(m, 1, {110, 40}, true);
    const int64_t on = addShoot(m, side, {115, 50});
    EXPECT_FALSE(m.regrownLeader(0));
    EXPECT_FALSE(m.regrownLeader(2));
    // Both nodes still have the order of a side branch; what counts is that their axis began as a
    // lateral, for its later internodes too. Indices outside the list give false.
    EXPECT_TRUE(m.regrownLeader(side));
    EXPECT_TRUE(m.regrownLeader(on));
    EXPECT_FALSE(m.regrownLeader(-1));
    EXPECT_FALSE(m.regrownLeader(99));
}

TEST(BudHabitTest, SaltedHashesAreStableHashesWithTheSaltInTheSecondTerm) {
    for (int64_t a : {0, 7, -3})
        for (int64_t b : {0, 5, 1000}) {
            // A salt of 0 leaves the plain hash unchanged, for a negative first term as well.
            EXPECT_EQ(saltedHash01(a, b, 0), stableHash01(a, b));
            EXPECT_NE(saltedHash01(a, b, 0x751FDE9874B8C709ull), stableHash01(a, b));
        }
    // A salt is a wrapping offset: the same as a larger second term where that gives the same word.
    EXPECT_EQ(saltedHash01(3, 1, 0xD1B54A32D192ED03ull), stableHash01(3, 2));
}

}  // namespace
}  // namespace verdany
