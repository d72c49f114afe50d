/*
 * Builds tiny plants by hand, turns them into draw states with makeDrawState and checks the axes,
 * leaves, buds, stubs and bounds that come out. Tests write fields such as removed, stub, tip,
 * buds or depth straight into the nodes after adding them, and those edits must be in place before
 * the state is made. Expected values are either worked out by hand or recomputed from the same
 * look, light and width helpers. The colour tests call stubColor, budStyle, leafEdge and leafTint
 * directly, without a plant. The last two tests derive new states through without and translated
 * and compare them with the state they came from.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "core/growth_model.h"
#include "draw_fixtures.h"
#include "render/colors.h"
#include "render/display_widths.h"
#include "render/draw_colors.h"
#include "render/draw_state.h"
#include "render/hash01.h"
#include "render/looks.h"

namespace verdany {
namespace {

using test::add;
using test::flatModel;
using test::openLight;
using test::plainKit;

// Fixture directions come from atan2(dy, dx), so an upright internode such as (0, 0) to (0, 30)
// has the angle pi / 2, and larger angles lean left.
constexpr double pi = std::numbers::pi;

// Compares channel by channel; the default eps leaves room for rounding only, so a wrong mix
// factor still fails.
void expectColor(const RGB& got, const RGB& want, double eps = 1e-12) {
    EXPECT_NEAR(got.r, want.r, eps);
    EXPECT_NEAR(got.g, want.g, eps);
    EXPECT_NEAR(got.b, want.b, eps);
}

// The only node is removed, so every list must be empty and the bounds null. A flat-drawn plant
// has no spin either.
TEST(DrawStateTest, NothingAliveDrawsNothing) {
    GrowthModel m = flatModel();
    add(m, std::nullopt, {0, 0}, {0, 10}, false, 2);
    m.nodes[0].removed = true;
    // A tip bud on the removed node shows that removal wins over whatever the node still carries.
    m.nodes[0].tip = Bud{};
    const auto s = makeDrawState(m, openLight(), plainKit());
    EXPECT_TRUE(s->axes.empty());
    EXPECT_TRUE(s->leaves.empty());
    EXPECT_TRUE(s->buds.empty());
    EXPECT_TRUE(s->stubs.empty());
    EXPECT_TRUE(s->alive.empty());
    EXPECT_TRUE(s->bounds.isNull());
    EXPECT_FALSE(s->spin.has_value());
}

// On a 30-point internode, 100, 70 and 40 percent of the length put the leaves at heights 30, 21
// and 12, listed from the top down.
TEST(DrawStateTest, AlternateLeavesSitAtAHundredSeventyAndFortyPercent) {
    GrowthModel m = flatModel();
    add(m, std::nullopt, {0, 0}, {0, 30}, false, 2);
    const auto s = makeDrawState(m, openLight(), plainKit(3));
    ASSERT_EQ(s->leaves.size(), 3u);
    const double at[] = {30, 21, 12};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(s->leaves[i].p.x, 0, 1e-12);
        EXPECT_NEAR(s->leaves[i].p.y, at[i], 1e-12);
        // leafIndex maps a leaf's seed to its place in the leaves vector, so it has to follow the
        // drawing order exactly.
        EXPECT_EQ(s->leafIndex.at(s->leaves[i].seed), int64_t(i));
        EXPECT_GE(s->leaves[i].sprite, 0);
        EXPECT_LT(s->leaves[i].sprite, 3);
    }
    // Successive leaves turn to alternate sides of the upright internode.
    EXPECT_GT(s->leaves[0].angle, pi / 2);
    EXPECT_LT(s->leaves[1].angle, pi / 2);
    EXPECT_GT(s->leaves[2].angle, pi / 2);
    // Bounds hold the leaves with their art margin.
    const double margin = artMargin(m.form());
    // These are inequalities because the box may also take in the wood, which starts at y = 0,
    // below the lowest leaf.
    EXPECT_LE(s->bounds.minY(), 12 - margin);
    EXPECT_GE(s->bounds.maxY(), 30 + margin);

    // The same plant with an empty kit loses its leaves but keeps its wood axis.
    const auto bare = makeDrawState(m, openLight(), PhotoKit{});
    EXPECT_TRUE(bare->leaves.empty()) << "a kit without leaf pictures gives no leaves";
    EXPECT_EQ(bare->axes.size(), 1u);
}

TEST(DrawStateTest, WoodExposureIsAveragedOverTwelvePointsOfArc) {
    GrowthModel m = flatModel();
    int64_t at = add(m, std::nullopt, {10, 10}, {14, 17}, false, 6);
    // Every third step goes left by 3, the others right by 4, so the axis bends and arc length
    // differs from straight distance. The point is copied before add appends to the node list.
    for (int k = 1; k < 40; ++k) {
        const Point from = m.nodes[size_t(at)].pos;
        at = add(m, at, from, {from.x + (k % 3 == 0 ? -3.0 : 4.0), from.y + 5}, false, 6);
    }
    LightField light = openLight();
    // Ambient light jumps between neighbouring cells (0, 0.7, 0.3, 1.0 and so on), so an exposure
    // that was not averaged would not match.
    for (size_t i = 0; i < light.ambient.size(); ++i) light.ambient[i] = double((i * 7) % 11) / 10;
    const auto s = makeDrawState(m, light, plainKit());
    ASSERT_EQ(s->axes.size(), 1u);
    const AxisSamples& a = s->axes[0];
    ASSERT_GT(a.pts.size(), 40u);
    ASSERT_EQ(a.ex.size(), a.pts.size());
    // Recomputes the average the slow way: for sample j it takes the samples whose arc lies within
    // 12 points on either side, both limits included. Near the ends of the axis the window holds
    // fewer samples, which is why n is counted. Sample j lies in its own window, so n is at least
    // 1.
    for (size_t j = 0; j < a.pts.size(); ++j) {
        double sum = 0;
        int n = 0;
        for (size_t i = 0; i < a.pts.size(); ++i)
            if (a.arc[i] >= a.arc[j] - 12 && a.arc[i] <= a.arc[j] + 12) {
                sum += light.exposure(a.pts[i], 0);
                ++n;
            }
        EXPECT_NEAR(a.ex[j], sum / n, 1e-12) << j;
    }
    // The bark offset is the kit's repeat of 20 points times a hash of the source id, so it stays
    // the same each time the plant is drawn.
    EXPECT_DOUBLE_EQ(a.xoff, 20 * hash01(a.sourceID(), 77));
}

TEST(DrawStateTest, SolidLeavesGoBackToFrontAndDarkenWithDepth) {
    GrowthModel m = test::emptyModel(test::plainSpecies(true), {0, 0});
    m.cycle = 50;
    const int64_t trunk = add(m, std::nullopt, {0, 0}, {0, 20}, false, 4);
    const int64_t front = add(m, trunk, {0, 20}, {10, 25}, true, 1);
    const int64_t back = add(m, trunk, {0, 20}, {-10, 25}, true, 1);
    // The three internodes start at depth 0 and end at 0, 5 and -5. A larger depth is nearer the
    // viewer, so the leaves at -5 must come first.
    for (int64_t i : {trunk, front, back}) m.nodes[size_t(i)].z0 = 0;
    m.nodes[size_t(trunk)].z = 0;
    m.nodes[size_t(front)].z = 5;
    m.nodes[size_t(back)].z = -5;
    // With depthShade 0 this state holds the undarkened colours, for comparison leaf by leaf with
    // the shaded one.
    const auto flat = makeDrawState(m, openLight(), plainKit(), {.depthShade = 0});
    const auto shaded = makeDrawState(m, openLight(), plainKit());

    ASSERT_FALSE(shaded->leaves.empty());
    // Runs of leaves from one node collapse into one entry. A node whose leaves were split up
    // would appear twice and fail the comparison below.
    std::vector<int64_t> order;
    for (const LeafData& l : shaded->leaves)
        if (order.empty() || order.back() != l.nid) order.push_back(l.nid);
    const auto id = [&](int64_t i) { return m.nodes[size_t(i)].id; };
    EXPECT_EQ(order, (std::vector<int64_t>{id(back), id(trunk), id(front)}));
    for (size_t i = 0; i < shaded->leaves.size(); ++i) {
        EXPECT_EQ(shaded->leafIndex.at(shaded->leaves[i].seed), int64_t(i));
        if (shaded->leaves[i].nid != id(trunk)) continue;
        // At depth 0 a leaf is darkened by the default depth shade / 2.
        expectColor(shaded->leaves[i].color, scaled(flat->leaves[i].color, 1 - 0.25 / 2));
    }
}

// Covers the three cases of a lateral bud: latent on thick wood, latent on a thin twig, and young.
// Born 6 cycles ago is past the latent age of 5, born 1 cycle ago is not.
TEST(DrawStateTest, TipAndLateralBuds) {
    GrowthModel m = flatModel();
    const int64_t thick = add(m, std::nullopt, {0, 0}, {0, 10}, false, 3);
    const int64_t thin = add(m, thick, {0, 10}, {0, 20}, false, 1);
    Bud old;
    old.born = m.cycle - 6;  // older than the species' latentAge of 5
    old.angle = pi / 2 + 0.4;
    Bud young = old;
    young.born = m.cycle - 1;
    m.nodes[size_t(thick)].buds = {old};
    // A bud's place in this list is part of its key: the old one is looked up with 0 and the young
    // one with 1.
    m.nodes[size_t(thin)].buds = {old, young};
    Bud tip;
    tip.angle = pi / 2 + 0.6;
    m.nodes[size_t(thin)].tip = tip;
    const int64_t id = m.nodes[size_t(thin)].id;

    // An empty kit is enough here, since buds need no leaf pictures.
    const auto s = makeDrawState(m, openLight(), PhotoKit{});
    const BudLook look = budLook(lookOf(m.form()));
    EXPECT_EQ(s->buds.count(lateralBudKey(m.nodes[size_t(thick)].id, 0, old.born)), 0u)
        << "a latent bud on wood wider than 2.2 points is not drawn";

    const BudData& latent = s->buds.at(lateralBudKey(id, 0, old.born));
    // The bud leans 0.4 away from the stem, and the look's pressed value shrinks that lean without
    // touching the stem's own angle pi / 2.
    EXPECT_NEAR(latent.angle, pi / 2 + (1 - look.pressed * 1.15) * 0.4, 1e-12)
        << "pressed closer to the stem";
    EXPECT_NEAR(latent.len, look.len * 0.55, 1e-12);
    EXPECT_NEAR(latent.p.x, -0.375, 1e-12) << "on the bud's side of the twig";
    const BudData& fresh = s->buds.at(lateralBudKey(id, 1, young.born));
    EXPECT_NEAR(fresh.len, look.len * youngBudSize, 1e-12);
    expectColor(fresh.color, youngBud);

    const BudData& top = s->buds.at(tipBudKey(id));
    EXPECT_NEAR(top.angle, pi / 2 + 0.3, 1e-12) << "half way toward the node's direction";
    EXPECT_NEAR(top.len, look.len * look.apical * youngBudSize, 1e-12);
    EXPECT_EQ(top.p, (Point{0, 20}));
    // The tip comes first, then the laterals in list order. The hidden bud on the thick node takes
    // no place.
    EXPECT_EQ(s->budOrder, (std::vector<int64_t>{tipBudKey(id), lateralBudKey(id, 0, old.born),
                                                 lateralBudKey(id, 1, young.born)}));

    // A needle look makes three tip buds and none under the plain tip key.
    m.species.look.shape = LeafShape::needles;
    const auto n = makeDrawState(m, openLight(), PhotoKit{});
    const BudLook needles = budLook(lookOf(m.form()));
    EXPECT_EQ(n->buds.count(tipBudKey(id)), 0u);
    // The three keys follow the plain tip key as +1, +2 and +3. With k = 2 in the middle, the
    // leans are -0.4, 0.3 and 1.0 from upright, and only the middle bud gets the apical length.
    for (int k = 1; k <= 3; ++k) {
        const BudData& b = n->buds.at(tipBudKey(id) + k);
        EXPECT_NEAR(b.angle, pi / 2 + 0.3 + 0.7 * (k - 2), 1e-12);
        EXPECT_NEAR(b.len, needles.len * (k == 2 ? needles.apical : 0.9), 1e-12);
        expectColor(b.color, needles.color);
    }
}

TEST(DrawStateTest, StubsFollowTheirAxisOrStandAlone) {
    GrowthModel m = flatModel();
    const int64_t trunk = add(m, std::nullopt, {0, 0}, {0, 20}, false, 4);
    const int64_t top = add(m, trunk, {0, 20}, {0, 40}, false, 4);
    const int64_t side = add(m, trunk, {0, 20}, {20, 20}, true, 2);
    m.nodes[size_t(side)].stub = true;
    m.nodes[size_t(trunk)].stub = true;  // cut once, and regrown on through its axis child
    // The stub's age is read from the cut event that names its node: cycle 50 less 25 gives 25
    // cycles.
    m.events.push_back({m.cycle - 25, EventKind::cut(), m.nodes[size_t(side)].id, std::nullopt});
    const auto s = makeDrawState(m, openLight(), plainKit());

    const StubData& cut = s->stubs.at(m.nodes[size_t(side)].id);
    const int64_t sideID = m.nodes[size_t(side)].id;
    ASSERT_TRUE(cut.after.has_value());
    // The complement ~id names the junction piece of the lateral whose first node has that id.
    EXPECT_EQ(*cut.after, ~sideID) << "drawn after the lateral's junction piece";
    const AxisSamples& axis = s->axes[size_t(s->axisIndex.at(sideID))];
    // The drawn end width counts as at least 0.6, so the radius never falls below 0.3.
    const double radius = std::max(axis.w.back(), 0.6) * 0.5;
    EXPECT_DOUBLE_EQ(cut.r, std::max(0.3, 0.42 * radius));
    EXPECT_NEAR((cut.a.x + cut.b.x) / 2, axis.pts.back().x, 1e-12);
    const Point end{axis.pts.back().x - axis.pts[axis.pts.size() - 2].x,
                    axis.pts.back().y - axis.pts[axis.pts.size() - 2].y};
    // A zero dot product with the last segment means the cut line is at right angles to the
    // branch.
    EXPECT_NEAR((cut.b.x - cut.a.x) * end.x + (cut.b.y - cut.a.y) * end.y, 0, 1e-9) << "laid across the end";
    // The line is shortened by r at each end, so adding r back on both sides gives the full width,
    // 2 * radius.
    EXPECT_NEAR(std::hypot(cut.b.x - cut.a.x, cut.b.y - cut.a.y), 2 * (radius - cut.r), 1e-12);
    // 25 cycles after the cut the face is grey, shaded by the light at the cut.
    const double e = openLight().exposure(axis.pts.back(), 0);
    // Light only dims the face a little: the factor is 1 once e reaches 0.7 and 0.825 when e is 0.
    expectColor(cut.color,
                scaled(stubColor(25, radius, lookOf(m.form())), 0.75 + 0.25 * std::min(e + 0.3, 1.0)));

    // The trunk's end lies inside the axis that runs on into its child, so this stub sits at the
    // joint, y = 20.
    const StubData& inner = s->stubs.at(m.nodes[size_t(trunk)].id);
    EXPECT_FALSE(inner.after.has_value()) << "a stub inside an axis has no axis of its own";
    EXPECT_NEAR((inner.a.y + inner.b.y) / 2, 20, 1e-12);
    EXPECT_EQ(s->stubs.count(m.nodes[size_t(top)].id), 0u);
}

// Wood goes from fresh to grey over 25 cycles and then stays grey: at 8 cycles the mix is 8 / 25 =
// 0.32.
TEST(DrawColorsTest, StubBudAndEdgeColours) {
    Look look;
    look.scale = 1;
    expectColor(stubColor(0, 3, look), freshWood);
    expectColor(stubColor(25, 3, look), greyWood);
    expectColor(stubColor(40, 3, look), greyWood);
    const RGB grey8 = mix(freshWood, greyWood, 8.0 / 25);
    expectColor(stubColor(8, 1, look), mix(grey8, driedStub, 0.8));
    // The same radius of 1 dries at scale 1 but not at 0.4, so the limit for thin stubs depends on
    // the look's scale.
    look.scale = 0.4;
    expectColor(stubColor(8, 1, look), grey8);

    BudLook bud;
    bud.color = {0.5, 0.6, 0.3};
    const RGB bark{0.3, 0.2, 0.1};
    struct Row {
        bool latent, dead, round;
        RGB color;
        double size;
    };
    // Dead wins over latent in the first row. The latent colour equals 0.8 times the mean of bud
    // and bark, for red 0.8 * (0.5 + 0.3) / 2 = 0.32. A young bud keeps its own colour and full
    // size only when round.
    for (const Row& r :
         {Row{true, true, false, deadBud, 1}, Row{true, false, false, {0.32, 0.32, 0.16}, 1},
          Row{false, false, true, bud.color, 1}, Row{false, false, false, youngBud, youngBudSize}}) {
        bud.round = r.round;
        const auto [color, size] = budStyle(bud, bark, r.latent, r.dead);
        expectColor(color, r.color);
        EXPECT_EQ(size, r.size);
    }

    // A front of up to 0.001 counts as none and yields the rim as a negative number; a larger
    // front replaces the rim.
    EXPECT_EQ(leafEdge(0, 0.4), -0.4);
    EXPECT_EQ(leafEdge(0.001, 0.4), -0.4);
    EXPECT_EQ(leafEdge(0.3, 0.4), 0.3);
    EXPECT_EQ(leafEdge(0.3, 0), 0.3);
}

TEST(DrawColorsTest, LeafTintUnderThirst) {
    Leaf2 leaf;
    leaf.seed = 1234;
    leaf.nid = 77;
    leaf.angle = 0.3;
    leaf.size = 20;
    leaf.tilt = 0.8;
    leaf.age = 1;
    leaf.light = 1;
    Look look;
    look.leaf = {0.2, 0.5, 0.1};
    look.young = {0.5, 0.7, 0.3};
    const PhotoKit kit = plainKit(4);

    const LeafTint calm = leafTint(leaf, look, kit, Thirst{});
    EXPECT_EQ(calm.angle, 0.3);
    EXPECT_EQ(calm.size, 20);
    EXPECT_EQ(calm.amount, 0.85);
    EXPECT_EQ(calm.edge, 0);
    // The modulo keeps the picture index below 4 even if the product rounds up to 4.
    EXPECT_EQ(calm.sprite, int64_t(std::floor(hash01(1234, 13) * 4)) % 4);
    // The hash picks one of three brightness steps: -0.12, 0 or 0.12.
    const double j = (std::floor(3 * hash01(1234, 1)) - 1) * 0.12;
    expectColor(calm.color, {std::min(1.0, 0.2 * (1 + j) + 0.3 * j), 0.5 * (1 + j), 0.1 * (1 + j)});

    Thirst dry;
    dry.level = 1.5;
    dry.maxStage = 3;
    const double stage = leafStage(leaf, dry);
    // The rim term below starts at stage 2.75. At 2.9 it adds 0.6, and from stage 3 a full 1, so a
    // lower stage would not test it.
    ASSERT_GT(stage, 2.75);
    const LeafTint brown = leafTint(leaf, look, kit, dry);
    EXPECT_NEAR(brown.edge, edgeFront(stage) + std::min(4 * (stage - 2.75), 1.0), 1e-12);
    EXPECT_NEAR(brown.amount, 1, 1e-12);
    EXPECT_LT(brown.size, 20);
    dry.style = Thirst::Style::color;
    leaf.rim = 0.5;
    EXPECT_EQ(leafTint(leaf, look, kit, dry).edge, -0.5) << "a colour-only thirst keeps the ivy rim";
}

// The plant is a stem a, b, c with a lateral l on b that runs on into l2.
TEST(DrawStateTest, WithoutDropsNodesAndEverythingBelow) {
    GrowthModel m = flatModel();
    const int64_t a = add(m, std::nullopt, {0, 0}, {0, 20}, false, 4);
    const int64_t b = add(m, a, {0, 20}, {0, 40}, false, 3);
    const int64_t c = add(m, b, {0, 40}, {0, 60}, false, 2);
    const int64_t l = add(m, b, {0, 40}, {20, 50}, true, 1);
    const int64_t l2 = add(m, l, {20, 50}, {40, 55}, false, 1);
    m.nodes[size_t(b)].stub = true;
    m.nodes[size_t(c)].tip = Bud{};
    m.nodes[size_t(a)].tip = Bud{};
    const auto id = [&](int64_t i) { return m.nodes[size_t(i)].id; };
    const auto s = makeDrawState(m, openLight(), plainKit());
    ASSERT_TRUE(s->stubs.count(id(b)));

    // The second argument names a cut: b itself stays alive, while c, l and l2 above it go.
    const auto w = s->without({}, id(b));
    EXPECT_EQ(w->alive, (std::unordered_set<int64_t>{id(a), id(b)}));
    EXPECT_EQ(w->stubs.count(id(b)), 0u) << "the node's old stub goes";
    // The lateral's axis and its junction piece both have l as their source, so either one left
    // behind would fail here.
    for (const AxisSamples& axis : w->axes) EXPECT_EQ(axis.sourceID(), id(a));
    for (const LeafData& leaf : w->leaves) EXPECT_TRUE(leaf.nid == id(a) || leaf.nid == id(b));
    EXPECT_FALSE(w->leaves.empty());
    // Places shift when leaves are dropped, so the index has to be rebuilt to match the shorter
    // list.
    for (size_t i = 0; i < w->leaves.size(); ++i) EXPECT_EQ(w->leafIndex.at(w->leaves[i].seed), int64_t(i));
    EXPECT_EQ(w->buds.count(tipBudKey(id(c))), 0u);
    EXPECT_EQ(w->budOrder, (std::vector<int64_t>{tipBudKey(id(a))}));
    // Positions and bounds are carried over from the full state, not worked out again for what
    // remains.
    EXPECT_EQ(w->pos, s->pos);
    EXPECT_EQ(w->bounds, s->bounds);

    // The first argument drops l2 alone. With no cut named, b keeps its stub.
    const auto just = s->without({id(l2)}, std::nullopt);
    EXPECT_EQ(just->alive.size(), s->alive.size() - 1);
    EXPECT_EQ(just->axes.size(), s->axes.size()) << "the lateral's axis is named by its first node";
    EXPECT_TRUE(just->stubs.count(id(b)));
}

TEST(DrawStateTest, TranslatedMovesEveryPoint) {
    GrowthModel m = test::emptyModel(test::plainSpecies(true), {0, 0});
    const int64_t a = add(m, std::nullopt, {0, 0}, {0, 20}, false, 4);
    const int64_t l = add(m, a, {0, 20}, {20, 25}, true, 2);
    m.nodes[size_t(l)].stub = true;
    m.nodes[size_t(a)].tip = Bud{};
    const auto s = makeDrawState(m, openLight(), plainKit());
    ASSERT_TRUE(s->spin.has_value());
    const auto t = s->translated({5, -3});
    // Only the source state, made from a solid plant, has a spin; the moved one gives it up.
    EXPECT_FALSE(t->spin.has_value());
    ASSERT_EQ(t->axes.size(), s->axes.size());
    for (size_t i = 0; i < s->axes.size(); ++i) {
        // Arc lengths are distances along the axis, so a shift must leave them as they are.
        EXPECT_EQ(t->axes[i].arc, s->axes[i].arc);
        EXPECT_EQ(t->axes[i].pts[0], (Point{s->axes[i].pts[0].x + 5, s->axes[i].pts[0].y - 3}));
        if (s->axes[i].collar) {
            EXPECT_EQ(t->axes[i].collar->anchor.x, s->axes[i].collar->anchor.x + 5);
        }
    }
    EXPECT_EQ(t->leaves[0].p.y, s->leaves[0].p.y - 3);
    const int64_t key = tipBudKey(m.nodes[size_t(a)].id);
    EXPECT_EQ(t->buds.at(key).p.x, s->buds.at(key).p.x + 5);
    // Only the lateral is a stub, so begin() finds the same entry in both maps.
    EXPECT_EQ(t->stubs.begin()->second.a.x, s->stubs.begin()->second.a.x + 5);
    EXPECT_EQ(t->pos.at(m.nodes[0].id), (Point{5, 17}));
    EXPECT_EQ(t->start.at(m.nodes[0].id), (Point{5, -3}));
    EXPECT_EQ(t->bounds.x, s->bounds.x + 5);
    EXPECT_EQ(t->bounds.width, s->bounds.width);
}

}  // namespace
}  // namespace verdany
