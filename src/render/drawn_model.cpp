#include "render/drawn_model.h"

#include <algorithm>

#include "render/drooped_model.h"
#include "render/thirst.h"

namespace verdany {

double droopAmount(const GrowthModel& model) {
    return Thirst::of(model.care).droop();
}

GrowthModel drawnModel(const GrowthModel& model) {
    if (model.solid()) return solidModel(model).viewed();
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
    auto& nodes = out.nodes;
    const int64_t count = std::ssize(nodes);
    for (int64_t i = 0; i < count; ++i) {
        Node& n = nodes[size_t(i)];
        if (n.removed || !n.parent) continue;
        const int64_t p = *n.parent;
        // Only a parent earlier in the list has been capped already; anything else is a damaged list.
        if (p < 0 || p >= i) continue;
        const double parentCapped = nodes[size_t(p)].width;
        if (nodes[size_t(p)].axisChild == i)
            n.width = std::min(n.width, parentCapped);
        else
            n.width = std::min({n.width, parentCapped, cap * model.nodes[size_t(p)].width});
    }
    return out;
}

}  // namespace verdany
