// The states of the data-history export: the replay of a plant's history and the measures of one state.
#include <algorithm>
#include <cstdint>

#include "core/json_integer.h"
#include "diagnostics/storia_dati.h"
#include "store/file_io.h"
#include "store/history_codec.h"
#include "store/history_file.h"
#include "store/history_reader.h"
#include "store/json_text.h"
#include "timelapse/time_lapse_error.h"

namespace verdany {

using JSON = StoriaDati::JSON;

namespace {

void stopWhenCancelled(const StoriaDati::Watch& watch) {
    if (watch.cancelled && watch.cancelled()) throw TimeLapseError::cancelled();
}

// The ids of a model's nodes in array order.
std::vector<int64_t> nodeIDs(const JSON& model) {
    std::vector<int64_t> ids;
    for (const JSON& node : StoriaDati::nodes(model))
        ids.push_back(StoriaDati::asInt(StoriaDati::member(node, "id")));
    return ids;
}

// The current snapshot's model, or nothing when the folder has none or it holds no model to check
// against. Read, decompression and parse errors reach the caller.
std::optional<JSON> snapshotModel(const std::filesystem::path& folder) {
    const std::filesystem::path url = HistoryFile::currentURL(folder);
    if (!file_io::exists(url)) return std::nullopt;
    JSON snapshot = json_text::parse(HistoryFile::unzipped(url, HistoryCodec::maxUnzipped));
    if (!snapshot.is_object()) return std::nullopt;
    auto model = snapshot.find("model");
    if (model == snapshot.end() || !model->is_object()) return std::nullopt;
    return std::move(*model);
}

// The second element of a "pos" or "base" array, or the first; nothing when it has too few.
const JSON& coordinate(const JSON& point, size_t index) {
    if (!point.is_array() || point.size() < 2) return StoriaDati::nothing();
    return point[index];
}

// The largest (or smallest) value of a walk: the first is held, a later one replaces it when the held one
// is nothing or the later one's number is strictly beyond it.
template <class Beyond>
const JSON& extreme(std::span<const JSON* const> living, size_t index, Beyond beyond) {
    const JSON* held = nullptr;
    for (const JSON* node : living) {
        const JSON& value = coordinate(StoriaDati::member(*node, "pos"), index);
        if (!held || held->is_discarded() || beyond(StoriaDati::num(value), StoriaDati::num(*held)))
            held = &value;
    }
    return held ? *held : StoriaDati::nothing();
}

// `a` − `b`: an integer when both are, else the real difference of their numbers to one decimal.
JSON difference(const JSON& a, const JSON& b) {
    const std::optional<int64_t> x = jsonInteger(a), y = jsonInteger(b);
    int64_t result = 0;
    if (x && y && !__builtin_sub_overflow(*x, *y, &result)) return result;
    return StoriaDati::pyRound(StoriaDati::num(a) - StoriaDati::num(b), 1);
}

}  // namespace

std::vector<StoriaDati::State> StoriaDati::replay(const std::filesystem::path& folder, const Watch& watch) {
    HistoryReader reader(folder);
    const std::vector<HistoryFile>& files = reader.files();
    if (files.empty()) throw Corrupt("storia vuota");

    std::vector<State> states;
    states.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        if (watch.progress && i % 10 == 0) watch.progress(int64_t(i), int64_t(files.size()));
        stopWhenCancelled(watch);
        // The reader keeps the tree it rebuilt last, so a chain of deltas read in order costs one delta
        // per file.
        JSON tree = reader.tree(i);
        auto model = tree.is_object() ? tree.find("model") : tree.end();
        if (model == tree.end() || !model->is_object())
            throw Corrupt(files[i].fileName() + ": stato senza modello");
        const JSON& kind = member(tree, "kind");
        states.push_back({.file = files[i].seq,
                          .cycle = asInt(member(tree, "cycle")),
                          .kind = kind.is_string() ? kind.get<std::string>() : std::string(),
                          .model = std::move(*model)});
    }

    const std::optional<JSON> snapshot = snapshotModel(folder);
    if (snapshot && nodeIDs(states.back().model) != nodeIDs(*snapshot))
        throw Corrupt("la storia ricostruita non coincide con attuale.json.z");
    return states;
}

StoriaDati::Mis StoriaDati::misure(const JSON& model, std::span<const JSON> all,
                                   std::span<const JSON* const> living, int64_t cycle) {
    const JSON& care = member(model, "care");
    Mis mis;
    mis.segmenti = int64_t(living.size());
    mis.foglie = std::count_if(living.begin(), living.end(), [&](const JSON* node) {
        return num(member(*node, "leafUntil")) > double(cycle) && !truthy(member(*node, "stub"));
    });
    mis.autoCare = truthy(member(care, "automatic")) ? 1 : 0;
    const auto greater = [](double a, double b) { return a > b; };
    const auto smaller = [](double a, double b) { return a < b; };
    mis.altezza = difference(extreme(living, 1, greater), coordinate(member(model, "base"), 1));
    mis.larghezza = difference(extreme(living, 0, greater), extreme(living, 0, smaller));
    mis.tronco = all.empty() ? JSON(0.0) : pyRound(member(all.front(), "width"), 2);
    mis.acqua = pyRound(member(care, "water"), 2);
    mis.nutrienti = pyRound(member(care, "nutrients"), 2);
    mis.sete = pyRound(member(care, "thirst"), 2);
    return mis;
}

std::vector<std::pair<std::string, StoriaDati::Value>> StoriaDati::Mis::pairs() const {
    return {{"segmenti", JSON(segmenti)}, {"foglie", JSON(foglie)}, {"altezza", altezza},
            {"larghezza", larghezza},     {"tronco", tronco},       {"acqua", acqua},
            {"nutrienti", nutrienti},     {"auto", JSON(autoCare)}, {"sete", sete}};
}

void StoriaDati::Counter::add(const std::string& name) {
    auto [it, fresh] = counts_.try_emplace(name, 0);
    if (fresh) order_.push_back(name);
    ++it->second;
}

int64_t StoriaDati::Counter::pop(const std::string& name) {
    const auto found = counts_.find(name);
    if (found == counts_.end()) return 0;
    const int64_t count = found->second;
    counts_.erase(found);
    order_.erase(std::find(order_.begin(), order_.end(), name));
    return count;
}

StoriaDati::O StoriaDati::Counter::object() const {
    O object;
    for (const std::string& name : order_) object.pairs.emplace_back(name, JSON(counts_.at(name)));
    return object;
}

}  // namespace verdany
