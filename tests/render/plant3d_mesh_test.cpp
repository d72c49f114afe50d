/*
 * Pins down how a growth model becomes a Plant3DMesh: rings and caps of wood, leaf instances,
 * ribbons, and the morph from the mesh before. Most tests build a few internodes by hand, run them
 * through meshOf and count or measure the vertices and instances. Vertices and instances carry
 * both an end state and a start state, and a mesh's past, keyed by node, supplies the starts when
 * it is handed to the next mesh. A model must therefore be copied with its node ids before it is
 * changed, or nothing would pair. The closing tests drive Plant3DPast and ShadeVolume directly
 * with small numbers that can be checked by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "core/species.h"
#include "render/mesh_fixtures.h"
#include "render/plant3d_mesh.h"
#include "render/plant3d_renderer.h"
#include "render/shade_volume.h"

namespace verdany::test {
namespace {

constexpr double pi = std::numbers::pi;

// The w of a field holds something else, such as a width, a length or the light, so places and
// normals are compared without it.
Vec3 xyz(const Float4& f) {
    return {f.x, f.y, f.z};
}

double distance(const Float4& a, const Float4& b) {
    return (xyz(a) - xyz(b)).length();
}

// Without a past the mesh starts where it ends. The two default leaf pictures matter, since a kit
// without pictures gives no leaves.
Plant3DMesh meshOf(const GrowthModel& m, const Plant3DPast* past = nullptr,
                   const PhotoKit& kit = plainKit(2)) {
    return Plant3DMesh(m, nullptr, past, true, kit);
}

// The segments of the ring whose first vertex is `first`: its seam vertex repeats the first position.
int64_t ringSegments(const Plant3DMesh& mesh, size_t first) {
    // A ring of 4 has vertices 0 to 4 with number 4 back on number 0, so the distance in the list
    // is the segment count.
    for (size_t k = first + 1; k < mesh.woodVertices.size(); ++k)
        if (distance(mesh.woodVertices[k].p, mesh.woodVertices[first].p) < 1e-5) return int64_t(k - first);
    // No later vertex repeats the position. This cannot be mistaken for a real count.
    return -1;
}

TEST(Plant3DRecords, KeepTheLayoutTheShadersRead) {
    // A wood vertex is five fields of 16 bytes and a leaf instance eight. A field inserted or
    // moved shifts those behind it, and a shader reading by offset would take the wrong values
    // without any error.
    EXPECT_EQ(sizeof(Wood3Vertex), 80u);
    EXPECT_EQ(offsetof(Wood3Vertex, n), 16u);
    EXPECT_EQ(offsetof(Wood3Vertex, uv), 32u);
    EXPECT_EQ(offsetof(Wood3Vertex, c), 48u);
    EXPECT_EQ(offsetof(Wood3Vertex, f), 64u);
    EXPECT_EQ(sizeof(Leaf3Inst), 128u);
    EXPECT_EQ(offsetof(Leaf3Inst, ax), 16u);
    EXPECT_EQ(offsetof(Leaf3Inst, ay), 32u);
    EXPECT_EQ(offsetof(Leaf3Inst, c), 48u);
    EXPECT_EQ(offsetof(Leaf3Inst, f), 64u);
    EXPECT_EQ(offsetof(Leaf3Inst, fc), 80u);
    EXPECT_EQ(offsetof(Leaf3Inst, fa), 96u);
    EXPECT_EQ(offsetof(Leaf3Inst, e), 112u);
    // 64 bytes at the front and seven fields of 16 behind them: 64 + 112 = 176.
    EXPECT_EQ(sizeof(U3), 176u);
    EXPECT_EQ(offsetof(U3, light), 64u);
    EXPECT_EQ(offsetof(U3, barkYoung), 80u);
    EXPECT_EQ(offsetof(U3, barkOld), 96u);
    EXPECT_EQ(offsetof(U3, misc), 112u);
    EXPECT_EQ(offsetof(U3, twigTip), 128u);
    EXPECT_EQ(offsetof(U3, twigDeep), 144u);
    EXPECT_EQ(offsetof(U3, screen), 160u);
}

// A cut stub keeps its width to the end, so both rings and both discs have the segments of its width:
// two rings of segs + 1 vertices, a base disc and a cut disc of segs + 1 each.
TEST(Plant3DWood, RingSegmentsFollowTheWidth) {
    // The widths come in pairs on either side of a step: 0.7, 1.5, 3, 6 and 12 are the first to
    // get the next higher count.
    const struct {
        double width;
        int64_t segs;
    } rows[] = {{0.3, 3}, {0.69, 3}, {0.7, 4}, {1.49, 4},  {1.5, 6}, {2.99, 6},
                {3, 8},   {5.99, 8}, {6, 10},  {11.9, 10}, {12, 12}, {40, 12}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.width);
        GrowthModel m = solidPlant();
        const int64_t n = add3(m, std::nullopt, {0, 0, 0}, {0, 10, 0}, false, row.width);
        m.nodes[size_t(n)].stub = true;
        const Plant3DMesh mesh = meshOf(m);
        // A width of 3 has 8 segments and so 4 x 9 = 36 vertices.
        ASSERT_EQ(std::ssize(mesh.woodVertices), 4 * row.segs + 4);
        EXPECT_EQ(ringSegments(mesh, 0), row.segs);
        EXPECT_FLOAT_EQ(mesh.woodVertices[0].p.w, float(row.width));

        // The cut face: kind 2, its radius in c.w, offsets in the disc plane as bark coordinates.
        const Wood3Vertex& rim = mesh.woodVertices.back();
        // The cut disc is appended last, so the final vertex lies on its rim. Its radius comes
        // from a width of at least 0.2; the thinnest row here, 0.3, is above that and gives 0.15.
        const double r = std::max(row.width, 0.2) / 2;
        EXPECT_EQ(rim.uv.z, 2);
        EXPECT_FLOAT_EQ(rim.c.w, float(r));
        EXPECT_NEAR(std::hypot(rim.uv.x, rim.uv.y), r, 1e-5);
        EXPECT_NEAR(rim.n.y, 1, 1e-6) << "the cut faces along the axis";
    }
}

// Asked to follow the size on screen, a ring takes the fewest sides whose outline stays within half a
// pixel of the circle.
TEST(Plant3DWood, RingSidesFollowTheSizeOnScreenWhenAsked) {
    // With n sides the outline falls short of a circle of radius r by r x (1 - cos(pi / n)). At 2
    // pixels across, 3 sides miss by exactly 0.5 and suffice; at 2.1 they miss by 0.525, so 4 are
    // needed.
    const struct {
        double width;
        double pxPerPt;
        int64_t sides;
    } rows[] = {{0.5, 0.25, 3}, {1, 1, 3},   {2, 1, 3},   {2.1, 1, 4},   {3.4, 1, 4},   {3.5, 1, 6},
                {7.4, 1, 6},    {7.5, 1, 8}, {13, 1, 8},  {13.2, 1, 10}, {20.4, 1, 10}, {20.5, 1, 12},
                {1, 4, 6},      {40, 2, 12}, {12, 0, 12}, {1, 0, 4}};
    // Twelve sides are the ceiling, which the row of 80 pixels reaches. A scale of 0 falls back to
    // the steps by width in points: 12 gives 12 sides and 1 gives 4.
    for (const auto& row : rows) {
        EXPECT_EQ(ringSides(row.width, {.ringPxPerPt = row.pxPerPt}), row.sides)
            << row.width << " points at " << row.pxPerPt << " pixels per point";
    }

    GrowthModel m = solidPlant();
    const int64_t n = add3(m, std::nullopt, {0, 0, 0}, {0, 10, 0}, false, 8);
    m.nodes[size_t(n)].stub = true;
    const Plant3DMesh byPoints = meshOf(m);
    // The same plant meshed for a small picture. At a radius of 2 pixels 4 sides would miss by
    // 0.59 and 6 miss by 0.27.
    const Plant3DMesh onScreen(m, nullptr, nullptr, true, plainKit(2), {.ringPxPerPt = 0.5});
    EXPECT_EQ(ringSegments(byPoints, 0), 10);
    EXPECT_EQ(ringSegments(onScreen, 0), 6) << "8 points at half a pixel each are 4 pixels";
    EXPECT_LT(onScreen.woodIndices.size(), byPoints.woodIndices.size());
    // The box must not depend on the level of detail. Exact equality means it is not taken from
    // the ring's vertices, whose reach in z differs between 6 and 10 sides.
    EXPECT_EQ(onScreen.boundsMin, byPoints.boundsMin);
    EXPECT_EQ(onScreen.boundsMax, byPoints.boundsMax);
}

// A thin tip narrows below 1.5 points on the way: the ring of 3 segments is stitched to the one of 4
// with 4 + 3 triangles instead of being connected.
TEST(Plant3DWood, ARingOfOtherSegmentsIsStitched) {
    GrowthModel m = solidPlant();
    add3(m, std::nullopt, {0, 0, 0}, {0, 20, 0}, false, 1.9);
    const Plant3DMesh mesh = meshOf(m);
    // The first ring takes vertices 0 to 4 with its seam, so the second begins at 5.
    ASSERT_EQ(ringSegments(mesh, 0), 4);
    ASSERT_EQ(ringSegments(mesh, 5), 3);
    // Stitch, then the base disc of 4 and the apex over the last ring of 3.
    EXPECT_EQ(mesh.woodIndices.size(), size_t(3 * (7 + 4 + 3)));
    // Two rings of 5 and 4, a base disc of centre and 4 rim vertices, and one apex. The apex fan
    // uses the last ring's own vertices and adds no rim.
    EXPECT_EQ(mesh.woodVertices.size(), size_t(5 + 4 + 5 + 1));
    for (uint32_t i : mesh.woodIndices) EXPECT_LT(i, mesh.woodVertices.size());
}

TEST(Plant3DWood, OnlyTurningSegmentsArePieced) {
    const struct {
        const char* name;
        double length;
        double turn;
        bool rosette;
        size_t samples;
    } rows[] = {
        {"straight", 5, 0, false, 4},
        {"straight and long", 50, 0, false, 4},
        // Pieces per segment: min(3, Int(5 x 0.3 / 1.2) + 1), min(3, Int(5 x 0.6 / 1.2) + 1), then 2 again.
        {"turning by 0.6 per node", 5, 0.6, false, 1 + 2 + 3 + 2},
        {"rosette trunk", 5, 0, true, 1 + 3 * 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The yucca's trunk is a rosette's, and its segments are cut in three even when straight.
        GrowthModel m = solidPlant(row.rosette ? Species::yucca() : test::plainSpecies(true));
        const int64_t last = chain(m, std::nullopt, {0, 0, 0}, 3, row.length, row.turn, 4);
        m.nodes[size_t(last)].stub = true;
        const Plant3DMesh mesh = meshOf(m);
        // The chain links its nodes as axis children, so they form a single axis. It has one
        // sample at its start and one more at the end of each piece, which makes 4 for three uncut
        // segments.
        ASSERT_EQ(mesh.past.axes.size(), 1u);
        EXPECT_EQ(mesh.past.axes.at(0).pts.size(), row.samples);
        EXPECT_EQ(mesh.axisCount, 1);
    }
}

TEST(Plant3DWood, ANodeAstrayNeitherOverflowsNorFillsTheMemory) {
    GrowthModel m = solidPlant();
    const int64_t root = add3(m, std::nullopt, {0, 0, 0}, {0, 10, 0}, false, 3);
    // Such a value fits a float but lies far beyond a 64-bit integer, which ends near 9.2e18. A
    // count of pieces or cells derived from it has to be bounded before it is cast.
    const int64_t far = add3(m, root, {0, 10, 0}, {1e30, 1e30, -1e30}, false, 2);
    add3(m, far, {1e30, 1e30, -1e30}, {0, 1e31, 0}, false, 1e20);
    const Plant3DMesh mesh = meshOf(m);
    // About a million vertices is the limit tolerated for three internodes. The healthy part of
    // the plant must still be drawn.
    EXPECT_LT(mesh.woodVertices.size(), size_t(1) << 20);
    EXPECT_FALSE(mesh.woodVertices.empty());
}

TEST(Plant3DWood, ARootClosesItsBaseAndAGrowingTipEndsInAnApex) {
    GrowthModel m = solidPlant();
    const int64_t root = add3(m, std::nullopt, {0, 0, 0}, {0, 10, 0}, false, 4);
    add3(m, root, {0, 10, 0}, {8, 18, 0}, true, 1);
    const Plant3DMesh mesh = meshOf(m);
    EXPECT_EQ(mesh.axisCount, 2);
    // Read from the past's last sample because a growing tip may be thinner there than the node's
    // own width.
    const double tipWidth = mesh.past.axes.at(0).w.back();
    int64_t facingDown = 0;
    int64_t facingUp = 0;
    // Normals tell the caps apart: straight down is the trunk's base, straight up its apex. The
    // lateral heads along (1, 1, 0), so its apex falls in neither count.
    for (const Wood3Vertex& v : mesh.woodVertices) {
        if (distance(v.n, {0, -1, 0, 0}) < 1e-6) ++facingDown;
        if (distance(v.n, {0, 1, 0, 0}) < 1e-6) {
            ++facingUp;
            // The trunk's apex, beyond its last ring by 1.2 radii.
            EXPECT_NEAR(v.p.y, 10 + std::max(1.2 * tipWidth / 2, 0.15), 1e-4);
        }
    }
    // The centre and 8 rim vertices, as a width of 4 has 8 segments. A lateral starts inside its
    // parent and needs no disc.
    EXPECT_EQ(facingDown, 1 + 8) << "one base disc of 8 segments, for the root only";
    EXPECT_EQ(facingUp, 1);
}

TEST(Plant3DWood, ANewLateralGrowsFromTheNearestAncestorThatExisted) {
    GrowthModel before = solidPlant();
    const int64_t root = add3(before, std::nullopt, {0, 0, 0}, {0, 10, 0}, false, 3);
    const Plant3DMesh old = meshOf(before);

    // Copying keeps the node ids, by which the old past is looked up.
    GrowthModel after = GrowthModel::copying(before);
    const int64_t side = add3(after, root, {0, 10, 0}, {6, 14, 2}, true, 1);
    // This node's parent is new as well, so the search for a start has to go up two steps to reach
    // the root.
    add3(after, side, {6, 14, 2}, {10, 20, 3}, false, 1);
    const Plant3DMesh mesh = meshOf(after, &old.past);
    int64_t grown = 0;
    for (const Wood3Vertex& v : mesh.woodVertices) {
        // A start width of 0 marks wood that did not exist before, and kind 0 is bark. The rest is
        // the old trunk or caps.
        if (v.f.w != 0 || v.uv.z != 0) continue;
        ++grown;
        EXPECT_LT(distance(v.f, {0, 10, 0, 0}), 1e-5) << "starts at the end of the root";
    }
    // A width of 1 gives rings of at most 5 vertices, so this takes more than one ring.
    EXPECT_GT(grown, 8);
    // The far end travels from (0, 10, 0) to (10, 20, 3), about 14.5 points.
    EXPECT_GT(mesh.maxMove, 5);
}

TEST(Plant3DWood, CoincidingBudKeysLeaveOneBudAndTwoCones) {
    GrowthModel m = solidPlant();
    const int64_t n = add3(m, std::nullopt, {0, 0, 0}, {0, 10, 0}, false, 1);
    Bud first;
    first.heading = Vec3{1, 1, 0}.unit();
    Bud second = first;
    second.born = 3;  // (1 + 7 x 3) mod 11 = 0, the same key as the first's
    m.nodes[size_t(n)].buds = {first, second};
    // Ribbon faces are of kind 1 too, so this count holds for plants without ribbons.
    auto cones = [](const Plant3DMesh& mesh) {
        // Kind 1 (full colour): six rim vertices and an apex per cone.
        return std::count_if(mesh.woodVertices.begin(), mesh.woodVertices.end(),
                             [](const Wood3Vertex& v) { return v.uv.z == 1; }) /
               7;
    };
    const Plant3DMesh mesh = meshOf(m);
    // The past is a map by key and keeps one entry for the two buds, but both are still drawn.
    // Code that takes the number of buds from the past would miss one.
    EXPECT_EQ(mesh.past.buds.size(), 1u);
    EXPECT_TRUE(mesh.past.buds.contains(16 * m.nodes[size_t(n)].id + 5));
    EXPECT_EQ(cones(mesh), 2);
    m.nodes[size_t(n)].stub = true;
    const Plant3DMesh stub = meshOf(m);
    EXPECT_EQ(cones(stub), 0) << "a stub shows no buds";
}

TEST(Plant3DLeaves, NeedlesFanOutAlongTheirInternodeAndTheTipHasOne) {
    Species fir = Species::abete();
    GrowthModel m = solidPlant(fir);
    const int64_t n = add3(m, std::nullopt, {0, 0, 0}, {0, 30, 0}, false, 1);
    const int64_t id = m.nodes[size_t(n)].id;
    const Plant3DMesh mesh = meshOf(m);
    // Two sides of a whorled fir give a fan of three needles each; the tip adds one along the axis.
    ASSERT_EQ(mesh.leaves.size(), 7u);
    std::set<int64_t> keys;
    for (const auto& [key, entry] : mesh.past.leaves) keys.insert(key);
    // A key is 4 x (8 x node id + place) + needle, with places 0 and 1 for the two sides and 4 for
    // the tip. A node with id 0 has keys 0 to 2, 4 to 6 and 19.
    const std::set<int64_t> expected = {4 * (8 * id) + 0,     4 * (8 * id) + 1,     4 * (8 * id) + 2,
                                        4 * (8 * id + 1) + 0, 4 * (8 * id + 1) + 1, 4 * (8 * id + 1) + 2,
                                        4 * (8 * id + 4) + 3};
    EXPECT_EQ(keys, expected);
    // The fan starts at the internode's end and steps back by 0.85 / 3 of its length: on 30 points
    // the needles sit at 30, 21.5 and 13.
    const double along[] = {1, 1 - 0.85 / 3, 1 - 1.7 / 3};
    for (int i = 0; i < 3; ++i) {
        const Leaf3Inst& needle = mesh.past.leaves.at(4 * (8 * id) + i).inst;
        EXPECT_NEAR(needle.p.y, 30 * along[i], 1e-4);
    }
    EXPECT_NEAR(mesh.past.leaves.at(4 * (8 * id + 4) + 3).inst.p.y, 30, 1e-4);
    for (const Leaf3Inst& leaf : mesh.leaves) {
        EXPECT_NEAR(xyz(leaf.ax).length(), 1, 1e-5);
        // The whole part of ax.w is the picture's index. The fraction stays below 0.99 so that
        // rounding in a float cannot carry it into the next picture.
        EXPECT_GE(leaf.ax.w - std::floor(leaf.ax.w), 0);
        EXPECT_LT(leaf.ax.w - std::floor(leaf.ax.w), 0.99);
    }
}

TEST(Plant3DLeaves, ALeafFallingNextCycleIsSmallerAndYellowed) {
    GrowthModel m = solidPlant();
    add3(m, std::nullopt, {0, 0, 0}, {0, 20, 0}, false, 1);
    // The current cycle is the last one for these leaves: they still show, but will be gone in the
    // next.
    m.nodes[0].leafUntil = m.cycle;
    const Plant3DMesh falling = meshOf(m);
    m.nodes[0].outer = true;  // outer leaves last beyond their cycle
    const Plant3DMesh green = meshOf(m);
    ASSERT_EQ(green.leaves.size(), falling.leaves.size());
    ASSERT_FALSE(green.leaves.empty());
    // Both meshes come from the same node with the same places, so leaf k of one is leaf k of the
    // other.
    for (size_t k = 0; k < green.leaves.size(); ++k) {
        // A leaf of 10 points is drawn at 7.
        EXPECT_NEAR(falling.leaves[k].p.w, 0.7 * green.leaves[k].p.w, 1e-4);
        EXPECT_GE(falling.leaves[k].ay.w, 0.8f);
        EXPECT_GT(falling.leaves[k].c.x, green.leaves[k].c.x) << "toward yellow";
    }
}

TEST(Plant3DLeaves, KitsWithoutPicturesGiveNoInstances) {
    GrowthModel m = solidPlant();
    add3(m, std::nullopt, {0, 0, 0}, {0, 20, 0}, false, 1);
    PhotoKit bare;
    bare.barkSize = 20;
    // The second check shows that the plant does carry leaves, so it is the lack of pictures that
    // empties the list.
    EXPECT_TRUE(meshOf(m, nullptr, bare).leaves.empty());
    EXPECT_FALSE(meshOf(m, nullptr, plainKit(1)).leaves.empty());
}

// A prunus in bloom: flower pieces keyed ~(16 id + piece), a bud's centre pieces left out but counted.
TEST(Plant3DLeaves, FlowerPiecesKeepTheirKeysWhileTheFlowerOpens) {
    Species prunus = Species::prunus();
    prunus.bloom->open = 4;
    GrowthModel m = solidPlant(prunus);
    const int64_t n = add3(m, std::nullopt, {0, 0, 0}, {0, 20, 0}, false, 1);
    const int64_t id = m.nodes[size_t(n)].id;
    BloomState bloom;
    bloom.start = m.cycle - 3;  // opening after start + shed + bare - 1 = cycle - 1: a quarter open
    bloom.nodes = {id};
    m.bloom = bloom;
    ASSERT_EQ(m.flowers().size(), 1u);
    ASSERT_LT(m.flowers()[0].open, 0.3);

    PhotoKit kit = plainKit(2);
    // Any five pictures will do here, as the keys and picture numbers are tested and not the look.
    kit.flowers = plainKit(5).leaves;
    // Flower keys are negative and leaf keys are not, so both share one map without clashing.
    // Piece 3 on a node with id 0 is stored as ~3 = -4, and ~key - 16 x id gives 3 back.
    auto pieceKeys = [&](const Plant3DMesh& mesh) {
        std::set<int64_t> keys;
        for (const auto& [key, entry] : mesh.past.leaves)
            if (key < 0) keys.insert(~key - 16 * id);
        return keys;
    };
    const Plant3DMesh bud = meshOf(m, nullptr, kit);
    // Pieces 10 and 11 are missing from the bud, yet their numbers stay reserved. If they were
    // skipped in the numbering, later pieces would pair with the wrong ones once the flower opens.
    EXPECT_EQ(pieceKeys(bud), (std::set<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    m.cycle += 4;
    m.nodes[size_t(n)].leafUntil = m.cycle + 10;
    const Plant3DMesh open = meshOf(m, &bud.past, kit);
    EXPECT_EQ(pieceKeys(open), (std::set<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // Sepals show picture 3 of the flowers, after the two leaf pictures.
    EXPECT_EQ(int(std::floor(open.past.leaves.at(~(16 * id)).inst.ax.w)), 2 + 3);

    // Without flower pictures there are leaves only.
    const Plant3DMesh leavesOnly = meshOf(m, nullptr, plainKit(2));
    for (const auto& [key, entry] : leavesOnly.past.leaves) EXPECT_GE(key, 0);
}

TEST(Plant3DLeaves, RibbonLeavesHaveTwoFacesOfOppositeTurning) {
    GrowthModel m = rosettePlant(1);
    const Plant3DMesh mesh = meshOf(m);
    // The range of indices that belongs to ribbons, with the upper end excluded.
    const auto [lower, upper] = mesh.ribbonIndices;
    ASSERT_GT(upper, lower);
    EXPECT_EQ(upper, std::ssize(mesh.woodIndices)) << "the ribbons end the index list";
    ASSERT_EQ(mesh.past.ribbons.size(), 1u);
    // The points come in rows of 17, and a single ribbon makes this the offset between its front
    // and its back vertices as well.
    const size_t points = mesh.past.ribbons.begin()->second.size();
    ASSERT_EQ(points % 17, 0u);
    // The first half of the range holds the front triangles and the second half their backs in the
    // same order.
    const auto half = (upper - lower) / 2;
    for (int64_t t = lower; t < lower + half; t += 3) {
        const uint32_t a = mesh.woodIndices[size_t(t)];
        const uint32_t b = mesh.woodIndices[size_t(t + 1)];
        const uint32_t c = mesh.woodIndices[size_t(t + 2)];
        const auto N = uint32_t(points);
        // The back uses its own vertices and swaps the last two corners, which turns the winding.
        // With N = 34 the front triangle 0, 1, 17 has the back 34, 51, 35.
        EXPECT_EQ(mesh.woodIndices[size_t(t + half)], a + N);
        EXPECT_EQ(mesh.woodIndices[size_t(t + half + 1)], c + N);
        EXPECT_EQ(mesh.woodIndices[size_t(t + half + 2)], b + N);
        const Wood3Vertex& front = mesh.woodVertices[a];
        const Wood3Vertex& back = mesh.woodVertices[a + N];
        EXPECT_EQ(xyz(front.p), xyz(back.p));
        // Each face needs its own normal to be lit from its side, which is why the points are
        // stored twice.
        EXPECT_NEAR((xyz(front.n) + xyz(back.n)).length(), 0, 1e-6);
        EXPECT_EQ(front.uv.z, 1);
    }
}

TEST(Plant3DLeaves, ARibbonThatGainedPointsDoesNotMorphItsShape) {
    GrowthModel m = rosettePlant(2);
    const Plant3DMesh old = meshOf(m);
    Plant3DPast past = old.past;
    // One row fewer, as if the ribbon had been shorter in the mesh before.
    for (auto& [key, rows] : past.ribbons) rows.resize(rows.size() - 17);
    // The shift of 5 points makes a wrong pairing visible: any use of the old rows would show in
    // the starts.
    for (auto& [key, rows] : past.ribbons)
        for (Float4& r : rows) r.y += 5;
    const Plant3DMesh mesh = meshOf(m, &past);
    const auto [lower, upper] = mesh.ribbonIndices;
    // Walking the ribbon's indices checks just its vertices and leaves out the trunk's.
    for (int64_t t = lower; t < upper; ++t) {
        const Wood3Vertex& v = mesh.woodVertices[mesh.woodIndices[size_t(t)]];
        ASSERT_EQ(xyz(v.f), xyz(v.p));
    }
}

TEST(Plant3DMesh, WithoutAPreviousMeshNothingMoves) {
    const GrowthModel m = grownPlant(test::plainSpecies(true), 60);
    const Plant3DMesh mesh = meshOf(m);
    ASSERT_FALSE(mesh.woodVertices.empty());
    ASSERT_FALSE(mesh.leaves.empty());
    EXPECT_EQ(mesh.maxMove, 0);
    EXPECT_EQ(mesh.twigStage.from, mesh.twigStage.to);
    // Start values sit in spare places: f.w belongs to p.w and uv.w to n.w. When each pair is
    // equal, blending between them changes nothing at any moment of the morph.
    for (const Wood3Vertex& v : mesh.woodVertices) {
        ASSERT_EQ(xyz(v.f), xyz(v.p));
        ASSERT_EQ(v.f.w, v.p.w);
        ASSERT_EQ(v.uv.w, v.n.w);
    }
    for (const Leaf3Inst& l : mesh.leaves) {
        // For leaves f starts p, fc starts the colour c, and fa.z starts ay.w.
        ASSERT_EQ(l.f, l.p);
        ASSERT_EQ(l.fc, l.c);
        ASSERT_EQ(l.fa.z, l.ay.w);
        ASSERT_EQ(l.e.x, l.e.y);
        ASSERT_EQ(l.fa.x, 1);
        ASSERT_EQ(l.fa.y, 1);
    }
    // An index past the end would make the graphics card read outside the vertex buffer.
    for (uint32_t i : mesh.woodIndices) ASSERT_LT(i, mesh.woodVertices.size());
    EXPECT_EQ(mesh.woodIndices.size() % 3, 0u);
}

TEST(Plant3DMesh, AMovedPlantStartsWhereItIsNow) {
    const GrowthModel m = grownPlant(test::plainSpecies(true), 60);
    const Plant3DMesh old = meshOf(m);
    GrowthModel moved = GrowthModel::copying(m);
    moved.translate({37, -12});
    const Plant3DMesh mesh = meshOf(moved, &old.past);
    // The past has to be taken relative to the plant's base, otherwise the whole plant would slide
    // by about 39 points when it was merely put elsewhere. The tolerance allows for float
    // rounding.
    EXPECT_LT(mesh.maxMove, 1e-3);
    for (const Wood3Vertex& v : mesh.woodVertices) ASSERT_LT(distance(v.f, v.p), 1e-3);
    for (const Leaf3Inst& l : mesh.leaves) ASSERT_LT(distance(l.f, l.p), 1e-3);
    EXPECT_EQ(mesh.base, (Vec3{m.base.x + 37, m.base.y - 12, 0}));
}

// The pieces of the previous mesh pair with the new one by key: unchanged ones keep their start, a
// leaf on a new node grows from the anchor, one that fell shrinks and browns where it was.
TEST(Plant3DMesh, PartsPairWithThePreviousMeshByKey) {
    GrowthModel m = solidPlant();
    const int64_t root = add3(m, std::nullopt, {0, 0, 0}, {0, 20, 0}, false, 3);
    const int64_t side = add3(m, root, {0, 20, 0}, {10, 28, 0}, true, 1);
    const Plant3DMesh old = meshOf(m);

    GrowthModel next = GrowthModel::copying(m);
    // A leaf lives up to and including leafUntil, so one cycle less than the current one means it
    // has fallen.
    next.nodes[size_t(side)].leafUntil = next.cycle - 1;  // its leaves fell
    // This node has an id the old past does not know, so its leaves have no start of their own.
    const int64_t top = add3(next, root, {0, 20, 0}, {0, 30, 0}, false, 2);
    const Plant3DMesh mesh = meshOf(next, &old.past);

    const int64_t rootId = next.nodes[size_t(root)].id;
    const int64_t topId = next.nodes[size_t(top)].id;
    int64_t kept = 0, grown = 0, gone = 0;
    for (const Leaf3Inst& l : mesh.leaves) {
        // The two lengths tell the cases apart: an end length of 0 is a leaf that fell, a start
        // length of 0 one that is new, and two lengths above 0 one that stayed.
        if (l.p.w == 0) {
            ++gone;
            EXPECT_GT(l.f.w, 0) << "shrinks from its old length";
            EXPECT_LT(l.c.y, l.fc.y) << "turns brown";
        } else if (l.f.w == 0) {
            ++grown;
            EXPECT_LT(distance(l.f, {0, 20, 0, 0}), 1e-5) << "grows out of the root's end";
        } else {
            ++kept;
            EXPECT_LT(distance(l.f, l.p), 1e-4);
        }
    }
    int64_t onRoot = 0, onTop = 0, onSide = 0;
    // The old plant had two nodes, so what is not on the root was on the side branch.
    for (const auto& [key, entry] : old.past.leaves)
        onRoot += entry.node == rootId, onSide += entry.node != rootId;
    for (const auto& [key, entry] : mesh.past.leaves) onTop += entry.node == topId;
    EXPECT_EQ(kept, onRoot);
    EXPECT_EQ(grown, onTop);
    EXPECT_EQ(gone, onSide);
    EXPECT_GT(mesh.maxMove, 0);
}

// A branch cut in this cycle loses its parts at once: the gardening mode draws the cut piece itself.
// Once the stub is older, what it loses shrinks as anything else does.
TEST(Plant3DMesh, PartsCutOffInThisCycleVanishAtOnce) {
    GrowthModel m = solidPlant();
    const int64_t root = add3(m, std::nullopt, {0, 0, 0}, {0, 20, 0}, false, 3);
    const int64_t side = add3(m, root, {0, 20, 0}, {10, 28, 0}, true, 1.5);
    const int64_t beyond = add3(m, side, {10, 28, 0}, {18, 34, 0}, false, 1);
    const Plant3DMesh old = meshOf(m);

    GrowthModel cut = GrowthModel::copying(m);
    cut.removeSubtree(beyond);
    // The old past does not list this node as a stub, and that is how the new mesh recognises a
    // cut made in this cycle.
    cut.nodes[size_t(side)].stub = true;
    const Plant3DMesh now = meshOf(cut, &old.past);
    const int64_t beyondId = m.nodes[size_t(beyond)].id;
    const auto shrinking = [](const Plant3DMesh& mesh) {
        return std::count_if(mesh.leaves.begin(), mesh.leaves.end(),
                             [](const Leaf3Inst& l) { return l.p.w == 0; });
    };
    const int64_t sideId = m.nodes[size_t(side)].id;
    // Both the removed node's leaves and the stub's own count, since a stub carries none.
    int64_t lost = 0;
    for (const auto& [key, entry] : old.past.leaves) lost += entry.node == beyondId || entry.node == sideId;
    // With nothing lost the zero below would prove nothing.
    ASSERT_GT(lost, 0);
    EXPECT_EQ(shrinking(now), 0);

    Plant3DPast earlier = old.past;
    // The old past now says the node was a stub already. The same model with the same losses then
    // fades them out.
    earlier.stubs.insert(sideId);
    const Plant3DMesh later = meshOf(cut, &earlier);
    EXPECT_EQ(shrinking(later), lost);

    // Trimmed of the cut nodes and the stub's leaves, the previous summary lets nothing fade either.
    const Plant3DPast trimmed = earlier.without({beyondId}, {sideId});
    // The stub's id is still in this past, so the fading would be allowed. It is the missing
    // entries that leave nothing to shrink.
    const Plant3DMesh piece = meshOf(cut, &trimmed);
    EXPECT_EQ(shrinking(piece), 0);
}

TEST(Plant3DMesh, AnEmptyModelSitsAtItsBase) {
    const GrowthModel m = solidPlant(test::plainSpecies(true), {40, 7});
    const Plant3DMesh mesh = meshOf(m);
    EXPECT_TRUE(mesh.woodVertices.empty());
    EXPECT_TRUE(mesh.leaves.empty());
    // The box shrinks to the base point. Bounds left at their starting extremes would spoil the
    // centre and the radius.
    EXPECT_EQ(mesh.boundsMin, (Vec3{40, 7, 0}));
    EXPECT_EQ(mesh.boundsMax, (Vec3{40, 7, 0}));
    EXPECT_EQ(mesh.radius, 0);
    EXPECT_EQ(mesh.center, (Vec3{40, 7, 0}));
}

TEST(Plant3DMesh, ScreenBoundsTurnTheBoxAboutTheBase) {
    GrowthModel m = solidPlant(test::plainSpecies(true), {100, 0});
    const int64_t n = add3(m, std::nullopt, {100, 0, 0}, {100, 40, 0}, false, 2);
    add3(m, n, {100, 40, 0}, {130, 50, -20}, true, 1);
    // The empty kit below keeps leaves out, so the box comes from the wood.
    m.nodes[1].stub = true;
    const Plant3DMesh mesh = meshOf(m, nullptr, PhotoKit{});
    const Rect front = mesh.screenBounds(0);
    EXPECT_DOUBLE_EQ(front.x, mesh.boundsMin.x);
    EXPECT_DOUBLE_EQ(front.width, mesh.boundsMax.x - mesh.boundsMin.x);
    EXPECT_DOUBLE_EQ(front.y, mesh.boundsMin.y);
    EXPECT_DOUBLE_EQ(front.height, mesh.boundsMax.y - mesh.boundsMin.y);
    const Rect side = mesh.screenBounds(pi / 2);
    // After a quarter turn depth becomes the horizontal axis, mirrored: screen x is 100 - z. The
    // greatest z gives the left edge, and the branch reaching z = -20 ends near 120 on the right.
    EXPECT_NEAR(side.x, 100 - mesh.boundsMax.z, 1e-9);
    EXPECT_NEAR(side.x + side.width, 100 - mesh.boundsMin.z, 1e-9);
    EXPECT_EQ(mesh.screenBounds(), mesh.screenBounds(mesh.yaw));
}

// Three states of a plant in a row, as a film's meshes grow one from the other.
struct ThreeStates {
    const char* name;
    // Functions instead of finished models, so a row is built when its test runs and not while the
    // suite is registered.
    std::function<std::vector<GrowthModel>()> states;
    std::function<PhotoKit()> kit;
};

// Nodes are numbered in the order they are added: root 0, side 1, top 2 and the side's
// continuation 3. cutStates refers to 1 and 3 by number, so the order must stay.
std::vector<GrowthModel> branchingStates() {
    GrowthModel a = solidPlant();
    const int64_t root = add3(a, std::nullopt, {0, 0, 0}, {0, 20, 0}, false, 3);
    const int64_t side = add3(a, root, {0, 20, 0}, {10, 28, 0}, true, 1.5);
    GrowthModel b = GrowthModel::copying(a);
    const int64_t top = add3(b, root, {0, 20, 0}, {0, 30, 0}, false, 2);
    add3(b, side, {10, 28, 0}, {18, 34, 4}, false, 1);
    b.nodes[size_t(root)].width = 3.5;
    GrowthModel c = GrowthModel::copying(b);
    // The side's leaves fall in the last state, which gives that mesh parts that shrink next to
    // parts that grow.
    c.nodes[size_t(side)].leafUntil = c.cycle - 1;
    add3(c, top, {0, 30, 0}, {-6, 40, 2}, true, 1);
    ++c.cycle;
    // Moved in one at a time, because an initializer list would copy the models.
    std::vector<GrowthModel> states;
    states.push_back(std::move(a));
    states.push_back(std::move(b));
    states.push_back(std::move(c));
    return states;
}

std::vector<GrowthModel> cutStates() {
    std::vector<GrowthModel> states = branchingStates();
    GrowthModel cut = GrowthModel::copying(states[1]);
    // The second state's side branch (1) loses what grew on it (3).
    cut.removeSubtree(3);
    cut.nodes[1].stub = true;
    // Replaces the third state, so the cut follows directly on the second with its cycle
    // unchanged.
    states[2] = std::move(cut);
    return states;
}

std::vector<GrowthModel> rosetteStates() {
    std::vector<GrowthModel> states;
    // One ring more in each state, with the second argument running 40, 41, 42.
    for (int rings = 1; rings <= 3; ++rings) states.push_back(rosettePlant(rings, 39 + rings));
    return states;
}

std::vector<GrowthModel> floweringStates() {
    Species prunus = Species::prunus();
    prunus.bloom->open = 4;
    GrowthModel m = solidPlant(prunus);
    const int64_t n = add3(m, std::nullopt, {0, 0, 0}, {0, 20, 0}, false, 1);
    BloomState bloom;
    bloom.start = m.cycle - 3;
    bloom.nodes = {m.nodes[size_t(n)].id};
    m.bloom = bloom;
    std::vector<GrowthModel> states;
    for (int k = 0; k < 3; ++k) {
        GrowthModel next = GrowthModel::copying(m);
        // Each state starts again from m, so the cycles are 50, 52 and 54 and the steps do not add
        // up.
        next.cycle += 2 * k;
        // Keeps the leaves alive in each state, so the changes come from the flower.
        next.nodes[size_t(n)].leafUntil = next.cycle + 10;
        states.push_back(std::move(next));
    }
    return states;
}

PhotoKit flowerKit() {
    PhotoKit kit = plainKit(2);
    kit.flowers = plainKit(5).leaves;
    return kit;
}

class PastAlone : public ::testing::TestWithParam<ThreeStates> {};

// A mesh's past is its own state's: made alone, without vertices, it grows the next mesh exactly as the
// past of a mesh that itself grew from the one before, so that meshes of a row need not wait for each
// other.
TEST_P(PastAlone, GrowsTheNextMeshAsAMorphingMeshsPastDoes) {
    const std::vector<GrowthModel> states = GetParam().states();
    const PhotoKit kit = GetParam().kit();
    const Plant3DMesh first = meshOf(states[0], nullptr, kit);
    const Plant3DMesh second = meshOf(states[1], &first.past, kit);
    // If nothing moved, both pasts would agree for a trivial reason and the test would say
    // nothing.
    ASSERT_GT(second.maxMove, 0) << "the second mesh morphs";
    // The arguments match those meshOf passes on, otherwise the two pasts would describe different
    // meshes.
    const Plant3DPast alone = Plant3DMesh::pastOf(states[1], nullptr, true, kit);
    EXPECT_EQ(alone.axes, second.past.axes);
    EXPECT_EQ(alone.buds, second.past.buds);
    EXPECT_EQ(alone.ribbons, second.past.ribbons);
    EXPECT_EQ(alone.alive, second.past.alive);
    EXPECT_EQ(alone.parent, second.past.parent);
    EXPECT_EQ(alone.stubs, second.past.stubs);
    // Just the number is compared, since a leaf's instance also holds start values that depend on
    // the mesh before. That these have no effect on the next mesh is shown by the comparisons
    // below.
    EXPECT_EQ(alone.leaves.size(), second.past.leaves.size());

    const Plant3DMesh fromMorphing = meshOf(states[2], &second.past, kit);
    const Plant3DMesh fromAlone = meshOf(states[2], &alone, kit);
    EXPECT_GT(fromMorphing.woodVertices.size(), 0u);
    // Compared as a plain truth value so that a failure does not print long lists of vertices.
    EXPECT_TRUE(fromAlone.woodVertices == fromMorphing.woodVertices);
    EXPECT_TRUE(fromAlone.woodIndices == fromMorphing.woodIndices);
    EXPECT_TRUE(fromAlone.leaves == fromMorphing.leaves);
    EXPECT_EQ(fromAlone.maxMove, fromMorphing.maxMove);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Plant3DPast, PastAlone,
                         ::testing::Values(ThreeStates{"branching", branchingStates,
                                                       [] { return plainKit(2); }},
                                           ThreeStates{"cutInTheLast", cutStates, [] { return plainKit(2); }},
                                           ThreeStates{"rosette", rosetteStates, [] { return plainKit(2); }},
                                           ThreeStates{"flowering", floweringStates, flowerKit}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Plant3DPast, ProfilesInterpolateAndHoldTheirEnds) {
    Plant3DPast past;
    // Positions along the axis, the width and a second value at each, and the points, which the
    // profile does not need here.
    past.axes[3] = Axis3Past{{0, 10, 30}, {4, 2, 1}, {0.2f, 0.6f, 1}, {{}, {}, {}}};
    past.axes[5] = Axis3Past{{7}, {3}, {0.5f}, {{}}};
    // 5 is halfway between the samples at 0 and 10: the width is (4 + 2) / 2 and the second value
    // (0.2 + 0.6) / 2.
    const auto mid = past.profile(3, 5);
    ASSERT_TRUE(mid);
    EXPECT_NEAR(mid->w, 3, 1e-6);
    EXPECT_NEAR(mid->ex, 0.4, 1e-6);
    // Samples are unevenly spaced: 20 is halfway between 10 and 30, giving (2 + 1) / 2.
    EXPECT_NEAR(past.profile(3, 20)->w, 1.5, 1e-6);
    EXPECT_EQ(past.profile(3, -4)->w, 4);
    EXPECT_EQ(past.profile(3, 99)->w, 1);
    // A single sample has no neighbour to blend with and answers for every position.
    for (double s : {-1.0, 7.0, 100.0}) EXPECT_EQ(past.profile(5, s)->w, 3);
    EXPECT_FALSE(past.profile(4, 0));
    past.axes[4] = {};
    // An axis that is known but has no samples is treated like an unknown one.
    EXPECT_FALSE(past.profile(4, 0));
}

TEST(Plant3DPast, WithoutDropsTheCutAndTheBareNodesParts) {
    Plant3DPast past;
    past.alive = {1, 2, 3};
    // Node 3 grows on 2 and 2 on 1. The last field of the leaf and bud entries below names the
    // node they sit on.
    past.parent = {{2, 1}, {3, 2}};
    past.stubs = {1};
    past.axes[1] = {};
    past.axes[3] = {};
    past.leaves[10] = {Leaf3Inst{}, 2};
    past.leaves[11] = {Leaf3Inst{}, 3};
    past.leaves[12] = {Leaf3Inst{}, 1};
    past.buds[40] = Bud3{{}, {}, 1, 1, {}, 3};
    past.buds[41] = Bud3{{}, {}, 1, 1, {}, 1};
    past.ribbons[2] = {};
    past.ribbons[3] = {};
    past.twigStage = 0.7;
    EXPECT_EQ(past.without({}, {}), past);

    // Node 3 is cut and disappears entirely. Node 2 is bared: it stays alive with its parent link
    // and loses its leaves and ribbon.
    const Plant3DPast kept = past.without({3}, {2});
    EXPECT_EQ(kept.alive, (std::unordered_set<int64_t>{1, 2}));
    EXPECT_EQ(kept.parent, (std::unordered_map<int64_t, int64_t>{{2, 1}}));
    EXPECT_EQ(kept.axes.size(), 1u);
    EXPECT_EQ(kept.leaves.size(), 1u);
    // Leaf 12 sits on node 1, which is in neither set. Leaf 10 went with the bared node and leaf
    // 11 with the cut one.
    EXPECT_TRUE(kept.leaves.contains(12));
    EXPECT_EQ(kept.buds.size(), 1u);
    EXPECT_TRUE(kept.ribbons.empty());
    EXPECT_EQ(kept.stubs, past.stubs);
    EXPECT_EQ(kept.twigStage, 0.7);
}

TEST(ShadeVolume, PointsCastAWideningShadeDownward) {
    // Cells of 8 points; a point in cell (1, 5, 0) with a = 1, b = 2 and two layers below it.
    const ShadeVolume v(8, {{12, 44, 4}}, 1, 2, 2);
    // The one occupied cell with 4 more on either side.
    EXPECT_EQ(v.nx, 1 + 2 * 4);
    EXPECT_EQ(v.ny, 4 + 2);
    auto cell = [&](int64_t i, int64_t j, int64_t k) {
        // The grid is stored with x running fastest, then y, then z, and x0, y0, z0 are the
        // numbers of its lowest cell. Nothing is checked here, so the cell must lie inside.
        return v.v[size_t((i - v.x0) + v.nx * ((j - v.y0) + v.ny * (k - v.z0)))];
    };
    EXPECT_FLOAT_EQ(cell(1, 5, 0), 1);
    EXPECT_FLOAT_EQ(cell(2, 5, 0), 0);
    // A layer q below the point gets 1 / 2^q and reaches q cells to each side: 0.5 one layer down,
    // 0.25 two layers down, and nothing three cells aside there.
    EXPECT_FLOAT_EQ(cell(0, 4, -1), 0.5f);
    EXPECT_FLOAT_EQ(cell(3, 3, 2), 0.25f);
    EXPECT_FLOAT_EQ(cell(4, 3, 2), 0);
    EXPECT_FLOAT_EQ(cell(1, 2, 0), 0) << "no deeper than its depth";
    EXPECT_FLOAT_EQ(cell(1, 6, 0), 0) << "nothing above";
    // At a cell's centre the value itself; beyond the grid nothing.
    EXPECT_NEAR(v.at({12, 44, 4}), 1, 1e-6);
    EXPECT_EQ(v.at({1e4, 44, 4}), 0);
    EXPECT_EQ(v.at({12, -1e4, 4}), 0);
    // Halfway to the empty cell above, half the shade.
    EXPECT_NEAR(v.at({12, 48, 4}), 0.5, 1e-6);
}

TEST(ShadeVolume, WithoutPointsEveryPlaceIsLit) {
    const ShadeVolume v(8, {}, 1, 2, 3);
    // There is still a grid to look up, so callers need no special case for a plant without
    // leaves.
    EXPECT_FALSE(v.v.empty());
    EXPECT_TRUE(std::all_of(v.v.begin(), v.v.end(), [](float x) { return x == 0; }));
    EXPECT_EQ(v.at({0, 0, 0}), 0);

    // A bare trunk has no leafy points: the wood is fully lit without a light field.
    GrowthModel m = solidPlant();
    add3(m, std::nullopt, {0, 0, 0}, {0, 20, 0}, false, 2);
    // No living leaves means no points that cast shade, and as a stub the node adds no buds.
    m.nodes[0].leafUntil = 0;
    m.nodes[0].stub = true;
    const Plant3DMesh mesh = meshOf(m);
    // The w of the normal is the light, and 1 is unshaded.
    for (const Wood3Vertex& w : mesh.woodVertices) EXPECT_EQ(w.n.w, 1);
}

TEST(ShadeVolume, APointAstrayDoesNotSpanTheGrid) {
    // Spanning the third point in cells of 8 would take about 1.25e8 cells along each axis.
    const ShadeVolume v(8, {{0, 0, 0}, {8, 8, 8}, {1e9, 1e9, -1e9}}, 1, 2, 6);
    EXPECT_LE(v.nx * v.ny * v.nz, ShadeVolume::maxCells);
    // One layer below the first point, where its shade has to be found if the grid covers it.
    EXPECT_GT(v.at({0, -8, 0}), 0) << "the grid stays where most points are";

    // Each point of a crown still shades its own cell once a point astray has the grid cut.
    std::vector<Vec3> crown;
    // The crown spans 0 to 98 in x, 100 to 247 in y and 0 to -49 in z, and descends steadily in z
    // so that a cut in the wrong place would lose part of it.
    for (int i = 0; i < 50; ++i) crown.push_back({i * 2.0, 100 + i * 3.0, -i * 1.0});
    crown.push_back({1e9, -1e9, 1e12});
    const ShadeVolume cut(8, crown, 1, 2, 3);
    // The full span in z would need about 1.25e11 cells. This makes sure that the cut really took
    // place, as the rest would hold without it too.
    ASSERT_LT(cut.nz, 1e10 / 8) << "the grid was cut";
    for (size_t p = 0; p < 50; p += 7) {
        const int64_t i = int64_t(std::floor(crown[p].x / 8)) - cut.x0;
        const int64_t j = int64_t(std::floor(crown[p].y / 8)) - cut.y0;
        const int64_t k = int64_t(std::floor(crown[p].z / 8)) - cut.z0;
        // Has to stop the test before the next line, which would read outside the vector for a
        // cell beyond the grid.
        ASSERT_TRUE(i >= 0 && i < cut.nx && j >= 0 && j < cut.ny && k >= 0 && k < cut.nz) << p;
        // A point gives its own cell 1, and other points of the crown can add to that, so the
        // value is a lower limit.
        EXPECT_GE(cut.v[size_t(i + cut.nx * (j + cut.ny * k))], 1) << p;
    }
}

}  // namespace
}  // namespace verdany::test
