/*
 * Checks the pure calculations behind the debug panel: which popup item is selected, the slider
 * values, the line about the running cycle, the passage on leaving 3D and the days of thirst. Most
 * tests walk a table of named cases, and the name is printed on failure, so one run reports every
 * case that breaks. Two small builders make the clocks, running or held, that the live line and
 * the passage tests share. Infinite, NaN, zero and negative inputs appear throughout, since each
 * function must turn them into something that can be shown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "desktop/prefs.h"
#include "diagnostics/debug_panel_values.h"

namespace verdany {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::nan("");

// The fallback is an index into the offered values, not a value, and it is taken whenever no item
// is equal, even if another lies nearer. A size of 1.1 gives index 2 that way, while 2.0 is found
// at index 4. NaN equals nothing, itself included, so it always falls back.
TEST(DebugPanelValues, PopupsSelectTheEqualItemElseTheirFallback) {
    struct Case {
        const char* name;
        std::span<const double> offered;
        double value;
        int64_t fallback;
        int64_t selected;
    };
    const Case cases[] = {
        {"a stored size of 1.1 selects 1.25", Prefs::sizeOptions, 1.1, 2, 2},
        {"the size of 2", Prefs::sizeOptions, 2.0, 2, 4},
        {"a quota of 0.2 selects 0.5", Prefs::quotaOptions, 0.2, 2, 2},
        {"no quota", Prefs::quotaOptions, 0, 2, 0},
        {"a frame cap of 3 selects no cap", Prefs::fpsOptions, 3, 3, 3},
        {"a cap of 2", Prefs::fpsOptions, 2, 3, 1},
        {"a slow rhythm of 10 selects 12", Prefs::slowOptions, 10, 1, 1},
        {"48 steps", Prefs::slowOptions, 48, 1, 3},
        {"not a number", Prefs::slowOptions, nan, 1, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(offeredIndex(c.offered, c.value, c.fallback), c.selected) << c.name;
}

// Whole turns are dropped and negative angles wrap upwards: -90 degrees becomes 270 and 450
// becomes 90. Angles that are not finite show 0.
TEST(DebugPanelValues, TheSideSliderShowsDegreesFrom0To360) {
    struct Case {
        const char* name;
        double angle;
        double degrees;
    };
    const Case cases[] = {
        {"ahead", 0, 0},
        {"a quarter back", -pi / 2, 270},
        {"two and a quarter turns", 5 * pi / 2, 90},
        {"half a turn", pi, 180},
        {"minus half a turn", -pi, 180},
        {"many turns", 2000 * pi + pi / 2, 90},
        {"infinite", inf, 0},
        {"not a number", nan, 0},
    };
    // A thousand turns in radians carry rounding error, hence the tolerance.
    for (const Case& c : cases) EXPECT_NEAR(sideDegrees(c.angle), c.degrees, 1e-6) << c.name;
}

// Progress of this clock depends on the time passed in: (now - start) / duration.
PlantClock running(double start, double duration) {
    PlantClock clock;
    clock.cycleStart = start;
    clock.cycleDuration = duration;
    clock.frozenProgress.reset();
    return clock;
}

// The held progress stands in for elapsed time, so the start keeps its default and the tests can
// pass 0 as now.
PlantClock frozen(double at, double duration) {
    PlantClock clock;
    clock.cycleDuration = duration;
    clock.frozenProgress = at;
    return clock;
}

TEST(DebugPanelValues, TheLiveLineTellsThePassage) {
    struct Case {
        const char* name;
        PlantClock clock;
        double now;
        int64_t pending;
        const char* line;
    };
    // At 1030 a cycle of 120 s begun at 1000 has run 30 s, or 25 %; times outside the cycle are
    // held to 0 or 100 %. A running cycle whose length is zero, negative or infinite counts as
    // ended and shows 0 s. A held progress is taken as it is, so 0.5 stays 50 % even with no
    // length.
    const Case cases[] = {
        {"a quarter through", running(1000, 120), 1030, 0, "25 % di 120 s"},
        {"past its end", running(1000, 120), 2000, 0, "100 % di 120 s"},
        {"before its start", running(1000, 120), 900, 0, "0 % di 120 s"},
        {"held at 0.4", frozen(0.4, 120), 0, 0, "40 % di 120 s (in pausa)"},
        {"held at the end, a job pending", frozen(1, 120), 0, 1, "fermo (lavoro in corso…)"},
        {"held at the end", frozen(1, 120), 0, 0, "fermo"},
        {"a cycle of 0 s at its start", running(1000, 0), 1000, 0, "100 % di 0 s"},
        {"a cycle of 0 s after it", running(1000, 0), 1001, 0, "100 % di 0 s"},
        {"a cycle of 0 s held", frozen(0.5, 0), 0, 0, "50 % di 0 s (in pausa)"},
        {"a negative cycle", running(1000, -5), 1001, 0, "100 % di 0 s"},
        {"an endless cycle", running(1000, inf), 1001, 0, "100 % di 0 s"},
        {"a clock of no number", running(nan, 120), 1000, 0, "0 % di 120 s"},
    };
    for (const Case& c : cases) EXPECT_EQ(liveLine(c.clock, c.now, c.pending), c.line) << c.name;
}

TEST(DebugPanelValues, LeavingThreeDMorphsOnlyAnEndedPassageWithNoJobPending) {
    EXPECT_EQ(flatPassage(passageProgress(running(0, 0), 0), 0), Passage::morph(1.5));
    EXPECT_EQ(flatPassage(passageProgress(running(0, 0), 0), 1), Passage::keep());
    EXPECT_EQ(flatPassage(passageProgress(running(0, 100), 40), 0), Passage::keep());
    EXPECT_EQ(flatPassage(passageProgress(frozen(1, 100), 0), 0), Passage::morph(1.5));
    EXPECT_EQ(flatPassage(passageProgress(frozen(0, 100), 0), 0), Passage::keep());
    // With no usable duration the passage counts as ended, although a NaN start alone reads as 0 %
    // in the live line.
    EXPECT_EQ(flatPassage(passageProgress(running(nan, nan), 0), 0), Passage::morph(1.5));
}

TEST(DebugPanelValues, ThirstDaysAreAWholeNumberOrNone) {
    struct Case {
        const char* name;
        double thirst;
        double rise;
        std::optional<int64_t> days;
    };
    // Days are thirst / rise, rounded: 0.75 / 0.5 = 1.5 gives 2. No thirst is a real answer of 0,
    // but a rise that is not positive gives none even then. 1 / 1e-300 is far beyond int64_t, so
    // it must be turned away before conversion.
    const Case cases[] = {
        {"1.5 goes away from zero", 0.75, 0.5, 2},
        {"the model's own rise", 0.6, 0.12, 5},
        {"no thirst", 0, 0.12, 0},
        {"a rise of 0", 0.5, 0, std::nullopt},
        {"a rise of 0 and no thirst", 0, 0, std::nullopt},
        {"a negative rise", 0.5, -0.1, std::nullopt},
        {"a rise of no number", 0.5, nan, std::nullopt},
        {"a rise too small for a count", 1, 1e-300, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(thirstDays(c.thirst, c.rise), c.days) << c.name;
}

TEST(DebugPanelValues, SlidersTakeOnlyFiniteValuesInTheirRange) {
    EXPECT_EQ(sliderValue(0.3, 0, 1), 0.3);
    EXPECT_EQ(sliderValue(9, 0.5, 8), 8);
    EXPECT_EQ(sliderValue(-1, 0, 0.6), 0);
    // Infinity goes to the lower bound like NaN, not to the upper one as plain clamping would do.
    EXPECT_EQ(sliderValue(inf, 0, 1), 0);
    EXPECT_EQ(sliderValue(nan, 0.5, 8), 0.5);
}

}  // namespace
}  // namespace verdany
