#pragma once

#include <cstdint>
#include <optional>

#include "core/point.h"

namespace verdany {

// Parameters of the ivy habit; the defaults are the values of the ivy preset.
struct Ivy {
    int64_t rise = 7;          // free steps before a shoot bends down under gravity
    double gravity = 0.3;      // share of the angle to straight down a drooping shoot turns per step
    double reach = 20;         // distance (x scale) from the area's edges within which a shoot takes to them
    double seek = 90;          // distance (x scale) within which a free shoot is drawn to an icon
    double overlap = 3;        // points by which stems on an icon lie inside its rectangle
    double growth = 5.6;       // base number of steps per cycle
    int64_t crowded = 10;      // live internodes above which a grid cell is crowded
    int64_t perTip = 2;        // steps per free tip and side shoot in one cycle
    int64_t branchClimb = 6;   // one step in this many of a climbing shoot sets a branch bud
    int64_t branchFree = 14;   // the same for a free shoot
    int64_t branchCreep = 16;  // the same for a creeping shoot
    int64_t dropEvery = 14;    // one step in this many under the ceiling sets a hanging bud
    int64_t dropMin = 25;      // shortest hanging shoot, in steps
    int64_t dropMax = 170;     // bound of the longest hanging shoot, in steps
    double leafGrow = 250;     // time constant of a leaf's growth, cycles
    double leafDark = 300;     // cycles over which a leaf darkens
    int64_t rimAge = 450;      // leaf age at which a dry rim begins to show

    friend bool operator==(const Ivy&, const Ivy&) = default;
};

// The ivy state of one internode.
struct IvyNode {
    enum class Mode : int64_t { free = 0, climb = 1, top = 2, ceiling = 3, creep = 4 };

    Mode mode = Mode::free;
    int64_t free = 0;              // steps grown free; 1000 and more mark a hanging shoot
    int8_t dirX = 1;               // heading on a top, ceiling or floor: +1 right, -1 left
    std::optional<double> wall;    // x of the vertical line a climbing shoot follows
    std::optional<Point> on;       // centre of the icon the shoot is attached to
    std::optional<Point> skip;     // centre of an icon the shoot has left
    int64_t count = 0;             // steps since the last change of mode
    std::optional<int8_t> away;    // side of the area whose wall the shoot must not take
    std::optional<int64_t> limit;  // steps a hanging shoot may grow

    IvyNode() = default;
    IvyNode(Mode mode, int64_t free) : mode(mode), free(free) {}

    bool attached() const { return mode == Mode::climb || mode == Mode::top || mode == Mode::ceiling; }

    friend bool operator==(const IvyNode&, const IvyNode&) = default;
};

}  // namespace verdany
