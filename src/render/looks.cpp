/*
 * Derives drawing sizes and colours from a species' look: bud form, leaf density, drawing margin
 * and bark colour. The functions keep no state; budLook, chosenDensity and barkColor expect a look
 * whose scale is already set, as lookOf does.
 */
#include "render/looks.h"

#include <algorithm>

namespace verdany {

namespace {

// Both tables are indexed by the numeric value of LeafShape, so their entries must follow the
// order of that enum.
constexpr int64_t kPerNode[] = {3, 10, 3, 1, 3, 1};
constexpr double kLeafSize[] = {23, 10, 18, 30, 23, 20};

size_t shapeIndex(LeafShape s) {
    return static_cast<size_t>(s);
}

}  // namespace

Look lookOf(const Species& species) {
    const double s = species.scale.value_or(1);
    Look look = species.look;
    look.length *= s;
    look.scale = s;
    return look;
}

BudLook budLook(const Look& look) {
    BudLook b;
    switch (look.shape) {
        case LeafShape::ovate:
            b = {3, 1.4, {0.52, 0.31, 0.18}, {0.36, 0.2, 0.12}, 0.55, 1.5};
            break;
        case LeafShape::needles:
            b = {2.2, 1.6, {0.7, 0.52, 0.34}, {0.52, 0.36, 0.22}, 0.3, 1.3};
            break;
        case LeafShape::elliptic:
            b = {2.6, 1.0, {0.58, 0.62, 0.34}, {0.74, 0.46, 0.36}, 0.35, 2.3};
            break;
        case LeafShape::palmate:
            b = {2, 1.1, {0.5, 0.62, 0.3}, {0.4, 0.48, 0.22}, 0.6, 1.3};
            break;
        case LeafShape::serrate:
            b = {2.6, 1.3, {0.55, 0.24, 0.2}, {0.4, 0.14, 0.14}, 0.55, 1.4};
            break;
        case LeafShape::strap:
            b = {2, 1.2, {0.45, 0.58, 0.28}, {0.36, 0.48, 0.22}, 0.5, 1.2};
            break;
    }
    // Only lengths scale; pressed and apical are ratios and stay as they are.
    b.len *= look.scale;
    b.wid *= look.scale;
    b.round = look.shape == LeafShape::needles;
    return b;
}

Density chosenDensity(const Look& look) {
    const size_t i = shapeIndex(look.shape);
    return {kPerNode[i], kLeafSize[i] * look.scale * look.leafScale};
}

double artMargin(const Species& species) {
    const double size =
        species.look.leafScale * species.scale.value_or(1) * kLeafSize[shapeIndex(species.look.shape)];
    // The factors are the upper limits of leaf_layout.cpp: 2.4 * 1.25 = 3 for needles and 1.2 for
    // broad leaves.
    return species.look.shape == LeafShape::needles ? 4 + 3.0 * size : 4 + 1.2 * size;
}

RGB barkColor(const Look& look, double width) {
    // Dividing by the scale gives enlarged plants the same colours: a width of 7.6 at scale 2
    // counts as 3.8, so t is 0.5.
    const double t = std::clamp((width / look.scale - 0.8) / 6, 0.0, 1.0);
    // A weighted sum, so that the thickest wood has exactly the old colour.
    const RGB& a = look.barkYoung;
    const RGB& b = look.barkOld;
    return {a.r * (1 - t) + b.r * t, a.g * (1 - t) + b.g * t, a.b * (1 - t) + b.b * t};
}

}  // namespace verdany
