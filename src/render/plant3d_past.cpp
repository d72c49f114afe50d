/*
 * Edits and reads the state that one mesh hands to the next: a copy with the cut nodes taken out,
 * and a lookup of a tube's width and light at an arc length. Neither method changes the object it
 * is called on.
 */
#include <algorithm>

#include "render/plant3d_records.h"

namespace verdany {

Plant3DPast Plant3DPast::without(const std::set<int64_t>& cut, const std::set<int64_t>& bare) const {
    Plant3DPast out = *this;
    auto gone = [&](int64_t id) { return cut.contains(id) || bare.contains(id); };
    for (int64_t id : cut) {
        out.alive.erase(id);
        out.parent.erase(id);
        out.axes.erase(id);
        out.ribbons.erase(id);
    }
    for (int64_t id : bare) out.ribbons.erase(id);
    // Leaf and bud keys are not plain node ids, so these entries are matched by the node stored in
    // them.
    std::erase_if(out.leaves, [&](const auto& entry) { return gone(entry.second.node); });
    std::erase_if(out.buds, [&](const auto& entry) { return gone(entry.second.node); });
    return out;
}

std::optional<Plant3DPast::Profile> Plant3DPast::profile(int64_t key, double s) const {
    const auto found = axes.find(key);
    if (found == axes.end()) return std::nullopt;
    const Axis3Past& axis = found->second;
    // The shortest list sets the count, so no index below runs past a list.
    const size_t n = std::min({axis.arc.size(), axis.w.size(), axis.ex.size()});
    if (n == 0) return std::nullopt;
    const auto& arc = axis.arc;
    if (s <= arc[0]) return Profile{axis.w[0], axis.ex[0]};
    if (s >= arc[n - 1]) return Profile{axis.w[n - 1], axis.ex[n - 1]};
    // The first sample beyond s; arcs never decrease, so its predecessor is at or before s.
    const auto above = std::upper_bound(arc.begin(), arc.begin() + static_cast<std::ptrdiff_t>(n), s);
    const auto hi = static_cast<size_t>(above - arc.begin());
    const size_t lo = hi - 1;
    // Arcs 0, 2 and 4 with s = 3 give lo 1, hi 2 and f = 0.5.
    const double f = (s - arc[lo]) / std::max(double(arc[hi]) - double(arc[lo]), 1e-6);
    return Profile{axis.w[lo] + f * (axis.w[hi] - axis.w[lo]), axis.ex[lo] + f * (axis.ex[hi] - axis.ex[lo])};
}

}  // namespace verdany
