#pragma once

#include <string>
#include <variant>

#include "core/species.h"
#include "pots/pot_kind.h"
#include "store/plant_state.h"

namespace verdany {

// A thing brought from a palette shelf into the garden: a pot kind, which becomes an empty pot or
// repots the plant it is dropped on; a sprout of a species, planted into an empty pot; or a plant set
// aside, which comes back onto the desktop. Carried in the hand or by a drag until it is placed.
struct Holding {
    std::variant<PotKind, Species, PlantState> value;

    static Holding pot(PotKind kind) { return {std::move(kind)}; }
    static Holding sprout(Species species) { return {std::move(species)}; }
    static Holding aside(PlantState state) { return {std::move(state)}; }

    // The payload of each case; none for the other cases.
    const PotKind* potKind() const { return std::get_if<PotKind>(&value); }
    const Species* species() const { return std::get_if<Species>(&value); }
    const PlantState* plantState() const { return std::get_if<PlantState>(&value); }

    // The same thing: the same case with the same id, whatever else the payloads hold.
    bool same(const Holding& other) const;
    // What the log says is in the hand, after "in mano: ".
    std::string handText() const;
};

// The localized name of a stored plant's built-in species, or its raw species id for one we do not know.
std::string storedSpeciesName(const PlantState& state);
// The name a stored plant shows: its own, else its species' name and its number.
std::string storedShownName(const PlantState& state);

}  // namespace verdany
