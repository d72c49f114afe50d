#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/cell_index.h"
#include "render/scene_builder.h"

namespace verdany {

namespace {

// An inclusive block of tiles.
struct TileRange {
    int64_t c0 = 0;
    int64_t c1 = -1;
    int64_t r0 = 0;
    int64_t r1 = -1;

    bool empty() const { return c1 < c0 || r1 < r0; }
};

int64_t tileOf(double q) {
    return std::clamp(floorCell(q / woodTile), int64_t{0}, maxTiles - 1);
}

TileRange tilesOf(double minX, double minY, double maxX, double maxY) {
    return {tileOf(minX), tileOf(maxX), tileOf(minY), tileOf(maxY)};
}

TileRange sweptTiles(const WoodInst& w) {
    const double grow = std::max({double(w.r.x), double(w.r.y), double(w.r.z), double(w.r.w), 0.02}) + 1.5;
    return tilesOf(std::min({w.ab0.x, w.ab0.z, w.ab1.x, w.ab1.z}) - grow,
                   std::min({w.ab0.y, w.ab0.w, w.ab1.y, w.ab1.w}) - grow,
                   std::max({w.ab0.x, w.ab0.z, w.ab1.x, w.ab1.z}) + grow,
                   std::max({w.ab0.y, w.ab0.w, w.ab1.y, w.ab1.w}) + grow);
}

TileRange leafTiles(const LeafInst& l) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int end = 0; end < 2; ++end) {
        const double px = end ? l.p.z : l.p.x;
        const double py = end ? l.p.w : l.p.y;
        const double angle = end ? l.ang.y : l.ang.x;
        const double size = end ? l.ang.w : l.ang.z;
        const double tx = px + std::cos(angle) * size * 1.05;
        const double ty = py + std::sin(angle) * size * 1.05;
        const double grow = 0.33 * size + 1.5;
        const double ax = std::min(px, tx) - grow, bx = std::max(px, tx) + grow;
        const double ay = std::min(py, ty) - grow, by = std::max(py, ty) + grow;
        x0 = end ? std::min(x0, ax) : ax;
        x1 = end ? std::max(x1, bx) : bx;
        y0 = end ? std::min(y0, ay) : ay;
        y1 = end ? std::max(y1, by) : by;
    }
    return tilesOf(x0, y0, x1, y1);
}

// The bands of one side of a tile set: the tiles are cut only where a block that goes in begins or ends.
// Tiles lie within maxTiles, so the band of every tile is kept in a table instead of searched for.
class Bands {
public:
    // Takes the first and one-past-last tile of every block along this side.
    void cutAt(int64_t from, int64_t to) {
        cuts_.push_back(from);
        cuts_.push_back(to);
    }

    void finish() {
        if (cuts_.empty()) return;
        first_ = *std::min_element(cuts_.begin(), cuts_.end());
        const int64_t last = *std::max_element(cuts_.begin(), cuts_.end());
        std::vector<uint8_t> isCut(size_t(last - first_ + 1), 0);
        for (int64_t c : cuts_) isCut[size_t(c - first_)] = 1;
        cuts_.clear();
        bandOf_.assign(isCut.size(), 0);
        int64_t band = -1;
        for (size_t i = 0; i < isCut.size(); ++i) {
            if (isCut[i]) {
                ++band;
                cuts_.push_back(first_ + int64_t(i));
            }
            bandOf_[i] = band;
        }
    }

    int64_t count() const { return cuts_.empty() ? 0 : std::ssize(cuts_) - 1; }
    // The band whose first tile is the cut at `tile`.
    int64_t at(int64_t tile) const { return bandOf_[size_t(tile - first_)]; }
    // The bands holding some tile of [from, to], as [a, b); empty when none does.
    std::pair<int64_t, int64_t> over(int64_t from, int64_t to) const {
        if (count() == 0 || to < first_ || from >= cuts_.back()) return {0, 0};
        const int64_t a = at(std::max(from, first_));
        const int64_t b = at(std::min(to, cuts_.back() - 1)) + 1;
        return {a, b};
    }
    int64_t begin(int64_t band) const { return cuts_[size_t(band)]; }
    int64_t end(int64_t band) const { return cuts_[size_t(band + 1)]; }

private:
    std::vector<int64_t> cuts_;
    int64_t first_ = 0;
    std::vector<int64_t> bandOf_;  // by tile from `first_`
};

// A set of tiles made of blocks, held as a grid of bands with at most two bands per block along each side
// and never more than the tiles themselves. Adding a block and asking whether a block touches the set
// take constant time, so the work grows with the number of instances and the plant's area, never with
// the tiles of each instance times their number, and a piece far from the others costs no tiles between.
class TileSet {
public:
    explicit TileSet(const std::vector<TileRange>& blocks) {
        for (const TileRange& t : blocks) {
            if (t.empty()) continue;
            cols_.cutAt(t.c0, t.c1 + 1);
            rows_.cutAt(t.r0, t.r1 + 1);
        }
        cols_.finish();
        rows_.finish();
        nc_ = cols_.count();
        nr_ = rows_.count();
        count_.assign(size_t((nc_ + 1) * (nr_ + 1)), 0);
        for (const TileRange& t : blocks) {
            if (t.empty()) continue;
            const int64_t a = cols_.at(t.c0), b = cols_.at(t.c1 + 1);
            const int64_t c = rows_.at(t.r0), d = rows_.at(t.r1 + 1);
            ++at(a, c);
            --at(b, c);
            --at(a, d);
            ++at(b, d);
        }
        for (int64_t r = 0; r <= nr_; ++r)
            for (int64_t c = 0; c <= nc_; ++c) {
                if (c > 0) at(c, r) += at(c - 1, r);
                if (r > 0) at(c, r) += at(c, r - 1);
                if (c > 0 && r > 0) at(c, r) -= at(c - 1, r - 1);
            }
        member_.assign(size_t(nc_ * nr_), 0);
        for (int64_t r = 0; r < nr_; ++r)
            for (int64_t c = 0; c < nc_; ++c) member_[size_t(r * nc_ + c)] = at(c, r) > 0;
        // The same storage now counts the member bands left of and below each corner.
        std::fill(count_.begin(), count_.end(), 0);
        for (int64_t r = 1; r <= nr_; ++r)
            for (int64_t c = 1; c <= nc_; ++c)
                at(c, r) =
                    member_[size_t((r - 1) * nc_ + c - 1)] + at(c - 1, r) + at(c, r - 1) - at(c - 1, r - 1);
    }

    bool touches(const TileRange& t) const {
        if (t.empty()) return false;
        const auto [a, b] = cols_.over(t.c0, t.c1);
        const auto [c, d] = rows_.over(t.r0, t.r1);
        if (a >= b || c >= d) return false;
        return get(b, d) - get(a, d) - get(b, c) + get(a, c) > 0;
    }

    std::vector<Rect> rects() const {
        std::vector<Rect> out;
        for (int64_t r = 0; r < nr_; ++r)
            for (int64_t c = 0; c < nc_; ++c) {
                if (!member_[size_t(r * nc_ + c)]) continue;
                for (int64_t y = rows_.begin(r); y < rows_.end(r); ++y)
                    for (int64_t x = cols_.begin(c); x < cols_.end(c); ++x)
                        out.push_back({double(x) * woodTile, double(y) * woodTile, woodTile, woodTile});
            }
        return out;
    }

private:
    int32_t& at(int64_t c, int64_t r) { return count_[size_t(r * (nc_ + 1) + c)]; }
    int32_t get(int64_t c, int64_t r) const { return count_[size_t(r * (nc_ + 1) + c)]; }

    Bands cols_;
    Bands rows_;
    int64_t nc_ = 0;
    int64_t nr_ = 0;
    std::vector<int32_t> count_;
    std::vector<uint8_t> member_;
};

}  // namespace

void markChanges(SceneData& scene) {
    const size_t n = scene.wood.size();
    std::vector<TileRange> tiles(n);
    std::vector<TileRange> changedBlocks;
    std::vector<TileRange> fastBlocks;
    for (size_t i = 0; i < n; ++i) {
        WoodInst& w = scene.wood[i];
        tiles[i] = sweptTiles(w);
        const float move =
            std::max({std::abs(w.ab1.x - w.ab0.x), std::abs(w.ab1.y - w.ab0.y), std::abs(w.ab1.z - w.ab0.z),
                      std::abs(w.ab1.w - w.ab0.w), std::abs(w.r.z - w.r.x), std::abs(w.r.w - w.r.y)});
        const bool moves = move > fastMove;
        w.color.w = moves ? 1.0f : 0.0f;
        if (moves || move > 0.05f || std::abs(w.ex.y - w.ex.x) > 0.01f || std::abs(w.ex.w - w.ex.z) > 0.001f)
            changedBlocks.push_back(tiles[i]);
        if (moves) fastBlocks.push_back(tiles[i]);
    }

    const TileSet changed(changedBlocks);
    const TileSet fast(fastBlocks);
    scene.slowTiles = changed.rects();
    scene.fastTiles = fast.rects();

    // Counted first, so that each list is written once into memory of its final size.
    std::vector<uint8_t> inSlow(n), inFast(n);
    size_t slowCount = 0, fastCount = 0;
    for (size_t i = 0; i < n; ++i) {
        inSlow[i] = changed.touches(tiles[i]);
        inFast[i] = fast.touches(tiles[i]);
        slowCount += inSlow[i];
        fastCount += inFast[i];
    }
    scene.slowWood.clear();
    scene.fastWood.clear();
    scene.slowWood.reserve(slowCount);
    scene.fastWood.reserve(fastCount);
    for (size_t i = 0; i < n; ++i) {
        if (inSlow[i]) scene.slowWood.push_back(scene.wood[i]);
        if (inFast[i]) scene.fastWood.push_back(scene.wood[i]);
    }

    scene.movingLeaves.clear();
    scene.stillLeaves.clear();
    scene.fastLeaves.clear();
    scene.stillLeaves.reserve(scene.leaves.size());
    for (LeafInst& l : scene.leaves) {
        const float big = std::max(l.ang.z, l.ang.w);
        const float move =
            std::max({std::abs(l.ang.w - l.ang.z), std::abs(l.p.z - l.p.x), std::abs(l.p.w - l.p.y),
                      std::abs(l.ang.y - l.ang.x) * big, std::abs(l.tilt.y - l.tilt.x) * big});
        const bool moving = move > fastMove;
        l.fall.y = moving ? 1.0f : 0.0f;
        if (moving) {
            scene.movingLeaves.push_back(l);
            continue;
        }
        scene.stillLeaves.push_back(l);
        if (fast.touches(leafTiles(l))) scene.fastLeaves.push_back(l);
    }
}

}  // namespace verdany
