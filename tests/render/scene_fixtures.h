#pragma once

// Scenes made by hand for the renderer's tests and benchmarks: instance makers, the change marking the
// renderer's cache relies on, and a synthetic branching plant. Free of GoogleTest so benchmarks can use it.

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

// The change marking of a scene: timing flags, still and moving instances and the 8-point cells where
// wood changes, by the rules the renderer's cache relies on.
inline void markScene(SceneData& s) {
    auto cellsOf = [](double x0, double y0, double x1, double y1) {
        std::set<std::pair<int, int>> cells;
        const int c0 = std::max(0, int(std::floor(x0 / woodTile)));
        const int c1 = std::max(0, int(std::floor(x1 / woodTile)));
        const int r0 = std::max(0, int(std::floor(y0 / woodTile)));
        const int r1 = std::max(0, int(std::floor(y1 / woodTile)));
        for (int c = c0; c <= c1; ++c)
            for (int r = r0; r <= r1; ++r) cells.insert({c, r});
        return cells;
    };
    std::vector<std::set<std::pair<int, int>>> woodCells;
    std::set<std::pair<int, int>> changed;
    std::set<std::pair<int, int>> fast;
    for (WoodInst& w : s.wood) {
        const float grow = std::max({std::max({w.r.x, w.r.y, w.r.z, w.r.w}), 0.02f}) + 1.5f;
        const float x0 = std::min({w.ab0.x, w.ab0.z, w.ab1.x, w.ab1.z}) - grow;
        const float x1 = std::max({w.ab0.x, w.ab0.z, w.ab1.x, w.ab1.z}) + grow;
        const float y0 = std::min({w.ab0.y, w.ab0.w, w.ab1.y, w.ab1.w}) - grow;
        const float y1 = std::max({w.ab0.y, w.ab0.w, w.ab1.y, w.ab1.w}) + grow;
        woodCells.push_back(cellsOf(x0, y0, x1, y1));
        const float move =
            std::max({std::abs(w.ab1.x - w.ab0.x), std::abs(w.ab1.y - w.ab0.y), std::abs(w.ab1.z - w.ab0.z),
                      std::abs(w.ab1.w - w.ab0.w), std::abs(w.r.z - w.r.x), std::abs(w.r.w - w.r.y)});
        w.color.w = move > fastMove ? 1 : 0;
        const bool changes =
            move > 0.05f || std::abs(w.ex.y - w.ex.x) > 0.01f || std::abs(w.ex.w - w.ex.z) > 0.001f;
        if (changes) changed.insert(woodCells.back().begin(), woodCells.back().end());
        if (move > fastMove) fast.insert(woodCells.back().begin(), woodCells.back().end());
    }
    auto rects = [](const std::set<std::pair<int, int>>& cells) {
        std::vector<Rect> out;
        for (auto [c, r] : cells) out.push_back({c * woodTile, r * woodTile, woodTile, woodTile});
        return out;
    };
    auto touches = [](const std::set<std::pair<int, int>>& cells, const std::set<std::pair<int, int>>& set) {
        return std::any_of(cells.begin(), cells.end(), [&](auto c) { return set.count(c) > 0; });
    };
    s.slowTiles = rects(changed);
    s.fastTiles = rects(fast);
    s.slowWood.clear();
    s.fastWood.clear();
    for (size_t i = 0; i < s.wood.size(); ++i) {
        if (touches(woodCells[i], changed)) s.slowWood.push_back(s.wood[i]);
        if (touches(woodCells[i], fast)) s.fastWood.push_back(s.wood[i]);
    }
    s.movingLeaves.clear();
    s.stillLeaves.clear();
    s.fastLeaves.clear();
    for (LeafInst& l : s.leaves) {
        const float big = std::max(l.ang.z, l.ang.w);
        const float move =
            std::max({std::abs(l.ang.w - l.ang.z), std::abs(l.p.z - l.p.x), std::abs(l.p.w - l.p.y),
                      std::abs(l.ang.y - l.ang.x) * big, std::abs(l.tilt.y - l.tilt.x) * big});
        l.fall.y = move > fastMove ? 1 : 0;
        if (move > fastMove) {
            s.movingLeaves.push_back(l);
            continue;
        }
        s.stillLeaves.push_back(l);
        std::set<std::pair<int, int>> box;
        for (int end = 0; end < 2; ++end) {
            const double px = end ? l.p.z : l.p.x;
            const double py = end ? l.p.w : l.p.y;
            const double angle = end ? l.ang.y : l.ang.x;
            const double size = end ? l.ang.w : l.ang.z;
            const double tx = px + std::cos(angle) * size * 1.05;
            const double ty = py + std::sin(angle) * size * 1.05;
            const double grow = 0.33 * size + 1.5;
            auto cells = cellsOf(std::min(px, tx) - grow, std::min(py, ty) - grow, std::max(px, tx) + grow,
                                 std::max(py, ty) + grow);
            box.insert(cells.begin(), cells.end());
        }
        if (touches(box, fast)) s.fastLeaves.push_back(l);
    }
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
