#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/node.h"

namespace verdany {

// The bounds that the consistency check puts on the numbers of one node: what a plant can reach. Stored
// models also arrive from other gardens, so anything past these is refused before it can size a grid or
// a loop. The bounds are given member by member under the members' stored keys, so that a reader that
// changes a few members of a model already found consistent can judge those alone, by the same rules.
// The members that tie nodes together (`id`, `parent`, `axisChild`, `laterals`) are judged with the
// nodes they name, by the model's check; here they are always in range.
struct NodeRange {
    static constexpr double maxCoordinate = 1e7;           // points; screens are a few thousand across
    static constexpr double maxWidth = 1e5;                // points of internode or ring width
    static constexpr double maxForce = 1e3;                // rosette bud force, normally around 1
    static constexpr int64_t maxCount = int64_t{1} << 40;  // cycles, ids and step counters

    NodeRange() = delete;

    // Every number of the node and of its parts is finite and within reach.
    static bool of(const Node& node);

    // The member stored under `key` is within reach.
    static bool member(std::string_view key, double x);
    static bool member(std::string_view key, int64_t x);
    static bool member(std::string_view key, const std::optional<int64_t>& x);
    static bool member(std::string_view key, const std::optional<double>& x);
    static bool member(std::string_view key, Point x);
    static bool member(std::string_view key, const std::optional<Vec3>& x);
    static bool member(std::string_view key, const std::optional<Bud>& x);
    static bool member(std::string_view key, const std::vector<Bud>& x);
    static bool member(std::string_view key, const std::vector<int64_t>& x);
    static bool member(std::string_view key, bool x);
    static bool member(std::string_view key, const std::optional<bool>& x);
    static bool member(std::string_view key, const OptionalBox<IvyNode>& x);
    static bool member(std::string_view key, const OptionalBox<YuccaLeaf>& x);
    static bool member(std::string_view key, const OptionalBox<YuccaRing>& x);
};

}  // namespace verdany
