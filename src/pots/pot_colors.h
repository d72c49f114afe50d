#pragma once

#include <QColor>

namespace verdany {

// Colours of the wear and the breakage of pots, sRGB, made once and kept for the process.
const QColor& crackColor();         // the open crack of terracotta
const QColor& crackCoreColor();     // the deepest line of a crack; the shade where a root leaves one
const QColor& brokenEdgeColor();    // the fresh edge of a broken terracotta shard
const QColor& rootFillColor();      // root bodies, on the pot and in the root ball
const QColor& rootLightColor();     // root highlights
const QColor& rootEdgeColor();      // root outlines
const QColor& defaultTrunkColor();  // the trunk seen through rim chips when no other is given
const QColor& soilColor();          // soil and light crumbs
const QColor& soilDarkColor();      // the root ball's edges and dark crumbs

}  // namespace verdany
