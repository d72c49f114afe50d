// The members of a model that the data-history export reads, from the structs or from a tree.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "diagnostics/storia_dati.h"

namespace verdany {

using JSON = StoriaDati::JSON;

namespace {

// An integer of the kind the JSON parser gives its text: unsigned from zero on.
JSON whole(int64_t x) {
    return x >= 0 ? JSON(uint64_t(x)) : JSON(x);
}

JSON point(Point p) {
    return JSON::array({p.x, p.y});
}

// A record's text holds every real with a fraction or an exponent; a stored model read straight from it
// holds none of the integers or nulls that rounding or a non-finite value would have left in a tree.
JSON nodeView(const Node& node) {
    return JSON::object({{"id", whole(node.id)},
                         {"leafUntil", whole(node.leafUntil)},
                         {"pos", point(node.pos)},
                         {"removed", node.removed},
                         {"stub", node.stub},
                         {"width", node.width}});
}

JSON eventView(const GrowthEvent& event) {
    JSON out = JSON::object({{"cycle", whole(event.cycle)}, {"kind", event.kind.rawValue}});
    if (event.node) out["node"] = whole(*event.node);
    if (event.value) out["value"] = *event.value;
    return out;
}

constexpr std::array<std::string_view, 5> kWholeMembers{"base", "dead", "events", "potBroken", "viewAngle"};
constexpr std::array<std::string_view, 4> kCareMembers{"automatic", "nutrients", "thirst", "water"};
constexpr std::array<std::string_view, 6> kNodeMembers{"id", "leafUntil", "pos", "removed", "stub", "width"};

// The listed members of an object that it has.
template <size_t N>
JSON picked(const JSON& object, const std::array<std::string_view, N>& keys) {
    JSON out = JSON::object();
    for (const std::string_view key : keys)
        if (const auto found = object.find(key); found != object.end()) out[std::string(key)] = *found;
    return out;
}

}  // namespace

JSON StoriaDati::view(const GrowthModel& stored) {
    JSON out = JSON::object();
    out["base"] = point(stored.base);
    out["care"] = JSON::object({{"automatic", stored.care.automatic},
                                {"nutrients", stored.care.nutrients},
                                {"thirst", stored.care.thirst},
                                {"water", stored.care.water}});
    out["dead"] = stored.dead;
    JSON events = JSON::array();
    events.get_ref<JSON::array_t&>().reserve(stored.events.size());
    for (const GrowthEvent& event : stored.events) events.push_back(eventView(event));
    out["events"] = std::move(events);
    JSON nodes = JSON::array();
    const NodeList& list = stored.nodes;
    nodes.get_ref<JSON::array_t&>().reserve(list.size());
    for (const Node& node : list) nodes.push_back(nodeView(node));
    out["nodes"] = std::move(nodes);
    out["potBroken"] = stored.potBroken;
    out["species"] = JSON::object({{"name", stored.species.name}});
    // The stored form leaves a zero angle out.
    if (stored.viewAngle != 0) out["viewAngle"] = stored.viewAngle;
    return out;
}

JSON StoriaDati::view(const JSON& model) {
    if (!model.is_object()) return model;
    JSON out = picked(model, kWholeMembers);
    if (const auto care = model.find("care"); care != model.end())
        out["care"] = care->is_object() ? picked(*care, kCareMembers) : *care;
    if (const auto species = model.find("species"); species != model.end())
        out["species"] =
            species->is_object() ? picked(*species, std::array<std::string_view, 1>{"name"}) : *species;
    if (const auto all = model.find("nodes"); all != model.end()) {
        if (nodes(model).empty()) {
            // Not a list of nodes, or an empty one: the measures read it as it stands.
            out["nodes"] = *all;
        } else {
            JSON list = JSON::array();
            for (const JSON& node : nodes(model)) list.push_back(picked(node, kNodeMembers));
            out["nodes"] = std::move(list);
        }
    }
    return out;
}

}  // namespace verdany
