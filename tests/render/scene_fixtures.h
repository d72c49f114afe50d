#pragma once

// Scenes made by hand for the renderer's tests and benchmarks: instance makers, the timing flags and a
// synthetic branching plant. Free of GoogleTest so benchmarks can use it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "core/look.h"
#include "core/point.h"
#include "core/split_mix64.h"
#include "render/scene_data.h"

namespace verdany::test {

inline Look testLook() {
    Look look;
    look.barkYoung = {0.5, 0.6, 0.3};
    look.barkOld = {0.4, 0.3, 0.2};
    look.scale = 1;
    return look;
}

inline Float4 f4(double x, double y, double z, double w) {
    return {float(x), float(y), float(z), float(w)};
}

// A bark piece from a to b that does not change during the cycle.
inline WoodInst stillWood(Point a, Point b, double radius, double exposure = 0.55) {
    WoodInst w;
    w.ab0 = w.ab1 = f4(a.x, a.y, b.x, b.y);
    w.r = f4(radius, radius, radius, radius);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    w.arc = f4(0, length, 0, length);
    w.ex = f4(exposure, exposure, 1, 1);
    w.misc = f4(0, 0, 0, 1000);
    return w;
}

// A bark piece that moves by `by` from the start of the cycle to its end.
inline WoodInst movingWood(Point a, Point b, double radius, Point by) {
    WoodInst w = stillWood(a, b, radius);
    w.ab1 = f4(a.x + by.x, a.y + by.y, b.x + by.x, b.y + by.y);
    return w;
}

// A leaf of picture `sprite` at p pointing along `angle`, `size` points long, tinted with the given
// colour at amount 0 (the picture's own colours).
inline LeafInst stillLeaf(Point p, double angle, double size, int sprite = 0, RGB tint = {0.5, 0.7, 0.3},
                          double amount = 0) {
    LeafInst l;
    l.p = f4(p.x, p.y, p.x, p.y);
    l.ang = f4(angle, angle, size, size);
    l.tilt = f4(1, 1, 1, 1);
    l.c0 = l.c1 = f4(tint.r, tint.g, tint.b, amount);
    l.fall = f4(sprite + 0.25, 0, 0, 0);
    return l;
}

inline LeafInst movingLeaf(Point p, double angle, double size, Point by) {
    LeafInst l = stillLeaf(p, angle, size);
    l.p = f4(p.x, p.y, p.x + by.x, p.y + by.y);
    return l;
}

// The timing flags of a scene's instances, as the scene builder marks them.
inline void markScene(SceneData& s) {
    for (WoodInst& w : s.wood) w.color.w = movement(w) > fastMove ? 1 : 0;
    for (LeafInst& l : s.leaves) l.fall.y = movement(l) > fastMove ? 1 : 0;
}

// A synthetic branching plant standing on (baseX, 0), `height` points tall, as the scene of one cycle:
// one shoot tip in ten grows by a few points and so moves fast, one branch in five changes its light, leaves
// sit on the thin wood (some of them growing) with `sprites` pictures, about `leafSize` points long and
// tinted towards `tint`. Deterministic for a seed; `depth` sets the number of branch orders and so the size.
inline SceneData syntheticPlant(double baseX, double height, int depth, int sprites, uint64_t seed,
                                double leafSize = 17, RGB tint = {0.4, 0.65, 0.28},
                                double tintAmount = 0.35) {
    SceneData scene;
    SplitMix64 rng{seed};
    auto uniform = [&rng](double lo, double hi) { return lo + (hi - lo) * rng.nextDouble(); };

    struct Axis {
        Point start;
        double angle;
        double length;
        double radius;
        int order;
    };
    std::vector<Axis> axes{{{baseX, 0}, std::acos(-1) / 2, height * 0.55, height / 40, 0}};
    for (size_t k = 0; k < axes.size(); ++k) {
        const Axis axis = axes[k];
        const int segments = std::max(2, int(axis.length / 6));
        const double step = axis.length / segments;
        const bool relit = rng.nextDouble() < 0.2;
        const bool growing = rng.nextDouble() < 0.1;
        Point p = axis.start;
        double angle = axis.angle;
        double arc = 0;
        for (int i = 0; i < segments; ++i) {
            // Branches bend a little at random and towards the light above.
            angle += uniform(-0.12, 0.12) + 0.08 * std::cos(angle);
            const Point q{p.x + std::cos(angle) * step, p.y + std::sin(angle) * step};
            const double ra = axis.radius * (1 - 0.7 * i / segments);
            const double rb = axis.radius * (1 - 0.7 * (i + 1) / segments);
            WoodInst w = stillWood(p, q, ra);
            w.r = f4(ra, rb, ra, rb);
            w.arc = f4(arc, arc + step, arc, arc + step);
            const double light = uniform(0.1, 1.0);
            w.ex = f4(relit ? light - 0.2 : light, light, 1, 1);
            w.misc.y = float(std::min(3, std::max(0, 3 - axis.order)));
            w.misc.z = float(uniform(0, 20));
            const bool tip = growing && i == segments - 1;
            if (tip) w.ab0 = f4(p.x, p.y, p.x + (q.x - p.x) * 0.4, p.y + (q.y - p.y) * 0.4);
            scene.wood.push_back(w);
            if (rb < 1.6) {
                for (int side : {-1, 1}) {
                    const double shade = uniform(0.8, 1.15);
                    LeafInst leaf = stillLeaf(
                        q, angle + side * uniform(0.5, 1.0), leafSize * uniform(0.7, 1.3),
                        int(rng.next() % uint64_t(std::max(sprites, 1))),
                        RGB{tint.r * shade, tint.g * shade, tint.b * shade}, tintAmount * uniform(0.6, 1.4));
                    leaf.fall.x += float(0.99 * rng.nextDouble()) - 0.25f;
                    if (tip) leaf.ang.z = 0;
                    scene.leaves.push_back(leaf);
                }
            }
            if (axis.order < depth && i > 0 && i % 2 == 0) {
                const double side = (i / 2) % 2 == 0 ? 1 : -1;
                axes.push_back({q, angle + side * uniform(0.45, 0.9), axis.length * uniform(0.45, 0.6),
                                rb * 0.7, axis.order + 1});
            }
            arc += step;
            p = q;
        }
    }
    scene.bounds = {baseX - height, 0, 2 * height, height * 1.2};
    markScene(scene);
    return scene;
}

}  // namespace verdany::test
