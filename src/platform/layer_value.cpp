/*
 * Translates layer properties to and from their names and blends property values. One table serves
 * both directions of the lookup. The interpolate for LayerValue blends numbers and points itself
 * and hands transforms and colours to their own overloads.
 */
#include "platform/layer_value.h"

#include <algorithm>
#include <array>
#include <utility>

namespace verdany {
namespace {

// LayerTransaction::set uses these names as animation keys, so each must stay distinct. A property
// without a row gets an empty name.
constexpr std::array<std::pair<LayerProperty, std::string_view>, 5> names{{
    {LayerProperty::position, "position"},
    {LayerProperty::opacity, "opacity"},
    {LayerProperty::transform, "transform"},
    {LayerProperty::rotation, "transform.rotation.z"},
    {LayerProperty::backgroundColor, "backgroundColor"},
}};

}  // namespace

std::string_view toString(LayerProperty property) {
    for (const auto& [p, name] : names)
        if (p == property) return name;
    return "";
}

std::optional<LayerProperty> layerPropertyFromString(std::string_view name) {
    for (const auto& [p, n] : names)
        if (n == name) return p;
    return std::nullopt;
}

QColor interpolate(const QColor& from, const QColor& to, double f) {
    // Clamped because f may run past its ends: from 0.2 to 0.8 at f = 1.5 gives 1.1, which is held
    // at 1.
    auto mix = [f](double x, double y) { return std::clamp(x + (y - x) * f, 0.0, 1.0); };
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(
        static_cast<float>(mix(a.redF(), b.redF())), static_cast<float>(mix(a.greenF(), b.greenF())),
        static_cast<float>(mix(a.blueF(), b.blueF())), static_cast<float>(mix(a.alphaF(), b.alphaF())));
}

LayerValue interpolate(const LayerValue& from, const LayerValue& to, double f) {
    // With different kinds the value switches at 0.5, where `to` already wins. Past this line both
    // hold the same kind, so the std::get calls cannot throw.
    if (from.index() != to.index()) return f < 0.5 ? from : to;
    if (const auto* x = std::get_if<double>(&from)) {
        const double y = std::get<double>(to);
        return *x + (y - *x) * f;
    }
    if (const auto* p = std::get_if<QPointF>(&from)) return *p + (std::get<QPointF>(to) - *p) * f;
    if (const auto* t = std::get_if<LayerTransform>(&from))
        return interpolate(*t, std::get<LayerTransform>(to), f);
    return interpolate(std::get<QColor>(from), std::get<QColor>(to), f);
}

}  // namespace verdany
