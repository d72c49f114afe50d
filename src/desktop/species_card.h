#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include "core/species.h"
#include "desktop/shelf_rating.h"

namespace verdany {

// Which species the shelf offers.
struct CatalogOptions {
    // A development build offers the species still being tested too.
    bool development = false;
};

// A species offered on the species shelf, with the four ratings its card shows.
struct SpeciesCard {
    Species species;
    double growth = 0;
    double water = 0;
    double nutrients = 0;
    double roots = 0;

    // The cards of the shelf in catalogue order, those of species in trial left out unless asked for.
    static std::vector<SpeciesCard> all(const CatalogOptions& options = {});
    // The ids of the species still being tested.
    static const std::set<std::string>& inTrial();

    // "Crescita:", "Acqua:", "Concime:" and "Radici:", localized, with their levels.
    std::array<ShelfRating, 4> ratings() const;

private:
    // Every card, trials included, built once.
    static const std::vector<SpeciesCard>& catalog();
};

}  // namespace verdany
