/*
 * Holds the fixed table of species cards and filters it for the shelf. `all` copies the table in
 * order and skips the ids in `inTrial` unless the options ask for a development catalogue, while
 * `ratings` pairs a card's four numbers with their labels.
 */
#include "desktop/species_card.h"

#include "platform/localization.h"

namespace verdany {

const std::vector<SpeciesCard>& SpeciesCard::catalog() {
    // The braces fill the fields in declaration order, so the last row reads growth 4.5, water
    // 3.0, nutrients 4.0, roots 2.5.
    static const std::vector<SpeciesCard> cards{
        {Species::latifoglia(), 3.0, 4.5, 3.0, 4.5}, {Species::bonsai(), 2.5, 4.5, 2.5, 4.0},
        {Species::ficus(), 4.0, 3.5, 4.0, 3.0},      {Species::edera(), 4.5, 3.0, 4.5, 4.0},
        {Species::prunus(), 2.5, 3.5, 3.5, 3.5},     {Species::abete(), 3.0, 4.0, 3.0, 3.5},
        {Species::bonsaiB(), 2.5, 4.0, 2.0, 4.0},    {Species::latifogliaB(), 3.0, 4.5, 3.0, 3.5},
        {Species::yucca(), 4.5, 3.0, 4.0, 2.5},
    };
    return cards;
}

const std::set<std::string>& SpeciesCard::inTrial() {
    static const std::set<std::string> ids{Species::yucca().id, Species::bonsaiB().id,
                                           Species::latifogliaB().id};
    return ids;
}

std::vector<SpeciesCard> SpeciesCard::all(const CatalogOptions& options) {
    std::vector<SpeciesCard> cards;
    for (const SpeciesCard& card : catalog()) {
        if (options.development || !inTrial().contains(card.species.id)) cards.push_back(card);
    }
    return cards;
}

std::array<ShelfRating, 4> SpeciesCard::ratings() const {
    return {ShelfRating{localized("Crescita:"), growth}, ShelfRating{localized("Acqua:"), water},
            ShelfRating{localized("Concime:"), nutrients}, ShelfRating{localized("Radici:"), roots}};
}

}  // namespace verdany
