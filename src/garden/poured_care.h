#pragma once

#include <memory>
#include <string>

namespace verdany {

class Plant;
class SceneUpdater;

// What a plant's pot does with water or fertilizer poured onto it.
struct PotTakes {
    bool potless = false;
    bool broken = false;
};

// Whether a pot takes up a particle at the card level `level`: not when full, without a pot, or broken.
bool absorbs(double level, const PotTakes& pot);

// The card level after a particle of `amount`: at most full, and full when short of it by no more than
// the rounding of many small shares.
double raisedLevel(double level, double amount);

// The log text of a pour: the share of a level (1 = full) and whether it went in.
std::string pouredText(bool water, double amount, const PotTakes& pot);

// Hands what a press of a care tool poured to the plant's growth model in one quiet edit, recorded as a
// care event when the pot took it, and logged. Main thread.
class PouredCare {
public:
    explicit PouredCare(SceneUpdater& scenes) : scenes_(scenes) {}

    // Amounts at or below 0 do nothing.
    void poured(const std::shared_ptr<Plant>& plant, bool water, double amount);

private:
    SceneUpdater& scenes_;
};

}  // namespace verdany
