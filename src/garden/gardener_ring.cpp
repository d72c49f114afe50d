/*
 * Builds the layer tree of the turning tools: a ring layer without size, holding one disc per
 * image with the tool's picture inside. The ring's rotation carries the discs round, an equal and
 * opposite rotation on each disc cancels the tilt, and an opacity animation on the ring fades the
 * whole tree. The three must share one duration to stay in step.
 */
#include "garden/gardener_ring.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "panels/symbol_image.h"
#include "platform/layer.h"
#include "timelapse/tool_icons.h"

namespace verdany {
namespace {

constexpr double kTile = 30;
constexpr double kSymbolSize = 15;
constexpr double kIconSize = 20;
// The icons are drawn at two pixels per point, sharp on every screen and at the first zooms.
constexpr double kIconScale = 2;
// Two full turns in radians.
constexpr double kTurns = 4 * std::numbers::pi;

// The six tools in the ring's order; a picture that cannot be drawn leaves its disc empty.
std::vector<QImage> toolImages() {
    std::vector<QImage> images;
    for (const char* name : {"hand.raised", "drop", "bag", "scissors"})
        images.push_back(symbolImage(name, kSymbolSize, kIconScale));
    for (const std::optional<QImage>& icon :
         {ToolIcons::axe(kIconSize * kIconScale), ToolIcons::shovel(kIconSize * kIconScale)})
        images.push_back(icon.value_or(QImage()));
    return images;
}

std::shared_ptr<Layer> tile(const QImage& icon, QPointF position, double duration) {
    std::shared_ptr<Layer> disc = Layer::make();
    disc->setBounds({0, 0, kTile, kTile});
    disc->setPosition(position);
    disc->setCornerRadius(kTile / 2);
    disc->setBackgroundColor(QColor::fromRgbF(1, 1, 1, 0.92f));
    disc->setShadow({.color = Qt::black, .opacity = 0.3, .radius = 3, .offset = {0, -1}});
    // A null image adds no picture layer, but the disc is still made, so the other tools keep
    // their places.
    if (!icon.isNull()) {
        std::shared_ptr<Layer> picture = Layer::make();
        // Pixels are divided by the drawing scale to give points: an icon 40 pixels wide takes 20
        // points.
        picture->setBounds({0, 0, icon.width() / kIconScale, icon.height() / kIconScale});
        picture->setPosition({kTile / 2, kTile / 2});
        picture->setContents(icon);
        picture->setContentsScale(kIconScale);
        disc->addSublayer(picture);
    }
    // Exactly the ring's rotation with the sign changed, over the same time; any difference would
    // leave the tools leaning.
    disc->add("dritta",
              {.property = LayerProperty::rotation, .from = 0.0, .to = -kTurns, .duration = duration});
    return disc;
}

}  // namespace

std::shared_ptr<Layer> gardenerRing(Point around, double radius, double duration) {
    std::shared_ptr<Layer> ring = Layer::make();
    // Without size the ring turns about its position, and the discs' positions count from that
    // centre.
    ring->setBounds({0, 0, 0, 0});
    ring->setPosition({around.x, around.y});
    const std::vector<QImage> images = toolImages();
    for (size_t i = 0; i < images.size(); ++i) {
        // Steps of 60 degrees, which close the circle with the six images: the first lies at
        // (radius, 0), the fourth opposite at (−radius, 0).
        const double angle = static_cast<double>(i) * std::numbers::pi / 3;
        ring->addSublayer(tile(images[i], {radius * std::cos(angle), radius * std::sin(angle)}, duration));
    }
    ring->add("giro", {.property = LayerProperty::rotation, .from = 0.0, .to = kTurns, .duration = duration});
    // Fades in over 0.4 s and out over the last 0.5 s; for 5 s the key times are 0, 0.08, 0.9 and
    // 1. They stay in order for durations of at least 0.9 s.
    ring->add("dissolvenza", {.property = LayerProperty::opacity,
                              .values = {0.0, 1.0, 1.0, 0.0},
                              .keyTimes = {0, 0.4 / duration, 1 - 0.5 / duration, 1},
                              .duration = duration});
    // The layer's own value, which holds once the animation no longer applies, so the ring does
    // not flash back at the end.
    ring->setOpacity(0);
    return ring;
}

}  // namespace verdany
