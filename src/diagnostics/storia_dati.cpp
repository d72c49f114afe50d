#include "diagnostics/storia_dati.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "store/file_io.h"
#include "store/json_text.h"
#include "timelapse/time_lapse_error.h"

namespace verdany {

using JSON = StoriaDati::JSON;
using Value = StoriaDati::Value;
using O = StoriaDati::O;
using Pairs = std::vector<std::pair<std::string, Value>>;

namespace {

// "pianta.json" is a few hundred bytes; anything far larger is not one.
constexpr size_t maxPlantBytes = 1 << 20;

const std::vector<std::string> baseColumns{"file",    "ciclo",     "tipo",        "segmenti", "foglie",
                                           "altezza", "larghezza", "tronco",      "acqua",    "nutrienti",
                                           "auto",    "sete",      "rami_secchi", "eventi"};

// The plant's stored state as an object; an empty one when it cannot be read.
JSON readPlant(const std::filesystem::path& folder) {
    const file_io::ReadResult read = file_io::readFile(folder / "pianta.json", maxPlantBytes);
    if (!read.ok()) return JSON::object();
    try {
        JSON plant = json_text::parse(read.bytes);
        if (plant.is_object()) return plant;
    } catch (const std::exception&) {
    }
    return JSON::object();
}

// The entries of an array whose elements are all objects; none otherwise.
std::span<const JSON> objects(const JSON& value) {
    if (!value.is_array()) return {};
    const auto& elements = value.get_ref<const JSON::array_t&>();
    if (!std::all_of(elements.begin(), elements.end(), [](const JSON& e) { return e.is_object(); }))
        return {};
    return elements;
}

std::string kindOf(const JSON& event) {
    const JSON& kind = StoriaDati::member(event, "kind");
    return kind.is_string() ? kind.get<std::string>() : std::string();
}

const JSON& careOf(const JSON& model) {
    static const JSON empty = JSON::object();
    const JSON& care = StoriaDati::member(model, "care");
    return care.is_object() ? care : empty;
}

// A share rounded to the nearest whole number, an exact half to the even one. A share of a plant of no
// height has no sound value and is written null.
Value percent(double x) {
    const double rounded = std::nearbyint(x);
    if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.2e18) return Value();
    return JSON(int64_t(rounded));
}

void append(Pairs& to, const Pairs& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// One state of the pass with what the next one compares against.
struct Seen {
    const StoriaDati::State* state = nullptr;
    std::span<const JSON> all;
    std::vector<const JSON*> living;
    double height = 0;
};

std::vector<const JSON*> livingNodes(std::span<const JSON> all) {
    std::vector<const JSON*> living;
    for (const JSON& node : all)
        if (!StoriaDati::truthy(StoriaDati::member(node, "removed"))) living.push_back(&node);
    return living;
}

// The five figures of a cut, against the state before it. `removed` are the living segments of that
// state which this one no longer has.
Pairs cutPairs(const JSON& event, const Seen& previous, const std::vector<const JSON*>& removed,
               int64_t cycle) {
    const JSON& base = StoriaDati::member(previous.state->model, "base");
    const double baseY = base.is_array() && base.size() >= 2 ? StoriaDati::num(base[1]) : 0;
    const double height = previous.height;
    const JSON* cutNode = nullptr;
    for (const JSON& node : previous.all) {
        if (StoriaDati::same(StoriaDati::member(node, "id"), StoriaDati::member(event, "node"))) {
            cutNode = &node;
            break;
        }
    }
    const int64_t leaves = std::count_if(removed.begin(), removed.end(), [&](const JSON* node) {
        return StoriaDati::num(StoriaDati::member(*node, "leafUntil")) > double(cycle);
    });
    Value span;
    if (!removed.empty()) {
        double low = StoriaDati::y(*removed.front()) - baseY, high = low;
        for (const JSON* node : removed) {
            low = std::min(low, StoriaDati::y(*node) - baseY);
            high = std::max(high, StoriaDati::y(*node) - baseY);
        }
        span = std::vector<Value>{percent(low * 100 / height), percent(high * 100 / height)};
    }
    return {{"segmenti_tolti", JSON(int64_t(removed.size()))},
            {"foglie_tolte", JSON(leaves)},
            {"quota_taglio_pct_altezza",
             cutNode ? percent((StoriaDati::y(*cutNode) - baseY) * 100 / height) : Value()},
            {"ramo_da_a_pct_altezza", std::move(span)},
            {"valore_grezzo", StoriaDati::member(event, "value")}};
}

// The living segments of `previous` whose ids this state's living segments lack.
std::vector<const JSON*> removedSegments(const Seen& previous, const std::vector<const JSON*>& living) {
    std::set<int64_t> ids;
    for (const JSON* node : living) ids.insert(StoriaDati::asInt(StoriaDati::member(*node, "id")));
    std::vector<const JSON*> removed;
    for (const JSON* node : previous.living)
        if (!ids.contains(StoriaDati::asInt(StoriaDati::member(*node, "id")))) removed.push_back(node);
    return removed;
}

// The changes between the model before and this one; the time of this state's cycle is added once the
// last state of that cycle is known.
void changesOfState(const JSON& before, const JSON& now, int64_t cycle, std::vector<O>& into) {
    const JSON& careBefore = careOf(before);
    const JSON& careNow = careOf(now);
    const auto change = [&](const char* what, Pairs extra = {}) {
        O entry{{{"ciclo", JSON(cycle)}, {"cosa", JSON(what)}}};
        append(entry.pairs, extra);
        into.push_back(std::move(entry));
    };
    namespace S = StoriaDati;
    const bool autoBefore = S::truthy(S::member(careBefore, "automatic"));
    const bool autoNow = S::truthy(S::member(careNow, "automatic"));
    if (autoBefore != autoNow) change(autoNow ? "cura automatica attivata" : "cura automatica disattivata");
    const JSON& angleBefore = S::member(before, "viewAngle");
    const JSON& angleNow = S::member(now, "viewAngle");
    if (!S::same(angleBefore, angleNow)) change("vista ruotata", {{"da", angleBefore}, {"a", angleNow}});
    const double thirstBefore = S::num(S::member(careBefore, "thirst"));
    const double thirstNow = S::num(S::member(careNow, "thirst"));
    if (thirstBefore == 0 && thirstNow > 0) change("inizia la sete");
    if (thirstBefore > 0 && thirstNow == 0) change("sete finita");
    if (S::num(S::member(careBefore, "water")) > 0 && S::num(S::member(careNow, "water")) == 0)
        change("acqua a zero");
    if (S::truthy(S::member(now, "dead")) && !S::truthy(S::member(before, "dead"))) change("pianta morta");
    if (S::truthy(S::member(now, "potBroken")) && !S::truthy(S::member(before, "potBroken")))
        change("vaso rotto");
}

// The largest value and the cycle of the first state that has it.
O peak(const std::vector<int64_t>& values, const std::vector<StoriaDati::Mark>& states) {
    const auto top = std::max_element(values.begin(), values.end());
    return O{{{"valore", JSON(*top)}, {"ciclo", JSON(states[size_t(top - values.begin())].cycle)}}};
}

// The largest relative fall of the leaf count from the highest count before it; null without a fall.
Value leafFall(const std::vector<int64_t>& leaves, const std::vector<StoriaDati::Mark>& states) {
    std::optional<O> record;
    int64_t recordedPct = 0;
    size_t high = 0;
    for (size_t i = 0; i < leaves.size(); ++i) {
        if (leaves[i] > leaves[high]) high = i;
        const int64_t fall = leaves[high] - leaves[i];
        if (fall < 1) continue;
        if (record && !(double(recordedPct) / 100 < double(fall) / double(leaves[high]))) continue;
        recordedPct = int64_t(std::nearbyint(double(fall) * 100 / double(leaves[high])));
        record = O{{{"da", JSON(leaves[high])},
                    {"ciclo_da", JSON(states[high].cycle)},
                    {"a", JSON(leaves[i])},
                    {"ciclo_a", JSON(states[i].cycle)},
                    {"pct", JSON(recordedPct)}}};
    }
    return record ? Value(std::move(*record)) : Value(JSON());
}

O legend() {
    return O{{{"segmenti", JSON("segmenti di ramo vivi")},
              {"foglie", JSON("segmenti che hanno ancora la foglia (ogni segmento la perde dopo ~30 cicli)")},
              {"altezza/larghezza", JSON("unità del simulatore, dalla base")},
              {"tronco", JSON("spessore del segmento alla base")},
              {"acqua/nutrienti/sete", JSON("0..1")},
              {"auto", JSON("1 = cura automatica attiva")},
              {"rami_secchi", JSON("eventi \"secco\" nel ciclo")},
              {"tipo", JSON("inizio | ciclo | dopo (stato subito dopo un intervento, stesso ciclo)")}}};
}

// The film's time of a state: none without film timing or without a frame for it.
Pairs timePairs(const std::optional<FrameTimes>& times, std::optional<int64_t> frame) {
    if (!times || !frame) return {};
    return {{"t", JSON(StoriaDati::pyRound(double(*frame) / double(times->fps), 2))},
            {"frame", JSON(*frame)}};
}

std::optional<int64_t> lookup(const std::map<int64_t, int64_t>& map, int64_t key) {
    const auto found = map.find(key);
    return found == map.end() ? std::nullopt : std::optional<int64_t>(found->second);
}

// A state's row: its file, cycle and kind, its measures, its dried branches, its other new events by
// kind, and its time in the film.
Value rowOf(const StoriaDati::State& state, const StoriaDati::Mis& mis, int64_t shed,
            const StoriaDati::Counter& others, const Pairs& time) {
    std::vector<Value> row{JSON(state.file), JSON(state.cycle), JSON(state.kind)};
    for (auto& [key, value] : mis.pairs()) row.push_back(std::move(value));
    row.push_back(JSON(shed));
    row.push_back(others.object());
    for (const auto& [key, value] : time) row.push_back(value);
    return row;
}

// The entries of a state's new events, dried branches left out; a cut after an earlier state says what
// it took from that state.
void eventEntries(std::span<const JSON> fresh, const Seen& seen, const Seen& previous, const Pairs& time,
                  std::vector<Value>& into) {
    std::optional<std::vector<const JSON*>> removed;  // made at the first cut of the state
    for (const JSON& event : fresh) {
        const std::string kind = kindOf(event);
        if (kind == "secco") continue;
        O entry{{{"ciclo", JSON(seen.state->cycle)}, {"tipo", JSON(kind)}}};
        append(entry.pairs, time);
        if (kind == "taglio" && previous.state) {
            if (!removed) removed = removedSegments(previous, seen.living);
            append(entry.pairs, cutPairs(event, previous, *removed, seen.state->cycle));
        }
        into.emplace_back(std::move(entry));
    }
}

// One pass over the states, taken one at a time, gathering what the document needs; of the states it
// keeps only the one before the next and the marks of all.
class Pass {
public:
    explicit Pass(const std::optional<FrameTimes>& times) : times_(times) {}

    void add(StoriaDati::State state) {
        auto current = std::make_unique<StoriaDati::State>(std::move(state));
        const StoriaDati::State& now = *current;
        Seen seen{.state = &now, .all = StoriaDati::nodes(now.model)};
        seen.living = livingNodes(seen.all);
        StoriaDati::Mis mis = StoriaDati::misure(now.model, seen.all, seen.living, now.cycle);
        seen.height = StoriaDati::num(mis.altezza);

        // The events a model holds beyond those of the state before are this state's.
        const std::span<const JSON> allEvents = objects(StoriaDati::member(now.model, "events"));
        const std::span<const JSON> fresh = allEvents.subspan(std::min(eventsSeen_, allEvents.size()));
        eventsSeen_ = allEvents.size();
        StoriaDati::Counter others;
        for (const JSON& event : fresh) others.add(kindOf(event));
        const int64_t shed = others.pop("secco");
        const std::optional<int64_t> frame = times_ ? lookup(times_->ends, now.file) : std::nullopt;
        // A change of state found at a cycle takes the frame of the last state of that cycle.
        if (frame) frameOfCycle_[now.cycle] = *frame;
        const Pairs time = timePairs(times_, frame);

        rows.push_back(rowOf(now, mis, shed, others, time));
        eventEntries(fresh, seen, previous_, time, events);
        if (previous_.state) {
            const size_t before = changes_.size();
            changesOfState(previous_.state->model, now.model, now.cycle, changes_);
            changeCycles_.insert(changeCycles_.end(), changes_.size() - before, now.cycle);
        }

        marks.push_back({.file = now.file, .cycle = now.cycle});
        segments.push_back(mis.segmenti);
        this->shed.push_back(shed);
        leaves.push_back(mis.foglie);
        lastMis = std::move(mis);
        previous_ = std::move(seen);
        last_ = std::move(current);
    }

    // The last state added; there is one after the first `add`.
    const StoriaDati::State& last() const { return *last_; }

    // The changes of state, each with the time of its cycle.
    std::vector<Value> changes() {
        std::vector<Value> out;
        out.reserve(changes_.size());
        for (size_t i = 0; i < changes_.size(); ++i) {
            append(changes_[i].pairs, timePairs(times_, lookup(frameOfCycle_, changeCycles_[i])));
            out.emplace_back(std::move(changes_[i]));
        }
        changes_.clear();
        return out;
    }

    std::vector<Value> rows;
    std::vector<Value> events;
    std::vector<StoriaDati::Mark> marks;
    std::vector<int64_t> segments, shed, leaves;
    StoriaDati::Mis lastMis;

private:
    const std::optional<FrameTimes>& times_;
    std::map<int64_t, int64_t> frameOfCycle_;
    std::vector<O> changes_;
    std::vector<int64_t> changeCycles_;
    size_t eventsSeen_ = 0;
    // The state before the next one, which the next one is compared with; `previous_` points into it.
    std::unique_ptr<StoriaDati::State> last_;
    Seen previous_;
};

}  // namespace

Value StoriaDati::timing(const std::optional<FrameTimes>& times, std::span<const Mark> states,
                         std::optional<double> secondsPerCycle) {
    if (!times || !secondsPerCycle) return JSON("non calcolato: passare --durata <secondi del video>");
    O pauses;
    for (const FrameTimes::PauseFrames& pause : times->pauses) {
        const auto state =
            std::find_if(states.begin(), states.end(), [&](const Mark& s) { return s.file == pause.seq; });
        const std::string key = std::to_string(state == states.end() ? 0 : state->cycle);
        Value frames = std::vector<Value>{JSON(pause.tool), JSON(pause.frames)};
        const auto held = std::find_if(pauses.pairs.begin(), pauses.pairs.end(),
                                       [&](const auto& pair) { return pair.first == key; });
        if (held != pauses.pairs.end())
            held->second = std::move(frames);
        else
            pauses.pairs.emplace_back(key, std::move(frames));
    }
    return O{{{"durata_video_s", JSON(times->seconds)},
              {"fps", JSON(times->fps)},
              {"secondi_per_ciclo", JSON(pyRound(*secondsPerCycle, 4))},
              {"frame_totali", JSON(times->total)},
              {"frame_per_ciclo", JSON(times->perCycle)},
              {"pausa_iniziale_frame", JSON(times->holdStart)},
              {"pausa_finale_frame", JSON(times->holdEnd)},
              {"frame_per_taglio", JSON(times->perCut)},
              {"pause_attrezzi_frame", std::move(pauses)},
              {"nota", JSON("ritmo ricalcolato come il time-lapse di Verdany (TimeLapseMaker.pace); "
                            "t/frame = fine del passaggio verso lo stato")},
              {"attrezzi", JSON(times->tools)}}};
}

std::string StoriaDati::make(const std::filesystem::path& folder, const std::optional<FrameTimes>& times,
                             const Watch& watch) {
    const JSON plant = readPlant(folder);
    Pass done(times);
    replay(
        folder, [&](State state) { done.add(std::move(state)); }, watch);
    const std::vector<Mark>& states = done.marks;

    std::optional<double> secondsPerCycle;
    if (times) secondsPerCycle = times->perCycle / double(times->fps);
    std::vector<Value> columns(baseColumns.begin(), baseColumns.end());
    if (secondsPerCycle && *secondsPerCycle != 0) {
        columns.emplace_back(JSON("t"));
        columns.emplace_back(JSON("frame"));
    }

    const State& last = done.last();
    Counter totals;
    for (const JSON& event : objects(member(last.model, "events"))) totals.add(kindOf(event));
    // A value that is not there is written null.
    const auto stored = [&](const char* key) -> Value { return member(plant, key); };
    O finale{{{"viva", JSON(!truthy(member(last.model, "dead")))},
              {"vaso_rotto", member(last.model, "potBroken")}}};
    append(finale.pairs, done.lastMis.pairs());

    const O document{{
        {"pianta", O{{{"nome", stored("name")},
                      {"specie", member(member(last.model, "species"), "name")},
                      {"specie_id", stored("species")},
                      {"vaso", stored("pot")},
                      {"senza_vaso", stored("potless")},
                      {"numero", stored("number")}}}},
        {"cicli", JSON(last.cycle)},
        {"stati", JSON(int64_t(states.size()))},
        {"finale", std::move(finale)},
        {"timing", timing(times, states, secondsPerCycle)},
        {"totali_eventi", totals.object()},
        {"picchi", O{{{"segmenti_max", peak(done.segments, states)},
                      {"rami_secchi_max_per_ciclo", peak(done.shed, states)},
                      {"calo_foglie_max", leafFall(done.leaves, states)}}}},
        {"cambi_di_stato", done.changes()},
        {"eventi", std::move(done.events)},
        {"legenda", legend()},
        {"colonne", std::move(columns)},
    }};
    if (watch.cancelled && watch.cancelled()) throw TimeLapseError::cancelled();

    // The rows close the document one per line, so that the file reads as a table.
    std::string text = dump(document, 1, 0);
    text.resize(text.size() - 2);
    text += ",\n \"righe\": [\n  ";
    for (size_t i = 0; i < done.rows.size(); ++i) {
        if (i > 0) text += ",\n  ";
        text += dump(done.rows[i], std::nullopt, 0);
    }
    text += "\n ]\n}\n";

    // A number the writer could not express in JSON (a film of no frame rate) shows here: the parser
    // throws its own error for the text it refused.
    if (!JSON::accept(text)) {
        [[maybe_unused]] const JSON invalid = JSON::parse(text);
    }
    return text;
}

}  // namespace verdany
