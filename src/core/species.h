#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/bloom.h"
#include "core/growth_habit.h"
#include "core/look.h"

namespace verdany {

// Bud arrangement along a shoot.
enum class Phyllotaxis { alternate, whorled };
const char* toString(Phyllotaxis value);
std::optional<Phyllotaxis> phyllotaxisFromString(const std::string& raw);

// Crowd shedding of inner branches.
struct CrowdShed {
    int64_t age = 20;
    double neighbours = 6.0;
    double inner = 0.6;
    int64_t patience = 6;
    int64_t perCycle = 2;
    friend bool operator==(const CrowdShed&, const CrowdShed&) = default;
};

// Lasting and extra leaves on the crown's rim.
struct OuterLeaves {
    double rim = 0.8;
    double light = 0.35;
    double maxWidth = 3.0;
    int64_t extra = 2;
    double shade = 1.5;
    friend bool operator==(const OuterLeaves&, const OuterLeaves&) = default;
};

// The parameter record of one kind of plant. Lengths are points at scale 1, angles radians, ages and
// durations cycles, light values in the 0..1 units of the light field.
struct Species {
    std::string id;
    std::string name;
    std::vector<std::string> formerNames;
    double internodeLength = 7;
    double branchAngle = 0;
    Phyllotaxis phyllotaxis = Phyllotaxis::alternate;
    double vigor = 2;
    double apicalDominance = 0;
    int64_t maxShoot = 3;
    int64_t latentAge = 5;
    double latentThreshold = 0;
    double pruningResponse = 0;
    double latentWeight = 0;
    double shedRatio = 0.12;
    int64_t shedPatience = 0;
    int64_t shedMaxSize = 40;
    std::optional<CrowdShed> crowdShed;
    std::optional<OuterLeaves> outerLeaves;
    double height = 380;
    double crownWidth = 460;
    double ageGrowth = 0;
    double maxGrowth = 80;
    int64_t pruneWake = 0;
    bool adventitious = false;
    double wDefault = 0;
    double wLight = 0;
    double tropismAxis = 0.35;
    double tropismLateral = 0;
    double perception = 0;
    double sunTropism = 0;
    double maxBend = 0.18;
    double maxDeviation = 0.9;
    double minElevation = -0.3;
    double shadowA = 0;
    double shadowB = 1.8;
    int64_t shadowDepth = 0;
    int64_t leafLife = 0;
    double leafSize = 3.2;
    double tipWidth = 0.8;
    double pipeExponent = 2.2;
    std::optional<double> ringRate = 0.095;
    double ringExponent = 0.3;
    double slenderGain = 0;
    double slenderStart = 0;
    double slenderExponent = 0;
    double branchRing = 0;
    double branchRingLoad = 20;
    double branchPipe = 0;
    double formFadeCycles = 1500;
    double rootsPerLeaf = 6.669e-6;
    double rootsLeafExponent = 0;
    double waterCycles = 0;
    double nutrientCycles = 100;
    double pace = 0;
    double freedomMax = 0.85;
    double farWeight = 0;
    double adultVigorGain = 0;
    double lightNeedExp = 0;
    double crownLift = 0;
    bool crownLimit = false;
    double lowVigor = 0;
    double lowVigorHeight = 0;
    double spurRatio = 0;
    double spurMinWidth = 3;
    int64_t spurCycles = 0;
    std::optional<Bloom> bloom;
    bool leaderShoot = false;
    std::optional<double> leaderLight;
    std::optional<double> leaderRate;
    double cutLeader = 0;
    bool resprout = false;
    bool solid = false;
    bool flatBranches = false;
    bool keepSideNeedles = false;
    double solidShadeScale = 0;
    bool shadeKeepsLeaves = false;
    double oldWoodChance = 0;
    double oldWoodWidth = 0;
    int64_t oldWoodLength = 0;
    int64_t oldWoodLeaves = 0;
    double oldWoodHeight = std::numeric_limits<double>::infinity();
    GrowthHabit habit{BudHabit{}};
    Look look;
    std::optional<double> scale;

    // A copy with the length fields multiplied by `factor` and `scale` set to it.
    Species scaled(double factor) const;

    // The habit's parameters, when the habit has them.
    std::optional<Ivy> ivy() const;
    std::optional<Rosette> rosette() const;

    // The presets by static name; each is built once on first use.
    static const Species& latifoglia();
    static const Species& ficus();
    static const Species& edera();
    static const Species& prunus();
    static const Species& abete();
    static const Species& bonsai();
    static const Species& bonsaiB();
    static const Species& latifogliaB();
    static const Species& yucca();

    // The nine presets in their fixed order.
    static const std::vector<Species>& presets();

    // The first preset whose id equals `id` exactly.
    static std::optional<Species> preset(const std::string& id);
    // The first preset whose name, or one of whose former names, equals `name` exactly.
    static std::optional<Species> presetNamed(const std::string& name);
};

}  // namespace verdany
