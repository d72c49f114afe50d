#pragma once

#include <cstdint>

#include "core/care.h"
#include "core/look.h"
#include "render/leaf_layout.h"

namespace verdany {

// How a plant's thirst shows in the drawing.
struct Thirst {
    enum class Style {
        color,  // only the leaf colour changes
        edges,  // colour and browning margins
        full,   // colour, margins, leaf pose and size, and the plant's wilting
    };

    double level = 0;     // the plant's thirst, 0 none, 1 and above severe
    double maxStage = 3;  // the highest stage a leaf may reach
    Style style = Style::full;

    static Thirst of(const Care& care);

    // How far the plant wilts: none below thirst 0.45, fully from 0.85; only with style full.
    double droop() const;
};

// smoothstep((x - a) / (b - a)), the step taken at a when a and b coincide.
double smooth(double a, double b, double x);

// The thirst stage of one placed leaf, 0 to the thirst's maxStage: older, shaded and unlucky leaves first.
double leafStage(const Leaf2& leaf, const Thirst& thirst);

// The leaf colour at a stage: toward a dull tone of its own brightness, a dry yellow-grey, then one of three
// browns chosen by `jit`.
RGB thirstColor(const RGB& base, double stage, int64_t jit);

// How far the browning margin has advanced into the leaf, 0 below stage 1.1 to 1 from stage 2.6.
double edgeFront(double stage);

// The share of a leaf picture's own colour that the tint replaces at a stage.
double thirstTint(double base, double stage);

// A leaf's picture pose at a stage.
struct ThirstyLeaf {
    double angle = 0;
    double tilt = 0;
    double size = 0;
};

ThirstyLeaf thirstyLeaf(const Leaf2& leaf, double stage, const Thirst& thirst);

}  // namespace verdany
