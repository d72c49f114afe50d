#pragma once

#include <optional>

namespace verdany {

// An sRGB colour, components 0 to 1, kept without conversion to linear light.
struct RGB {
    double r = 0;
    double g = 0;
    double b = 0;
    friend bool operator==(const RGB&, const RGB&) = default;
};

// The leaf shapes; per-shape tables are indexed in this order.
enum class LeafShape { ovate, needles, elliptic, palmate, serrate, strap };

// Green young shoots of a species.
struct Twig {
    RGB tip;           // colour at the shoot tips
    RGB deep;          // darker green further down
    double green = 0;  // width (in units of the look's scale) up to which a shoot is green
    double bark = 0;   // width at which a shoot is fully bark
    friend bool operator==(const Twig&, const Twig&) = default;
};

// The appearance of a species.
struct Look {
    LeafShape shape = LeafShape::ovate;
    double length = 0;      // nominal leaf length in points
    double widthRatio = 0;  // leaf width over its length
    double spread = 0;      // turn of leaves away from their internode (radians)
    double droop = 0;       // share of the remaining turn toward straight down
    RGB leaf;               // mature leaf
    RGB young;              // new leaf
    RGB barkOld;            // thick old wood; tint of the bark picture
    RGB barkYoung;          // thin young wood
    std::optional<Twig> twig;
    double barkLift = 0;                     // lightening of the bark picture toward white
    std::optional<double> barkTintOverride;  // replaces the kit's bark tint amount
    double scale = 1;                        // size factor; widths are compared in units of it
    double leafScale = 1;                    // extra size factor of leaves only

    friend bool operator==(const Look&, const Look&) = default;
};

}  // namespace verdany
