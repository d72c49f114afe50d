/*
 * Steps a pour frame by frame over a pot of fixed shape and counts what becomes of its particles.
 * Each tick receives a fresh description of the world with the pointer, the rim, the leak routes
 * and two callbacks; the pour calls these when a particle reaches the soil or runs out of a broken
 * pot. The fixture's callbacks use the same level rules that the last tests check on their own.
 * Time comes from a counter the tests advance, so a run does not depend on the real clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "garden/pour.h"
#include "garden/poured_care.h"
#include "platform/layer.h"

namespace verdany {
namespace {

constexpr double kFrame = 1.0 / 60;

// A pour above one pot: the tool held at (500, 500) over a rim 200 points lower that reaches far to
// both sides, with a floor at 20.
class PourTest : public ::testing::Test {
protected:
    // Each call replaces both layer and pour, so one test can go through several kinds. The fixed
    // seed keeps the particles' scatter the same from run to run.
    void make(CareKind kind) {
        parent = Layer::make();
        parent->setBounds({0, 0, 1000, 800});
        pour = std::make_unique<Pour>(Pour::Options{
            .kind = kind, .scale = 1, .parent = parent, .clock = [this] { return now; }, .seed = 3});
    }

    PourWorld world() {
        PourWorld w{.pointer = Point{500, 500}, .zoom = 1, .pan = {0, 0}, .floor = 20, .width = 1000};
        w.rims = {{.y = 300, .min = 100, .max = 900}};
        // The function is empty unless a test sets a route, and then there is none for this pot.
        w.leaks = {leaks};
        w.leaked = [this](size_t plant, double amount) {
            // The world holds a single pot, so 0 is the only index that may be reported.
            EXPECT_EQ(plant, 0u);
            leaked += amount;
            ++leakedCount;
        };
        w.absorb = [this](size_t, double amount) {
            // False tells the pour that the soil refused the particle, which then spills over or
            // leaks away instead of vanishing.
            if (!absorbs(level, {.potless = false, .broken = broken})) return false;
            level = raisedLevel(level, amount);
            ++absorbed;
            // The times of the first share and of the full level are each set once, so later
            // particles cannot move them.
            if (!firstAbsorbed) firstAbsorbed = now;
            if (!full && level >= 1) full = now;
            return true;
        };
        return w;
    }

    void run(double seconds) {
        // Rounding keeps the count right when the division comes out just below a whole number: 10
        // seconds are 600 frames, not 599.
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) {
            now += kFrame;
            // The world is built anew for each frame, so a change to the pot or its leaks takes
            // effect at the next tick.
            pour->tick(kFrame, world());
        }
    }

    std::shared_ptr<Layer> parent;
    std::unique_ptr<Pour> pour;
    double now = 100;
    double level = 0;
    bool broken = false;
    std::function<LeakRoutes(double)> leaks;
    double leaked = 0;
    int leakedCount = 0;
    int absorbed = 0;
    std::optional<double> firstAbsorbed;
    std::optional<double> full;
};

TEST_F(PourTest, SixSecondsOfAbsorbedWaterFillAnEmptyPot) {
    make(CareKind::water);
    // At 70 particles a second, 6 seconds bring 420, so each must carry 1/420 of a full level.
    EXPECT_DOUBLE_EQ(pour->params().amount(), 1.0 / 420);
    pour->pouring = true;
    // Ten seconds leave room for tipping the tool, for the fall and for some overflow after the 6
    // seconds of filling.
    run(10);
    ASSERT_TRUE(firstAbsorbed);
    ASSERT_TRUE(full);
    EXPECT_EQ(absorbed, 420) << "70 particles a second of 1/420 each";
    // Particles leave the spout once a frame, one or two at a time.
    EXPECT_NEAR(*full - *firstAbsorbed, 6, 4 * kFrame);
    EXPECT_DOUBLE_EQ(level, 1);
    // What falls on a full pot spills over its rim and ends in a puddle on the floor.
    EXPECT_GE(pour->puddleCount(), 1u);
}

TEST_F(PourTest, FertilizerFillsInSixSecondsToo) {
    make(CareKind::fertilizer);
    // Fewer but larger shares, 40 a second for 6 seconds, take the same time as the water.
    EXPECT_DOUBLE_EQ(pour->params().amount(), 1.0 / 240);
    pour->pouring = true;
    run(10);
    EXPECT_EQ(absorbed, 240);
    ASSERT_TRUE(full && firstAbsorbed);
    EXPECT_NEAR(*full - *firstAbsorbed, 6, 4 * kFrame);
}

TEST_F(PourTest, ReleasedBeforeTheToolTipsFarEnoughPoursNothing) {
    make(CareKind::water);
    pour->pouring = true;
    // Five frames are a twelfth of a second, too short for the tilt to reach 0.7 of its full
    // angle, below which nothing leaves the spout.
    run(5 * kFrame);
    EXPECT_LT(pour->angle(), 0.7 * pour->art().tilt);
    pour->pouring = false;
    run(2);
    EXPECT_EQ(pour->particleCount(), 0u);
    EXPECT_EQ(absorbed, 0);
    EXPECT_LT(std::abs(pour->angle()), 0.001) << "the tool straightens again";
    EXPECT_TRUE(pour->settled());
}

TEST_F(PourTest, ThePointerTipsOverWithTheToolAndKeepsItsAnchorUnderIt) {
    for (const CareKind kind : {CareKind::water, CareKind::fertilizer}) {
        SCOPED_TRACE(kind == CareKind::water ? "water" : "fertilizer");
        make(kind);
        const CursorPicture* upright = pour->cursor();
        ASSERT_NE(upright, nullptr);
        // The image and the hot spot are copied, since they are compared with later frames after
        // the pour has gone on.
        const QImage uprightImage = upright->image;
        const QPointF hot = upright->hot;
        pour->pouring = true;
        run(2);
        // At full tilt the last frame is due, index count - 1; an index equal to count would lie
        // outside the frames.
        EXPECT_EQ(pour->cursorFrame(ToolCursors::count), ToolCursors::count - 1);
        const CursorPicture* tipped = pour->cursor();
        ASSERT_NE(tipped, nullptr);
        EXPECT_NE(tipped->image, uprightImage) << "the full tilt shows another frame";
        EXPECT_EQ(tipped->hot, hot) << "every frame is held at the anchor";
        pour->pouring = false;
        run(3);
        EXPECT_EQ(pour->cursor()->image, uprightImage) << "upright again once the pour ends";
    }
}

TEST_F(PourTest, ABrokenPotLetsAllTheWaterOut) {
    make(CareKind::water);
    broken = true;
    // One route from the rim down the pot's side to the floor, hidden for its first 10 points.
    leaks = [](double from) {
        // The first leg, from y 300 to 290, is 10 points long, so the hidden stretch ends exactly
        // at the first corner.
        return LeakRoutes{
            {.pts = {{from, 300}, {from, 290}, {from - 20, 280}, {from - 20, 200}}, .hiddenTo = 10}};
    };
    pour->pouring = true;
    run(3);
    pour->pouring = false;
    // The extra 4 seconds let drops still falling or running along the route reach its end, so
    // none is left to count.
    run(4);
    EXPECT_EQ(absorbed, 0);
    EXPECT_GT(leakedCount, 100);
    // Each leaked drop adds 1/420, and the tolerance covers the rounding of the sum.
    EXPECT_NEAR(leaked, leakedCount / 420.0, 1e-9) << "what ran out is counted as poured";
    EXPECT_DOUBLE_EQ(level, 0);
    EXPECT_EQ(pour->particleCount(), 0u) << "every drop ran out along its route and landed";
    EXPECT_GE(pour->puddleCount(), 1u) << "a puddle at the end of the route";
    EXPECT_NE(pouredText(true, leaked, {.broken = true}).find("ma il vaso è rotto: esce tutto"),
              std::string::npos);
}

TEST_F(PourTest, DropsNearAPuddleMakeItGrow) {
    make(CareKind::water);
    // Drops are landed directly, without a pour. No second value means the world's own floor,
    // while a number names another line to land on.
    pour->land(300, std::nullopt);
    pour->land(310, std::nullopt);
    EXPECT_EQ(pour->puddleCount(), 1u) << "within width / 2 + 12 of the puddle";
    pour->land(400, std::nullopt);
    EXPECT_EQ(pour->puddleCount(), 2u);
    // This is the x of the first puddle, so only the floor line keeps the two apart.
    pour->land(300, 120.0);
    EXPECT_EQ(pour->puddleCount(), 3u) << "another floor line is another puddle";
}

TEST(PouredCare, TheLevelTakesNoMoreWhenFullPotlessOrBroken) {
    EXPECT_TRUE(absorbs(0.99, {}));
    EXPECT_FALSE(absorbs(1, {}));
    // The sum misses 1 by a hair. Without a tolerance a full pot would take one more particle.
    EXPECT_FALSE(absorbs(419 * (1.0 / 420) + 1.0 / 420 - 1e-12, {})) << "full but for rounding";
    EXPECT_FALSE(absorbs(0, {.potless = true}));
    EXPECT_FALSE(absorbs(0, {.broken = true}));
    double level = 0;
    // Adding 1/420 over and over does not have to give exactly 1 in floating point, so the level
    // has to be set to 1 once it is near enough.
    for (int i = 0; i < 420; ++i) level = raisedLevel(level, 1.0 / 420);
    EXPECT_EQ(level, 1) << "420 shares of 1/420 make a full level";
    // A share too large for the room left is cut off: 0.9 + 0.5 gives 1, not 1.4.
    EXPECT_EQ(raisedLevel(0.9, 0.5), 1);
}

// The first argument chooses water or fertilizer. What went in is told as something done to the
// plant; what did not is told as a substance, with the reason after it, and the share is shown in
// percent either way.
TEST(PouredCare, TextsSayWhetherItWentIn) {
    EXPECT_EQ(pouredText(true, 0.25, {}), "innaffiata +25 %");
    EXPECT_EQ(pouredText(false, 1, {}), "concimata +100 %");
    EXPECT_EQ(pouredText(true, 0.5, {.potless = true}), "acqua +50 %, ma è senza vaso: non entra");
    EXPECT_EQ(pouredText(false, 0.1, {.broken = true}), "concime +10 %, ma il vaso è rotto: esce tutto");
}

}  // namespace
}  // namespace verdany
