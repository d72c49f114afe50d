#pragma once

#include <QColor>

namespace verdany {

// Colours of the wear and the breakage of terracotta pots, made once and kept for the process.
const QColor& crackColor();       // the open crack
const QColor& crackCoreColor();   // the deepest line of a crack
const QColor& brokenEdgeColor();  // the fresh edge of a broken shard

}  // namespace verdany
