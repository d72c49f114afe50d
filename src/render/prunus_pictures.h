#pragma once

#include <cstdint>
#include <vector>

#include <QImage>

#include "render/sprite.h"

namespace verdany {

enum class PrunusLeafStyle : int64_t { smooth = 0, serrate = 1, serrateRim = 2, narrow = 3 };

enum class PrunusFlowerStyle : int64_t { round = 0, roundYellow = 1, oval = 2, open = 3 };

// The style of the fallen flowers and the sprout picture.
inline constexpr PrunusFlowerStyle chosenFlowerStyle = PrunusFlowerStyle::roundYellow;

// A cherry leaf, 448 x 256 pixels, base (6, 128), tip (440, 128).
Sprite prunusLeaf(int64_t seed, PrunusLeafStyle style);
// The leaves of seeds 1 to 4.
std::vector<Sprite> prunusLeaves(PrunusLeafStyle style);

// The flower sprites of the 3D mesh: three petal stages, a sepal and a tuft of stamens.
struct PrunusFlower3D {
    static constexpr int petals = 3;
    static constexpr int sepal = 3;
    static constexpr int stamens = 4;
    static constexpr int count = 5;
    // The petal stage of an openness: 0 below 0.3, 1 below 0.6, else 2.
    static int petal(double open) { return open < 0.3 ? 0 : open < 0.6 ? 1 : 2; }
    static std::vector<Sprite> sprites();
};

// A whole blossom, `side` x `side` pixels with transparency: a bud below openness 0.3, then opening.
QImage prunusFlower(int64_t seed, double open, PrunusFlowerStyle style, int side);

// A single petal, `side` x `side` pixels with transparency.
QImage prunusPetal(int side);

}  // namespace verdany
