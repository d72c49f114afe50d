/*
 * Defines the species presets and the ways to find them by id or name. Each maker starts from the
 * shared broadleaf values or from a finished preset, then overrides what differs, so a changed
 * base value reaches the presets that do not set it themselves. The presets are built on first use
 * and handed out by reference, while the lookups return copies that a caller may alter. Growth
 * reads the numbers directly: angles are in radians and leaf life is in cycles.
 */
#include "core/species.h"

#include <cmath>

namespace verdany {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The values most of the species share; each preset built on its own starts here and sets what
// differs, so that a preset reads as its own list of differences.
Species broadleafBase() {
    Species s;
    s.internodeLength = 7;
    // The opening of a new bud; side shoots of higher order use 0.55 of it, so 0.44 here.
    s.branchAngle = 0.8;
    s.phyllotaxis = Phyllotaxis::alternate;
    // The most internodes per shoot before the brake: a brake of 0.5 gives ceil(1.5) = 2.
    s.maxShoot = 3;
    s.vigor = 2;
    s.apicalDominance = 0.52;
    s.pruningResponse = 0.7;
    s.maxGrowth = 80;
    s.adultVigorGain = 2;
    s.ageGrowth = 0.6;
    s.freedomMax = 0.85;
    s.farWeight = 0.6;
    s.lightNeedExp = 1;
    s.lowVigor = 1;
    s.lowVigorHeight = 0.4;
    s.height = 380;
    s.crownWidth = 460;
    s.crownLift = 0;
    s.crownLimit = true;
    s.formFadeCycles = 1500;
    s.latentAge = 5;
    s.latentThreshold = 2;
    s.latentWeight = 0.15;
    s.pruneWake = 4;
    s.adventitious = true;
    s.resprout = false;
    s.leaderShoot = false;
    s.leaderLight = std::nullopt;
    s.leaderRate = std::nullopt;
    s.cutLeader = 1;
    s.oldWoodChance = 0;
    s.oldWoodWidth = 3;
    s.oldWoodLength = 6;
    s.oldWoodLeaves = 3;
    // Infinity compares above every finite number, so as an upper limit it excludes nothing.
    s.oldWoodHeight = kInfinity;
    s.shedRatio = 0.12;
    s.shedPatience = 4;
    s.shedMaxSize = 40;
    // A leaf born in cycle 10 gets leafUntil 40.
    s.leafLife = 30;
    s.shadeKeepsLeaves = false;
    s.wDefault = 1;
    // Weighed against wDefault when the next heading is chosen: at maturity 0 the light direction
    // counts 0.4 to the heading's 1, at maturity 1 it counts 0.8.
    s.wLight = 0.4;
    // Added to the y of the wished heading, so a positive value lifts the shoot and a negative one
    // lowers it.
    s.tropismAxis = 0.35;
    s.tropismLateral = 0.12;
    // The half-angle of the wider cone in the light search; the narrower one takes half, here 0.6.
    s.perception = 1.2;
    s.sunTropism = 0.15;
    // The most a heading turns per internode, doubled at full maturity: three internodes can turn
    // by 0.54 at maturity 0.
    s.maxBend = 0.18;
    s.maxDeviation = 0.9;
    // Below zero, so a young shoot may dip 0.3 radians under the level before it is held.
    s.minElevation = -0.3;
    s.solid = true;
    s.flatBranches = false;
    s.keepSideNeedles = false;
    s.solidShadeScale = 1;
    s.shadowA = 0.15;
    s.shadowB = 1.8;
    s.shadowDepth = 6;
    s.leafSize = 3.2;
    // The width an internode is born with.
    s.tipWidth = 0.8;
    s.pipeExponent = 2.2;
    s.ringRate = 0.095;
    s.ringExponent = 0.3;
    s.slenderGain = 2;
    s.slenderStart = 3;
    s.slenderExponent = 0.7;
    s.branchRing = 1;
    s.branchRingLoad = 20;
    s.branchPipe = 0;
    s.spurRatio = 0;
    s.spurMinWidth = 3;
    s.spurCycles = 3;
    s.rootsPerLeaf = 6.669e-6;
    s.rootsLeafExponent = 1;
    s.waterCycles = 20;
    s.nutrientCycles = 100;
    s.pace = 1;
    s.look.shape = LeafShape::ovate;
    s.look.length = 9;
    s.look.widthRatio = 0.5;
    s.look.spread = 0.9;
    s.look.droop = 0.25;
    s.look.leaf = RGB{0.29, 0.54, 0.22};
    s.look.young = RGB{0.56, 0.75, 0.3};
    s.look.barkOld = RGB{0.4, 0.36, 0.32};
    s.look.barkYoung = RGB{0.46, 0.4, 0.3};
    s.look.twig = std::nullopt;
    s.look.barkLift = 0;
    s.look.barkTintOverride = std::nullopt;
    s.look.scale = 1;
    s.look.leafScale = 1;
    return s;
}

// The ids and the accessors are crossed: preset("latifoglia") finds this species, while
// Species::latifoglia() returns the one whose id is "latifogliaB". Look up stored ids through
// preset, not by the accessor's name.
Species makeLatifogliaB() {
    Species s = broadleafBase();
    s.id = "latifoglia";
    s.name = "Latifoglia del Nord";
    // presetNamed also matches these, so a plant stored under an older name still finds its
    // species.
    s.formerNames = {"LatifogliaB"};
    s.adultVigorGain = 1;
    s.ageGrowth = 0.8;
    s.look.barkYoung = RGB{0.47, 0.36, 0.23};
    // The values are given by position, so the order of the struct's members must not change
    // without changing them here.
    s.crowdShed = CrowdShed{20, 5.0, 0.78, 4, 4};
    s.outerLeaves = OuterLeaves{0.8, 0.35, 3.0, 2, 2.0};
    return s;
}

Species makePrunus() {
    Species s = broadleafBase();
    s.id = "prunus";
    s.name = "Prunus";
    s.internodeLength = 5;
    s.maxShoot = 2;
    s.vigor = 1;
    s.maxGrowth = 40;
    s.freedomMax = 0.6;
    s.height = 320;
    s.crownWidth = 480;
    s.crownLift = 0.45;
    s.spurRatio = 0.3;
    s.rootsPerLeaf = 3.3345e-6;
    s.rootsLeafExponent = 1.2;
    s.waterCycles = 21;
    s.nutrientCycles = 80;
    s.pace = 0.85;
    s.look.shape = LeafShape::serrate;
    s.look.leaf = RGB{0.38, 0.13, 0.24};
    s.look.young = RGB{0.72, 0.2, 0.16};
    s.look.barkOld = RGB{0.33, 0.24, 0.23};
    s.look.barkYoung = RGB{0.45, 0.25, 0.2};
    // Only this maker sets a bloom; one that copies prunus has to reset it if it should not have
    // one.
    s.bloom = Bloom();
    return s;
}

Species makeEdera() {
    Species s = broadleafBase();
    s.id = "edera";
    s.name = "Edera";
    s.formerNames = {"Tappezzante"};
    s.freedomMax = 0;
    // Far beyond an ordinary run of cycles, so leaves practically do not reach the end of their
    // life.
    s.leafLife = 1000000;
    s.solid = false;
    s.shadowA = 0.05;
    s.leafSize = 3;
    s.pipeExponent = 3;
    // No value at all, which is different from a rate of 0; code that reads the rate must allow
    // for its absence.
    s.ringRate = std::nullopt;
    s.rootsPerLeaf = 0.0012433;
    s.rootsLeafExponent = 0.27;
    s.waterCycles = 43;
    s.pace = 1.4;
    s.look.shape = LeafShape::palmate;
    s.look.length = 12;
    s.look.widthRatio = 0.9;
    s.look.spread = 1.1;
    s.look.droop = 0;
    s.look.leaf = RGB{0.15, 0.36, 0.19};
    s.look.young = RGB{0.45, 0.68, 0.28};
    s.look.barkOld = RGB{0.45, 0.4, 0.33};
    s.look.barkYoung = RGB{0.42, 0.48, 0.28};
    // The habit carries the climbing parameters, which Species::ivy() hands out.
    s.habit = IvyHabit{Ivy()};
    return s;
}

Species makeAbete() {
    Species s = broadleafBase();
    s.id = "abete";
    s.name = "Abete";
    s.formerNames = {"Conifera"};
    s.internodeLength = 10;
    s.branchAngle = 1.3;
    // With whorls, grow sets four buds at the end of a trunk shoot and, as flatBranches is on, two
    // at the end of a branch; along the shoot, only odd internodes of the trunk and main branches
    // carry a side bud.
    s.phyllotaxis = Phyllotaxis::whorled;
    s.maxShoot = 4;
    s.apicalDominance = 0.72;
    s.pruningResponse = 0.4;
    s.farWeight = 0.3;
    s.lightNeedExp = 0.6;
    s.height = 460;
    s.crownWidth = 300;
    s.formFadeCycles = 3000;
    s.latentThreshold = 2.5;
    s.pruneWake = 3;
    s.adventitious = false;
    s.resprout = true;
    s.leaderShoot = true;
    s.leaderLight = 0.6;
    s.leaderRate = 1;
    s.shedRatio = 0.04;
    s.shedPatience = 8;
    s.leafLife = 200;
    s.wLight = 0.1;
    s.tropismAxis = 0.8;
    // Slightly negative, so side branches sink a little while tropismAxis pulls the trunk strongly
    // upward.
    s.tropismLateral = -0.02;
    s.perception = 0.9;
    // Half the broadleaf value, which keeps a young shoot close to its axis.
    s.maxDeviation = 0.45;
    s.minElevation = -0.35;
    s.flatBranches = true;
    s.keepSideNeedles = true;
    s.leafSize = 2.4;
    s.tipWidth = 0.9;
    s.branchRing = 0.1;
    s.branchPipe = 1;
    s.rootsPerLeaf = 5.992e-6;
    s.rootsLeafExponent = 0.88;
    s.waterCycles = 24;
    s.look.shape = LeafShape::needles;
    s.look.length = 6;
    s.look.widthRatio = 0.1;
    s.look.spread = 0.85;
    s.look.droop = 0.1;
    s.look.leaf = RGB{0.08, 0.26, 0.17};
    s.look.young = RGB{0.4, 0.62, 0.3};
    s.look.barkOld = RGB{0.4, 0.33, 0.29};
    s.look.barkYoung = RGB{0.5, 0.4, 0.26};
    s.look.twig = Twig{RGB{0.4, 0.62, 0.3}, RGB{0.2, 0.3, 0.15}, 3, 5};
    return s;
}

Species makeBonsai() {
    Species s = broadleafBase();
    s.id = "bonsai";
    s.name = "Bonsai (ficus)";
    s.internodeLength = 5;
    s.branchAngle = 0.9;
    s.maxShoot = 2;
    s.vigor = 1.6;
    s.apicalDominance = 0.48;
    s.pruningResponse = 0.9;
    s.maxGrowth = 30;
    s.height = 170;
    s.crownWidth = 420;
    s.latentAge = 4;
    s.latentThreshold = 1.5;
    s.pruneWake = 6;
    s.cutLeader = 0.5;
    s.oldWoodChance = 0.003;
    s.oldWoodHeight = 0.4;
    s.shedRatio = 0.1;
    s.shadeKeepsLeaves = true;
    // More than the base's 0.4, so shoots follow the light more closely.
    s.wLight = 0.5;
    s.tropismAxis = 0.2;
    s.tropismLateral = -0.05;
    s.maxDeviation = 1.2;
    s.minElevation = -0.4;
    s.solidShadeScale = 1.5;
    s.leafSize = 3.6;
    s.tipWidth = 0.9;
    s.pipeExponent = 2;
    s.rootsPerLeaf = 1.1921e-5;
    s.rootsLeafExponent = 1.03;
    s.waterCycles = 16;
    s.pace = 0.76;
    s.look.shape = LeafShape::elliptic;
    s.look.length = 8;
    s.look.widthRatio = 0.56;
    s.look.spread = 1;
    s.look.droop = 0.15;
    s.look.leaf = RGB{0.14, 0.37, 0.16};
    s.look.young = RGB{0.42, 0.62, 0.26};
    s.look.barkOld = RGB{0.56, 0.53, 0.48};
    s.outerLeaves = OuterLeaves{0, 0, 3.0, 0, 1.0};
    return s;
}

Species makeYucca() {
    Species s = broadleafBase();
    s.id = "yucca";
    s.name = "Yucca";
    s.apicalDominance = 0.5;
    s.height = 320;
    s.crownWidth = 260;
    s.adventitious = false;
    // The middle of a range, since yuccaLife scales it per leaf, starting from 0.85 of this value.
    s.leafLife = 23;
    s.tipWidth = 3.5;
    s.pipeExponent = 2.5;
    s.ringRate = std::nullopt;
    s.rootsPerLeaf = 1.333e-5;
    s.rootsLeafExponent = 1.06;
    s.waterCycles = 40;
    s.nutrientCycles = 107;
    s.pace = 1.4;
    s.look.shape = LeafShape::strap;
    s.look.length = 20;
    s.look.widthRatio = 0.1;
    s.look.spread = 0.3;
    s.look.droop = 0.1;
    s.look.leaf = RGB{0.13, 0.34, 0.13};
    s.look.young = RGB{0.4, 0.6, 0.24};
    s.look.barkOld = RGB{0.52, 0.46, 0.37};
    // Leaf length, segments and angles come from these parameters; rosetteShape does not read the
    // look.
    s.habit = RosetteHabit{Rosette()};
    return s;
}

Species makeFicus() {
    // Height, crown width, vigour and the other values not set below come from prunus, so a change
    // there changes this preset as well.
    Species s = Species::prunus();
    const Species& bonsai = Species::bonsai();
    s.id = "ficus";
    s.name = "Ficus";
    s.bloom.reset();
    s.leafLife = bonsai.leafLife;
    s.leafSize = bonsai.leafSize;
    // Replaces the whole look, so the bark settings below have to come after it.
    s.look = bonsai.look;
    s.look.barkOld = RGB{0.88, 0.81, 0.67};
    s.look.barkYoung = RGB{0.84, 0.77, 0.62};
    s.look.barkLift = 0.55;
    s.look.barkTintOverride = 0.85;
    s.crownLimit = false;
    s.spurRatio = 0.3;
    s.spurMinWidth = 3;
    s.spurCycles = 3;
    s.pace = 1.2;
    s.rootsPerLeaf = 3.3345e-6;
    s.rootsLeafExponent = 1.089;
    s.waterCycles = 30;
    s.nutrientCycles = 96;
    return s;
}

Species makeLatifoglia() {
    // Copies a finished preset and takes its spur values from ficus; several lines below set
    // values back to those of the broadleaf base.
    Species s = Species::latifogliaB();
    const Species& ficus = Species::ficus();
    s.id = "latifogliaB";
    s.name = "Latifoglia";
    // Without this the former name "LatifogliaB" would find this preset, which comes earlier in
    // presets(), instead of the one it belongs to.
    s.formerNames.clear();
    s.crownLimit = false;
    s.spurRatio = ficus.spurRatio;
    s.spurMinWidth = ficus.spurMinWidth;
    s.spurCycles = ficus.spurCycles;
    // Cleared because the copied preset has both; an empty optional means the species goes
    // without.
    s.crowdShed.reset();
    s.outerLeaves.reset();
    s.adultVigorGain = 2.0;
    s.ageGrowth = 0.6;
    s.pace = 1.0;
    s.rootsPerLeaf = 6.669e-6;
    s.rootsLeafExponent = 1.0;
    s.waterCycles = 20;
    s.nutrientCycles = 100;
    return s;
}

Species makeBonsaiB() {
    // Takes over the shape and colours of bonsai, so only growth balance, leaf scale and resource
    // figures are set here.
    Species s = Species::bonsai();
    s.id = "bonsai-b";
    s.name = "Bonsai (ficus-B)";
    s.apicalDominance = 0.25;
    s.crownLimit = false;
    s.lowVigor = 1.35;
    s.look.leafScale = 1.2;
    s.pace = 0.7;
    s.rootsPerLeaf = 1.1921e-5;
    s.rootsLeafExponent = 1.1;
    s.waterCycles = 16;
    s.nutrientCycles = 110;
    return s;
}

}  // namespace

const char* toString(Phyllotaxis value) {
    return value == Phyllotaxis::whorled ? "whorled" : "alternate";
}

// The reverse of toString. The match is exact and case-sensitive, and any other text gives
// nullopt, leaving the fallback to the caller.
std::optional<Phyllotaxis> phyllotaxisFromString(const std::string& raw) {
    if (raw == "alternate") return Phyllotaxis::alternate;
    if (raw == "whorled") return Phyllotaxis::whorled;
    return std::nullopt;
}

// A copy with five lengths multiplied; angles, counts and rates stay as they are. `scale` is set,
// not multiplied, so it matches the lengths when this is called on a preset: a factor of 2 turns
// an internode of 7 into 14 and sets scale to 2.
Species Species::scaled(double factor) const {
    Species s = *this;
    s.internodeLength *= factor;
    s.height *= factor;
    s.crownWidth *= factor;
    s.leafSize *= factor;
    s.tipWidth *= factor;
    s.scale = factor;
    return s;
}

std::optional<Ivy> Species::ivy() const {
    // `as` gives a null pointer for a species of another habit, which becomes nullopt here;
    // otherwise the caller gets its own copy.
    if (const auto* h = habit.as<IvyHabit>()) return h->params;
    return std::nullopt;
}

std::optional<Rosette> Species::rosette() const {
    if (const auto* h = habit.as<RosetteHabit>()) return h->params;
    return std::nullopt;
}

// Function-local statics are built once, on first use, and thread-safely; a derived preset's maker
// asks for the presets it copies, which builds them first.
const Species& Species::latifoglia() {
    // Makers may call one another only without a circle: coming back to a static that is still
    // being built is undefined behaviour.
    static const Species s = makeLatifoglia();
    return s;
}
const Species& Species::ficus() {
    static const Species s = makeFicus();
    return s;
}
const Species& Species::edera() {
    static const Species s = makeEdera();
    return s;
}
const Species& Species::prunus() {
    static const Species s = makePrunus();
    return s;
}
const Species& Species::abete() {
    static const Species s = makeAbete();
    return s;
}
const Species& Species::bonsai() {
    static const Species s = makeBonsai();
    return s;
}
const Species& Species::bonsaiB() {
    static const Species s = makeBonsaiB();
    return s;
}
const Species& Species::latifogliaB() {
    static const Species s = makeLatifogliaB();
    return s;
}
const Species& Species::yucca() {
    static const Species s = makeYucca();
    return s;
}

const std::vector<Species>& Species::presets() {
    // The order counts, because the lookups below return the first match. The entries are copies,
    // separate from the statics they come from.
    static const std::vector<Species> list{latifoglia(), ficus(),   edera(),       prunus(), abete(),
                                           bonsai(),     bonsaiB(), latifogliaB(), yucca()};
    return list;
}

std::optional<Species> Species::preset(const std::string& id) {
    for (const Species& s : presets())
        if (s.id == id) return s;
    return std::nullopt;
}

std::optional<Species> Species::presetNamed(const std::string& name) {
    for (const Species& s : presets()) {
        if (s.name == name) return s;
        // Former names are tried before moving to the next species, so a former name early in the
        // list wins over a current name later on; names should stay unique across both.
        for (const std::string& former : s.formerNames)
            if (former == name) return s;
    }
    return std::nullopt;
}

}  // namespace verdany
