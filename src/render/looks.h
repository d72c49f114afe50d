#pragma once

#include <cstdint>

#include "core/look.h"
#include "core/species.h"

namespace verdany {

// The species' look with its length multiplied by the species' scale and its scale set to it.
Look lookOf(const Species& species);

// How a bud is drawn: sizes in points.
struct BudLook {
    double len = 0;
    double wid = 0;
    RGB color;  // body
    RGB tip;
    double pressed = 0;  // share of a lateral bud's angle from its stem taken back
    double apical = 0;   // size factor of the terminal bud
    bool round = false;  // the terminal bud is a cluster of three
};

BudLook budLook(const Look& look);

// Leaves placed along one internode and their length in points.
struct Density {
    int64_t perNode = 0;
    double size = 0;
};

Density chosenDensity(const Look& look);

// Half-side in points of the square around a leaf's point that a drawing's bounds must contain.
double artMargin(const Species& species);

// The wood colour at a width in points: young up to 0.8 look units, old from 6.8.
RGB barkColor(const Look& look, double width);

}  // namespace verdany
