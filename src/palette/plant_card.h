#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "panels/icon_help.h"

namespace verdany {

class Desk;

// The values one plant card shows; equal when every field is equal, so an unchanged card is left alone.
struct PlantCard {
    int64_t id = 0;
    std::string name;
    int64_t day = 0;
    double water = 0;
    double nutrients = 0;
    double roots = 0;
    bool cracked = false;
    bool broken = false;
    bool potless = false;
    bool dead = false;
    bool selected = false;

    friend bool operator==(const PlantCard&, const PlantCard&) = default;
};

// The cards of the desk's plants, the front plant first (the top of the column).
std::vector<PlantCard> plantCards(const Desk& desk);

// How a card looks, apart from its widgets.
namespace CardLook {

enum class RootsColor { whole, cracked, broken };

// The name label's width: narrower when the buttons show (selected or hovered) or the gardener's does.
double nameWidth(const PlantCard& card, bool hovering);
// The day label: "giorno N", after "Morta · " for a dead plant.
std::string dayText(const PlantCard& card);
// The roots gauge shows nothing for a plant without a pot.
double rootsLevel(const PlantCard& card);
RootsColor rootsColor(const PlantCard& card);
IconHelp rootsHelp(const PlantCard& card);
IconHelp waterHelp();
IconHelp nutrientsHelp();
// The card's accessibility label: the name, the day and whether it is the chosen one.
std::string accessibleText(const PlantCard& card);

}  // namespace CardLook

}  // namespace verdany
