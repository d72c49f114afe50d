#include "core/growth_model.h"

#include <cmath>
#include <limits>

#include "core/json_coding.h"
#include "core/model_json.h"
#include "core/node_range.h"
#include "core/stored_reader.h"
#include "core/stored_text.h"

namespace verdany {

using nlohmann::json;

namespace {

// Bounds of what a plant can reach: the model's own values share the node's (`NodeRange`).
constexpr double kMaxCoordinate = NodeRange::maxCoordinate;
constexpr double kMaxScale = 1e3;
constexpr int64_t kMaxCount = NodeRange::maxCount;
// A step leaves less than a cycle's credit over; a stored credit past this would run a cycle per unit in
// the model's next step.
constexpr double kMaxPaceCredit = 2;

bool finite(double v) {
    return std::isfinite(v);
}
bool within(double v, double limit) {
    return std::isfinite(v) && std::fabs(v) <= limit;
}
bool within(Point p, double limit) {
    return within(p.x, limit) && within(p.y, limit);
}

}  // namespace

// What the habits read of a node without testing for it first.
std::optional<std::string> GrowthModel::habitFault(const Node& node) const {
    // The layout of a rosette leaf follows its segments along their axis: each is a leaf segment.
    if (!node.removed && node.yuccaLeaf && node.axisChild) {
        const Node& next = nodes[static_cast<size_t>(*node.axisChild)];
        if (!next.removed && !next.yuccaLeaf) return std::string("foglia che prosegue senza foglia");
    }
    return std::nullopt;
}

GrowthModel::GrowthModel(const Species& species, Point base, uint64_t seed, double scale)
    : species(species), base(base), scale(scale) {
    rng.state = seed;
    plant();
}

GrowthModel::~GrowthModel() = default;

GrowthModel GrowthModel::copying(const GrowthModel& other) {
    GrowthModel m;
    m.species = other.species;
    m.care = other.care;
    m.nodes = other.nodes;
    m.cycle = other.cycle;
    m.events = other.events;
    m.rootReserve = other.rootReserve;
    m.base = other.base;
    m.rng = other.rng;
    m.nextID = other.nextID;
    m.dead = other.dead;
    m.scale = other.scale;
    m.roots = other.roots;
    m.potCapacity = other.potCapacity;
    m.potSize = other.potSize;
    m.potCrackedAt = other.potCrackedAt;
    m.potBroken = other.potBroken;
    m.potless = other.potless;
    m.viewAngle = other.viewAngle;
    m.bloom = other.bloom;
    m.days = other.days;
    m.paceCredit = other.paceCredit;
    return m;
}

void GrowthModel::plant() {
    nodes.clear();
    events.clear();
    cycle = 0;
    rootReserve = 0;
    roots = 0;
    days = 0;
    paceCredit = 0;
    potCrackedAt.reset();
    potBroken = false;
    potless = false;
    dead = false;
    nextID = 1;
    bloom.reset();
    // The habit is copied first: planting may change the model, and with it `species`.
    const GrowthHabit habit = species.habit;
    habit.plant(*this);
}

bool GrowthModel::isProtected(int64_t index) const {
    if (index < 0 || index >= std::ssize(nodes)) return false;
    const Node& n = nodes[static_cast<size_t>(index)];
    return n.order == 0 && n.axisIndex < 4;
}

int64_t GrowthModel::alive() const {
    int64_t live = 0;
    for (const Node& n : nodes)
        if (!n.removed) ++live;
    return live;
}

Species GrowthModel::form() const {
    return species.scaled(scale);
}

double GrowthModel::crownScale() const {
    return species.ageGrowth * std::log(static_cast<double>(cycle) / 200.0 + 1.0) + 1.0;
}

double GrowthModel::maturity() const {
    return species.freedomMax * (1.0 - std::exp(-static_cast<double>(cycle) / species.formFadeCycles));
}

int64_t GrowthModel::stochasticRound(double x) {
    const double u = rng.nextDouble();
    const double t = std::trunc(x);
    const auto whole = static_cast<int64_t>(t);
    return u < x - t ? whole + 1 : whole;
}

void GrowthModel::compactIfNeeded(bool force) {
    const int64_t live = alive();
    const int64_t removed = std::ssize(nodes) - live;
    if (removed == 0) return;
    if (!force && !(std::ssize(nodes) >= 1001 && removed > live)) return;

    std::vector<int64_t> map(nodes.size(), -1);
    int64_t next = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!nodes[i].removed) map[i] = next++;

    auto mapped = [&](int64_t index) -> std::optional<int64_t> {
        if (index < 0 || index >= std::ssize(map) || map[static_cast<size_t>(index)] < 0) return std::nullopt;
        return map[static_cast<size_t>(index)];
    };

    // In place, so that the list keeps its capacity: a growing plant compacts every few cycles, and a
    // list cut to its exact size would be moved whole by the very next internode.
    size_t kept = 0;
    for (Node& n : nodes) {
        if (n.removed) continue;
        if (n.parent) n.parent = mapped(*n.parent);
        if (n.axisChild) n.axisChild = mapped(*n.axisChild);
        size_t laterals = 0;
        for (const int64_t l : n.laterals)
            if (const auto m = mapped(l)) n.laterals[laterals++] = *m;
        n.laterals.resize(laterals);
        if (&n != &nodes[kept]) nodes[kept] = std::move(n);
        ++kept;
    }
    nodes.resize(kept);
}

bool GrowthModel::valuesInRange() const {
    if (cycle < 0 || days < 0 || !finite(paceCredit) || nextID < 0 || !(finite(scale) && scale > 0) ||
        !finite(base.x) || !finite(base.y) || !finite(roots) || !finite(rootReserve) || !finite(care.water) ||
        !finite(care.nutrients) || !finite(care.severity) || !finite(care.thirst))
        return false;
    // Beyond the finite tests: values no plant can reach, which would otherwise drive grids and loops.
    return cycle <= kMaxCount && days <= kMaxCount && nextID <= kMaxCount && scale <= kMaxScale &&
           within(base, kMaxCoordinate) && within(paceCredit, kMaxCoordinate) && paceCredit <= kMaxPaceCredit;
}

std::optional<std::string> GrowthModel::inconsistency() const {
    if (!valuesInRange()) return std::string("valori della pianta fuori dai limiti");

    // The nodes form a forest in list order: a parent stands before its children, and each child is
    // listed once, by its own parent. Walks over a subtree and sums from the tips rely on it; a child
    // listed twice would be visited once per path to it.
    const int64_t n = std::ssize(nodes);
    // Ids ascend along a list that grew and was compacted, which alone shows them distinct; the set
    // is made only for a list where they do not.
    std::optional<std::set<int64_t>> ids;
    int64_t lastID = -1;
    std::vector<int64_t> lister(nodes.size(), -1);
    // The texts are made only for a fault: the check runs on every model read from the history.
    auto at = [](int64_t i) { return "nodo " + std::to_string(i); };
    for (int64_t i = 0; i < n; ++i) {
        const Node& node = nodes[static_cast<size_t>(i)];
        if (node.parent && !(*node.parent >= 0 && *node.parent < i))
            return at(i) + ": padre " + std::to_string(*node.parent);
        if (const int64_t by = lister[static_cast<size_t>(i)]; by >= 0 && node.parent != by)
            return at(i) + ": figlio del nodo " + std::to_string(by) + " con un altro padre";
        // Lists `c` as a child of `i`, or tells why it cannot be one.
        auto child = [&](int64_t c) {
            const bool free = c > i && c < n && lister[static_cast<size_t>(c)] < 0;
            if (free) lister[static_cast<size_t>(c)] = i;
            return free;
        };
        auto childFault = [&](int64_t c, const char* role) {
            std::string what = at(i) + ": " + role + " " + std::to_string(c);
            return c > i && c < n ? what + " già figlio di un altro nodo" : what;
        };
        if (node.axisChild && !child(*node.axisChild)) return childFault(*node.axisChild, "prosecuzione");
        for (int64_t lateral : node.laterals)
            if (!child(lateral)) return childFault(lateral, "laterale");
        if (node.id < 0 || node.id >= nextID) return at(i) + ": id " + std::to_string(node.id);
        if (!ids && node.id <= lastID) {
            ids.emplace();
            for (int64_t k = 0; k < i; ++k) ids->insert(nodes[static_cast<size_t>(k)].id);
        }
        if (ids && !ids->insert(node.id).second) return at(i) + ": id " + std::to_string(node.id);
        lastID = node.id;
        if (!NodeRange::of(node)) return at(i) + ": valori fuori dai limiti";
        if (auto fault = habitFault(node)) return at(i) + ": " + *fault;
    }
    return std::nullopt;
}

bool GrowthModel::nodeConsistent(size_t i) const {
    const auto n = static_cast<int64_t>(nodes.size());
    const auto self = static_cast<int64_t>(i);
    const Node& node = nodes[i];
    if (node.parent && !(*node.parent >= 0 && *node.parent < self)) return false;
    // Each child names this node as its parent, which makes this node its only lister; the children of
    // one node are few, so that they are told apart pair by pair.
    constexpr size_t kFewChildren = 8;
    if (node.laterals.size() > kFewChildren) return false;
    auto child = [&](int64_t c) { return c > self && c < n && nodes[static_cast<size_t>(c)].parent == self; };
    if (node.axisChild && !child(*node.axisChild)) return false;
    for (size_t k = 0; k < node.laterals.size(); ++k) {
        const int64_t c = node.laterals[k];
        if (!child(c) || node.axisChild == c) return false;
        for (size_t j = 0; j < k; ++j)
            if (node.laterals[j] == c) return false;
    }
    // Ids that ascend through the node's neighbours ascend along the whole list, the rest being unchanged.
    if (node.id < 0 || node.id >= nextID) return false;
    if (i > 0 && nodes[i - 1].id >= node.id) return false;
    if (self + 1 < n && nodes[i + 1].id <= node.id) return false;
    return NodeRange::of(node) && !habitFault(node);
}

std::optional<std::string> GrowthModel::inconsistencyAfter(std::span<const size_t> changed) const {
    if (!valuesInRange()) return inconsistency();
    for (const size_t i : changed) {
        if (i >= nodes.size() || !nodeConsistent(i)) return inconsistency();
        // The parent's habit reads this node, and its ties name it.
        if (const auto& parent = nodes[i].parent; parent && !nodeConsistent(static_cast<size_t>(*parent)))
            return inconsistency();
    }
    return std::nullopt;
}

json GrowthModel::encode() const {
    json j;
    j["species"] = {{"id", species.id}, {"name", species.name}};
    j["care"] = toJson(care);
    json list = json::array();
    for (const Node& n : nodes) list.push_back(toJson(n));
    j["nodes"] = std::move(list);
    j["cycle"] = cycle;
    json history = json::array();
    for (const GrowthEvent& e : events) history.push_back(toJson(e));
    j["events"] = std::move(history);
    j["rootReserve"] = rootReserve;
    j["base"] = json_coding::point(base);
    j["rng"] = {{"state", rng.state}};
    j["nextID"] = nextID;
    j["dead"] = dead;
    j["scale"] = scale;
    j["roots"] = roots;
    if (potCrackedAt) j["potCrackedAt"] = *potCrackedAt;
    j["potBroken"] = potBroken;
    j["potless"] = potless;
    if (viewAngle != 0) j["viewAngle"] = viewAngle;
    if (bloom) j["bloom"] = toJson(*bloom);
    j["days"] = days;
    j["paceCredit"] = paceCredit;
    return j;
}

std::string GrowthModel::encodedText() const {
    std::string text;
    stored_text::Writer<stored_text::ExactReals>(text).value(*this);
    return text;
}

GrowthModel GrowthModel::decodeText(std::string_view text) {
    GrowthModel stored;
    try {
        StoredReader reader(text);
        reader.value(stored);
        reader.finish();
    } catch (const StoredReader::Unusual&) {
        return decode(json::parse(text));
    }
    return fromStored(std::move(stored));
}

GrowthModel GrowthModel::blank() {
    return GrowthModel();
}

GrowthModel GrowthModel::fromStored(GrowthModel stored) {
    return finishStored(std::move(stored), std::nullopt);
}

GrowthModel GrowthModel::fromStored(GrowthModel stored, std::span<const size_t> changed) {
    return finishStored(std::move(stored), changed);
}

GrowthModel GrowthModel::finishStored(GrowthModel stored, std::optional<std::span<const size_t>> changed) {
    std::optional<Species> found = Species::preset(stored.species.id);
    if (!found) found = Species::presetNamed(stored.species.name);
    if (!found)
        throw DecodingError(DecodingError::Kind::dataCorrupted, "species",
                            "specie sconosciuta: " + stored.species.id);
    stored.species = std::move(*found);
    if (auto fault = changed ? stored.inconsistencyAfter(*changed) : stored.inconsistency())
        throw DecodingError(DecodingError::Kind::dataCorrupted, "nodes", "pianta incoerente: " + *fault);
    stored.compactIfNeeded(false);
    return stored;
}

GrowthModel GrowthModel::decode(const json& j) {
    using json_coding::Object;
    Object o(j, "");

    SpeciesRef ref;
    {
        if (!o.has("species")) json_coding::keyNotFound("species");
        Object s(o["species"], "species");
        s.optional("id", ref.id);
        s.optional("name", ref.name);
    }
    std::optional<Species> found;
    if (ref.id) found = Species::preset(*ref.id);
    if (!found && ref.name) found = Species::presetNamed(*ref.name);
    if (!found) {
        const std::string named = ref.id ? *ref.id : ref.name ? *ref.name : "?";
        throw DecodingError(DecodingError::Kind::dataCorrupted, "species", "specie sconosciuta: " + named);
    }

    GrowthModel m;
    m.species = std::move(*found);
    o.required("care", m.care);
    o.required("nodes", m.nodes);
    o.required("cycle", m.cycle);
    o.required("events", m.events);
    o.required("rootReserve", m.rootReserve);
    o.required("base", m.base);
    {
        if (!o.has("rng")) json_coding::keyNotFound("rng");
        Object r(o["rng"], "rng");
        r.required("state", m.rng.state);
    }
    // A model compacted without its "nextID" still needs ids below it: one past the largest.
    int64_t largest = -1;
    for (const Node& n : m.nodes) largest = std::max(largest, n.id);
    m.nextID = largest < std::numeric_limits<int64_t>::max() ? largest + 1 : largest;
    o.defaulted("nextID", m.nextID);
    o.defaulted("dead", m.dead);
    o.defaulted("scale", m.scale);
    o.defaulted("roots", m.roots);
    o.optional("potCrackedAt", m.potCrackedAt);
    o.defaulted("potBroken", m.potBroken);
    o.defaulted("potless", m.potless);
    o.defaulted("viewAngle", m.viewAngle);
    o.optional("bloom", m.bloom);
    m.days = m.cycle;
    o.defaulted("days", m.days);
    o.defaulted("paceCredit", m.paceCredit);

    if (auto fault = m.inconsistency())
        throw DecodingError(DecodingError::Kind::dataCorrupted, "nodes", "pianta incoerente: " + *fault);
    m.compactIfNeeded(false);
    return m;
}

}  // namespace verdany
