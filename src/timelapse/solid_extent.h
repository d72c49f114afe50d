#pragma once

#include <array>
#include <optional>
#include <vector>

#include "core/rect.h"
#include "timelapse/state_summary.h"

namespace verdany {

class GrowthModel;

// The horizontal reach of a plant that grows in 3D, seen from 36 directions around its vertical axis
// (one every 10 degrees), gathered over every state of a film, so that the framing fits whichever side
// the camera takes.
struct SolidExtent {
    using SolidPoint = StateSummary::SolidPoint;

    static constexpr int directions = 36;

    struct Width {
        double width = -1;
        double mid = 0;
        friend bool operator==(const Width&, const Width&) = default;
    };
    struct Range {
        double lo = 0;
        double hi = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };
    // One state's reach per direction, and its largest distance from the axis.
    struct Sample {
        std::array<double, directions> sup{};
        double radius = 0;
    };
    // What one camera side sees: the reach about the base, in desktop x, and the widest single state.
    struct Span {
        Range rel;
        Range abs;
        struct {
            double width = 0;
            double midX = 0;
        } widest;
    };

    // (cos θ, sin θ) for θ = k × 10°.
    static const std::array<std::array<double, 2>, directions>& cs();
    // 1 / cos 5°: how much the true reach between two sampled directions can exceed the sampled one.
    static constexpr double widen = 1.0038198375433474;

    std::array<double, directions> rel;    // largest reach from the base
    std::array<double, directions> right;  // largest base x + reach
    std::array<double, directions> left;   // largest opposite reach − base x
    std::array<Width, directions> widest;  // largest reach + opposite reach, with its centre offset
    double radius = 0;
    Range cylinder;  // smallest base x − radius, largest base x + radius

    // An extent of no state: reaches at −∞, widths at −1, an empty cylinder.
    SolidExtent();

    // The two pot edges at depth 0, then every internode's end that is not removed, relative to the
    // model's base.
    static std::vector<SolidPoint> points(const GrowthModel& model, const Rect& pot);
    static Sample sample(const std::vector<SolidPoint>& points, double pad);

    void add(const Sample& sample, double baseX);
    // The reach seen from `yaw` (radians), or from every side when the camera turns (no yaw). A yaw
    // that is not finite is taken as no yaw, since no direction can be made of it.
    Span span(std::optional<double> yaw) const;
};

}  // namespace verdany
