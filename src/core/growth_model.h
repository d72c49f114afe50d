#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/bloom.h"
#include "core/care.h"
#include "core/cycle_stats.h"
#include "core/growth_event.h"
#include "core/node.h"
#include "core/node_list.h"
#include "core/point.h"
#include "core/rect.h"
#include "core/shears_hit.h"
#include "core/species.h"
#include "core/split_mix64.h"

namespace verdany {

class LightField;
class Shade3D;
struct Supports;

// How a stored model names its species.
struct SpeciesRef {
    std::optional<std::string> id;
    std::optional<std::string> name;
};

// One plant of the simulation. It has one owner; renderers and workers use deep copies made by
// `copying`. Every random choice comes from `rng` or from stable hashes of node ids, so a decoded model
// grows on exactly as the one that was stored.
class GrowthModel {
public:
    // What undoing a cut restores.
    struct Snapshot {
        NodeList nodes;
        std::vector<GrowthEvent> events;
        double rootReserve = 0;
        SplitMix64 rng;
        int64_t cycle = 0;
        Point base;
        int64_t nextID = 0;
        std::optional<BloomState> bloom;
    };

    // A new plant of `species` at `base`, its generator seeded with `seed`, planted.
    GrowthModel(const Species& species, Point base, uint64_t seed, double scale);

    // A deep, independent copy of the stored state and the pot; working state starts at its defaults.
    static GrowthModel copying(const GrowthModel& other);

    GrowthModel(GrowthModel&&) = default;
    GrowthModel& operator=(GrowthModel&&) = default;
    GrowthModel(const GrowthModel&) = delete;
    GrowthModel& operator=(const GrowthModel&) = delete;
    ~GrowthModel();

    // The stored JSON form. Decoding checks consistency and compacts; it throws `DecodingError`.
    nlohmann::json encode() const;
    static GrowthModel decode(const nlohmann::json& json);
    // The stored form as JSON text, `encode().dump()` byte for byte, written without a tree.
    std::string encodedText() const;
    // The model of a JSON text: read straight into the structs when it is in the form `encodedText`
    // writes, else parsed and decoded with `decode`'s rules and errors.
    static GrowthModel decodeText(std::string_view text);

    // An empty model, with no species, for a reader to fill in with a stored form.
    static GrowthModel blank();
    // The plant that a filled-in stored form describes, with `decode`'s last stages: the species preset
    // found by the stored id, else by the stored name, the consistency check and compaction. Throws
    // `DecodingError`.
    static GrowthModel fromStored(GrowthModel stored);
    // The same for a stored model that passed the check once and has changed since as
    // `inconsistencyAfter` allows: the check then looks at what `changed` names.
    static GrowthModel fromStored(GrowthModel stored, std::span<const size_t> changed);

    // The first fault of the consistency check, or nothing.
    std::optional<std::string> inconsistency() const;
    // The same for a model that passed the check, its ids ascending along the list, and has changed
    // since only in its own values, in the nodes at the positions `changed` (altered or added at the
    // end), and in members of other nodes that `NodeRange::member` finds in range, without `nextID`
    // falling. Each node named and its parent are checked as the whole check checks them: a history
    // changes nearly every node of a big plant a cycle, but in a member or two. Any doubt is settled by
    // the whole check, which tells the fault.
    std::optional<std::string> inconsistencyAfter(std::span<const size_t> changed) const;

    // Drops removed nodes when the list has grown wasteful, or always when `force` is set.
    void compactIfNeeded(bool force);

    // Clears the model and lets the habit plant the first internode.
    void plant();

    void record(const GrowthEvent& event) { events.push_back(event); }

    // The first four trunk internodes cannot be cut.
    bool isProtected(int64_t index) const;

    // The number of nodes not removed.
    int64_t alive() const;

    // ---- Light, shadows and crowding; shoot geometry in 3D ----

    // Strength of the 3D shade of solid species; the debug panel may change it while plants grow.
    static inline std::atomic<double> solidShade{2.0};

    // Per node, for crowd shedding and outer leaves: `near`, the mean count of other branches with
    // leaves next to the leafy nodes of its subtree; `inner`, their mean rim ratio; `rim`, its own
    // distance from the crown's centre relative to the farthest leafy node in its direction.
    struct Crowding {
        std::vector<double> near;
        std::vector<double> inner;
        std::vector<double> rim;
    };

    // Clears the field's own shadow and casts into it the leaves that live in `cycle` (the next
    // cycle when absent); `far` also rebuilds the field's far grid.
    void castShadow(LightField& on, std::optional<int64_t> cycle, bool far);
    // Crowding of the nodes by leaves of other branches, counting the leaves that live in `cycle`.
    Crowding crowdingAt(int64_t cycle) const;

    bool solid() const { return species.solid; }
    // Where a point of the model lands on screen, and its depth toward the viewer, at `viewAngle`.
    Point screen(const Vec3& p) const;
    double depth(const Vec3& p) const;
    // A copy as drawn: a solid plant's nodes turned by the view angle.
    GrowthModel viewed() const;

    // A new bud about `heading`, made in this cycle; each draws one number from `rng`.
    Bud budAround(const Vec3& heading, double phi, double open);
    Bud budFlat(const Vec3& heading, double side, double open);
    // The horizontal direction across `heading`.
    static Vec3 flatAcross(const Vec3& heading);
    // `heading` tilted by `by` radians toward the phase `around` (0..1) of its basis.
    static Vec3 tilted3(const Vec3& heading, double by, double around);
    // The lateral buds of a new internode, and the whorl at the end of a shoot.
    std::vector<Bud> lateralBuds3(const Vec3& heading, int64_t axisIndex, int64_t order);
    std::vector<Bud> whorlBuds3(const Vec3& heading, int64_t order);

    // Grows the shoot of `bud` (its vigor a whole number of internodes) from node `from`: a lateral
    // bud starts a side shoot, a leader a new top of the trunk, otherwise the node's axis goes on.
    // Returns how many internodes were appended.
    int64_t grow(int64_t from, Bud bud, bool lateral, bool leader);
    // The light-weighted mean of 17 directions around `u` within the cone `spread`, as a unit.
    Vec3 bestDirection3(const Vec3& from, const Vec3& u, double spread, double a, double far) const;

    // The 3D shade of the leaves and tips that live in `cycle`.
    std::shared_ptr<Shade3D> makeShade3(int64_t cycle) const;
    // Light at a point in 3D with the model's own 3D shade; 0 outside a growth step.
    double exposure3(const Vec3& p, double a) const;

    // Whether `b`, the continuation of `a`, can be merged into it.
    bool mergeable3(const Node& a, const Node& b, double maxTurn, double maxLen) const;
    // The wood under the shears at `at`: the top hit within `target` of the wood's axis (solid) or
    // on the wood (flat), and the nearest hit within `tolerance` of its surface.
    ShearsHits shearsHits(Point at, double tolerance, double target, bool noLeaves) const;
    // ---- end of light, shadows and crowding; shoot geometry in 3D ----

    // The species with its lengths multiplied by the model's scale.
    Species form() const;

    double crownScale() const;
    double maturity() const;

    // `x` rounded down or up to a whole number, up with the probability of its fraction.
    int64_t stochasticRound(double x);

    // --- Care, drought damage, roots and pot ---------------------------------------------------------

    // The pot as undoing a repot or an unpot puts it back.
    struct PotState {
        std::optional<double> capacity;
        std::optional<int64_t> crackedAt;
        bool broken = false;
        bool potless = false;
        double water = 0;
        double nutrients = 0;
    };

    static constexpr double potCrackFill = 0.8;       // root fill at which the pot cracks
    static constexpr int64_t potMinCrackCycles = 14;  // least age of a crack before the pot breaks

    // Drought damage after a growth step: leaves fall, buds dry from the top down, the plant dies.
    void careDamage();
    // Roots grow with the leaf count `leaves` and crack, then break, a pot with a capacity.
    void growRoots(int64_t leaves);
    // How far the visible crack has spread, 0 to 1.
    double potCrackProgress() const;
    // Roots over the pot's capacity; 0 without a capacity.
    double potFill() const;
    // Adds `amount` of water (or of nutrients) capped at full and returns it; 0 when nothing can be
    // poured: a broken pot, a plant out of its pot, or an amount not above 0. Records no event.
    double pour(bool water, double amount);
    void repot(double capacity);
    void unpot();
    PotState potState() const;
    // Puts the pot back as `state` holds it; records and removes no event.
    void restorePot(const PotState& state);
    // Sets the roots to `fraction` of the capacity and starts or clears the crack to match.
    void setPotFill(double fraction);
    // Moves the plant and everything it has laid out in its plane by `by`.
    void translate(Point by);
    // Rescales the plant about its base to the new scale `s`.
    void setScale(double s);

    // --- Bloom ---------------------------------------------------------------------------------------

    // A flower shown at some time: the index of its internode and its openness in (0, 1].
    struct Flower {
        int64_t node = 0;
        double open = 0;
        friend bool operator==(const Flower&, const Flower&) = default;
    };

    // One cycle of the bloom; nothing for a species that does not flower. Every draw comes from
    // `stableHash01`, never from `rng`.
    void bloomStep();
    // Plans a bloom `cycles` ahead (at least one) unless one is already under way.
    void bloomSoon(int64_t cycles);
    BloomPhase bloomPhase() const;
    // True while a bloom holds growth still.
    bool bloomHalts() const;
    // The flowers open at time `at` in cycles (the current cycle when absent), in node-list order.
    std::vector<Flower> flowers(std::optional<double> at = std::nullopt) const;
    // The cycle in which node `id` leafs again after the bloom `state`.
    int64_t bloomLeafAt(int64_t id, const BloomState& state) const;

    // --- Ivy habit: planting, branching, cut and growth -----------------------------------------------

    // Where one step of an ivy shoot ends: the new internode's end, direction and ivy state.
    struct IvyMove {
        Point point;
        double dir = 0;
        IvyNode state;
    };

    // Appends the first ivy internode, rising from the base with a tip and three buds.
    void plantIvy();
    // Answers the cut of internode `i`: a bud on the stub and one on a random internode of its axis below.
    void ivyCut(int64_t i);
    // True while some live shoot holds on to an icon or the top of the screen; such a plant stays put.
    bool isAnchored() const;
    // The branch bud a new internode in `state` heading `dir` may set, born now; two draws from `rng`.
    std::optional<Bud> ivyBranch(const IvyNode& state, double dir, const Ivy& params);
    // The state with which a side shoot from internode `k` starts; `bud` does not enter the rule.
    IvyNode ivyLateralState(int64_t k, const Bud& bud, const Ivy& params);
    // The first icon whose centre lies within 6 points of `near` on both axes, or null. The pointer
    // is into `supports.icons`.
    static const Rect* icon(std::optional<Point> near, const Supports& supports);
    // One growth pass of the ivy: shares the cycle's steps between tips and side shoots and grows them.
    // Only the size of `light` is read.
    void ivyGrow(const Ivy& params, const LightField& light);
    // One step of a shoot from `from` heading `dir` in `state`, or nothing when the shoot cannot go
    // on. Also claims columns under the ceiling and on the floor.
    std::optional<IvyMove> ivyStep(Point from, double dir, const IvyNode& state, const Ivy& params,
                                   const Supports& supports);
    // ---- end of ivy habit ----

    // --- Rosette habit -------------------------------------------------------------------------------
    // A rosette trunk is a chain of rings (nodes without `yuccaLeaf`), each carrying one strap leaf made
    // of `segments` nodes; the apex is the `tip` of the top ring. Every choice comes from `stableHash01`.

    // The life in cycles of the leaf whose base segment has id `id`.
    int64_t yuccaLife(int64_t id) const;
    // Appends a new leaf on the ring at index `on`, made in cycle `born` after waiting `lag` of it; its
    // segments sit at the ring's end until the next layout places them.
    void addYuccaLeaf(int64_t on, int64_t born, double lag, const Rosette& params);
    // Lays out every leaf anew, each kept clear of the trunks and leaves of other stems.
    void rosetteShape(const Rosette& params);
    // The first ring (id 0), its apex and its first leaf.
    void plantRosette(const Rosette& params);
    // One cycle of the habit: new rings and leaves, woken buds, leaves turning to the light, suckers,
    // then leaf death and the ring, width and leaf layout.
    void rosetteGrow(const Rosette& params);
    // A new trunk as a lateral of node `from`, starting at `at` along the unit `dir`, its apex of
    // `force` (absent is 1), with its first leaf.
    void rosetteShoot(int64_t from, const Vec3& at, const Vec3& dir, std::optional<double> force,
                      const Rosette& params);
    // The habit's answer to a cut of node `node`: a cut leaf keeps its life, a cut trunk gets buds.
    void rosetteCut(int64_t node, const Rosette& params);
    // Ring heights from their leaves and age; each ring is set on the new end of the one below.
    void rosetteRings(const Rosette& params);
    void rosetteWidths(const Rosette& params);
    // The ring queries of the 3D mesh, for ring index `i`.
    std::optional<YuccaLeaf> yuccaRingLeaf(int64_t i) const;
    double yuccaRingAge(int64_t i) const;
    std::optional<double> yuccaRingYellow(int64_t i) const;
    std::optional<double> yuccaRingGone(int64_t i) const;
    // --- end of rosette habit ---

    // --- Cutting, undo and the gardener --------------------------------------------------------------

    // The trunk the gardener keeps, in points.
    static constexpr double stumpLength = 84;

    // The trunk nodes (indices from the base) that the gardener keeps, with the top's kept fraction.
    struct StumpPlan {
        std::vector<int64_t> nodes;
        int64_t top = 0;
        double t = 1;
    };
    // Where one of the gardener's cuts falls: node index, fraction kept and the point of the cut.
    struct GardenerCut {
        int64_t node = 0;
        double t = 0;
        Point point;
    };
    struct GardenerPruned {
        int64_t removed = 0;  // internodes removed
        int64_t top = 0;      // id of the stump's top node
    };

    // Node `index` and its live descendants: the node, its laterals' subtrees from the last, then
    // its axis child's subtree. Empty for a removed node.
    std::vector<int64_t> subtree(int64_t index) const;
    // Marks the subtree of `index` removed and detaches it from its parent; returns how many it marked.
    int64_t removeSubtree(int64_t index);
    // Cuts node `node` keeping the fraction `at` of it (at least a tenth); returns the internodes lost,
    // the cut one included, or 0 when the cut is refused.
    int64_t cut(int64_t node, double at);
    Snapshot snapshot() const;
    void restore(const Snapshot& snapshot);
    // Per node: whether it belongs to a branch that the next growth step would shed.
    std::vector<bool> shedsNext() const;
    // A dead plant in an intact pot.
    bool canRevive() const;
    std::optional<StumpPlan> stumpPlan(double length) const;
    // The cuts that prune the plant to a stump of `stump` points, for drawing the falling pieces.
    std::vector<GardenerCut> gardenerCuts(double stump) const;
    // Prunes a dead plant to its stump and revives it; nothing for a plant that cannot be revived.
    std::optional<GardenerPruned> gardenerPrune(double stump);
    // Lets the habit raise a new shoot on the stump whose top has id `stump`.
    void gardenerShoot(int64_t stump, LightField& light);

    // --- Daily cycle and the bud habit ---------------------------------------------------------------

    // Advances the plant by one day: as many model cycles as the species' pace has earned. `light` is
    // the plant's own field; its own-shadow grid is rewritten. Returns the statistics of the last
    // cycle run, or all zero when none ran.
    CycleStats step(LightField& light);
    // Merges old, bare, straight stretches of the axes into single internodes; returns the merges.
    int64_t consolidate();

    // Where buds would wake if the node at `below` were cut: the points of existing buds, and of
    // bare nodes that would grow a new bud.
    struct RegrowthPreview {
        std::vector<Point> buds;
        std::vector<Point> newBuds;
    };
    RegrowthPreview regrowthPreview(int64_t below) const;
    // Whether the axis through node `index` started as a side shoot.
    bool regrownLeader(int64_t index) const;

    // The bud habit's work on the model, in the order a plant meets it. Each draws from `rng` and
    // the stable hashes only.
    void plantBuds();
    // Turns the vigour of the buds of the first `count` nodes into new internodes.
    void budsGrow(int64_t count, CycleStats& stats);
    // Makes the buds of the internodes below the cut node `below` young again.
    void wakeBuds(int64_t below);
    // Raises a new leader from the trunk node below the cut node `below`.
    void leaderShoot(int64_t below);
    // Hands the cut axis of node `below` to its best-lit side shoot below the cut.
    void cutLeader(int64_t below);
    // Raises a shoot from the stump whose top is the node at `from`, seeking the light of `light`.
    void stumpShoot(int64_t from, const LightField& light);
    // Bare trunk and main-branch wood of the first `count` nodes now and then breaks a new shoot.
    void resprout(int64_t count);
    // Thick, bare old wood of the first `count` nodes now and then breaks a longer leafy shoot.
    void wakeOldWood(int64_t count);
    // --- end of daily cycle and the bud habit --------------------------------------------------------

    Species species;
    Care care;
    NodeList nodes;
    int64_t cycle = 0;
    std::vector<GrowthEvent> events;
    double rootReserve = 0;
    double roots = 0;
    std::optional<double> potCapacity;
    std::optional<Size> potSize;
    int64_t days = 0;
    double paceCredit = 0;
    std::optional<int64_t> potCrackedAt;
    bool potBroken = false;
    bool potless = false;
    int64_t nextID = 0;
    bool dead = false;
    Point base;
    SplitMix64 rng;
    CycleStats last;
    std::optional<Point> sun;
    std::vector<double> brake;
    std::shared_ptr<LightField> stepLight;
    double crowding = 1.0;
    double viewAngle = 0;
    std::optional<BloomState> bloom;
    std::shared_ptr<Shade3D> shade3;
    std::shared_ptr<const Supports> supports;
    std::set<int64_t> ceilingCells;
    std::set<int64_t> floorCells;
    std::set<int64_t> crowdedCells;
    std::function<int64_t(Point)> crowdKey = [](Point) { return int64_t{0}; };
    double scale = 1;

private:
    GrowthModel() = default;

    // The first thing about `node` that the habits could not handle, or nothing; its links are in range.
    std::optional<std::string> habitFault(const Node& node) const;
    // The model's own values are within reach.
    bool valuesInRange() const;
    // Node `i` is tied to its parent and children, named by a fitting id and in range, as the whole
    // check requires, given that the nodes it does not name passed it.
    bool nodeConsistent(size_t i) const;
    // `fromStored`, the check whole or of what changed.
    static GrowthModel finishStored(GrowthModel stored, std::optional<std::span<const size_t>> changed);
};

}  // namespace verdany
