/*
 * Checks how a branch is cut off a plant and how the piece then falls. The cutting tests build a
 * small model and look at which nodes survive and where the new root starts. The fall tests read
 * the track frame by frame, through its tipping, dropping and settling phases, whose positions and
 * angles run in parallel. Positions follow the pivot, and a negative angle is clockwise.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/growth_model.h"
#include "draw_fixtures.h"
#include "render/cut_piece.h"

namespace verdany {
namespace {

using test::add;
using test::flatModel;

TEST(CutPieceTest, PieceKeepsTheSubtreeFromTheCutPoint) {
    GrowthModel m = flatModel();
    const int64_t a = add(m, std::nullopt, {0, 0}, {0, 20}, false, 4);
    const int64_t b = add(m, a, {0, 20}, {0, 40}, false, 3);
    const int64_t c = add(m, b, {0, 40}, {0, 60}, false, 2);
    const int64_t l = add(m, b, {0, 40}, {20, 50}, true, 1);
    // The stub flag and the unequal depths are set on the node to be cut, so that clearing the
    // flag and interpolating the depth can both be seen.
    m.nodes[size_t(b)].stub = true;
    m.nodes[size_t(b)].z0 = 2;
    m.nodes[size_t(b)].z = 6;

    const GrowthModel p = pieceModel(m, b, {1, 30});
    EXPECT_TRUE(p.nodes[size_t(a)].removed);
    // Removed nodes stay in the list, so an id remains a valid index into the piece's nodes.
    for (int64_t i : {b, c, l}) EXPECT_FALSE(p.nodes[size_t(i)].removed) << i;
    const Node& root = p.nodes[size_t(b)];
    EXPECT_EQ(root.start, (Point{1, 30}));
    EXPECT_FALSE(root.parent.has_value());
    EXPECT_FALSE(root.stub);
    EXPECT_FALSE(m.nodes[size_t(a)].removed) << "the plant itself is not changed";

    struct Row {
        double t;
        double y;
        double z0;
    };
    // The cut fraction is clamped to 0..1 and moves height and depth together: 0.25 gives 20 +
    // 0.25 * 20 = 25 and 2 + 0.25 * 4 = 3, while 2 and -1 land on the two ends.
    for (const Row& r : {Row{0.25, 25, 3}, Row{2, 40, 6}, Row{-1, 20, 2}}) {
        const GrowthModel s = solidPiece(m, b, r.t);
        EXPECT_EQ(s.nodes[size_t(b)].start, (Point{0, r.y})) << r.t;
        EXPECT_EQ(s.nodes[size_t(b)].z0, r.z0) << r.t;
        EXPECT_TRUE(s.nodes[size_t(a)].removed);
        EXPECT_FALSE(s.nodes[size_t(b)].parent.has_value());
    }
}

TEST(FallTest, TipsFallsAndSettles) {
    // A piece pivoting on its own lowest point 100 points above the ground, its centroid to the right.
    const Point pivot{0, 100};
    // The only point is the pivot itself, so turning never changes the lowest point and the drop
    // can be worked out by hand.
    const FallTrack t = simulateFall({{0, 0}}, {5, 10}, pivot, 0, std::nullopt);
    // The drop: the speed grows by 5.3333 a frame up to 200 (frame 38), the lowest point is 3 points above
    // the ground after 48 frames.
    ASSERT_EQ(t.positions.size(), size_t(fallTipFrames + 48 + fallSettleFrames));
    ASSERT_EQ(t.angles.size(), t.positions.size());
    for (int64_t i = 0; i < fallTipFrames; ++i) {
        EXPECT_EQ(t.positions[size_t(i)], pivot);
        // The tip eases in with the square of the time: halfway through, the angle is a quarter of
        // 0.35.
        const double f = double(i + 1) / double(fallTipFrames);
        EXPECT_DOUBLE_EQ(t.angles[size_t(i)], -f * f * 0.35) << "clockwise, toward +x";
    }
    EXPECT_DOUBLE_EQ(t.positions[size_t(fallTipFrames)].x, 25.0 / 60);
    const size_t landed = size_t(fallTipFrames + 48 - 1);
    EXPECT_NEAR(t.positions[landed].y, 3, 1e-9);
    EXPECT_NEAR(t.positions[landed].x, 48 * 25.0 / 60, 1e-9);
    for (size_t i = landed; i < t.positions.size(); ++i) {
        EXPECT_EQ(t.positions[i].x, t.positions[landed].x) << "no sliding while it settles";
        EXPECT_NEAR(t.positions[i].y, 3, 1e-9);
    }
    // This angle lays the line from pivot to centroid level on the right, about -1.11 radians;
    // settling must end nearer to it than the landing did.
    const double flat = -std::atan2(10.0, 5.0);
    EXPECT_LT(std::abs(t.angles.back() - flat), std::abs(t.angles[landed] - flat));

    // With the centroid above the pivot the side decides: +1 turns counter-clockwise, toward -x.
    const FallTrack left = simulateFall({{0, 0}, {0, 30}}, {0.5, 15}, pivot, 0, 1.0);
    EXPECT_GT(left.angles[10], 0);
    EXPECT_LT(left.positions.back().x, pivot.x);
    // The settled piece rests with its lowest point 3 points above the ground.
    const double g = left.angles.back();
    // The track gives the pivot's position, so the other end's height is found by turning (0, 30)
    // by the final angle; either end may be the lowest.
    const Point end = left.positions.back();
    EXPECT_NEAR(std::min(end.y, end.y + 30 * std::cos(g)), 3, 1e-9);

    const FallTrack anyway = simulateFall({}, {0, 10}, pivot, 0, std::nullopt);
    EXPECT_EQ(anyway.positions.size(), size_t(fallTipFrames + fallDropFrames + fallSettleFrames))
        << "without points the drop runs its full length";
    EXPECT_EQ(std::abs(anyway.angles[fallTipFrames - 1]), 0.35) << "a random side, either way";
}

}  // namespace
}  // namespace verdany
