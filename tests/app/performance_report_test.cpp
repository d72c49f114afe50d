/*
 * Checks performanceReport, which takes the figures of one tick, the clock left by the tick before
 * and a quiet flag, and returns the lines to log with the clock for the next tick. It keeps no
 * state of its own, so a series of ticks works only if the caller passes each returned clock on.
 * The first tests fix the wording and the rounding, the last two when a tick stays silent.
 */
#include <gtest/gtest.h>

#include "app/performance_report.h"

namespace verdany {
namespace {

// The graphics time grows with the frames, so the average stays at 1.50 ms. Process memory is
// counted in units of 1048576 bytes and gives 300, while the graphics figures are divided by a
// million and rounded: 42'400'000 gives 42 and 2'600'000 gives 3.
ReportFigures twoPlants(double now, int64_t frames) {
    return {.now = now,
            .plants = 2,
            .frames = frames,
            .gpuMs = frames * 1.5,
            .memoryBytes = int64_t{300} * 1048576,
            .gpuBytes = 42'400'000,
            .speed = "Naturale: 1 ciclo ogni 4 ore",
            .perPlant = {{.label = "Ficus 1", .buffers = 3'200'000, .full = 2'600'000, .texture = 8'300'000},
                         {.label = "Nonna", .buffers = 400'000, .full = 0, .texture = 0}}};
}

const char* const kTwoPlantLine =
    "memoria per pianta (MB): Ficus 1: buffer 3 (interi 3), scena 8; Nonna: buffer 0 (interi 0), scena 0";

TEST(PerformanceReportTest, TheLinesCarryTheFiguresAsGiven) {
    ReportOutcome outcome = performanceReport(twoPlants(1000, 60), {}, false);
    ASSERT_EQ(outcome.lines.size(), 2u);
    // 60 frames of 1.5 ms are 90 ms, which over the 30 s of the tick make 3.0 ms/s.
    EXPECT_EQ(outcome.lines[0],
              "misura 30 s: 2 piante, 60 fotogrammi, scheda grafica 1.50 ms per fotogramma (3.0 ms/s), "
              "memoria 300 MB (scheda grafica 42 MB), Naturale: 1 ciclo ogni 4 ore");
    EXPECT_EQ(outcome.lines[1], kTwoPlantLine);
    EXPECT_EQ(outcome.clock.lastTime, 1000);
    EXPECT_TRUE(outcome.clock.lastWritten);
}

TEST(PerformanceReportTest, NoPlantsNoFramesAndAnUnreadableFootprint) {
    // Figures left at their defaults: the memory prints as -1, zero frames give an average of 0.00
    // rather than a division by zero, and the plant line ends after its colon.
    const ReportOutcome outcome = performanceReport({.now = 5, .speed = "Tempo fermo"}, {}, false);
    ASSERT_EQ(outcome.lines.size(), 2u);
    EXPECT_EQ(outcome.lines[0],
              "misura 30 s: 0 piante, 0 fotogrammi, scheda grafica 0.00 ms per fotogramma (0.0 ms/s), "
              "memoria -1 MB (scheda grafica 0 MB), Tempo fermo");
    EXPECT_EQ(outcome.lines[1], "memoria per pianta (MB): ");
}

TEST(PerformanceReportTest, QuietTicksStaySilentUntilFramesComeOrHalfAnHourPasses) {
    struct Case {
        const char* name;
        ReportClock clock;
        double now;
        int64_t frames;
        bool quiet;
        size_t lines;  // 0: silent, 1: the summary, 2: with the per-plant line
    };
    // The half hour is 1800 s and includes its end: after a report at 1000 the tick at 2799 is
    // silent and the one at 2800 writes. Frames after a written tick bring the summary alone;
    // after a silent tick or at the start they bring both lines.
    const Case cases[] = {
        {"quiet, nothing drawn, soon after a report", {1000, true}, 1030, 0, true, 0},
        {"quiet, nothing drawn, after a silent tick", {1000, false}, 2799, 0, true, 0},
        {"quiet, nothing drawn, half an hour on", {1000, true}, 2800, 0, true, 2},
        {"quiet, frames after a written tick", {1000, true}, 1030, 12, true, 1},
        {"quiet, frames after a silent tick", {1000, false}, 1060, 12, true, 2},
        {"quiet, frames half an hour on", {1000, true}, 2800, 12, true, 2},
        {"quiet, the first tick after start", {}, 30, 12, true, 2},
        {"asked for, nothing drawn", {1000, true}, 1030, 0, false, 2},
    };
    for (const Case& c : cases) {
        const ReportOutcome outcome = performanceReport(twoPlants(c.now, c.frames), c.clock, c.quiet);
        EXPECT_EQ(outcome.lines.size(), c.lines) << c.name;
        if (c.lines == 0) {
            // A silent tick keeps the time of the last report, so the half hour runs from that
            // report and not from the silence.
            EXPECT_EQ(outcome.clock.lastTime, c.clock.lastTime) << c.name;
            EXPECT_FALSE(outcome.clock.lastWritten) << c.name;
        } else {
            EXPECT_EQ(outcome.clock.lastTime, c.now) << c.name;
            EXPECT_TRUE(outcome.clock.lastWritten) << c.name;
        }
    }
}

TEST(PerformanceReportTest, TheTickAfterASilentOneWritesBothLines) {
    ReportClock clock;
    clock = performanceReport(twoPlants(30, 5), clock, true).clock;
    // Takes the clock of the written tick at 30; its own clock then goes to the tick at 90, where
    // 7 frames end the silence.
    const ReportOutcome silent = performanceReport(twoPlants(60, 0), clock, true);
    EXPECT_TRUE(silent.lines.empty());
    const ReportOutcome next = performanceReport(twoPlants(90, 7), silent.clock, true);
    ASSERT_EQ(next.lines.size(), 2u);
    EXPECT_EQ(next.lines[1], kTwoPlantLine);
}

}  // namespace
}  // namespace verdany
