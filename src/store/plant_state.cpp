/*
 * Converts a plant's summary to JSON text and back, keeping an absent optional distinct from one
 * that holds false or zero.
 */
#include "store/plant_state.h"

#include "core/json_coding.h"

namespace verdany {

std::string PlantState::encode() const {
    nlohmann::ordered_json j;
    j["version"] = version;
    j["id"] = id;
    j["number"] = number;
    if (name) j["name"] = *name;
    j["species"] = species;
    j["cycle"] = cycle;
    // With `cycle` 9, absent days make `day()` give 9 / 2 = 4, while a stored 0 gives 0.
    if (days) j["days"] = *days;
    j["pot"] = pot;
    // Tests presence, not value: a `potless` of false is still written.
    if (potless) j["potless"] = *potless;
    j["onDesktop"] = onDesktop;
    j["created"] = created;
    if (asideSince) j["asideSince"] = *asideSince;
    if (gift) j["gift"] = *gift;
    return j.dump();
}

// Checks neither the version's range nor the id; `PlantStore::readStateFile` refuses newer
// versions beforehand and compares the id afterwards.
PlantState PlantState::decode(const nlohmann::json& json) {
    json_coding::Object o(json, "");
    PlantState state;
    o.required("version", state.version);
    o.required("id", state.id);
    o.required("number", state.number);
    o.optional("name", state.name);
    o.required("species", state.species);
    o.required("cycle", state.cycle);
    o.optional("days", state.days);
    o.required("pot", state.pot);
    o.optional("potless", state.potless);
    o.required("onDesktop", state.onDesktop);
    o.required("created", state.created);
    o.optional("asideSince", state.asideSince);
    o.optional("gift", state.gift);
    return state;
}

}  // namespace verdany
