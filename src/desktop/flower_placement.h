#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include "core/bloom.h"
#include "core/look.h"
#include "core/point.h"

namespace verdany {

struct Species;

// The salts of the stable node hash: whether a fallen flower is drawn, how high it rests and how it
// lies turned on the ground.
inline constexpr uint64_t flowerDrawnSalt = 0xEE2C6AB1D2A7CB67ull;
inline constexpr uint64_t flowerRestSalt = 0xBFE1B4E4A43AB86Aull;
inline constexpr uint64_t flowerTurnSalt = 0x9196FF1775CDA56Dull;

// A number in [0, 1) that depends only on the node and the salt, so a fallen flower lies the same way
// after every launch. Wrapping 64-bit arithmetic.
double nodeHash(int64_t node, uint64_t salt);

// The size in points of a leaf of `shape`, from which flower and petal sizes are taken.
double leafSizeOf(LeafShape shape);
// The side in points of a fallen flower's picture, and the size of a petal, for a plant of `form`.
double flowerSide(const Species& form);
double petalSize(const Species& form);

// How long after a new view its flowers are spread out: 0.85 of the cycle, at most a day.
double flowerSpread(double cycleDuration);
// Whether new fallen flowers lie down at once rather than fall: at launch, while gardening, or when the
// spread is too short to see a fall.
bool placesAtOnce(bool initial, bool gardening, double spread);

// One fallen flower to show: where it hung and the height above the bed's bottom at which it rests.
struct ShownFlower {
    int64_t node = 0;
    Point hung;
    double rest = 0;
};

// The fallen flowers not handled yet, in the order they fell, that get a picture: each node once (it
// joins `handled`), with a recorded position, and drawn by its hash with the share 150 / blooming nodes,
// so that a bloom draws about 150 pictures at most.
std::vector<ShownFlower> flowersToShow(std::span<const FallenFlower> fallen, size_t bloomingNodes,
                                       std::set<int64_t>& handled);

}  // namespace verdany
