#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace verdany {

// A closed range of integers, bounds included.
struct IntRange {
    int64_t lower = 0;
    int64_t upper = 0;
    friend bool operator==(const IntRange&, const IntRange&) = default;
};

// Bloom parameters of a flowering species; the defaults are those of the prunus preset.
struct Bloom {
    IntRange every{60, 70};     // cycles from the end of one bloom to the start of the next
    int64_t shed = 2;           // cycles in which flowering nodes lose their leaves
    int64_t bare = 1;           // cycles of the bare phase
    int64_t open = 3;           // cycles over which the flowers open
    int64_t full = 3;           // cycles of full bloom
    IntRange leafReturn{3, 4};  // span of the leaf return
    int64_t leafGrow = 2;       // cycles between a node's leaf return and the fall of its flower

    friend bool operator==(const Bloom&, const Bloom&) = default;
};

// A flower that fell during the current bloom.
struct FallenFlower {
    int64_t node = 0;         // node id
    int64_t cycle = 0;        // cycle of the fall
    std::optional<double> x;  // where it hung; absent when no flower was open
    std::optional<double> y;

    friend bool operator==(const FallenFlower&, const FallenFlower&) = default;
};

// The current or next bloom of a model.
struct BloomState {
    int64_t next = 0;                  // cycle at or after which the next bloom may start
    std::optional<int64_t> start;      // start of the current bloom; absent while waiting
    std::optional<int64_t> leafStart;  // start of the leaf return
    int64_t span = 3;                  // span of the leaf return in cycles
    std::vector<int64_t> nodes;        // ids of the flowering internodes, in node-list order
    bool skipped = false;              // cut short by thirst or death
    std::vector<FallenFlower> fallen;  // in order of falling
    std::optional<int64_t> ended;      // cycle at which the last bloom ended

    friend bool operator==(const BloomState&, const BloomState&) = default;
};

// The phase of a bloom as the rest of the system sees it; computed, never stored.
enum class BloomPhase { leafy, shedding, bare, opening, full, leafing };
const char* toString(BloomPhase phase);
std::optional<BloomPhase> bloomPhaseFromString(const std::string& raw);

}  // namespace verdany
