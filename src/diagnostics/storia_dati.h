#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/growth_model.h"
#include "timelapse/film_callbacks.h"
#include "timelapse/frame_times.h"

namespace verdany {

// The data-history export: the whole stored history of one plant as one JSON document for analysis
// outside the application, a row of measures per history state, the events of every cycle, the cuts with
// what they took, the changes of state, the peaks and event totals, and, given the frame timing of a
// film, when each state is reached in that film. The document's numbers, key order and line layout are
// its format, so it is written by a JSON writer of its own over loosely typed values read from the plant
// folder. Everything here is a pure function of its arguments: no shared state, any thread.
namespace StoriaDati {

using JSON = nlohmann::json;

// A history the export cannot replay, or one that does not end where the current snapshot stands;
// `description` is the text shown to the user.
class Corrupt : public std::runtime_error {
public:
    explicit Corrupt(const std::string& description) : std::runtime_error(description) {}
    std::string description() const { return what(); }
};

// How a caller follows a long export and stops it. `progress` hears (records read, records in all)
// before every tenth record; `cancelled` is asked before every record and before the document is
// written, and a true answer ends the export with `TimeLapseError::cancelled`. Either may be empty.
struct Watch {
    FilmProgress progress;
    FilmCancelled cancelled;
};

// The document of a plant folder ("pianta.json", the "storia" records, "attuale.json.z") as UTF-8
// bytes; no `times` when no film timing is known. Throws `Corrupt` for a history that cannot be
// replayed or does not match the snapshot, the errors of reading a history file or the snapshot
// unchanged, the JSON parser's error when the finished text is not valid JSON, and
// `TimeLapseError::cancelled`.
std::string make(const std::filesystem::path& folder, const std::optional<FrameTimes>& times,
                 const Watch& watch = {});

// --- Values and their writer ---

class Value;

// The absent value.
const JSON& nothing();

// The export's ordered object: written with its keys in list order, a pair whose value is nothing
// written as null.
struct O {
    std::vector<std::pair<std::string, Value>> pairs;
};

// A value of the document: a JSON value as read or made (a number keeps its kind: integer, real or
// boolean; nothing, an absent value such as a missing key, is a discarded JSON value), an ordered
// object, or an array of values.
class Value {
public:
    Value() : value_(nothing()) {}
    Value(JSON json) : value_(std::move(json)) {}
    Value(O object) : value_(std::move(object)) {}
    Value(std::vector<Value> array) : value_(std::move(array)) {}

    const JSON* json() const { return std::get_if<JSON>(&value_); }
    const O* ordered() const { return std::get_if<O>(&value_); }
    const std::vector<Value>* array() const { return std::get_if<std::vector<Value>>(&value_); }

private:
    std::variant<JSON, O, std::vector<Value>> value_;
};

// A member of an object; nothing when `object` is no object or lacks the key.
const JSON& member(const JSON& object, std::string_view key);

// Nothing and null are false; a number is true when not 0 (a boolean true counts as 1); a text, an
// array or an object when not empty; anything else is true.
bool truthy(const JSON& value);
// A number's value (true 1, false 0); 0 for anything else.
double num(const JSON& value);
// Only a number of integer kind: never a real, a boolean or nothing.
bool isInt(const JSON& value);
// Two nothings are the same, one nothing is never; otherwise value equality, numbers by numeric value
// (2 equals 2.0).
bool same(const JSON& a, const JSON& b);
// A number as a whole number (an integer, or a real without fraction within range); 0 for anything
// else. Ids and cycles are read so.
int64_t asInt(const JSON& value);
// The model's "nodes" when it is an array of objects; otherwise none.
std::span<const JSON> nodes(const JSON& model);
// The second element of a node's "pos"; 0 when there is none.
double y(const JSON& node);

// `x` rounded to `digits` decimals as fixed-point formatting rounds it (from the exact binary value,
// an exact tie to the even digit), read back.
double pyRound(double x, int64_t digits);
// An integer unchanged; anything else the rounded real of its `num`.
JSON pyRound(const JSON& value, int64_t digits);

// The JSON text of a value: everything on one line without `indent`, else one member or element per
// line, `indent` spaces deeper per level; `level` is the value's depth (0 outermost).
std::string dump(const Value& value, std::optional<int64_t> indent, int64_t level);
// A JSON string literal, quotes included; characters beyond ASCII stay as they are.
std::string string(std::string_view text);
// The shortest text that reads back to `x`, with at least one digit after the point, and exponent
// notation below 0.0001; "NaN", "Infinity" and "-Infinity" for what JSON cannot hold.
std::string real(double x);

// --- The export's steps ---

// One replayed history state.
struct State {
    int64_t file = 0;  // the sequence number of its history file
    int64_t cycle = 0;
    std::string kind;
    JSON model;  // an object: the members of the model that the export reads (`view`)
};

// What the document keeps of every state once the pass has moved on from it.
struct Mark {
    int64_t file = 0;
    int64_t cycle = 0;
};

// The measures of one state.
struct Mis {
    int64_t segmenti = 0;  // living segments
    int64_t foglie = 0;    // living segments that still hold their leaf
    int64_t autoCare = 0;  // 1 while care is automatic
    JSON altezza, larghezza, tronco, acqua, nutrienti, sete;

    // In column order: "segmenti", "foglie", "altezza", "larghezza", "tronco", "acqua", "nutrienti",
    // "auto", "sete".
    std::vector<std::pair<std::string, Value>> pairs() const;
};

// A count per event kind, in the order the kinds were first seen.
class Counter {
public:
    void add(const std::string& name);
    // Takes the name out and returns its count, 0 when it was not there.
    int64_t pop(const std::string& name);
    O object() const;

private:
    std::vector<std::string> order_;
    std::map<std::string, int64_t> counts_;
};

// Every state of the folder's history, oldest first, handed to `each` one at a time and checked against
// the current snapshot once the last one has been handed over. States are streamed: a history of a
// big plant holds hundreds of models, and the document needs only the one before each state.
void replay(const std::filesystem::path& folder, const std::function<void(State)>& each,
            const Watch& watch = {});
// The members of a model the export reads ("base", "care", "dead", "events", "nodes" with each node's
// "id", "leafUntil", "pos", "removed", "stub" and "width", "potBroken", "species", "viewAngle"), with
// the values and kinds its rounded tree holds: from the stored model of a record read straight into
// the structs, or from that tree, a member of another form than expected copied as it stands.
JSON view(const GrowthModel& stored);
JSON view(const JSON& model);
// The measures of a model, given all its nodes, its living ones and its cycle.
Mis misure(const JSON& model, std::span<const JSON> all, std::span<const JSON* const> living, int64_t cycle);
// The "timing" entry: a text when no film timing is known, else its figures.
Value timing(const std::optional<FrameTimes>& times, std::span<const Mark> states,
             std::optional<double> secondsPerCycle);

}  // namespace StoriaDati

}  // namespace verdany
