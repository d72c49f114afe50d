#include "pots/pot_colors.h"

namespace verdany {

const QColor& crackColor() {
    static const QColor color = QColor::fromRgbF(0.3f, 0.13f, 0.08f);
    return color;
}

const QColor& crackCoreColor() {
    static const QColor color = QColor::fromRgbF(0.14f, 0.05f, 0.02f);
    return color;
}

const QColor& brokenEdgeColor() {
    static const QColor color = QColor::fromRgbF(0.86f, 0.52f, 0.36f);
    return color;
}

}  // namespace verdany
