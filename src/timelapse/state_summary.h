#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/growth_event.h"
#include "core/growth_model.h"
#include "core/point.h"
#include "core/rect.h"

namespace verdany {

// What planning a film needs of one history state: read from the record's stored model, or from its JSON
// tree without decoding the growth model, where every value that is missing or of another type takes its
// default. Both give the same summary of a record that both can read.
struct StateSummary {
    // A living internode's end seen from above: x relative to the base, and depth.
    struct SolidPoint {
        double x = 0;
        double z = 0;
        friend bool operator==(const SolidPoint&, const SolidPoint&) = default;
    };

    int64_t cycle = 0;  // the day: the model's "days", else the record's "cycle", else 0
    std::string pot;    // pot kind id
    std::optional<std::string> tool;
    Point base;
    double scale = 1;
    bool potless = false;
    std::vector<EventKind> events;  // the kind of every event, empty for one without a text "kind"
    std::optional<Rect> nodes;      // bounds of the living internodes' start and end points
    std::optional<std::vector<SolidPoint>> solid;  // only for a species that grows in 3D

    // The summary of one record tree (the object with "cycle", "pot", "tool" and "model"); nothing
    // without a "model" object or without its two-number "base".
    static std::optional<StateSummary> make(const nlohmann::json& record);

    // The summary of a record read into its stored model (`GrowthModel::blank`, neither checked nor
    // compacted) with the record's pot and tool. The model's days are the cycle.
    static StateSummary make(const std::string& pot, const std::optional<std::string>& tool,
                             const GrowthModel& stored);

    // An array of exactly two numbers as a point; anything else, or no value, is none.
    static std::optional<Point> point(const nlohmann::json* value);

    // The kinds of the events recorded since `earlier`, in order.
    std::vector<EventKind> added(const StateSummary& earlier) const;
};

}  // namespace verdany
