#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "timelapse/frame_times.h"
#include "timelapse/framing.h"
#include "timelapse/pace.h"

namespace verdany::test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

HistoryFile file(int64_t seq, HistoryKind kind = HistoryKind::cycle) {
    return {seq, kind, "", false};
}

// A plan of `days` cycle records numbered from 1, with `cuts` cuts counted.
TimeLapsePlan planOf(int64_t days, int64_t cuts = 0) {
    TimeLapsePlan p;
    for (int64_t s = 1; s <= days + 1; ++s) p.files.push_back(file(s));
    p.cycles = days;
    p.cuts = cuts;
    return p;
}

TEST(Pace, HoldFramesOfTheTools) {
    EXPECT_EQ(holdFrames(ToolKind::shears, 1, 30), 12);
    EXPECT_EQ(holdFrames(ToolKind::axe, 1, 30), 20);  // 19.5 rounds away from zero
    EXPECT_EQ(holdFrames(ToolKind::gardener, 1, 30), 24);
    EXPECT_EQ(holdFrames(ToolKind::shovel, 0.5, 30), 9);
    EXPECT_EQ(holdFrames(ToolKind::water, 1, 30), 1);
    EXPECT_EQ(holdFrames(ToolKind::feed, 0.5, 60), 1);
}

TEST(Pace, WithoutATargetEveryDayHasItsShare) {
    TimeLapsePlan plan = planOf(10);
    plan.pauses = {{3, {ToolKind::shears, 5}}, {6, {ToolKind::shovel, kInf}}};
    const Pace p = pace({}, plan);
    EXPECT_EQ(p.perCycle, 12);
    EXPECT_EQ(p.perCut, 6);
    EXPECT_EQ(p.toolScale, 1);
    EXPECT_EQ(p.pauses, (std::set<int64_t>{3, 6}));
    EXPECT_EQ(p.toolFrames, 12 + 18);

    const Pace off = pace({.tools = false}, plan);
    EXPECT_TRUE(off.pauses.empty());
    EXPECT_EQ(off.toolFrames, 0);
    EXPECT_EQ(pace({.cyclesPerSecond = 4}, plan).perCycle, 7.5);
}

TEST(Pace, FittedToATargetLength) {
    struct Case {
        const char* name;
        double target;
        int64_t days, cuts;
        std::vector<ToolPause> pauses;
        double perCycle;
        int64_t perCut;
        double toolScale;
        size_t shown;
    };
    const Case cases[] = {
        // 12 cut frames, a tool budget of 10 / 3 − 0.4 ≈ 2.93 s for 0.8 s of pauses.
        {"two cuts in ten seconds",
         10,
         20,
         2,
         {{ToolKind::shears, 1}, {ToolKind::shears, 2}},
         (10 - 48.0 / 30 - (12 + 24) / 30.0) * 30 / 20,
         6,
         1,
         2},
        // 100 cuts of one frame each pass a third of the film: no budget is left for the tools.
        {"a hundred cuts in six seconds", 6, 8, 100, {{ToolKind::shears, 1}}, 32.0 / 8, 1, 0.5, 0},
        {"growth keeps half a second", 3, 15, 100, {}, 15.0 / 15, 1, 1, 0},
        // 3 s of pauses against a budget of 2 s keep them all at two thirds.
        {"pauses shortened",
         6,
         10,
         0,
         {{ToolKind::gardener, kInf},
          {ToolKind::gardener, kInf},
          {ToolKind::gardener, kInf},
          {ToolKind::shovel, 1}},
         -1,
         1,
         2.0 / 3,
         4},
        {"a plan without days", 10, 0, 0, {}, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeLapsePlan plan = planOf(c.days, c.cuts);
        for (size_t i = 0; i < c.pauses.size(); ++i) plan.pauses[int64_t(i) + 2] = c.pauses[i];
        const Pace p = pace({.targetSeconds = c.target}, plan);
        if (c.perCycle >= 0) {
            EXPECT_NEAR(p.perCycle, c.perCycle, 1e-9);
        }
        EXPECT_EQ(p.perCut, c.perCut);
        EXPECT_NEAR(p.toolScale, c.toolScale, 1e-12);
        EXPECT_EQ(p.pauses.size(), c.shown);
    }
}

TEST(Pace, TheGreedyChoiceKeepsTheHeaviestPausesThatFit) {
    TimeLapsePlan plan = planOf(30);
    // A target of 4.2 s leaves a budget of 1.4 s; the pauses need 2.85 s, more than twice as much.
    plan.pauses = {{2, {ToolKind::shears, 1}},
                   {3, {ToolKind::gardener, kInf}},
                   {4, {ToolKind::axe, 9}},
                   {5, {ToolKind::shovel, kInf}},
                   {6, {ToolKind::shears, 5}}};
    const Pace p = pace({.targetSeconds = 4.2}, plan);
    EXPECT_EQ(p.toolScale, 0.5);
    // Gardener 0.4 and shovel 0.3 come first, then the axe 0.325 and the heavier shears 0.2 fit; the
    // lightest shears would pass the budget.
    EXPECT_EQ(p.pauses, (std::set<int64_t>{3, 5, 4, 6}));
    EXPECT_EQ(p.toolFrames, 12 + 9 + 10 + 6);
}

TEST(FrameTimes, FractionalDaysCarryTheirShare) {
    TimeLapsePlan plan = planOf(6);
    const FrameTimes t = frameTimes({.cyclesPerSecond = 4}, plan);
    std::vector<int64_t> lengths;
    int64_t before = t.ends.at(1);
    for (int64_t s = 2; s <= 7; ++s) {
        lengths.push_back(t.ends.at(s) - before);
        before = t.ends.at(s);
    }
    EXPECT_EQ(t.ends.at(1), 12);
    EXPECT_EQ(lengths, (std::vector<int64_t>{7, 8, 7, 8, 7, 8}));
    EXPECT_EQ(t.total, 12 + 45 + 36);
}

TEST(FrameTimes, LengthShownBeforeAFilmIsTheFilmsLength) {
    for (const double cps : {2.5, 4.0, 0.7, 3.3, 300.0}) {
        SCOPED_TRACE(cps);
        const TimeLapseOptions options{.cyclesPerSecond = cps};
        const FrameTimes t = frameTimes(options, planOf(97));
        EXPECT_DOUBLE_EQ(seconds(97, options), double(t.total) / 30);
    }
}

TEST(FrameTimes, CutsPausesAndGaps) {
    TimeLapsePlan plan;
    plan.files = {file(1), file(2), file(3, HistoryKind::beforeCut), file(4, HistoryKind::afterCut),
                  file(5), file(9)};
    plan.cuts = 1;
    plan.cycles = 2 + 3;
    plan.spans = {{9, 4}};
    plan.pauses = {{4, {ToolKind::axe, 3}}, {5, {ToolKind::shovel, kInf}}};
    const FrameTimes t = frameTimes({}, plan);
    EXPECT_EQ(t.ends.at(1), 12);
    EXPECT_EQ(t.ends.at(2), 24);
    EXPECT_EQ(t.ends.at(3), 24);            // the state before a cut takes no frames
    EXPECT_EQ(t.ends.at(4), 24 + 6 + 20);   // the cut and the axe
    EXPECT_EQ(t.ends.at(5), 50 + 12 + 18);  // a day and the shovel
    EXPECT_EQ(t.ends.at(9), 80 + 48);       // four days in one record
    EXPECT_EQ(t.total, 128 + 36);
    ASSERT_EQ(t.pauses.size(), 2u);
    EXPECT_EQ(t.pauses[0], (FrameTimes::PauseFrames{4, "accetta", 20}));
    EXPECT_EQ(t.pauses[1], (FrameTimes::PauseFrames{5, "pala", 18}));
}

TEST(FrameTimes, ADayBelowOneFrameEndsWithTheStateBeforeAndShowsNoPause) {
    TimeLapsePlan plan = planOf(2);
    plan.pauses = {{2, {ToolKind::shovel, kInf}}};
    const FrameTimes t = frameTimes({.cyclesPerSecond = 60}, plan);  // half a frame a day
    EXPECT_EQ(t.ends.at(2), t.ends.at(1));
    EXPECT_TRUE(t.pauses.empty());
    EXPECT_EQ(t.ends.at(3), t.ends.at(1) + 1);
}

TEST(FrameTimes, APlanWithoutFilesIsTheEndHold) {
    const FrameTimes t = frameTimes({.targetSeconds = 5}, TimeLapsePlan{});
    EXPECT_EQ(t.total, 36);
    EXPECT_TRUE(t.ends.empty());
    EXPECT_TRUE(t.pauses.empty());
    EXPECT_EQ(t.seconds, 5);
}

// A plan of one plant that reaches 50 points left and right of its base and 200 up.
TimeLapsePlan framedPlan(Point first) {
    TimeLapsePlan p;
    p.rel = Rect{-50, -30, 100, 230};
    p.box = Rect{first.x - 50, first.y - 30, 100, 230};
    p.widest = {100, 0};
    p.firstBase = first;
    p.lastBase = {first.x + 300, first.y};
    p.screen = {1920, 1080};
    return p;
}

TEST(Framing, HoldsThePlantStillAwayFromTheEdges) {
    const Framing f = framing({.format = TimeLapseOptions::Format::square}, framedPlan({20, 200}));
    ASSERT_TRUE(f.base);
    EXPECT_EQ(f.base->x, 150);  // 100 points of desktop to the left of the plant's reach
    EXPECT_EQ(f.base->y, 200);
    EXPECT_EQ(f.shift, (Shift{130, 0}));
    EXPECT_EQ(f.screen.width, 400);

    const Framing atLast =
        framing({.format = TimeLapseOptions::Format::square, .atCurrentPlace = true}, framedPlan({20, 200}));
    EXPECT_EQ(atLast.base->x, 320);
    const Framing moving = framing({.still = false}, framedPlan({20, 200}));
    EXPECT_FALSE(moving.base);
    EXPECT_EQ(moving.shift, Shift{});
    EXPECT_EQ(moving.screen, (Size{1920, 1080}));
}

TEST(Framing, FitsTheFrameAspectThenZoomAndOffset) {
    const TimeLapsePlan plan = framedPlan({500, 200});
    const Framing f = framing({.still = false, .margin = 0}, plan);
    // A tall box in a tall frame: the frame's width fits 9/16 of its height.
    EXPECT_NEAR(f.fitted.width / f.fitted.height, 1080.0 / 1920, 1e-12);
    EXPECT_NEAR(f.view.x, f.fitted.x, 1e-9);
    EXPECT_NEAR(f.view.y, f.fitted.y, 1e-9);
    EXPECT_NEAR(f.view.width, f.fitted.width, 1e-9);
    EXPECT_NEAR(f.scale, 1080 / f.view.width, 1e-12);

    const Framing zero = framing({.still = false, .margin = 0, .zoom = 0}, plan);
    EXPECT_NEAR(zero.view.width, f.fitted.width / 0.05, 1e-9);
    const Framing left = framing({.still = false, .margin = 0, .offset = {-0.25, 0}}, plan);
    EXPECT_NEAR(left.view.x, f.view.x + 0.25 * f.view.width, 1e-9);  // the plant stands further left
}

TEST(Framing, SolidPlantsAreFramedBySide) {
    TimeLapsePlan plan = framedPlan({500, 200});
    plan.last = std::make_shared<const HistoryRecord>(
        HistoryRecord{.model = GrowthModel(Species::abete(), {500, 200}, 1, 1)});
    SolidExtent e;
    SolidExtent::Sample s;
    s.sup.fill(20);
    s.sup[0] = 200;  // far to the right when seen from yaw 0
    s.radius = 200;
    e.add(s, 500);
    plan.solid = e;
    const TimeLapseOptions fixed{.still = false, .margin = 0, .side = TimeLapseOptions::Side::fixed(0)};
    const TimeLapseOptions orbit{.still = false, .margin = 0, .side = TimeLapseOptions::Side::orbit()};
    EXPECT_NEAR(framing(fixed, plan).fitted.width, 220, 1e-9);  // 20 to the left, 200 to the right
    // Orbiting, the cylinder of radius 200 round the base.
    EXPECT_NEAR(framing(orbit, plan).fitted.width, 400, 1e-9);
    const TimeLapseOptions flat{
        .still = false, .margin = 0, .side = TimeLapseOptions::Side::orbit(), .flat2D = true};
    EXPECT_NEAR(framing(flat, plan).fitted.width,
                framing({.still = false, .margin = 0}, framedPlan({500, 200})).fitted.width, 1e-9);
}

}  // namespace
}  // namespace verdany::test
