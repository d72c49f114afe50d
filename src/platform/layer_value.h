#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include <QColor>
#include <QPointF>

#include "platform/layer_transform.h"

namespace verdany {

// The properties of a layer that animations change, by the names animations are written with:
// "position", "opacity", "transform", "transform.rotation.z" (the turn inside the transform, which may
// go round more than once) and "backgroundColor".
enum class LayerProperty { position, opacity, transform, rotation, backgroundColor };

std::string_view toString(LayerProperty property);
std::optional<LayerProperty> layerPropertyFromString(std::string_view name);

// One value of a layer property: a number (opacity, turn), a point, a transform or a colour.
using LayerValue = std::variant<double, QPointF, LayerTransform, QColor>;

// The value `f` of the way from `from` to `to` (f may run past 0 and 1 for numbers and points). Values
// of different kinds do not mix: the nearer one is kept.
LayerValue interpolate(const LayerValue& from, const LayerValue& to, double f);

// A colour `f` of the way between two colours, each channel with its alpha kept apart.
QColor interpolate(const QColor& from, const QColor& to, double f);

}  // namespace verdany
