// The catalogue of the species shelf: its order, the species in trial and the ratings of a card.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/species_card.h"

namespace verdany {
namespace {

// Keeps the cards' order and any repeats, so comparing the result with a list of ids catches a
// moved, missing or doubled card.
std::vector<std::string> idsOf(const std::vector<SpeciesCard>& cards) {
    std::vector<std::string> ids;
    for (const SpeciesCard& card : cards) ids.push_back(card.species.id);
    return ids;
}

TEST(SpeciesCardTest, TheShelfOffersSixSpeciesAndADevelopmentBuildAllNine) {
    EXPECT_EQ(idsOf(SpeciesCard::all()),
              (std::vector<std::string>{Species::latifoglia().id, Species::bonsai().id, Species::ficus().id,
                                        Species::edera().id, Species::prunus().id, Species::abete().id}));
    // The development list begins with the same six in the same order and appends the three in
    // trial, so places on the ordinary shelf do not shift.
    EXPECT_EQ(
        idsOf(SpeciesCard::all({.development = true})),
        (std::vector<std::string>{Species::latifoglia().id, Species::bonsai().id, Species::ficus().id,
                                  Species::edera().id, Species::prunus().id, Species::abete().id,
                                  Species::bonsaiB().id, Species::latifogliaB().id, Species::yucca().id}));
    // Compared as sets, so the order in which the three are named here does not matter.
    EXPECT_EQ(SpeciesCard::inTrial(),
              (std::set<std::string>{Species::yucca().id, Species::bonsaiB().id, Species::latifogliaB().id}));
}

TEST(SpeciesCardTest, ACardRatesGrowthWaterFertilizerAndRootsInThatOrder) {
    const std::vector<SpeciesCard> cards = SpeciesCard::all();
    auto ivy = std::find_if(cards.begin(), cards.end(),
                            [](const SpeciesCard& card) { return card.species.id == Species::edera().id; });
    // Ends the test if the ivy is not on the shelf, since the next line dereferences the iterator.
    ASSERT_NE(ivy, cards.end());
    const auto ratings = ivy->ratings();
    // Ratings in halves are exact in binary, so they can be compared without a tolerance.
    EXPECT_EQ(ratings[0], (ShelfRating{"Crescita:", 4.5}));
    EXPECT_EQ(ratings[1], (ShelfRating{"Acqua:", 3.0}));
    EXPECT_EQ(ratings[2], (ShelfRating{"Concime:", 4.5}));
    EXPECT_EQ(ratings[3], (ShelfRating{"Radici:", 4.0}));
}

}  // namespace
}  // namespace verdany
