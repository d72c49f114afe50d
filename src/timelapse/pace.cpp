/*
 * Turns a plan and its options into frame counts, and tells how long a film without a target
 * length runs. pace() has two paths: without a target it takes the options' speeds as they are,
 * and with one it shares out the time in a fixed order, cuts first, then tool pauses, then growth
 * with whatever is left. Each step subtracts the rounded frames of the one before, so the steps
 * can't be reordered.
 */
#include "timelapse/pace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "timelapse/film_rounding.h"

namespace verdany {

namespace {

struct Candidate {
    int64_t seq = 0;
    ToolPause pause;
};

// The candidates in sequence order: the order the greedy choice keeps among equal weights.
std::vector<Candidate> candidates(const TimeLapseOptions& options, const TimeLapsePlan& plan) {
    std::vector<Candidate> list;
    if (!options.tools) return list;
    for (const auto& [seq, pause] : plan.pauses) list.push_back({seq, pause});
    return list;
}

// A weight that cannot be compared (NaN) sorts as the lightest, so that ordering stays well defined.
double comparable(double weight) {
    return std::isnan(weight) ? -std::numeric_limits<double>::infinity() : weight;
}

}  // namespace

double holdSeconds(ToolKind tool) {
    switch (tool) {
        case ToolKind::shears:
            return 0.4;
        case ToolKind::axe:
            return 0.65;
        case ToolKind::gardener:
            return 0.8;
        case ToolKind::shovel:
            return 0.6;
        case ToolKind::water:
        case ToolKind::feed:
            return 0;
    }
    return 0;
}

// Shears at scale 0.5 and 30 fps give 0.5 × 0.4 × 30 = 6 frames. Water and feed hold 0 seconds,
// yet still take one frame when shown.
int64_t holdFrames(ToolKind tool, double scale, int64_t fps) {
    return std::max<int64_t>(1, roundedFrames(scale * holdSeconds(tool) * double(fps)));
}

double seconds(int64_t days, const TimeLapseOptions& options) {
    const double perCycle = double(options.fps) / std::max(options.cyclesPerSecond, 0.01);
    // Beyond any real history the carry is counted in one step rather than day by day.
    constexpr int64_t kCountedDays = 10'000'000;
    if (days > kCountedDays)
        return double(options.holdStart() + roundedFrames(std::floor(double(days) * perCycle)) +
                      options.holdEnd()) /
               double(options.fps);
    double acc = 0;
    int64_t growth = 0;
    for (int64_t d = 0; d < days; ++d) {
        acc += perCycle;
        // At 30 fps and 7 cycles per second a day is worth about 4.286 frames: the first three
        // days add 4 each while the carry grows to 0.857, and the fourth reaches 5.143 and adds 5.
        const double whole = std::trunc(acc);
        growth += roundedFrames(whole);
        acc -= whole;
    }
    return double(options.holdStart() + growth + options.holdEnd()) / double(options.fps);
}

Pace pace(const TimeLapseOptions& options, const TimeLapsePlan& plan) {
    const std::vector<Candidate> all = candidates(options, plan);
    const double fps = double(options.fps);
    Pace p;

    if (!options.targetSeconds) {
        p.perCycle = fps / std::max(options.cyclesPerSecond, 0.01);
        p.perCut = std::max<int64_t>(1, roundedFrames(options.cutSeconds * fps));
        p.toolScale = 1;
        for (const Candidate& c : all) {
            p.pauses.insert(c.seq);
            p.toolFrames += std::max<int64_t>(1, roundedFrames(holdSeconds(c.pause.tool) * fps));
        }
        return p;
    }

    const double target = *options.targetSeconds;
    const int64_t holds = std::max<int64_t>(1, roundedFrames(options.holdStartSeconds * fps)) +
                          roundedFrames(options.holdEndSeconds * fps);
    // With a 30 s target, 10 cuts and cutSeconds 0.8, the third is 10 s and each cut may take 1 s,
    // so 0.8 stands; with 20 cuts each gets 0.5 s. The floor of one frame can push many cuts past
    // the third, and the budget then stops at 0.
    const double cut =
        plan.cuts > 0 ? std::min(options.cutSeconds, std::max(target / 3 / double(plan.cuts), 1 / fps)) : 0;
    p.perCut = std::max<int64_t>(1, roundedFrames(cut * fps));
    const int64_t cutFrames = plan.cuts * p.perCut;
    const double budget = std::max(target / 3 - double(cutFrames) / fps, 0.0);

    double need = 0;
    for (const Candidate& c : all) need += holdSeconds(c.pause.tool);
    std::vector<Candidate> shown;
    if (need <= budget) {
        p.toolScale = 1;
        shown = all;
    } else if (const double s = budget / need; s >= 0.5) {
        p.toolScale = s;
        shown = all;
    } else {
        p.toolScale = 0.5;
        std::vector<Candidate> byWeight = all;
        std::stable_sort(byWeight.begin(), byWeight.end(), [](const Candidate& a, const Candidate& b) {
            return comparable(a.pause.weight) > comparable(b.pause.weight);
        });
        double total = 0;
        for (const Candidate& c : byWeight) {
            const double hold = 0.5 * holdSeconds(c.pause.tool);
            // A pause that doesn't fit is passed over rather than ending the loop, since a
            // shorter, lighter one may still fit.
            if (total + hold > budget) continue;
            total += hold;
            shown.push_back(c);
        }
    }
    for (const Candidate& c : shown) {
        p.pauses.insert(c.seq);
        p.toolFrames += holdFrames(c.pause.tool, p.toolScale, options.fps);
    }
    // The half-second floor wins over the target, so a film crowded with holds and pauses can run
    // longer than asked.
    p.perCycle = plan.cycles > 0
                     ? std::max(target - double(holds) / fps - double(cutFrames + p.toolFrames) / fps, 0.5) *
                           fps / double(plan.cycles)
                     : 0;
    return p;
}

}  // namespace verdany
