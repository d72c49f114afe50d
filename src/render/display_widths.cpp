/*
 * Turns the node widths of a model into the widths to draw and finds when nodes were cut. Widths
 * are carried along one axis at a time, from its first node to its end, and removed nodes keep 0.
 * The widths are indexed by list position, the cut cycles by node id.
 */
#include "render/display_widths.h"

#include <algorithm>
#include <cmath>

#include "core/growth_model.h"

namespace verdany {

std::vector<double> displayWidths(const GrowthModel& model) {
    const auto& nodes = model.nodes;
    const int64_t count = static_cast<int64_t>(nodes.size());
    std::vector<double> out(nodes.size(), 0.0);
    auto valid = [&](std::optional<int64_t> i) { return i && *i >= 0 && *i < count; };
    for (int64_t i = 0; i < count; ++i) {
        const Node& first = nodes[i];
        if (first.removed) continue;
        if (valid(first.parent) && nodes[*first.parent].axisChild == i) continue;
        double c = first.width;
        if (valid(first.parent)) c = std::min(c, nodes[*first.parent].width);
        // A well-formed axis ends; the step bound only guards a damaged list against a cycle.
        int64_t at = i;
        for (int64_t steps = 0; steps < count; ++steps) {
            const Node& n = nodes[at];
            const double length = std::hypot(n.pos.x - n.start.x, n.pos.y - n.start.y);
            double h;
            bool goesOn = false;
            if (valid(n.axisChild) && !nodes[*n.axisChild].removed) {
                h = nodes[*n.axisChild].width;
                goesOn = true;
            } else if (n.stub) {
                out[at] = c;
                break;
            } else {
                h = std::max(0.6 * n.width, 0.35);
            }
            // With c = 4, a length of 50 and a next width of 2, c decays to 4 * e^-0.6, about 2.2,
            // which still exceeds the next width and is kept.
            c = std::max(h, c * std::exp(-0.012 * length));
            out[at] = c;
            if (!goesOn) break;
            at = *n.axisChild;
        }
    }
    return out;
}

std::map<int64_t, int64_t> stubAges(const GrowthModel& model) {
    std::map<int64_t, int64_t> out;
    const EventKind cut = EventKind::cut();
    // Events are read in list order, so a later cut of the same node overwrites the earlier cycle.
    for (const GrowthEvent& e : model.events)
        if (e.kind == cut && e.node) out[*e.node] = e.cycle;
    return out;
}

}  // namespace verdany
