#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bloom.h"
#include "core/care.h"
#include "core/cycle_stats.h"
#include "core/growth_event.h"
#include "core/node.h"
#include "core/point.h"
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
        std::vector<Node> nodes;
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

    // The first fault of the consistency check, or nothing.
    std::optional<std::string> inconsistency() const;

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

    Species species;
    Care care;
    std::vector<Node> nodes;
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
};

}  // namespace verdany
