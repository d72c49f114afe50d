#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/growth_model.h"
#include "store/history_kind.h"

namespace verdany {

// One decoded state of a plant's history. `kind` and `tool` keep their stored text, so that a record
// of a newer format with a kind this version does not know still reads.
struct HistoryRecord {
    static constexpr int64_t currentFormat = 2;

    int64_t format = currentFormat;
    std::string kind;
    double date = 0;  // seconds since the reference date
    int64_t cycle = 0;
    std::string pot;
    GrowthModel model;
    std::optional<std::string> tool;

    std::optional<HistoryKind> historyKind() const { return historyKindFromString(kind); }
    std::optional<CutTool> cutTool() const { return tool ? cutToolFromString(*tool) : std::nullopt; }
};

}  // namespace verdany
