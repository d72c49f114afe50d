/*
 * Turns the records of a growth model into JSON objects and back, with one toJson and one read for
 * each record that stands alone. Larger records nest smaller ones by calling their toJson, and the
 * readers carry a path along so that an error can name the place where it arose. Required fields
 * are written in the first braces, optional ones are added afterwards. The keys are the stored
 * format, so a key changed in a writer has to change in its reader as well, or saved plants no
 * longer load.
 */
#include "core/model_json.h"

#include "core/json_coding.h"

namespace verdany {

using nlohmann::json;
using namespace json_coding;

namespace {

void putPoint(json& object, const char* key, const std::optional<Point>& p) {
    // An empty value leaves the key out altogether instead of writing null, and the readers take
    // such keys as optional.
    if (p) object[key] = point(*p);
}

void putVec3(json& object, const char* key, const std::optional<Vec3>& v) {
    if (v) object[key] = vec3(*v);
}

template <class T>
json array(const std::vector<T>& items) {
    // Starting from an explicit array makes an empty list come out as [] and not as null. Buds and
    // fallen flowers are required keys, so the difference matters when they are read back.
    json out = json::array();
    for (const T& item : items) out.push_back(toJson(item));
    return out;
}

}  // namespace

json toJson(const Bud& bud) {
    json j = {{"angle", bud.angle},
              {"born", bud.born},
              {"light", bud.light},
              {"optimal", bud.optimal},
              {"vigor", bud.vigor}};
    // From here on the fields may be unset. They are read with optional, while the five above are
    // required.
    put(j, "dead", bud.dead);
    putVec3(j, "heading", bud.heading);
    put(j, "woken", bud.woken);
    put(j, "serial", bud.serial);
    put(j, "force", bud.force);
    return j;
}

void read(const json& j, const std::string& path, Bud& out) {
    Object o(j, path);
    // The reset comes first so that a record used before carries no old value into a field whose
    // key is absent.
    out = Bud{};
    o.required("angle", out.angle);
    o.required("born", out.born);
    o.optional("dead", out.dead);
    o.required("light", out.light);
    o.required("optimal", out.optimal);
    o.required("vigor", out.vigor);
    o.optional("heading", out.heading);
    o.optional("woken", out.woken);
    o.optional("serial", out.serial);
    o.optional("force", out.force);
}

// Removed nodes are written like the others, with their flag. Parent, axisChild and laterals are
// positions in the node list, so leaving a node out would shift every link behind it.
json toJson(const Node& n) {
    json j = {{"id", n.id},
              {"start", point(n.start)},
              {"pos", point(n.pos)},
              {"dir", n.dir},
              {"axisAngle", n.axisAngle},
              {"order", n.order},
              {"axisIndex", n.axisIndex},
              {"born", n.born},
              {"leafUntil", n.leafUntil},
              {"laterals", n.laterals},
              {"buds", array(n.buds)},
              {"width", n.width},
              {"removed", n.removed},
              {"stub", n.stub},
              {"starving", n.starving}};
    put(j, "parent", n.parent);
    put(j, "axisChild", n.axisChild);
    // A node without a growing tip has no such key, which is how the cut or pruned state of a node
    // survives saving.
    if (n.tip) j["tip"] = toJson(*n.tip);
    put(j, "crowded", n.crowded);
    put(j, "outer", n.outer);
    put(j, "span", n.span);
    put(j, "sprout", n.sprout);
    put(j, "spurUntil", n.spurUntil);
    if (n.ivy) j["ivy"] = toJson(*n.ivy);
    put(j, "z0", n.z0);
    put(j, "z", n.z);
    putVec3(j, "heading", n.heading);
    putVec3(j, "axisHeading", n.axisHeading);
    if (n.yuccaLeaf) j["yuccaLeaf"] = toJson(*n.yuccaLeaf);
    if (n.yuccaRing) j["yuccaRing"] = toJson(*n.yuccaRing);
    return j;
}

// The keys must match those of the writer above, including which are optional: a field moved from
// optional to required would reject plants saved without it.
void read(const json& j, const std::string& path, Node& out) {
    Object o(j, path);
    out = Node{};
    o.required("id", out.id);
    o.optional("parent", out.parent);
    o.required("start", out.start);
    o.required("pos", out.pos);
    o.required("dir", out.dir);
    o.required("axisAngle", out.axisAngle);
    o.required("order", out.order);
    o.required("axisIndex", out.axisIndex);
    o.required("born", out.born);
    o.required("leafUntil", out.leafUntil);
    o.optional("axisChild", out.axisChild);
    o.required("laterals", out.laterals);
    o.optional("tip", out.tip);
    o.required("buds", out.buds);
    o.required("width", out.width);
    o.required("removed", out.removed);
    o.required("stub", out.stub);
    o.required("starving", out.starving);
    o.optional("crowded", out.crowded);
    o.optional("outer", out.outer);
    o.optional("span", out.span);
    o.optional("sprout", out.sprout);
    o.optional("spurUntil", out.spurUntil);
    o.optional("ivy", out.ivy);
    o.optional("z0", out.z0);
    o.optional("z", out.z);
    o.optional("heading", out.heading);
    o.optional("axisHeading", out.axisHeading);
    o.optional("yuccaLeaf", out.yuccaLeaf);
    o.optional("yuccaRing", out.yuccaRing);
}

// Null and a value of another type are told apart, so the error says whether the list was missing
// or wrong. The order of the array is kept, since nodes refer to each other by position.
void read(const json& j, const std::string& path, NodeList& out) {
    if (j.is_null()) valueNotFound(path);
    if (!j.is_array()) typeMismatch(path, "array");
    out.clear();
    out.reserve(j.size());
    // Each node is built in place at the end of the list and read there, with its index added to
    // the path. If one fails, the exception leaves the list filled up to and including that node.
    for (size_t i = 0; i < j.size(); ++i) read(j[i], join(path, i), out.emplace_back());
}

json toJson(const GrowthEvent& e) {
    // The kind is stored as its raw value and read back the same way, without a check here against
    // the known kinds.
    json j = {{"cycle", e.cycle}, {"kind", e.kind.rawValue}};
    put(j, "node", e.node);
    put(j, "value", e.value);
    return j;
}

void read(const json& j, const std::string& path, GrowthEvent& out) {
    Object o(j, path);
    out = GrowthEvent{};
    o.required("cycle", out.cycle);
    o.required("kind", out.kind.rawValue);
    o.optional("node", out.node);
    o.optional("value", out.value);
}

// The grace period that careDamage compares with starveDays is not among the stored keys.
json toJson(const Care& c) {
    return json{{"water", c.water},           {"nutrients", c.nutrients},         {"severity", c.severity},
                {"automatic", c.automatic},   {"autoThreshold", c.autoThreshold}, {"thirst", c.thirst},
                {"thirstDays", c.thirstDays}, {"riseDays", c.riseDays},           {"dryDays", c.dryDays},
                {"starveDays", c.starveDays}, {"sinceFall", c.sinceFall},         {"calmDays", c.calmDays}};
}

void read(const json& j, const std::string& path, Care& out) {
    Object o(j, path);
    // No key of this record goes through required. The fresh Care supplies the starting values
    // before the stored ones are applied.
    out = Care{};
    o.defaulted("water", out.water);
    o.defaulted("nutrients", out.nutrients);
    o.defaulted("severity", out.severity);
    o.defaulted("automatic", out.automatic);
    o.defaulted("autoThreshold", out.autoThreshold);
    o.defaulted("thirst", out.thirst);
    o.defaulted("thirstDays", out.thirstDays);
    o.defaulted("riseDays", out.riseDays);
    o.defaulted("dryDays", out.dryDays);
    o.defaulted("starveDays", out.starveDays);
    o.defaulted("sinceFall", out.sinceFall);
    o.defaulted("calmDays", out.calmDays);
}

json toJson(const FallenFlower& f) {
    json j = {{"node", f.node}, {"cycle", f.cycle}};
    // The two coordinates are optional one by one, just as translate and setScale test each on its
    // own.
    put(j, "x", f.x);
    put(j, "y", f.y);
    return j;
}

void read(const json& j, const std::string& path, FallenFlower& out) {
    Object o(j, path);
    out = FallenFlower{};
    o.required("node", out.node);
    o.required("cycle", out.cycle);
    o.optional("x", out.x);
    o.optional("y", out.y);
}

// An absent start or leafStart is a state of its own and not a zero: shedsNext holds the leaves
// back when a bloom has started but has no leafStart yet.
json toJson(const BloomState& b) {
    json j = {{"next", b.next},
              {"span", b.span},
              {"nodes", b.nodes},
              {"skipped", b.skipped},
              {"fallen", array(b.fallen)}};
    put(j, "start", b.start);
    put(j, "leafStart", b.leafStart);
    put(j, "ended", b.ended);
    return j;
}

void read(const json& j, const std::string& path, BloomState& out) {
    Object o(j, path);
    out = BloomState{};
    o.required("next", out.next);
    o.optional("start", out.start);
    o.optional("leafStart", out.leafStart);
    o.required("span", out.span);
    o.required("nodes", out.nodes);
    o.required("skipped", out.skipped);
    o.required("fallen", out.fallen);
    o.optional("ended", out.ended);
}

json toJson(const IvyNode& v) {
    // The mode is stored as a plain number, so the values of the enum are part of the format and
    // must not be renumbered.
    json j = {{"mode", static_cast<int64_t>(v.mode)}, {"free", v.free}, {"dirX", v.dirX}, {"count", v.count}};
    put(j, "wall", v.wall);
    putPoint(j, "on", v.on);
    putPoint(j, "skip", v.skip);
    put(j, "away", v.away);
    put(j, "limit", v.limit);
    return j;
}

void read(const json& j, const std::string& path, IvyNode& out) {
    Object o(j, path);
    out = IvyNode{};
    int64_t mode = o.required<int64_t>("mode");
    // The number is checked before the cast, so 4 passes and 5 or -1 throws with the path of the
    // key. A mode added to the enum needs this limit raised with it.
    if (mode < 0 || mode > 4) {
        const std::string at = join(path, "mode");
        throw DecodingError(DecodingError::Kind::dataCorrupted, at,
                            "modo dell'edera non valido in " + at + ": " + std::to_string(mode));
    }
    out.mode = static_cast<IvyNode::Mode>(mode);
    o.required("free", out.free);
    o.required("dirX", out.dirX);
    o.optional("wall", out.wall);
    o.optional("on", out.on);
    o.optional("skip", out.skip);
    o.required("count", out.count);
    o.optional("away", out.away);
    o.optional("limit", out.limit);
}

json toJson(const Ivy& v) {
    return json{{"rise", v.rise},
                {"gravity", v.gravity},
                {"reach", v.reach},
                {"seek", v.seek},
                {"overlap", v.overlap},
                {"growth", v.growth},
                {"crowded", v.crowded},
                {"perTip", v.perTip},
                {"branchClimb", v.branchClimb},
                {"branchFree", v.branchFree},
                {"branchCreep", v.branchCreep},
                {"dropEvery", v.dropEvery},
                {"dropMin", v.dropMin},
                {"dropMax", v.dropMax},
                {"leafGrow", v.leafGrow},
                {"leafDark", v.leafDark},
                {"rimAge", v.rimAge}};
}

// There is no reset here as in the other readers of objects: every key is required, so each field
// listed is either overwritten or the read throws.
void read(const json& j, const std::string& path, Ivy& out) {
    Object o(j, path);
    o.required("rise", out.rise);
    o.required("gravity", out.gravity);
    o.required("reach", out.reach);
    o.required("seek", out.seek);
    o.required("overlap", out.overlap);
    o.required("growth", out.growth);
    o.required("crowded", out.crowded);
    o.required("perTip", out.perTip);
    o.required("branchClimb", out.branchClimb);
    o.required("branchFree", out.branchFree);
    o.required("branchCreep", out.branchCreep);
    o.required("dropEvery", out.dropEvery);
    o.required("dropMin", out.dropMin);
    o.required("dropMax", out.dropMax);
    o.required("leafGrow", out.leafGrow);
    o.required("leafDark", out.leafDark);
    o.required("rimAge", out.rimAge);
}

json toJson(const YuccaLeaf& l) {
    json j = {{"born", l.born}, {"k", l.k}, {"azimuth", l.azimuth}, {"length", l.length}};
    // A leaf without its own width or cut length has no such key. The lengths are stored at the
    // plant's present scale, since setScale multiplies them in place.
    put(j, "width", l.width);
    put(j, "cutLength", l.cutLength);
    put(j, "died", l.died);
    put(j, "lag", l.lag);
    return j;
}

void read(const json& j, const std::string& path, YuccaLeaf& out) {
    Object o(j, path);
    out = YuccaLeaf{};
    o.required("born", out.born);
    o.required("k", out.k);
    o.required("azimuth", out.azimuth);
    o.required("length", out.length);
    o.optional("width", out.width);
    o.optional("cutLength", out.cutLength);
    o.optional("died", out.died);
    o.optional("lag", out.lag);
}

json toJson(const YuccaRing& r) {
    // A single pair in double braces still makes an object, because the library takes a list of
    // pairs that begin with a string as keys and values.
    json j = {{"width", r.width}};
    put(j, "gone", r.gone);
    put(j, "fused", r.fused);
    return j;
}

void read(const json& j, const std::string& path, YuccaRing& out) {
    Object o(j, path);
    out = YuccaRing{};
    o.required("width", out.width);
    o.optional("gone", out.gone);
    o.optional("fused", out.fused);
}

}  // namespace verdany
