#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "core/decoding_error.h"
#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"

// The sanitized suite runs these over a short horizon; the optimized build of the same test runs
// the full thousand days.
#ifndef VERDANY_GROWTH_DAYS
#define VERDANY_GROWTH_DAYS 40
#define VERDANY_GROWTH_SUITE BudSpeciesShortRun
#endif

namespace verdany {
namespace {

constexpr int64_t kDays = VERDANY_GROWTH_DAYS;
constexpr uint64_t kSeed = 2024;
constexpr Point kBase{600, 40};

// Light from everywhere over a screen-sized window: no icons, no other plants.
LightField openField() {
    return LightField({1200, 900}, 8);
}

std::string text(const GrowthModel& m) {
    return m.encode().dump();
}

// The JSON of a model at three marks along the way: three and six tenths of the horizon, and its end.
struct Growth {
    std::vector<std::string> marks;
    std::vector<std::string> faults;
    int64_t cycle = 0;
    int64_t alive = 0;
};

const int64_t kMarks[] = {kDays * 3 / 10, kDays * 6 / 10, kDays};

// One run straight through from the seed, checking consistency every twentieth of the way.
Growth straight(const Species& species) {
    Growth run;
    GrowthModel m(species, kBase, kSeed, 1);
    LightField light = openField();
    size_t mark = 0;
    const int64_t every = std::max<int64_t>(kDays / 20, 1);
    for (int64_t day = 1; day <= kDays; ++day) {
        m.step(light);
        if (day % every == 0 || day == kDays)
            if (auto fault = m.inconsistency())
                run.faults.push_back("day " + std::to_string(day) + ": " + *fault);
        if (day == kMarks[mark]) {
            run.marks.push_back(text(m));
            ++mark;
        }
    }
    run.cycle = m.cycle;
    run.alive = m.alive();
    return run;
}

// A second run from the same seed that is stored at the first mark and goes on from its stored form.
Growth stored(const Species& species) {
    Growth run;
    std::optional<GrowthModel> m(std::in_place, species, kBase, kSeed, 1.0);
    LightField light = openField();
    size_t mark = 0;
    for (int64_t day = 1; day <= kDays; ++day) {
        m->step(light);
        if (day != kMarks[mark]) continue;
        run.marks.push_back(text(*m));
        if (mark++ == 0) {
            try {
                m.emplace(GrowthModel::decode(nlohmann::json::parse(run.marks.back())));
            } catch (const DecodingError& e) {
                run.faults.push_back(e.what());
                return run;
            }
            light = openField();
        }
    }
    run.cycle = m->cycle;
    run.alive = m->alive();
    return run;
}

// The cycles a pace gives over the horizon, with the step's own arithmetic.
int64_t cyclesAtPace(double pace) {
    double credit = 0;
    int64_t cycles = 0;
    for (int64_t day = 0; day < kDays; ++day)
        for (credit += std::max(pace, 0.0); credit >= 0.999999999; credit -= 1) ++cycles;
    return cycles;
}

class GrowthRunTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GrowthRunTest, GrowsConsistentlyAndOnTheSameWayAfterStoring) {
    const std::optional<Species> species = Species::preset(GetParam());
    ASSERT_TRUE(species);

    // Both runs at once: they share nothing but the read-only presets.
    auto second = std::async(std::launch::async, [&] { return stored(*species); });
    const Growth a = straight(*species);
    const Growth b = second.get();

    EXPECT_EQ(a.faults, std::vector<std::string>{});
    EXPECT_EQ(b.faults, std::vector<std::string>{});
    EXPECT_EQ(a.cycle, cyclesAtPace(species->pace));
    EXPECT_GT(a.alive, 20) << "the plant grew";
    ASSERT_EQ(a.marks.size(), 3u);
    ASSERT_EQ(b.marks.size(), 3u);
    EXPECT_TRUE(a.marks[0] == b.marks[0]) << "two runs from one seed agree at day " << kMarks[0];
    EXPECT_TRUE(a.marks[1] == b.marks[1])
        << "stored at day " << kMarks[0] << ", decoded and grown to day " << kMarks[1];
    EXPECT_TRUE(a.marks[2] == b.marks[2]) << "byte-identical at day " << kDays;
}

INSTANTIATE_TEST_SUITE_P(VERDANY_GROWTH_SUITE, GrowthRunTest,
                         ::testing::Values("latifoglia", "ficus", "edera", "prunus", "abete", "bonsai",
                                           "bonsai-b", "latifogliaB", "yucca"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace verdany
