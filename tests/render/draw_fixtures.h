#pragma once

// Small hand-made plants and kits for the tests of drawn models, draw states and scenes.

#include <cmath>
#include <optional>

#include <QImage>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/test_models.h"
#include "render/photo_kit.h"

namespace verdany::test {

// A kit of `pictures` plain leaf pictures and a bark repeat of 20 points.
inline PhotoKit plainKit(int pictures = 1) {
    PhotoKit kit;
    for (int i = 0; i < pictures; ++i) {
        Sprite s;
        s.img = QImage(4, 4, QImage::Format_RGBA8888_Premultiplied);
        s.img.fill(Qt::green);
        s.mask = QImage(4, 4, QImage::Format_Grayscale8);
        s.mask.fill(255);
        s.base = {0, 2};
        s.tip = {4, 2};
        kit.leaves.push_back(s);
    }
    kit.barkSize = 20;
    return kit;
}

// Full light over 400 x 400 points in 4-point cells.
inline LightField openLight() {
    return LightField(Size{400, 400}, 4);
}

// A node from `start` to `pos` of the given width; returns its index.
inline int64_t add(GrowthModel& m, std::optional<int64_t> parent, Point start, Point pos, bool lateral,
                   double width = 1) {
    const int64_t i = test::addNode(m, parent, start, pos, lateral);
    Node& n = m.nodes[size_t(i)];
    n.width = width;
    n.dir = std::atan2(pos.y - start.y, pos.x - start.x);
    return i;
}

// A flat-drawn plant with no nodes at cycle 50, its base at the origin.
inline GrowthModel flatModel() {
    GrowthModel m = test::emptyModel(test::plainSpecies(false), {0, 0});
    m.cycle = 50;
    return m;
}

}  // namespace verdany::test
