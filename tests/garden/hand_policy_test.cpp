// The thresholds of moving, turning and repotting by hand, as pure rules over values.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "garden/hand_policy.h"

namespace verdany {
namespace {

// Y grows upwards, so on this screen the limits in the cases come out as x from 40 to 1440 - 40 =
// 1400 and y from 10 to 900 - 120 = 780.
const Size kScreen{1440, 900};

// The new base is the old one plus the pointer's travel since the press, then rounded, then held
// within the margins. The pointer at (503, 197) has gone (3, -3), which takes (300, 150) to (303,
// 147).
TEST(HandPolicy, ADraggedBaseStaysOnTheScreenInWholePoints) {
    const struct {
        const char* name;
        Point pointer;
        Point expected;
    } cases[] = {
        {"inside, moved by the pointer", {503, 197}, {303, 147}},
        {"rounded half away from zero", {500.5, 200.5}, {301, 151}},
        {"stops 40 from the left edge", {-300, 200}, {40, 150}},
        {"stops 40 from the right edge", {2000, 200}, {1400, 150}},
        {"stops 120 below the top", {500, 1200}, {300, 780}},
        {"stops at the lowest base above the bottom", {500, -400}, {300, 10}},
    };
    for (const auto& c : cases) {
        // Pressed at (500, 200) on an object whose base is (300, 150).
        EXPECT_EQ(draggedBase(c.pointer, {500, 200}, {300, 150}, kScreen), c.expected) << c.name;
    }
}

TEST(HandPolicy, OnAScreenTooSmallForTheMarginsTheUpperLimitWins) {
    // On 60 by 100 the limits cross: x would run from 40 to 20 and y from 10 to -20. The upper
    // limit has to be applied last, since std::clamp is undefined for crossed limits.
    EXPECT_EQ(draggedBase({0, 0}, {0, 0}, {10, 0}, {60, 100}), (Point{20, -20}));
}

// The distance in model points is multiplied by the zoom and must reach the threshold, which
// itself counts: (3, 4) is exactly 5 long and passes at 5.
TEST(HandPolicy, TravelIsCountedInScreenPoints) {
    const struct {
        const char* name;
        Point now;
        double zoom;
        double travel;
        bool expected;
    } cases[] = {
        {"3 points keep a hold", {103, 100}, 1, 4, false},
        {"4 points cancel it", {104, 100}, 1, 4, true},
        {"2 model points at zoom 2 cancel it", {100, 102}, 2, 4, true},
        {"a diagonal counts its length", {103, 104}, 1, 5, true},
        {"4.9 points lift nothing", {104.9, 100}, 1, 5, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(travelled({100, 100}, c.now, c.zoom, c.travel), c.expected) << c.name;
    }
}

TEST(HandPolicy, TurningIsHalfADegreePerScreenPoint) {
    const double degree = std::numbers::pi / 180;
    EXPECT_NEAR(turnedAngle(0, 20, 1), 10 * degree, 1e-12);
    EXPECT_NEAR(turnedAngle(1, -20, 1), 1 - 10 * degree, 1e-12);
    // Ten model points at zoom 3 are 30 screen points, hence 15 degrees.
    EXPECT_NEAR(turnedAngle(0, 10, 3), 15 * degree, 1e-12) << "at any zoom the screen travel counts";
}

TEST(HandPolicy, TheDropDistanceIsAtLeast60Points) {
    for (const PotKind& kind : PotKind::all()) {
        EXPECT_EQ(dropDistance(kind), std::max(60.0, 0.9 * kind.width)) << kind.id;
    }
    EXPECT_EQ(dropDistance(*PotKind::find("piccolo")), 60);
    // The grande is 130 wide, and 0.9 * 130 = 117 is above the floor of 60.
    EXPECT_EQ(dropDistance(*PotKind::find("grande")), 117);
}

TEST(HandPolicy, APotCatchesInItsGrownRectangleFrontFirst) {
    const PotKind small = *PotKind::find("piccolo");
    const Rect r = small.rect({300, 150});
    // Pots are listed back to front and answered by index, so 1 is the one in front.
    const std::vector<CatchingPot> pots{{small, {300, 150}}, {small, {320, 150}}};
    const struct {
        const char* name;
        Point point;
        std::optional<size_t> expected;
    } cases[] = {
        {"both: the front one", {310, 150}, 1},
        {"16 left of the back one", {r.minX() - 15.5, 150}, 0},
        {"beyond 16 left", {r.minX() - 16.5, 150}, std::nullopt},
        {"30 above the rim", {262, r.maxY() + 29.5}, 0},
        {"30 below the bottom", {262, r.minY() - 29.5}, 0},
        {"beyond 30 below", {262, r.minY() - 30.5}, std::nullopt},
    };
    // The offsets stay half a point off the limits of 16 and 30, so no case rests on the exact
    // edge. At x 262 only the back pot is in reach, or the front one would win.
    for (const auto& c : cases) EXPECT_EQ(catchingPot(pots, c.point), c.expected) << c.name;
    EXPECT_EQ(catchingPot({}, {0, 0}), std::nullopt);
}

TEST(HandPolicy, ATrunkFitsUpToThePotsWidestTrunk) {
    const PotKind medium = *PotKind::find("medio");
    EXPECT_TRUE(trunkFits(medium, medium.maxTrunk));
    EXPECT_TRUE(trunkFits(medium, 0));
    EXPECT_FALSE(trunkFits(medium, medium.maxTrunk + 0.01));
}

}  // namespace
}  // namespace verdany
