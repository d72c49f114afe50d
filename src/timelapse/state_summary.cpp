/*
 * Reduces one history state to the few values that film planning needs. One path picks them out of
 * a JSON tree, checking the type of each value as it goes; the other copies them from a model
 * already read. Both gather the bounds of the internodes that are not removed and, for a species
 * that grows in 3D, their end points relative to the base. Two summaries can then be compared to
 * find the events that came between them.
 */
#include "timelapse/state_summary.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/json_integer.h"
#include "core/species.h"

namespace verdany {

using nlohmann::json;

namespace {

// Gives null for a non-object as well as for a missing key, so lookups can be chained without
// checks between them. The pointer leads into the tree and is valid only while that lives. A
// stored JSON null is still returned, and the type checks of the readers below turn it away.
const json* member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<double> number(const json* value) {
    if (value == nullptr || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

// A number that is a whole value within range; 40.0 reads as 40, 40.5 as nothing.
std::optional<int64_t> integer(const json* value) {
    if (value == nullptr) return std::nullopt;
    return jsonWholeNumber(*value);
}

// A boolean, or a number read as one.
std::optional<bool> boolean(const json* value) {
    if (value == nullptr) return std::nullopt;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0;
    return std::nullopt;
}

// Points at the string inside the tree, without a copy, so it must not outlive the tree.
const std::string* text(const json* value) {
    return value != nullptr && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

// Whether the preset of a stored species id grows in 3D; an unknown id does not.
bool solidSpecies(const std::string& id) {
    for (const Species& preset : Species::presets())
        if (preset.id == id) return preset.solid;
    return false;
}

bool solidSpecies(const json& tree) {
    const json* species = member(tree, "species");
    const std::string* id = species != nullptr ? text(member(*species, "id")) : nullptr;
    return id != nullptr && solidSpecies(*id);
}

// The bounds of the points given to `widen`.
class Bounds {
public:
    // A NaN coordinate leaves the bounds as they were, because min and max return their first
    // argument when the comparison is false.
    void widen(Point p) {
        minX_ = std::min(minX_, p.x);
        minY_ = std::min(minY_, p.y);
        maxX_ = std::max(maxX_, p.x);
        maxY_ = std::max(maxY_, p.y);
    }
    std::optional<Rect> rect() const {
        // With no points the minimum is still above the maximum, and there is no rectangle. A
        // single point gives one of zero size.
        if (!(minX_ <= maxX_)) return std::nullopt;
        return Rect{minX_, minY_, maxX_ - minX_, maxY_ - minY_};
    }

private:
    static constexpr double kInf = std::numeric_limits<double>::infinity();
    double minX_ = kInf, minY_ = kInf, maxX_ = -kInf, maxY_ = -kInf;
};

}  // namespace

std::optional<Point> StateSummary::point(const json* value) {
    if (value == nullptr || !value->is_array() || value->size() != 2) return std::nullopt;
    const json& x = (*value)[0];
    const json& y = (*value)[1];
    if (!x.is_number() || !y.is_number()) return std::nullopt;
    return Point{x.get<double>(), y.get<double>()};
}

std::optional<StateSummary> StateSummary::make(const json& record) {
    const json* tree = member(record, "model");
    if (tree == nullptr || !tree->is_object()) return std::nullopt;
    // The base is required, since the solid points are measured from it and no default could stand
    // in for it.
    const std::optional<Point> base = point(member(*tree, "base"));
    if (!base) return std::nullopt;

    StateSummary s;
    s.base = *base;
    // An empty list already marks the species as solid, even when no internode follows; the loop
    // below tests for the list, not its contents.
    if (solidSpecies(*tree)) s.solid.emplace();
    // A "days" value that is not whole falls through like a missing one: 40.5 with a cycle of 39
    // gives 39.
    s.cycle = integer(member(*tree, "days")).value_or(integer(member(record, "cycle")).value_or(0));
    if (const std::string* pot = text(member(record, "pot"))) s.pot = *pot;
    if (const std::string* tool = text(member(record, "tool"))) s.tool = *tool;
    s.scale = number(member(*tree, "scale")).value_or(1);
    s.potless = boolean(member(*tree, "potless")).value_or(false);
    if (const json* events = member(*tree, "events"); events != nullptr && events->is_array()) {
        s.events.reserve(events->size());
        for (const json& event : *events) {
            const std::string* kind = text(member(event, "kind"));
            // An event without a readable kind still takes its place in the list, because `added`
            // tells new events by count.
            s.events.push_back(EventKind{kind != nullptr ? *kind : std::string()});
        }
    }

    Bounds bounds;
    if (const json* nodes = member(*tree, "nodes"); nodes != nullptr && nodes->is_array()) {
        for (const json& node : *nodes) {
            if (!node.is_object()) continue;
            // A stored boolean, or a number standing for one.
            if (boolean(member(node, "removed")).value_or(false)) continue;
            const std::optional<Point> start = point(member(node, "start"));
            const std::optional<Point> end = point(member(node, "pos"));
            // Start and end count separately, so an internode with one readable point still widens
            // the bounds by it.
            if (start) bounds.widen(*start);
            if (end) bounds.widen(*end);
            if (s.solid && end) s.solid->push_back({end->x - base->x, number(member(node, "z")).value_or(0)});
        }
    }
    s.nodes = bounds.rect();
    return s;
}

StateSummary StateSummary::make(const std::string& pot, const std::optional<std::string>& tool,
                                const GrowthModel& stored) {
    // A stored model holds every value its tree would, of the type the tree reading asks for: the
    // model's days stand for the record's cycle, and no real is missing (the stored reader takes none
    // that prints as null).
    StateSummary s;
    s.base = stored.base;
    // Looked up by id among the presets, as in the JSON reading, so both ways agree on which
    // states are solid.
    if (solidSpecies(stored.species.id)) s.solid.emplace();
    s.cycle = stored.days;
    s.pot = pot;
    s.tool = tool;
    s.scale = stored.scale;
    s.potless = stored.potless;
    s.events.reserve(stored.events.size());
    for (const GrowthEvent& event : stored.events) s.events.push_back(event.kind);
    Bounds bounds;
    for (const Node& node : stored.nodes) {
        // Removed internodes count neither for the bounds nor for the solid points.
        if (node.removed) continue;
        bounds.widen(node.start);
        bounds.widen(node.pos);
        if (s.solid) s.solid->push_back({node.pos.x - s.base.x, node.z.value_or(0)});
    }
    s.nodes = bounds.rect();
    return s;
}

std::vector<EventKind> StateSummary::added(const StateSummary& earlier) const {
    // Compares counts alone, which relies on the earlier events being the beginning of this list:
    // 3 earlier and 5 now give the last 2. An equal or shorter list gives none, which also keeps
    // the start iterator within range.
    if (events.size() <= earlier.events.size()) return {};
    return {events.begin() + static_cast<std::ptrdiff_t>(earlier.events.size()), events.end()};
}

}  // namespace verdany
