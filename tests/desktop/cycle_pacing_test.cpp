// When the next growth cycle is due after the passages the plants show, and how early its work starts.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "desktop/cycle_pacing.h"

namespace verdany {
namespace {

// A clock whose passage ends at `start` + `seconds`: running(99, 4) ends at 103.
PlantClock running(double start, double seconds) {
    PlantClock clock;
    clock.start(start, seconds);
    return clock;
}

// A clock held at `progress`; it has no start, so its passage ends by itself only if it is already
// at 1.
PlantClock frozen(double progress) {
    PlantClock clock;
    clock.frozenProgress = progress;
    return clock;
}

TEST(CyclePacing, TheCycleIsDueWhenTheLastRunningPassageEnds) {
    struct Row {
        const char* name;
        std::vector<PlantClock> clocks;
        std::optional<double> end;
    };
    const double now = 100;
    // An end already past counts as now: 90 + 5 = 95 and 80 + 20 = 100 both give 100. Of the ends
    // 103, 100.5 and 95 the latest wins. A clock frozen at 0.5 will not end as time goes by, so
    // there is no due time at all, even though the other plant ends at 103.
    const std::vector<Row> rows = {
        {"no plants", {}, now},
        {"every passage ended", {running(90, 5), running(80, 20)}, now},
        {"at rest", {frozen(1), running(90, 5)}, now},
        {"the latest end of those running", {running(99, 4), running(99.5, 1), running(90, 5)}, 103},
        {"a passage not begun yet", {running(101, 2)}, 103},
        {"time held short of the end", {running(99, 4), frozen(0.5)}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(passagesEnd(row.clocks, now), row.end);
    }
}

TEST(CyclePacing, TheWorkStartsAHalfAgainOfTheLastWorkAheadAndNeverMuchMoreThanACycle) {
    struct Row {
        const char* name;
        double lastWork;
        double cycle;
        double lead;
    };
    // The lead is one and a half times the last work: 0.3 gives 0.45 and 0.4 gives 0.6. Work of 2
    // s would give 3 and is cut to 0.75 of the one-second cycle. A cycle of 0 means stopped time
    // and gives no lead, whatever the last work took.
    const std::vector<Row> rows = {
        {"no cycle yet", 0, 1, 0},
        {"a cycle a second", 0.3, 1, 0.45},
        {"work longer than the cycle", 2, 1, 0.75},
        {"natural speed", 0.4, 14400, 0.6},
        {"time stopped", 0.3, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(cycleLead(row.lastWork, row.cycle), row.lead);
    }
}

// The scene threads, and the history queue's buffers for snapshots, wait for the next cycle.
TEST(CyclePacing, WhatWaitsForTheNextCycleIsKeptOnlyWhileCyclesComeWithinSeconds) {
    struct Row {
        const char* name;
        double cycle;
        bool kept;
    };
    // The limit lies somewhere between 20 and 60 seconds. Zero is the edge case: it is the
    // smallest number here but means that no cycle is coming, so nothing is kept. Both functions
    // must agree on each row.
    const std::vector<Row> rows = {
        {"a cycle a second", 1, true},   {"the turbo", 3, true},          {"a cycle every 20 s", 20, true},
        {"a cycle a minute", 60, false}, {"natural speed", 14400, false}, {"time stopped", 0, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(keepSceneThreads(row.cycle), row.kept) << row.name;
        EXPECT_EQ(keepWritingBuffers(row.cycle), row.kept) << row.name;
    }
}

}  // namespace
}  // namespace verdany
