/*
 * Holds the pot catalogue and derives outlines, widths and colours from a kind's size and
 * material. `potPath` builds the outline and `PotKind::half` calculates its half width at a given
 * height; the two describe the same sides separately, so a change to one must be made in the
 * other. Stored ids are resolved by `find`, which replaces former ids before it searches `all`.
 * The catalogue and the fixed colours are statics made on first use, so references to them outlive
 * the kind they were asked through.
 */
#include "pots/pot_kind.h"

#include <algorithm>
#include <utility>

#include "pots/pot_colors.h"

namespace verdany {
namespace {

constexpr PotKind::Color kTerracotta{0.72, 0.38, 0.24};

PotKind kind(const char* id, const char* name, const char* detail, double width, double height,
             double maxTrunk, double capacity, PotKind::Color color, PotMaterial material) {
    return PotKind{id, name, detail, width, height, maxTrunk, capacity, color.r, color.g, color.b, material};
}

// Ids that older stores wrote, and the kinds that took their place.
constexpr std::pair<const char*, const char*> kRenamed[] = {
    {"piccolo-chiaro", "piccolo"},
    {"medio-scuro", "medio"},
    {"molto-grande", "grande"},
};

// How far a side of the outline moves in per point downward below base.y - 8, for an inset of
// `inset` at the bottom. No kind is 8 pt tall or less; such a pot gets straight sides rather than a
// division by zero.
double sideSlope(double inset, double height) {
    // The sides reach full width 8 pt below the base point. With a height of 40 the run is 32, so
    // an inset of 4 moves a side by 0.125 per point and an inset of 8 by 0.25.
    const double run = height - 8;
    return run > 0 ? inset / run : 0;
}

}  // namespace

QPainterPath potPath(Point base, double width, double height, bool rim) {
    const double x = base.x;
    const double y = base.y;
    const double w2 = width / 2;
    QPainterPath path;
    // Body and rim overlap between y - 10 and y - 8. The even-odd rule would leave a hole in that
    // strip.
    path.setFillRule(Qt::WindingFill);
    if (rim) {
        path.moveTo(x - w2 + 8, y - height);
        path.lineTo(x + w2 - 8, y - height);
        path.lineTo(x + w2, y - 8);
        path.lineTo(x - w2, y - 8);
        path.closeSubpath();
        // Added corner by corner, not as a rectangle, so that it keeps the body's direction.
        const double left = x - w2 - 4;
        const double right = x + w2 + 4;
        path.moveTo(left, y - 10);
        path.lineTo(right, y - 10);
        path.lineTo(right, y + 2);
        path.lineTo(left, y + 2);
        path.closeSubpath();
    } else {
        // The side runs from the inset bottom corner to the full half width at y - 8 and on to y + 2.
        const double t = 10 * sideSlope(potPlasticInset, height);
        path.moveTo(x - w2 + potPlasticInset, y - height);
        path.lineTo(x + w2 - potPlasticInset, y - height);
        path.lineTo(x + w2 + t, y + 2);
        path.lineTo(x - w2 - t, y + 2);
        path.closeSubpath();
    }
    return path;
}

const std::vector<PotKind>& PotKind::all() {
    // The order carries meaning, as `starter` returns the first entry. Ids must be unique, because
    // `find` stops at the first match.
    static const std::vector<PotKind> kinds{
        kind("plastica-piccolo", "Plastica piccolo", "Vaso piccolo in plastica nera", 55, 40, 32, 0.95,
             plastic, PotMaterial::plastica),
        kind("plastica-medio", "Plastica medio", "Vaso medio in plastica nera", 80, 56, 42, 10.07, plastic,
             PotMaterial::plastica),
        kind("plastica-grande", "Plastica grande", "Vaso grande in plastica nera", 130, 88, 70, 67.45,
             plastic, PotMaterial::plastica),
        kind("piccolo", "Terracotta piccolo", "Vaso piccolo in solida terracotta", 55, 40, 32, 1.1,
             kTerracotta, PotMaterial::terracotta),
        kind("medio", "Terracotta medio", "Vaso medio in solida terracotta", 80, 56, 42, 11.66, kTerracotta,
             PotMaterial::terracotta),
        kind("grande", "Terracotta grande", "Vaso grande in solida terracotta", 130, 88, 70, 78.1,
             kTerracotta, PotMaterial::terracotta),
    };
    return kinds;
}

const PotKind& PotKind::starter() {
    return all().front();
}

const PotKind& PotKind::standard() {
    // The result is dereferenced unchecked, so the catalogue must keep an entry with this id. The
    // static holds a copy, since `find` returns a temporary.
    static const PotKind medium = *find(std::string("medio"));
    return medium;
}

std::optional<PotKind> PotKind::find(const std::optional<std::string>& id) {
    if (!id) return std::nullopt;
    std::string wanted = *id;
    // At most one replacement is made and chains are not followed, so a former id has to map
    // directly to one that is in the catalogue.
    for (const auto& [former, current] : kRenamed) {
        if (wanted == former) {
            wanted = current;
            break;
        }
    }
    const auto& kinds = all();
    auto it = std::find_if(kinds.begin(), kinds.end(), [&](const PotKind& k) { return k.id == wanted; });
    if (it == kinds.end()) return std::nullopt;
    return *it;
}

QColor PotKind::color() const {
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1.0f);
}

const QColor& PotKind::crackFill() const {
    static const QColor plasticFill = QColor::fromRgbF(0.07f, 0.07f, 0.075f, 1.0f);
    // Either branch yields a static colour, so the returned reference stays valid after this kind
    // is gone.
    return rimless() ? plasticFill : crackColor();
}

const QColor& PotKind::crackCore() const {
    static const QColor plasticCore = QColor::fromRgbF(0.01f, 0.01f, 0.012f, 1.0f);
    return rimless() ? plasticCore : crackCoreColor();
}

const QColor& PotKind::brokenEdge() const {
    static const QColor plasticEdge = QColor::fromRgbF(0.34f, 0.34f, 0.35f, 1.0f);
    return rimless() ? plasticEdge : brokenEdgeColor();
}

QPainterPath PotKind::path(Point base) const {
    return potPath(base, width, height, material != PotMaterial::plastica);
}

double PotKind::half(double y, Point base) const {
    // Above base.y - 8 the bracket turns negative and the width grows, which gives the flared top.
    // For a pot 55 by 40 the half width is 23.5 at the bottom and 28.75 at the top.
    if (rimless()) return width / 2 - (base.y - 8 - y) * sideSlope(potPlasticInset, height);
    // The level base.y - 10 itself still counts as body. On a terracotta pot 55 by 40 the half
    // width jumps there from 27 to the rim's 31.5.
    if (y > base.y - 10) return width / 2 + 4;
    return width / 2 - (base.y - 8 - y) * sideSlope(8, height);
}

Rect PotKind::rect(Point base) const {
    // The 4 pt at the sides are the terracotta rim's overhang; the flare of the plastic kinds,
    // 1.25 at most, fits within them.
    return {base.x - width / 2 - 4, base.y - height, width + 8, height + 2};
}

PotKind::Rim PotKind::rim(Point base) const {
    // The extent is the body's width at the soil line, without the overhang of a terracotta rim or
    // the flare of a plastic top.
    return {base.y + 2, base.x - width / 2, base.x + width / 2};
}

}  // namespace verdany
