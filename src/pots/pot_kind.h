#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QPainterPath>

#include "core/point.h"
#include "core/rect.h"

namespace verdany {

enum class PotMaterial { terracotta, plastica };

// Inset in points of a rimless outline's bottom corners.
inline constexpr double potPlasticInset = 4;

// The outline of a pot standing on `base`, the top centre on the soil line, in y-up points: the body
// hangs down to base.y - height, a rim or the flared top reaches 2 pt above. One closed path for the
// non-zero winding rule; a rim is added as a second sub-path running the same way as the body.
QPainterPath potPath(Point base, double width, double height, bool rim);

// One kind of the pot catalogue. Stores and history records keep only its `id`.
struct PotKind {
    struct Rim {
        double y = 0;
        double minX = 0;
        double maxX = 0;
    };
    struct Color {
        double r = 0;
        double g = 0;
        double b = 0;
        friend bool operator==(const Color&, const Color&) = default;
    };

    std::string id;
    std::string name;     // short Italian name, used in log lines
    std::string detail;   // Italian description; the key of its localized text
    double width = 0;     // body width at the soil line, points
    double height = 0;    // bottom to soil line, points
    double maxTrunk = 0;  // widest trunk that fits, points
    double capacity = 0;  // root capacity handed to the growth model
    double r = 0;
    double g = 0;
    double b = 0;
    PotMaterial material = PotMaterial::terracotta;

    // The body colour shared by the plastic kinds.
    static constexpr Color plastic{0.19, 0.19, 0.2};

    // The six kinds in shelf order: plastic small, medium, large, then terracotta small, medium, large.
    static const std::vector<PotKind>& all();
    // The small black plastic pot the first-run guide hands out.
    static const PotKind& starter();
    // Terracotta medium: what a stored id that names no kind falls back to.
    static const PotKind& standard();

    // The kind of a stored id, former ids included; nothing for no id or an unknown one (exact,
    // case-sensitive match).
    static std::optional<PotKind> find(const std::optional<std::string>& id);

    bool rimless() const { return material == PotMaterial::plastica; }
    double bottomInset() const { return rimless() ? potPlasticInset : 8; }
    Size size() const { return {width + 8, height + 2}; }
    QColor color() const;
    const QColor& crackFill() const;
    const QColor& crackCore() const;
    double crackLipTone() const { return rimless() ? 2.4 : 1.35; }
    const QColor& brokenEdge() const;

    // `potPath` with this kind's size; terracotta has a rim, plastic none.
    QPainterPath path(Point base) const;
    // Half the outline's width at height `y`, between the pot's bottom and its top.
    double half(double y, Point base) const;
    // The box that holds the outline of either material.
    Rect rect(Point base) const;
    // The level and the horizontal extent of the pot's top edge.
    Rim rim(Point base) const;
    // A trunk exactly `maxTrunk` wide still fits.
    bool fits(double trunk) const { return trunk <= maxTrunk; }

    friend bool operator==(const PotKind&, const PotKind&) = default;
};

}  // namespace verdany
