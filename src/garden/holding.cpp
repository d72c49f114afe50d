/*
 * Compares and names a carried thing through its variant: the case together with the payload's id
 * makes its identity, and the case picks the wording.
 */
#include "garden/holding.h"

#include "platform/localization.h"

namespace verdany {
namespace {

// The id that tells two holdings of the same case apart.
const std::string& idOf(const Holding& holding) {
    // The explicit reference return type avoids copying the id; the reference lives as long as the
    // holding.
    return std::visit([](const auto& payload) -> const std::string& { return payload.id; }, holding.value);
}

}  // namespace

bool Holding::same(const Holding& other) const {
    // Equal ids under different cases are different things.
    return value.index() == other.value.index() && idOf(*this) == idOf(other);
}

std::string Holding::handText() const {
    if (const PotKind* kind = potKind()) return "vaso " + kind->name;
    if (const Species* s = species()) return "germoglio di " + s->name;
    // Only the plant case remains here, so the pointer is not null.
    return storedShownName(*plantState()) + ", messa da parte";
}

std::string storedSpeciesName(const PlantState& state) {
    if (const std::optional<Species> species = Species::preset(state.species))
        return localized(species->name);
    return state.species;
}

std::string storedShownName(const PlantState& state) {
    return state.name ? *state.name : storedSpeciesName(state) + " " + std::to_string(state.number);
}

}  // namespace verdany
