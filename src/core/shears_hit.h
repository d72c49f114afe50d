#pragma once

#include <cstdint>
#include <optional>

namespace verdany {

// Where the shears touch the wood.
struct ShearsHit {
    int64_t node = 0;     // node index
    double t = 0;         // position along the internode, 0 at its start, 1 at its end
    double distance = 0;  // from the point to the wood's surface, pt; negative inside the wood
    friend bool operator==(const ShearsHit&, const ShearsHit&) = default;
};

// The shears' answer at one point: the wood lying on top there, and the wood nearest to it.
struct ShearsHits {
    std::optional<ShearsHit> top;
    std::optional<ShearsHit> near;
    friend bool operator==(const ShearsHits&, const ShearsHits&) = default;
};

}  // namespace verdany
