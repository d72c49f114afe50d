/*
 * Sorts capsules by reach into a fine grid, a coarse grid or a list kept aside, and answers
 * proximity queries from the three. A grid is an open-addressed table of cells; a cell leads to a
 * chain of groups, one per stem, and a group to two chains of entries. The links are indices into
 * vectors, with -1 as the end, so they stay valid when the vectors grow. A query that either grid
 * declines falls back to scanning the full list.
 */
#include "core/yucca_obstacle.h"

#include <algorithm>
#include <cmath>

#include "core/cell_index.h"

namespace verdany {

namespace {

uint64_t hashOf(int64_t x, int64_t y, int64_t z) {
    uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<uint64_t>(z) * 0x165667B19E3779F9ull;
    // Slots are picked by the low bits, so the high bits are folded into them.
    return h ^ (h >> 31);
}

// Rounding in the distance tests must not let a capsule slip past a query.
constexpr double kSlack = 1e-6;

double atLeastOne(double cell) {
    return std::isfinite(cell) ? std::max(cell, 1.0) : 1.0;
}

}  // namespace

YuccaObstacles::Grid::Grid(double cell) : cell(cell) {
    slots.assign(64, Slot{});
}

YuccaObstacles::Key YuccaObstacles::Grid::keyOf(const Vec3& p) const {
    return {floorCell(p.x / cell), floorCell(p.y / cell), floorCell(p.z / cell)};
}

// Returns the slot of `key`, or the free slot where it belongs. The mask needs a power-of-two
// table, and the probing ends because add() keeps at least half of the slots free.
int64_t YuccaObstacles::Grid::findSlot(const Key& key) const {
    const auto mask = slots.size() - 1;
    size_t i = hashOf(key.x, key.y, key.z) & mask;
    while (slots[i].group >= 0 && !(slots[i].key == key)) i = (i + 1) & mask;
    return static_cast<int64_t>(i);
}

void YuccaObstacles::Grid::add(const YuccaObstacle& o, int64_t index) {
    reach = std::max(reach, o.reach());
    // Grows before any slot is referenced, since rehashing moves them all. With 64 slots and 32 in
    // use, 2 * 33 exceeds 64 and the table doubles to 128. Groups and entries stay where they are.
    if (2 * (used + 1) > std::ssize(slots)) {
        std::vector<Slot> old = std::move(slots);
        slots.assign(old.size() * 2, Slot{});
        for (const Slot& s : old)
            if (s.group >= 0) slots[static_cast<size_t>(findSlot(s.key))] = s;
    }
    const Key key = keyOf(o.middle());
    Slot& slot = slots[static_cast<size_t>(findSlot(key))];
    if (slot.group < 0) {
        slot.key = key;
        ++used;
    }
    int64_t g = slot.group;
    while (g >= 0 && groups[static_cast<size_t>(g)].cima != o.cima) g = groups[static_cast<size_t>(g)].next;
    if (g < 0) {
        groups.push_back({o.cima, -1, -1, slot.group});
        g = std::ssize(groups) - 1;
        slot.group = g;
    }
    // Taken only after the push_back above, which may move the groups.
    Group& group = groups[static_cast<size_t>(g)];
    // Asking on behalf of an outer segment of the same stem picks out exactly the capsules that
    // such a segment must still test.
    int64_t& head = concerns(o, o.cima, true) ? group.outer : group.plain;
    entries.push_back({index, head});
    head = std::ssize(entries) - 1;
}

YuccaObstacles::YuccaObstacles(double cell)
    : fine_(atLeastOne(cell)), coarse_(atLeastOne(cell) * coarseCells) {}

void YuccaObstacles::add(const YuccaObstacle& o) {
    const int64_t index = size();
    list_.push_back(o);
    const double reach = o.reach();
    // The negated range test also catches a NaN reach. With a fine cell of 10 the coarse cell is
    // 40, so reaches up to 10 go to the fine grid, up to 80 to the coarse one, and larger ones
    // aside.
    if (!o.middle().isFinite() || !(reach >= 0 && reach <= maxReachCells * coarse_.cell))
        aside_.push_back(index);
    else if (reach <= fine_.cell)
        fine_.add(o, index);
    else
        coarse_.add(o, index);
}

bool YuccaObstacles::collect(const Grid& grid, const Vec3& p, double reach, int64_t cima, bool outer,
                             std::vector<int64_t>& out) const {
    if (grid.entries.empty()) return true;
    // A capsule sits in the cell of its midpoint, so the cells looked at widen by the farthest reach.
    const double r = reach + grid.reach + kSlack;
    const Vec3 extent{r, r, r};
    const Vec3 lo = p - extent;
    const Vec3 hi = p + extent;
    if (!lo.isFinite() || !hi.isFinite() || !(r >= 0)) return false;
    const Key from = grid.keyOf(lo);
    const Key to = grid.keyOf(hi);
    const int64_t nx = to.x - from.x + 1, ny = to.y - from.y + 1, nz = to.z - from.z + 1;
    // Each axis is checked first so that the product stays small. A block of 8 by 8 by 8 cells is
    // exactly 512 and passes; 9 by 8 by 8 is 576 and does not.
    if (nx > maxQueryCells || ny > maxQueryCells || nz > maxQueryCells || nx * ny * nz > maxQueryCells)
        return false;
    auto takeAll = [&](int64_t e) {
        for (; e >= 0; e = grid.entries[static_cast<size_t>(e)].next) {
            const int64_t i = grid.entries[static_cast<size_t>(e)].obstacle;
            const YuccaObstacle& o = list_[static_cast<size_t>(i)];
            if ((o.middle() - p).length() <= reach + o.reach() + kSlack) out.push_back(i);
        }
    };
    for (int64_t x = from.x; x <= to.x; ++x)
        for (int64_t y = from.y; y <= to.y; ++y)
            for (int64_t z = from.z; z <= to.z; ++z) {
                const Slot& slot = grid.slots[static_cast<size_t>(grid.findSlot({x, y, z}))];
                for (int64_t g = slot.group; g >= 0; g = grid.groups[static_cast<size_t>(g)].next) {
                    const Group& group = grid.groups[static_cast<size_t>(g)];
                    // Same rule as concerns(), applied to whole chains: the asking stem's own
                    // plain capsules are skipped without being visited.
                    if (group.cima != cima) takeAll(group.plain);
                    if (group.cima != cima || outer) takeAll(group.outer);
                }
            }
    return true;
}

void YuccaObstacles::near(const Vec3& p, double reach, int64_t cima, bool outer,
                          std::vector<int64_t>& out) const {
    out.clear();
    if (collect(fine_, p, reach, cima, outer, out) && collect(coarse_, p, reach, cima, outer, out)) {
        for (int64_t i : aside_)
            if (concerns(list_[static_cast<size_t>(i)], cima, outer)) out.push_back(i);
        // Chains run from newest to oldest and cells come in spatial order, so the indices need
        // sorting.
        std::sort(out.begin(), out.end());
        return;
    }
    // The fine grid may already have added candidates before the coarse one declined.
    out.clear();
    for (int64_t i = 0; i < size(); ++i)
        if (concerns(list_[static_cast<size_t>(i)], cima, outer)) out.push_back(i);
}

}  // namespace verdany
