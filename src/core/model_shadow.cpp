#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/cell_index.h"
#include "core/growth_model.h"
#include "core/light_field.h"

namespace verdany {

namespace {

// The cell of a point in the crowding hash.
struct CellKey {
    int64_t x = 0;
    int64_t y = 0;
    int64_t z = 0;
    friend bool operator==(const CellKey&, const CellKey&) = default;
};

uint64_t hashOf(const CellKey& k) {
    uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<uint64_t>(k.z) * 0x165667B19E3779F9ull;
    return h ^ (h >> 31);
}

// The occupied cells of the crowding hash, each with the distinct branches that have a leafy node
// in it. Open addressing over a power-of-two table: the 27 lookups per node are most of the work.
class CellTable {
public:
    explicit CellTable(size_t expected) {
        size_t size = 16;
        while (size < 2 * expected) size *= 2;
        slots_.assign(size, -1);
        mask_ = size - 1;
    }

    // The branches of the cell at `key`, made empty on first use.
    std::vector<int64_t>& at(const CellKey& key) {
        size_t i = hashOf(key) & mask_;
        while (slots_[i] >= 0) {
            if (keys_[static_cast<size_t>(slots_[i])] == key)
                return branches_[static_cast<size_t>(slots_[i])];
            i = (i + 1) & mask_;
        }
        slots_[i] = static_cast<int64_t>(keys_.size());
        keys_.push_back(key);
        return branches_.emplace_back();
    }

    // The branches of the cell at `key`, or nothing when no leafy node is in it.
    const std::vector<int64_t>* find(const CellKey& key) const {
        for (size_t i = hashOf(key) & mask_; slots_[i] >= 0; i = (i + 1) & mask_)
            if (keys_[static_cast<size_t>(slots_[i])] == key)
                return &branches_[static_cast<size_t>(slots_[i])];
        return nullptr;
    }

private:
    std::vector<int64_t> slots_;
    size_t mask_ = 0;
    std::vector<CellKey> keys_;
    std::vector<std::vector<int64_t>> branches_;
};

constexpr int64_t kAzimuthBins = 16;
constexpr int64_t kElevationBins = 8;

// A bin number from a value already scaled to 0..count, at most count - 1.
int64_t bin(double scaled, int64_t count) {
    if (!(scaled > 0)) return 0;
    return std::min(static_cast<int64_t>(std::min(scaled, static_cast<double>(count))), count - 1);
}

}  // namespace

void GrowthModel::castShadow(LightField& on, std::optional<int64_t> cycle, bool far) {
    const int64_t t = cycle.value_or(this->cycle + 1);
    on.clearShadow();
    const bool turned = solid();
    const double cosV = std::cos(viewAngle);
    const double sinV = std::sin(viewAngle);
    const double outerShade = species.outerLeaves ? species.outerLeaves->shade : 1.0;
    for (const Node& n : nodes) {
        if (n.removed) continue;
        const bool growingTip = n.tip && !n.tip->isDead();
        if (n.leafUntil < t && !growingTip) continue;
        Point p = n.pos;
        if (turned) p.x = base.x + (p.x - base.x) * cosV - n.z.value_or(0) * sinV;
        const double a = n.outer.value_or(false) ? species.shadowA * outerShade : species.shadowA;
        on.cast(p, a, species.shadowB, species.shadowDepth);
    }
    if (far) on.updateFar();
}

GrowthModel::Crowding GrowthModel::crowdingAt(int64_t cycle) const {
    const size_t count = nodes.size();
    const double side = stepLight ? stepLight->cell : 8 * scale;

    // A lateral starts a branch of its own; an axis continuation belongs to its parent's branch.
    std::vector<int64_t> branch(count);
    std::vector<bool> leafy(count, false);
    for (size_t i = 0; i < count; ++i) {
        const Node& n = nodes[i];
        branch[i] = static_cast<int64_t>(i);
        if (n.parent && nodes[static_cast<size_t>(*n.parent)].axisChild == static_cast<int64_t>(i))
            branch[i] = branch[static_cast<size_t>(*n.parent)];
        leafy[i] = !n.removed && n.leafUntil >= cycle;
    }

    std::vector<CellKey> key(count);
    CellTable cells(static_cast<size_t>(std::count(leafy.begin(), leafy.end(), true)));
    for (size_t i = 0; i < count; ++i) {
        if (!leafy[i]) continue;
        const Vec3 p = nodes[i].p3();
        key[i] = {floorCell(p.x / side), floorCell(p.y / side), floorCell(p.z / side)};
        std::vector<int64_t>& here = cells.at(key[i]);
        if (std::find(here.begin(), here.end(), branch[i]) == here.end()) here.push_back(branch[i]);
    }

    // Distinct branches around a node are counted by stamping each branch with the node that saw it.
    std::vector<double> neighbours(count, 0.0);
    std::vector<int64_t> seenBy(count, -1);
    for (size_t i = 0; i < count; ++i) {
        if (!leafy[i]) continue;
        const auto self = static_cast<int64_t>(i);
        seenBy[static_cast<size_t>(branch[i])] = self;
        int64_t others = 0;
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const auto* found = cells.find({key[i].x + dx, key[i].y + dy, key[i].z + dz});
                    if (!found) continue;
                    for (int64_t b : *found) {
                        if (seenBy[static_cast<size_t>(b)] == self) continue;
                        seenBy[static_cast<size_t>(b)] = self;
                        ++others;
                    }
                }
        neighbours[i] = static_cast<double>(others);
    }

    // Rim ratio: how far out a node stands in its direction from the centroid of the leaves.
    Vec3 centre;
    int64_t leafCount = 0;
    for (size_t i = 0; i < count; ++i)
        if (leafy[i]) {
            centre = centre + nodes[i].p3();
            ++leafCount;
        }
    if (leafCount > 0) centre = centre * (1.0 / static_cast<double>(leafCount));
    std::vector<double> radius(count);
    std::vector<int64_t> binOf(count);
    std::vector<double> largest(static_cast<size_t>(kAzimuthBins * kElevationBins), 0.0);
    for (size_t i = 0; i < count; ++i) {
        const Vec3 d = nodes[i].p3() - centre;
        const double r = d.length();
        const int64_t azimuth = bin(
            (std::atan2(d.z, d.x) + std::numbers::pi) / (2 * std::numbers::pi) * kAzimuthBins, kAzimuthBins);
        const int64_t band = bin((d.y / std::max(r, 1e-6) + 1) * 0.5 * kElevationBins, kElevationBins);
        radius[i] = r;
        binOf[i] = azimuth * kElevationBins + band;
        if (leafy[i]) {
            double& most = largest[static_cast<size_t>(binOf[i])];
            most = std::max(most, r);
        }
    }

    Crowding out;
    out.rim.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const double most = largest[static_cast<size_t>(binOf[i])];
        out.rim[i] = most == 0 ? 1.0 : radius[i] / most;
    }

    // Subtree sums, children before parents since a parent always comes first in the list.
    std::vector<double> leaves(count, 0.0);
    std::vector<double> neighbourSum(count, 0.0);
    std::vector<double> rimSum(count, 0.0);
    for (size_t i = count; i-- > 0;) {
        if (nodes[i].removed) continue;
        if (leafy[i]) {
            leaves[i] += 1;
            neighbourSum[i] += neighbours[i];
            rimSum[i] += out.rim[i];
        }
        if (const auto parent = nodes[i].parent) {
            const auto p = static_cast<size_t>(*parent);
            leaves[p] += leaves[i];
            neighbourSum[p] += neighbourSum[i];
            rimSum[p] += rimSum[i];
        }
    }
    out.near.resize(count);
    out.inner.resize(count);
    for (size_t i = 0; i < count; ++i) {
        out.near[i] = leaves[i] > 0 ? neighbourSum[i] / leaves[i] : 0.0;
        out.inner[i] = leaves[i] > 0 ? rimSum[i] / leaves[i] : std::numeric_limits<double>::infinity();
    }
    return out;
}

}  // namespace verdany
