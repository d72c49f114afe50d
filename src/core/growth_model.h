#pragma once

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
