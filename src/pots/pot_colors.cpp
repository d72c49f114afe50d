/*
 * Builds each colour in a function-local static on the first call and returns a reference to it.
 * Callers can therefore keep the reference, and a colour is ready even when it is asked for while
 * other globals are still being initialised.
 */
#include "pots/pot_colors.h"

namespace verdany {
namespace {

// Components run from 0 to 1. Alpha is opaque unless given; `rootLightColor` passes 0.85, so some
// of what lies beneath shows through.
QColor rgb(float r, float g, float b, float a = 1.0f) {
    return QColor::fromRgbF(r, g, b, a);
}

}  // namespace

const QColor& crackColor() {
    static const QColor color = rgb(0.3f, 0.13f, 0.08f);
    return color;
}

const QColor& crackCoreColor() {
    static const QColor color = rgb(0.14f, 0.05f, 0.02f);
    return color;
}

const QColor& brokenEdgeColor() {
    static const QColor color = rgb(0.86f, 0.52f, 0.36f);
    return color;
}

const QColor& rootFillColor() {
    static const QColor color = rgb(0.91f, 0.84f, 0.68f);
    return color;
}

const QColor& rootLightColor() {
    static const QColor color = rgb(1.0f, 0.97f, 0.88f, 0.85f);
    return color;
}

const QColor& rootEdgeColor() {
    static const QColor color = rgb(0.52f, 0.38f, 0.24f);
    return color;
}

const QColor& defaultTrunkColor() {
    static const QColor color = rgb(0.42f, 0.3f, 0.2f);
    return color;
}

const QColor& soilColor() {
    static const QColor color = rgb(0.33f, 0.22f, 0.14f);
    return color;
}

const QColor& soilDarkColor() {
    static const QColor color = rgb(0.17f, 0.11f, 0.07f);
    return color;
}

}  // namespace verdany
