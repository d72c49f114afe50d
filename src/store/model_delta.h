#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/stored_reader.h"

namespace verdany {

class GrowthModel;

// The history's delta between two stored models, worked out on the structs rather than on JSON trees.
// `write` gives, byte for byte, the text of `HistoryDelta::diff` between the two rounded model trees,
// and `apply` makes of a stored model what `HistoryDelta::apply` makes of its tree, for every delta of
// the form `write` gives. A model that stands for a stored form holds its species' stored id and name
// and is neither checked nor compacted (`GrowthModel::blank`, `GrowthModel::fromStored`).
struct ModelDelta {
    ModelDelta() = delete;

    // Reals as history records hold them: through `HistoryDelta::roundedNumber`.
    struct RoundedReals {
        static void write(std::string& out, double x);
    };

    // Appends the rounded stored text of `model`: what `HistoryDelta::rounded` of its tree prints.
    static void writeRounded(std::string& out, const GrowthModel& model);

    // Appends the delta that turns `old` into `now` and returns true, or appends nothing and returns
    // false when their rounded forms are equal. Both are rounded as they are read. Throws the JSON
    // writer's error on a string that is not UTF-8.
    static bool write(std::string& out, const GrowthModel& old, const GrowthModel& now);

    // What a delta changed of the nodes, for the consistency check of a model that passed it before
    // (`GrowthModel::inconsistencyAfter`): the positions of the nodes it added or whose ties to other
    // nodes, removal or rosette leaf it changed. `whole` when the list must be checked throughout: its
    // order changed, a node left it, a node's id or parent changed or a node was replaced, its ids did
    // not ascend, `nextID` fell, or a changed member is out of range.
    struct Changes {
        bool whole = false;
        std::vector<size_t> nodes;
    };

    // Reads one delta from `reader` and applies it to the stored form `stored`. A delta of another form,
    // or one that does not fit the model, throws `StoredReader::Unusual` and leaves `stored` spoilt.
    static Changes apply(StoredReader& reader, GrowthModel& stored);
};

}  // namespace verdany
