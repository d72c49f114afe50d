#pragma once

#include <cstdint>
#include <vector>

#include "core/growth_event.h"

namespace verdany {

struct Species;

// Water, nutrients, thirst and automatic care of a plant, with the counters that turn long thirst
// into damage. The damage itself is applied by the growth model.
struct Care {
    double water = 0.5;           // water in the pot, 0 to 1
    double nutrients = 0.5;       // nutrients in the pot, 0 to 1
    double severity = 0;          // how hard neglect hits, 0 (gentle) to 1
    bool automatic = false;       // automatic care waters and fertilizes
    double autoThreshold = 0.4;   // level below which automatic care tops up
    double thirst = 0;            // 0 to 1; 1 means the plant stands still
    double thirstBelow = 0.3;     // water level below which thirst rises (not stored)
    double thirstRise = 0.12;     // thirst gained per cycle at an empty pot (not stored)
    double thirstRecover = 0.25;  // thirst lost per cycle when watered enough (not stored)
    int64_t thirstDays = 0;       // cycles of rising thirst below 1
    int64_t riseDays = 0;         // cycles the last rise to full thirst took
    int64_t dryDays = 0;          // consecutive cycles at full thirst
    int64_t starveDays = 0;       // consecutive cycles at full thirst with no nutrients
    int64_t sinceFall = 10000;    // cycles since leaves last fell from thirst
    int64_t calmDays = 10000;     // consecutive cycles with thirst below 0.3
    int64_t starveGrace = 3;      // starving cycles before buds begin to dry (not stored)
    int64_t starveSpan = 10;      // starving cycles over which all buds dry (not stored)

    // Neglect hard enough to dry buds and kill the plant.
    bool harsh() const { return severity >= 0.495; }
    bool growthStopped() const { return severity > 0 && thirst >= 1; }
    // Cycles of full thirst after which drought may shed whole branches.
    int64_t fallDays() const;
    // Share of the leaves that fall from thirst this cycle.
    double leafFall() const;
    // Share of the buds that have dried from starving.
    double budDeath() const;
    // Growth factor of the cycle; 0 means the plant stands still.
    double vigorMultiplier() const;

    // One cycle of draining, thirst and automatic care; returns the kinds of the care it gave.
    // `potBroken` also stands for a plant out of its pot: such a plant gets no automatic care.
    std::vector<EventKind> advance(const Species& species, bool potBroken);

    // Full water and nutrients and no thirst, as the gardener leaves a plant.
    void revive();

    friend bool operator==(const Care&, const Care&) = default;
};

}  // namespace verdany
