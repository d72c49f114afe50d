/*
 * Refuses states with too many internodes, counting them in the JSON itself.
 */
#include "timelapse/film_limits.h"

#include <string>

#include "store/history_delta.h"

namespace verdany {

void FilmLimits::checkNodes(const nlohmann::json& record) const {
    // A record without a model object or a nodes array passes, as there is nothing to count.
    if (!record.is_object()) return;
    const auto model = record.find("model");
    if (model == record.end() || !model->is_object()) return;
    const auto nodes = model->find("nodes");
    if (nodes != model->end() && nodes->is_array()) checkNodes(nodes->size());
}

void FilmLimits::checkNodes(size_t count) const {
    // Exactly recordNodes is still accepted.
    if (count > recordNodes) throw HistoryDelta::Corrupt("più di " + std::to_string(recordNodes) + " nodi");
}

}  // namespace verdany
