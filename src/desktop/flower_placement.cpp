/*
 * Decides which fallen flowers get a picture, how high they rest and how large they and their
 * petals are. The chance in it comes from nodeHash, called with its own salt for each question, so
 * being drawn and resting high do not go together. flowersToShow keeps its memory in the caller's
 * handled set.
 */
#include "desktop/flower_placement.h"

#include <algorithm>

#include "core/species.h"

namespace verdany {

double nodeHash(int64_t node, uint64_t salt) {
    uint64_t z = (static_cast<uint64_t>(node) * 0x9E3779B97F4A7C15ull) ^ salt;
    z ^= z >> 31;
    z *= 0xBF58476D1CE4E5B9ull;
    z ^= z >> 29;
    z *= 0x94D049BB133111EBull;
    z ^= z >> 32;
    // The shift keeps the top 53 bits, which a double holds exactly, so the result never rounds up
    // to 1.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

double leafSizeOf(LeafShape shape) {
    switch (shape) {
        case LeafShape::ovate:
            return 23;
        case LeafShape::needles:
            return 10;
        case LeafShape::elliptic:
            return 18;
        case LeafShape::palmate:
            return 30;
        case LeafShape::serrate:
            return 23;
        case LeafShape::strap:
            return 20;
    }
    return 23;
}

namespace {

double leafSize(const Species& form) {
    return form.look.leafScale * form.scale.value_or(1) * leafSizeOf(form.look.shape);
}

}  // namespace

double flowerSide(const Species& form) {
    return leafSize(form) * 0.6;
}

double petalSize(const Species& form) {
    return leafSize(form) * 0.22;
}

double flowerSpread(double cycleDuration) {
    return std::clamp(0.85 * cycleDuration, 0.0, 86400.0);
}

bool placesAtOnce(bool initial, bool gardening, double spread) {
    return initial || gardening || spread < 0.5;
}

std::vector<ShownFlower> flowersToShow(std::span<const FallenFlower> fallen, size_t bloomingNodes,
                                       std::set<int64_t>& handled) {
    // With 600 blooming nodes the share is 0.25; up to 150 nodes it is 1 and every hash passes.
    // The floor of 1 prevents a division by zero.
    const double share = std::min(1.0, 150.0 / static_cast<double>(std::max<size_t>(bloomingNodes, 1)));
    std::vector<ShownFlower> shown;
    for (const FallenFlower& flower : fallen) {
        // The node joins handled before the other tests, so a flower without a position or left
        // out by its hash is not considered again.
        if (!handled.insert(flower.node).second) continue;
        if (!flower.x || !flower.y) continue;
        if (!(nodeHash(flower.node, flowerDrawnSalt) < share)) continue;
        shown.push_back({flower.node, {*flower.x, *flower.y}, 2 + 8 * nodeHash(flower.node, flowerRestSalt)});
    }
    return shown;
}

}  // namespace verdany
