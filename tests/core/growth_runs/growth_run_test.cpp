#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/decoding_error.h"
#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "support/sha256.h"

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

// A third run that is tended: watered and fed every 20 days and cut twice, at four and seven tenths of
// the horizon, in the live node nearest the middle of the list that may be cut.
Growth tended(const Species& species) {
    Growth run;
    GrowthModel m(species, kBase, kSeed, 1);
    LightField light = openField();
    for (int64_t day = 1; day <= kDays; ++day) {
        if (day % 20 == 0) {
            m.pour(true, 1);
            m.pour(false, 1);
        }
        if (day == kDays * 4 / 10 || day == kDays * 7 / 10) {
            const int64_t middle = static_cast<int64_t>(m.nodes.size()) / 2;
            for (int64_t offset = 0; offset < middle; ++offset) {
                const int64_t i = middle + offset;
                if (!m.nodes[static_cast<size_t>(i)].removed && !m.isProtected(i) && m.cut(i, 0.5) > 0) break;
            }
        }
        m.step(light);
    }
    if (auto fault = m.inconsistency()) run.faults.push_back(*fault);
    run.marks.push_back(text(m));
    run.cycle = m.cycle;
    run.alive = m.alive();
    return run;
}

// The SHA-256 of each species' JSON at the end of the straight and the tended run. A change of the code
// that alters growth changes these; only a deliberate change of the growth rules may update them.
struct Golden {
    const char* species;
    const char* straight;
    const char* tended;
};

#if VERDANY_GROWTH_DAYS == 1000
const Golden kGolden[] = {
    {"latifoglia", "265bbfb5debfc10b7a9a70ce604905fc6cab170c0791d2fa4059e636bbb3f376",
     "6eda301031baf5694c02c7c80fa63cfee898cca69bae3b41731dad42e752b1dc"},
    {"ficus", "7f7fb11a40d67b24dfed8f18c89766b9f27e71526a714717346467078a8e6607",
     "03c09e35264f33f15695cf09ecdafce9e7fb405e8ca0104b6acc7d7f67204f3c"},
    {"edera", "86050ca827d0d8406da904aa78a77fc8f68e036d98ac9eb4a159567b9f0454a6",
     "a0a7bdcc744d17680754d660ee50e7c529ee3649648b903ac1727cb5bfee3c04"},
    {"prunus", "c705a63b91d3c157d91ebb2f5c87c94d572d4c134dc439540519443d3b501dec",
     "2c5e4ef72a599edd0f7b791373f15538eeaa99b66ebb1ed90ec31500ee533c1d"},
    {"abete", "a8370685643f665b8d74ee3098aecad6131472b416a73c7618617ef6e45369d0",
     "a29d2e648722e6ff9e28bed2c0bf2afb61abb286fdd8a13ecc275a7f5d951a94"},
    {"bonsai", "eb7ed1d0599a955c51a0fd6fe681648ea9fe3c18a4a26d8c807f32557b324454",
     "ffe52fd17a78f27bf0328d656272139caf3a8e156901fdd35ba95d1f4b5833ef"},
    {"bonsai-b", "6cd7da7c2e716e65c4ee3310734e1c87a918cbd27495915e4f4fbb0f08cfec32",
     "d4ae15ca3ccbc26f72b0a228fd468706e5f15ca3a9a06b6422edc22edd55c714"},
    {"latifogliaB", "8dd415bd4609d33eb3b7b05c8de5dd8664547b4a1d6e104e148835ae423ff6cb",
     "66f0c31540fba5702b81b127e00e40a337fb226e1a88f9a3108b7fe19b8e0a2b"},
    {"yucca", "e67163ba12091d878c8daffba78c8119a3ad78dfc94f2e6d6624db41316b66a0",
     "5e55f5b58fb94d77d5ba004b77ad3d44992a9b7c50673c05c5180cff7257467e"},
};
#elif VERDANY_GROWTH_DAYS == 40
const Golden kGolden[] = {
    {"latifoglia", "585278ed56ed752f0ff43570f3b671e4cc69a1d86188060ba6e35f90a55241ca",
     "15398587a374f7f8674b197bd4247eb852e6c98fbd5ce21ed1dc1dcc9b200f1c"},
    {"ficus", "a779224fe836b866d52e2bcd3e5f6a825f793969919b4566ea2aed6851d5de65",
     "cb022191588869d8abb64f3e16204b714ddde588a46da5efb1a05eefeb0c2d40"},
    {"edera", "da244dc6f83a6a30f54dab0eb2866be22efdcc6f1f2e763c1b620339aec8f625",
     "e6fce0e52cbd483e7782abeda5ec237111e6f2c5ced350895ad83295f6a72ffe"},
    {"prunus", "c1ba27d806fab39a8733899f29499462d87517f1b908429018fc4106bc0cc914",
     "74118cefa198e915134a43e3c62715db1c7db95d326017ea6ca48656394391ab"},
    {"abete", "68aa3a7ca9840a77f5b7c970620a78ca7160c44fb82cd4cbc6479c51042510c6",
     "2bb180ced0e5ad3c55b3f62eea76070c459e846f2c39ef06fd6c0fe2ba1cd39b"},
    {"bonsai", "3b1093856deb7d82dcbbb244e895383ff046f3158b489f57d95ed67c3679cd3a",
     "399a4d3f3f02e8f15c633845a0c5f1c6a9f15ec7ea27774ee95bb7a02b462df0"},
    {"bonsai-b", "5366efa34eb0d08254535f53ea9bcd3812935886fda81009d6ed10a00c45d4fd",
     "02b90608cf091b53e4f8de2817b8475601c126af92d0e88d494293112bdbf797"},
    {"latifogliaB", "a53ff418bdb2088d460a42df5cd22e85dc1ecc2d37f72bb0d30d2eb1536661b1",
     "2d3342f6d4bf6382e717221d380a37541790e882e6d8349735bf3f7bea352b79"},
    {"yucca", "960d01ddf547fe57a5d5d3ddc7fa62e90e629774d5dc20cfa160d33ad0072fbd",
     "bcd8cc874f48749480f4214a72544021e9995f5b8ac6b00c0ff5b8f2f08bab91"},
};
#else
const Golden kGolden[] = {{"", "", ""}};
#endif

const Golden* golden(const std::string& species) {
    for (const Golden& g : kGolden)
        if (species == g.species) return &g;
    return nullptr;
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
    auto third = std::async(std::launch::async, [&] { return tended(*species); });
    const Growth a = straight(*species);
    const Growth b = second.get();
    const Growth c = third.get();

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

    EXPECT_EQ(c.faults, std::vector<std::string>{});
    ASSERT_EQ(c.marks.size(), 1u);
    const Golden* pinned = golden(GetParam());
    ASSERT_TRUE(pinned) << "no pinned state for " << kDays << " days";
    EXPECT_EQ(test::sha256Hex(a.marks[2]), pinned->straight) << "grown straight " << kDays << " days";
    EXPECT_EQ(test::sha256Hex(c.marks[0]), pinned->tended) << "tended " << kDays << " days";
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
