#pragma once

#include <cstdint>
#include <vector>

#include "core/vec3.h"

namespace verdany {

// A capsule that a rosette leaf segment keeps away from; lives for one layout only.
struct YuccaObstacle {
    Vec3 a;             // start of the axis
    Vec3 b;             // end of the axis
    double r = 0;       // radius, points
    int64_t cima = -1;  // index of the first ring of the trunk it belongs to
    int64_t k = -1;     // segment index along its leaf; -1 for a trunk ring
    bool mine = false;  // a segment of a fully grown living leaf

    // The sphere around the axis' midpoint that holds the whole capsule.
    Vec3 middle() const { return (a + b) * 0.5; }
    double reach() const { return (b - a).length() * 0.5 + r; }
};

// The obstacles of one layout, in the order they were added, with hash grids over the midpoints of
// their axes. A segment only looks at the capsules around it that it has to keep away from, so the
// layout of a rosette costs about the same however many rings and leaves the plant has elsewhere.
class YuccaObstacles {
public:
    // Capsules reaching farther from their midpoint than `maxReachCells` cells of the coarse grid, or
    // not finite, are kept aside and looked at by every query; a query over more than `maxQueryCells`
    // cells of a grid scans the whole list. So neither the grids nor a query can loop for long over a
    // model far out of any sensible size.
    static constexpr double coarseCells = 4;
    static constexpr double maxReachCells = 2;
    static constexpr int64_t maxQueryCells = 512;

    // Grids of cubic cells of `cell` points (at least one point) for the capsules that reach at most a
    // cell, and `coarseCells` times that for the thicker ones.
    explicit YuccaObstacles(double cell);

    void add(const YuccaObstacle& o);
    const std::vector<YuccaObstacle>& all() const { return list_; }
    int64_t size() const { return static_cast<int64_t>(list_.size()); }

    // Whether a segment of stem `cima` tests `o` at all: capsules of other stems always, those of its
    // own stem only between the outer segments of grown living leaves (`outer` for the asking one).
    static bool concerns(const YuccaObstacle& o, int64_t cima, bool outer) {
        return o.cima != cima || (outer && o.mine && o.k > 1);
    }

    // Into `out`, in increasing order, the index of every obstacle that a segment of stem `cima`
    // (`outer` as in `concerns`) tests and whose bounding sphere comes within `reach` of `p`. It may
    // list more; it never leaves one out.
    void near(const Vec3& p, double reach, int64_t cima, bool outer, std::vector<int64_t>& out) const;

private:
    struct Key {
        int64_t x = 0;
        int64_t y = 0;
        int64_t z = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Slot {
        Key key;
        int64_t group = -1;  // first stem group of the cell; -1 marks a free slot
    };
    // The capsules of one stem in one cell, with the outer segments of grown leaves apart, since the
    // segments of a stem skip everything else of their own stem.
    struct Group {
        int64_t cima = 0;
        int64_t plain = -1;  // first entry
        int64_t outer = -1;
        int64_t next = -1;  // next group of the cell
    };
    struct Entry {
        int64_t obstacle = 0;
        int64_t next = -1;
    };
    // One hash grid: each capsule sits in the cell of its midpoint.
    struct Grid {
        explicit Grid(double cell);
        Key keyOf(const Vec3& p) const;
        int64_t findSlot(const Key& key) const;
        void add(const YuccaObstacle& o, int64_t index);
        double cell = 1;
        double reach = 0;  // the farthest reach of a capsule in the grid
        std::vector<Slot> slots;
        int64_t used = 0;
        std::vector<Group> groups;
        std::vector<Entry> entries;
    };
    // Adds to `out` the candidates of one grid; false when the query is too large for it.
    bool collect(const Grid& grid, const Vec3& p, double reach, int64_t cima, bool outer,
                 std::vector<int64_t>& out) const;

    std::vector<YuccaObstacle> list_;
    std::vector<int64_t> aside_;
    Grid fine_;
    Grid coarse_;
};

}  // namespace verdany
