/*
 * Checks how a pot's capacity becomes a level between 0.5 and 4, judged against the other pots of
 * a catalogue. The first test feeds small hand-made catalogues through `capacityLevel`, so a row
 * can isolate one rule of the scale or of the tie-break between materials. The second rates the
 * pots of `PotKind::all()` through `Palette::capacityLevel`.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palette/capacity_level.h"
#include "palette/palette.h"

namespace verdany {
namespace {

PotKind pot(const char* id, double width, double capacity, PotMaterial material = PotMaterial::terracotta) {
    PotKind kind;
    kind.id = id;
    kind.width = width;
    kind.capacity = capacity;
    kind.material = material;
    return kind;
}

constexpr PotMaterial plastic = PotMaterial::plastica;

struct Case {
    const char* name;
    std::vector<PotKind> catalogue;
    std::vector<double> levels;  // one per kind, in catalogue order
};

TEST(CapacityLevel, RatesEachPotOfTheCatalogue) {
    // The middle of 1, 10 and 100 lies halfway on a log scale: 0.5 + 3.5 × 0.5 = 2.25, shown as
    // 2.5.
    const std::vector<Case> cases{
        {"all equal: every pot rates 4", {pot("a", 50, 3), pot("b", 80, 3), pot("c", 120, 3)}, {4, 4, 4}},
        {"smallest 0.5, largest 4, between on a log scale",
         {pot("a", 50, 1), pot("b", 80, 10), pot("c", 120, 100)},
         {0.5, 2.5, 4}},
        {"one width, two materials, same level: the larger shows half a step more",
         {pot("small", 50, 1), pot("tp", 80, 10, plastic), pot("tt", 80, 10.5), pot("big", 120, 100)},
         {0.5, 2.5, 3, 4}},
        {"both at 4: the smaller shows 3.5",
         {pot("small", 50, 1), pot("lp", 120, 99, plastic), pot("lt", 120, 100)},
         {0.5, 3.5, 4}},
        {"equal capacities in two materials keep their level",
         {pot("small", 50, 1), pot("mp", 80, 10, plastic), pot("mt", 80, 10)},
         {0.5, 4, 4}},
        {"same width, same material: no tie-break",
         {pot("a", 50, 1), pot("b", 80, 10), pot("c", 80, 10.5)},
         {0.5, 4, 4}},
        {"different levels at one width stay as they are",
         {pot("a", 50, 1), pot("bp", 80, 4, plastic), pot("bt", 80, 100)},
         {0.5, 1.5, 4}},
    };
    for (const Case& c : cases) {
        // Exact comparison works because halves have exact binary values. `levels` needs an entry
        // for each kind, since both are read with `i`.
        for (size_t i = 0; i < c.catalogue.size(); ++i)
            EXPECT_EQ(capacityLevel(c.catalogue[i], c.catalogue), c.levels[i])
                << c.name << ", " << c.catalogue[i].id;
    }
}

TEST(CapacityLevel, EachSizeOfTheShelfShowsItsTwoMaterialsApart) {
    std::vector<double> levels;
    for (const PotKind& kind : PotKind::all()) levels.push_back(Palette::capacityLevel(kind));
    // Plastic small, medium, large, then terracotta: each terracotta pot holds a little more.
    EXPECT_EQ(levels, (std::vector<double>{0.5, 2.5, 3.5, 1, 3, 4}));
    // With an empty catalogue there is no range to divide by, and the answer is the top level.
    EXPECT_EQ(capacityLevel(pot("x", 10, 5), {}), 4) << "no catalogue: nothing to compare with";
}

}  // namespace
}  // namespace verdany
