#pragma once

#include <algorithm>

#include <QColor>

#include "core/look.h"

namespace verdany {

// Shading of the flat drawing by light: 0.5 in the dark, up to 1 in full light.
inline double shadeFactor(double x) {
    return x <= 0 ? 0.5 : 0.5 + 0.5 * std::min(x, 1.0);
}

inline double luminance(const RGB& c) {
    return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
}

// `a` moved toward `b` by the fraction `t`, not clamped.
inline RGB mix(const RGB& a, const RGB& b, double t) {
    return {a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b)};
}

// Each channel times `k`, capped at 1 and not bounded below.
inline RGB scaled(const RGB& c, double k) {
    return {std::min(c.r * k, 1.0), std::min(c.g * k, 1.0), std::min(c.b * k, 1.0)};
}

// The colour with an alpha, for painting; channels outside 0..1 are brought into it.
inline QColor cgColor(const RGB& c, double alpha = 1) {
    auto f = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(float(f(c.r)), float(f(c.g)), float(f(c.b)), float(f(alpha)));
}

// The cut face of a fresh stub, of an old stub, a young bud's colour and size factor.
inline constexpr RGB freshWood{0.9, 0.8, 0.6};
inline constexpr RGB greyWood{0.58, 0.54, 0.49};
inline constexpr RGB youngBud{0.44, 0.55, 0.28};
inline constexpr double youngBudSize = 2.0 / 3.0;

// A leaf at the end of its life, and a dead one.
inline constexpr RGB yellowedLeaf{0.86, 0.7, 0.22};
inline constexpr RGB brownLeaf{0.58, 0.4, 0.18};

// Toward the light of the flat drawing; not normalised.
struct LightDir {
    double x;
    double y;
};
inline constexpr LightDir lightDir{-0.4, 0.92};

}  // namespace verdany
