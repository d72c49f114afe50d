/*
 * Narrows the leaves to candidate indices, picks one at random and draws it from a fresh DrawState
 * that holds nothing else. The bounds from leafBox() serve both as the rendered area and as the
 * box returned, so the picture can be placed exactly where the leaf was.
 */
#include "desktop/leaf_drop.h"

#include <algorithm>
#include <cmath>

#include "desktop/random_source.h"
#include "render/draw_state.h"
#include "render/scene_builder.h"
#include "render/tree_renderer.h"

namespace verdany {

std::vector<size_t> leafPool(std::span<const LeafData> leaves) {
    if (leaves.empty()) return {};
    std::vector<double> heights;
    heights.reserve(leaves.size());
    for (const LeafData& leaf : leaves) heights.push_back(leaf.p.y);
    std::sort(heights.begin(), heights.end());
    // The index rounds down: 10 leaves give 6.75, so the seventh lowest height is the threshold
    // and, with distinct heights, four leaves pass.
    const double threshold = heights[static_cast<size_t>(static_cast<double>(leaves.size() - 1) * 0.75)];

    std::vector<size_t> high;
    double largest = 0;
    for (size_t i = 0; i < leaves.size(); ++i) {
        if (!(leaves[i].p.y >= threshold)) continue;
        high.push_back(i);
        largest = std::max(largest, leaves[i].size);
    }
    std::vector<size_t> big;
    for (size_t i : high)
        if (leaves[i].size >= 0.8 * largest) big.push_back(i);
    // The leaf that set `largest` passes its own test, so `big` is empty only in odd cases such as
    // all sizes being negative.
    return big.empty() ? high : big;
}

// The middle lies 0.52 of the size from leaf.p along the angle. Size 10 at (100.5, 50) with angle
// 0 spans x 96.5 to 114.9, widened to 96 to 115, and y 40.8 to 59.2, widened to 40 to 60.
Rect leafBox(const LeafData& leaf) {
    const double cx = leaf.p.x + 0.52 * leaf.size * std::cos(leaf.angle);
    const double cy = leaf.p.y + 0.52 * leaf.size * std::sin(leaf.angle);
    const double half = 0.62 * leaf.size + 3;
    const double x0 = std::floor(cx - half);
    const double y0 = std::floor(cy - half);
    return {x0, y0, std::ceil(cx + half) - x0, std::ceil(cy + half) - y0};
}

std::optional<LeafDropData> makeLeafDrop(const DrawState& drawn, const TreeRenderer& renderer, double pxPerPt,
                                         RandomSource& random) {
    const std::vector<size_t> pool = leafPool(drawn.leaves);
    if (pool.empty()) return std::nullopt;
    const LeafData& leaf = drawn.leaves[pool[random.index(pool.size())]];

    DrawState alone;
    alone.leaves.push_back(leaf);
    alone.leafIndex[leaf.seed] = 0;
    alone.bounds = leafBox(leaf);
    const std::optional<QImage> image =
        renderer.image(buildScene(nullptr, alone), alone.bounds, pxPerPt, 1, 0);
    if (!image || image->isNull()) return std::nullopt;
    return LeafDropData{
        .image = *image, .box = alone.bounds, .scale = pxPerPt, .angle = leaf.angle, .size = leaf.size};
}

}  // namespace verdany
