/*
 * Converts the index to JSON text and back, key by key, with a separate reader for pot entries.
 */
#include "store/plant_index.h"

#include "core/json_coding.h"

namespace verdany {

using json_coding::Object;

// Stands in the namespace of `PotEntry`, where argument-dependent lookup can find it for the
// elements of `pots`.
void read(const nlohmann::json& j, const std::string& path, PlantIndex::PotEntry& out) {
    Object o(j, path);
    o.required("id", out.id);
    o.required("kind", out.kind);
    o.required("x", out.x);
    o.required("y", out.y);
}

std::string PlantIndex::encode() const {
    // Keeps keys in insertion order, so equal indexes give equal bytes, which
    // `PlantStore::writeIndex` compares before replacing the spare copy.
    nlohmann::ordered_json j;
    j["version"] = version;
    j["desktop"] = desktop;
    if (selected) j["selected"] = *selected;
    j["nextNumber"] = nextNumber;
    // An explicit array makes an index without pots print `[]` rather than `null`.
    auto list = nlohmann::ordered_json::array();
    for (const PotEntry& pot : pots) {
        nlohmann::ordered_json entry;
        entry["id"] = pot.id;
        entry["kind"] = pot.kind;
        entry["x"] = pot.x;
        entry["y"] = pot.y;
        list.push_back(std::move(entry));
    }
    j["pots"] = std::move(list);
    j["nextPotID"] = nextPotID;
    return j.dump();
}

PlantIndex PlantIndex::decode(const nlohmann::json& json) {
    Object o(json, "");
    PlantIndex index;
    o.required("version", index.version);
    o.required("desktop", index.desktop);
    o.optional("selected", index.selected);
    o.required("nextNumber", index.nextNumber);
    o.required("pots", index.pots);
    o.required("nextPotID", index.nextPotID);
    return index;
}

}  // namespace verdany
