#pragma once

#include <cstdint>

namespace verdany {

// The statistics of one model cycle.
struct CycleStats {
    int64_t nodes = 0;      // live internodes after the cycle
    int64_t buds = 0;       // terminal plus lateral buds on live internodes
    int64_t latent = 0;     // lateral buds older than the species' latent age
    int64_t leaves = 0;     // live internodes bearing leaves
    int64_t grown = 0;      // internodes the habit added in this cycle
    int64_t shed = 0;       // internodes removed by the shedding passes
    int64_t deadBuds = 0;   // dead terminal and lateral buds on live internodes
    double lightTotal = 0;  // the plant's effective light total
    double vigor = 0;       // vigour handed to the base
    double reserve = 0;     // root reserve after the cycle
    double ms = 0;          // wall-clock duration of the cycle in milliseconds
};

}  // namespace verdany
