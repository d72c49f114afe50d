#include "render/drawn_model.h"

#include <algorithm>
#include <vector>

#include "core/growth_model.h"
#include "render/drooped_model.h"
#include "render/thirst.h"

namespace verdany {

double droopAmount(const GrowthModel& model) {
    return Thirst::of(model.care).droop();
}

namespace {

// The capping walk on `m` itself; a lateral's cap comes from its parent's width before the walk. It
// reads the nodes through the const list and writes only the widths it lowers, so that a copy shares
// every chunk of nodes in which no width is capped.
void capWidths(GrowthModel& m, double cap) {
    const NodeList& nodes = m.nodes;
    const int64_t count = std::ssize(nodes);
    std::vector<double> input(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) input[i] = nodes[i].width;
    for (int64_t i = 0; i < count; ++i) {
        const Node& n = nodes[size_t(i)];
        if (n.removed || !n.parent) continue;
        const int64_t p = *n.parent;
        // Only a parent earlier in the list has been capped already; anything else is a damaged list.
        if (p < 0 || p >= i) continue;
        const double parentCapped = nodes[size_t(p)].width;
        const double capped = nodes[size_t(p)].axisChild == i
                                  ? std::min(n.width, parentCapped)
                                  : std::min({n.width, parentCapped, cap * input[size_t(p)]});
        if (capped != n.width) m.nodes[size_t(i)].width = capped;
    }
}

}  // namespace

GrowthModel drawnModel(const GrowthModel& model) {
    if (model.solid()) {
        if (droopAmount(model) > 0) return solidModel(model).viewed();
        // Turning by the view angle leaves the widths alone, so one copy does both.
        GrowthModel viewed = model.viewed();
        capWidths(viewed, lateralCap);
        return viewed;
    }
    // shownModel of the capped copy, without copying it once more when nothing wilts.
    GrowthModel capped = cappedWidths(model, lateralCap);
    const double amount = droopAmount(model);
    if (amount > 0) return droopedModel(capped, amount);
    return capped;
}

GrowthModel solidModel(const GrowthModel& model) {
    GrowthModel capped = cappedWidths(model, lateralCap);
    const double amount = droopAmount(model);
    if (amount > 0) return droopedModel3(capped, amount);
    return capped;
}

GrowthModel shownModel(const GrowthModel& model) {
    const double amount = droopAmount(model);
    if (amount > 0) return droopedModel(model, amount);
    return GrowthModel::copying(model);
}

GrowthModel cappedWidths(const GrowthModel& model, double cap) {
    GrowthModel out = GrowthModel::copying(model);
    capWidths(out, cap);
    return out;
}

}  // namespace verdany
