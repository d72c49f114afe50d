/*
 * Grows plants from their buds. Each cycle budsGrow reads the vigour already stored in the buds,
 * turns it into new internodes and then may raise shoots on older wood; a cut wakes buds further
 * down and may raise or choose a new leader. All of it works on the model's node list, where links
 * are indices and a parent must stand before its child, which is what ends the walks towards the
 * root. Growing appends to that list and can move it in memory, so code after a call to grow goes
 * back to indices instead of held references.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/bud_habit.h"
#include "core/growth_habit.h"
#include "core/growth_model.h"
#include "core/light_field.h"

namespace verdany {

namespace {

constexpr double kPi = std::numbers::pi;
// A node whose crown factor is below this grows nothing: the crown is full there.
constexpr double kRoomBrake = 0.12;
// Salts that keep the draws of resprouting and of waking old wood apart from every other use of
// the same node id and cycle.
constexpr uint64_t kResproutSalt = static_cast<uint64_t>(-int64_t{0x2E4AB5CD2E6D12FD});
// Two salts, because a node wakes only when its first draw is low; reusing that draw for the tilt
// would crowd all tilts into the same low range.
constexpr uint64_t kOldWoodSalt = static_cast<uint64_t>(-int64_t{0x5C956B9A5CDA25FA});
constexpr uint64_t kOldWoodTiltSalt = 0x751FDE9874B8C709ull;
// Side shoots a resprouting first-order branch raises open narrower than those of the trunk.
constexpr double kBranchOpening = 0.55;
// Most internodes a latent bud may count from its vigour; a vigour this large is no real plant.
constexpr double kMaxLatentInternodes = 1 << 16;

// A bud the habit makes in this cycle, pointing along `heading`.
Bud madeBud(int64_t cycle, const Vec3& heading, double angle, double vigor) {
    Bud bud;
    bud.angle = angle;
    bud.born = cycle;
    bud.heading = heading;
    bud.vigor = vigor;
    return bud;
}

// The bound is strict: a shoot born exactly in cycle `bornAfter` does not count. Passing the
// smallest int64_t makes a live side shoot count whatever its age.
bool hasLiveYoungShoot(const GrowthModel& m, const Node& n, int64_t bornAfter) {
    return std::any_of(n.laterals.begin(), n.laterals.end(), [&](int64_t l) {
        const Node& side = m.nodes[static_cast<size_t>(l)];
        return !side.removed && side.born > bornAfter;
    });
}

}  // namespace

// Unsigned arithmetic wraps, so negative ids and overflow are well defined. The first shift leaves
// 53 bits and the second 21, so their xor stays below 2^53 and the scaled result lies in 0 to 1,
// with 1 excluded. No generator state is used: the same arguments give the same draw.
double saltedHash01(int64_t a, int64_t b, uint64_t salt) {
    uint64_t h = static_cast<uint64_t>(a) * 0x9E3779B97F4A7C15ull ^
                 (static_cast<uint64_t>(b) * 0xD1B54A32D192ED03ull + salt);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    h *= 0x94D049BB133111EBull;
    return static_cast<double>((h >> 11) ^ (h >> 43)) * 0x1.0p-53;
}

void BudHabit::plant(GrowthModel& model) const {
    model.plantBuds();
}

void BudHabit::grow(GrowthModel& model, int64_t count, const LightField&, CycleStats& stats) const {
    model.budsGrow(count, stats);
}

// Buds are woken for every cut. A trunk cut in a leaderShoot species then tries only a fresh
// shoot; cutLeader is not a fallback when that shoot fails to grow.
void BudHabit::cut(GrowthModel& model, int64_t node, int64_t order) const {
    model.wakeBuds(node);
    if (order == 0 && model.species.leaderShoot)
        model.leaderShoot(node);
    else if (model.species.cutLeader > 0)
        model.cutLeader(node);
}

void BudHabit::revive(GrowthModel& model, int64_t stump, const LightField& light) const {
    model.stumpShoot(stump, light);
}

// Lays the upright first internode, from the base to one internode length above it. Length and
// width come from form(), the leaf life from the species itself.
void GrowthModel::plantBuds() {
    const Species f = form();
    Node trunk;
    trunk.id = 0;
    trunk.start = base;
    trunk.pos = Point{base.x, base.y + f.internodeLength};
    trunk.dir = kPi / 2;
    trunk.axisAngle = kPi / 2;
    trunk.leafUntil = species.leafLife;
    trunk.width = f.tipWidth;
    trunk.z0 = 0;
    trunk.z = 0;
    trunk.heading = Vec3::up;
    trunk.axisHeading = Vec3::up;
    trunk.tip = madeBud(0, Vec3::up, kPi / 2, 0);
    if (species.phyllotaxis == Phyllotaxis::whorled)
        trunk.buds = whorlBuds3(Vec3::up, 0);
    else
        trunk.buds = {budAround(Vec3::up, 0, species.branchAngle)};
    nodes.push_back(std::move(trunk));
}

void GrowthModel::budsGrow(int64_t count, CycleStats& stats) {
    // Internodes added during this pass lie beyond the capped count, so they do not grow again in
    // the same cycle.
    count = std::min(count, std::ssize(nodes));
    const bool spurs = species.spurRatio > 0;
    // Side shoots become spurs only on wood at least this wide. With a ratio of 0.3, a minimum of
    // 2 and a trunk 10 wide the limit is 3; with a trunk 5 wide it is the minimum, 2.
    const double spurWidth =
        spurs ? std::max(species.spurMinWidth, species.spurRatio * (nodes.empty() ? 0.0 : nodes[0].width))
              : std::numeric_limits<double>::infinity();

    for (int64_t i = 0; i < count; ++i) {
        const auto at = static_cast<size_t>(i);
        if (nodes[at].removed) continue;
        const std::optional<int64_t> spurUntil = nodes[at].spurUntil;
        // A spur past its end cycle stays in place but extends neither its tip nor its buds.
        if (spurUntil && cycle >= *spurUntil) continue;
        const bool room = (at < brake.size() ? brake[at] : 1.0) >= kRoomBrake;

        if (nodes[at].tip) {
            const int64_t n = stochasticRound(nodes[at].tip->vigor);
            if (n > 0 && room) {
                Bud tip = *nodes[at].tip;
                nodes[at].tip.reset();
                tip.vigor = static_cast<double>(n);
                const size_t first = nodes.size();
                grow(i, tip, false, false);
                // The extension inherits the end cycle unchanged, so growing does not prolong a
                // spur's life.
                if (spurUntil)
                    for (size_t k = first; k < nodes.size(); ++k) nodes[k].spurUntil = spurUntil;
                stats.grown += 1;
            } else if (n > 0) {
                // A tip held back by the crown keeps its leaves.
                nodes[at].leafUntil = cycle + species.leafLife;
            }
        }

        for (size_t k = 0; k < nodes[at].buds.size();) {
            const Bud& bud = nodes[at].buds[k];
            int64_t n = 0;
            // A latent bud must reach the threshold and is then cut down to whole internodes
            // without chance: with a threshold of 1.5, a vigour of 1.2 gives none and 2.7 gives 2.
            // The cap is applied before the cast, so even an infinite vigour converts to a valid
            // integer.
            if (cycle - bud.born > species.latentAge) {
                if (bud.vigor >= species.latentThreshold)
                    n = static_cast<int64_t>(std::min(std::trunc(bud.vigor), kMaxLatentInternodes));
            } else {
                n = stochasticRound(bud.vigor);
            }
            if (n <= 0) {
                ++k;
                continue;
            }
            if (!room) {
                nodes[at].leafUntil = cycle + species.leafLife;
                ++k;
                continue;
            }
            // A copy is needed, since the erase below invalidates `bud`. After the erase the next
            // bud slides into position k, which is why k does not advance on this path.
            Bud shoot = bud;
            shoot.vigor = static_cast<double>(n);
            nodes[at].buds.erase(nodes[at].buds.begin() + static_cast<std::ptrdiff_t>(k));
            const size_t first = nodes.size();
            grow(i, shoot, true, false);
            // A bud marked woken, as wakeBuds does after a cut, grows an ordinary shoot. Other
            // side shoots share the end cycle of the spur they stand on, or start a new spur on
            // wide enough wood: begun in cycle 100 with spurCycles 5, it grows for the last time
            // in cycle 104.
            if (spurs && !shoot.woken.value_or(false) && nodes.size() > first) {
                if (spurUntil) {
                    for (size_t j = first; j < nodes.size(); ++j) nodes[j].spurUntil = spurUntil;
                } else if (spurWidth <= nodes[at].width) {
                    for (size_t j = first; j < nodes.size(); ++j)
                        nodes[j].spurUntil = cycle + species.spurCycles;
                    nodes[first].sprout = true;
                }
            }
            stats.grown += 1;
        }
    }

    // The two passes below set their own vigour instead of reading it from the buds, so a plant
    // halted by drought has to be stopped here explicitly.
    const bool drought = care.growthStopped();
    if (species.resprout && !dead && !drought) resprout(count);
    if (species.oldWoodChance > 0 && !dead && !drought) wakeOldWood(count);
}

// Walks from the cut node towards the root and sets the birth cycle of the buds it passes to now,
// so they stop being latent. The cut node itself is left alone. The walk ends once pruneWake
// internodes are counted: with pruneWake 3 and nodes spanning 2 each, two nodes are woken.
void GrowthModel::wakeBuds(int64_t below) {
    if (below < 0 || below >= std::ssize(nodes)) return;
    int64_t at = below;
    int64_t counted = 0;
    while (counted < species.pruneWake) {
        const std::optional<int64_t> parent = nodes[static_cast<size_t>(at)].parent;
        if (!parent || *parent < 0 || *parent >= at) break;
        at = *parent;
        Node& n = nodes[static_cast<size_t>(at)];
        counted += n.spanCount();
        for (Bud& b : n.buds) b.born = cycle;
        // Drawing the direction advances the model's generator, so the number of bare nodes passed
        // affects later draws.
        if (n.buds.empty() && species.adventitious) {
            const double phase = rng.nextDouble() * 2 * kPi;
            n.buds.push_back(budAround(n.heading3(), phase, species.branchAngle));
        }
        if (species.spurRatio > 0)
            for (Bud& b : n.buds) b.woken = true;
    }
}

// Follows the same walk as wakeBuds without changing the model or drawing random numbers, so the
// stopping rules of both must stay alike. Bare nodes are given by position only, because their
// bud's direction is drawn at the cut itself.
GrowthModel::RegrowthPreview GrowthModel::regrowthPreview(int64_t below) const {
    RegrowthPreview preview;
    if (below < 0 || below >= std::ssize(nodes)) return preview;
    int64_t at = below;
    int64_t counted = 0;
    while (counted < species.pruneWake) {
        const std::optional<int64_t> parent = nodes[static_cast<size_t>(at)].parent;
        if (!parent || *parent < 0 || *parent >= at) break;
        at = *parent;
        const Node& n = nodes[static_cast<size_t>(at)];
        counted += n.spanCount();
        for (const Bud& b : n.buds)
            preview.buds.push_back({n.pos.x + 2.5 * std::cos(b.angle), n.pos.y + 2.5 * std::sin(b.angle)});
        if (n.buds.empty() && species.adventitious) preview.newBuds.push_back(n.pos);
    }
    return preview;
}

void GrowthModel::leaderShoot(int64_t below) {
    if (below < 0 || below >= std::ssize(nodes)) return;
    const Node& cut = nodes[static_cast<size_t>(below)];
    if (!cut.parent || *cut.parent < 0 || *cut.parent >= below) return;
    const int64_t parent = *cut.parent;
    const Node& p = nodes[static_cast<size_t>(parent)];
    if (p.removed || p.order != 0) return;

    // The hash makes the lean repeatable for the same node and cycle: 0.3 leans 0.2 radians to one
    // side of upright, 0.7 to the other.
    const double g = stableHash01(cut.id, cycle);
    const Bud bud = madeBud(cycle, tilted3(Vec3::up, 0.2, g), g < 0.5 ? kPi / 2 + 0.2 : kPi / 2 - 0.2, 3);
    const size_t first = nodes.size();
    grow(parent, bud, true, true);
    if (nodes.size() > first) record({cycle, EventKind::newLeader(), nodes[first].id, std::nullopt});
}

// Promotes an existing side branch to continue an axis that was cut, growing no new wood. It acts
// only if the cut node was its parent's axis child; cutting a side shoot leaves its parent's axis
// whole.
void GrowthModel::cutLeader(int64_t below) {
    if (below < 0 || below >= std::ssize(nodes)) return;
    const Node& cut = nodes[static_cast<size_t>(below)];
    if (!cut.parent || *cut.parent < 0 || *cut.parent >= below) return;
    if (nodes[static_cast<size_t>(*cut.parent)].axisChild != below) return;
    const int64_t order = cut.order;
    const double reach = 0.5 * form().crownWidth;

    int64_t c = *cut.parent;
    while (true) {
        const Node& axis = nodes[static_cast<size_t>(c)];
        std::optional<int64_t> winner;
        double best = 0;
        for (int64_t l : axis.laterals) {
            const Node& side = nodes[static_cast<size_t>(l)];
            if (side.removed || side.order <= order) continue;
            for (int64_t j : subtree(l)) {
                const Node& n = nodes[static_cast<size_t>(j)];
                if (!n.tip || n.tip->isDead() || !(n.tip->light > 0.05)) continue;
                // Favours lit, upward-pointing and high tips. With a crown width of 100, reach is
                // 50, so a tip with light 0.8 that points straight up and hangs 25 above the axis
                // node scores 1.6 + 1 + 1 = 3.6. On a tie the first one found stays.
                const double score = 2 * n.tip->light + std::sin(n.dir) + (n.pos.y - axis.pos.y) * 2 / reach;
                if (!winner || score > best) {
                    winner = j;
                    best = score;
                }
            }
        }
        if (winner) {
            // The path is gathered from the tip down and numbered in reverse, so indices rise
            // outwards: from an axis node with index 5, a path of three nodes gets 6, 7 and 8.
            std::vector<int64_t> path;
            for (int64_t j = *winner; j != c; j = *nodes[static_cast<size_t>(j)].parent) path.push_back(j);
            const int64_t axisIndex = axis.axisIndex;
            int64_t k = 1;
            for (auto it = path.rbegin(); it != path.rend(); ++it, ++k) {
                nodes[static_cast<size_t>(*it)].order = order;
                nodes[static_cast<size_t>(*it)].axisIndex = axisIndex + k;
            }
            if (order == 0)
                record({cycle, EventKind::newLeader(), nodes[static_cast<size_t>(*winner)].id, std::nullopt});
            return;
        }
        // With no fit tip here, the search moves one node down, but only while that node belongs
        // to the same axis.
        const std::optional<int64_t> down = axis.parent;
        if (!down || *down < 0 || *down >= c || nodes[static_cast<size_t>(*down)].axisChild != c) return;
        c = *down;
    }
}

void GrowthModel::stumpShoot(int64_t from, const LightField& light) {
    if (from < 0 || from >= std::ssize(nodes)) return;
    // grow takes its sun and light from the model, so both are set before the call; the field is
    // released afterwards.
    sun = light.sun;
    // The shoot only reads the field; a copy keeps the caller's field out of the model's hands.
    stepLight = std::make_shared<LightField>(light);
    const double g = stableHash01(nodes[static_cast<size_t>(from)].id, cycle);
    const Bud bud = madeBud(cycle, tilted3(Vec3::up, 0.25, g), g < 0.5 ? kPi / 2 + 0.25 : kPi / 2 - 0.25, 3);
    grow(from, bud, true, true);
    stepLight.reset();
}

void GrowthModel::resprout(int64_t count) {
    count = std::min(count, std::ssize(nodes));
    for (int64_t i = 0; i < count; ++i) {
        const Node& n = nodes[static_cast<size_t>(i)];
        if (n.removed || n.stub) continue;
        // Only the trunk above its fourth internode and the first four internodes of first-order
        // branches may resprout, and not while their leaves have 20 or more cycles left.
        const bool trunk = n.order == 0 && n.axisIndex > 3;
        const bool branch = n.order == 1 && n.axisIndex <= 3;
        if (!trunk && !branch) continue;
        if (n.leafUntil >= cycle + 20) continue;

        const double u = stableHash01(n.id, cycle);
        double vigor = 0;
        // A branch node has a 4 percent chance per cycle and is held back only by live side shoots
        // younger than half a leaf life. A trunk node has 0.5 percent and is held back by a live
        // side shoot of whatever age.
        if (branch) {
            if (!(u < 0.04) || hasLiveYoungShoot(*this, n, cycle - species.leafLife / 2)) continue;
            vigor = 2;
        } else {
            if (!(u < 0.005) || hasLiveYoungShoot(*this, n, std::numeric_limits<int64_t>::min())) continue;
            vigor = 4;
        }

        // At this point u is known to be below 0.04, so using it again would tilt every shoot to
        // the same side; a separately salted draw keeps both sides possible.
        const double b = saltedHash01(n.id, cycle, kResproutSalt);
        const double open = species.branchAngle * (branch ? kBranchOpening : 1.0);
        const Bud bud =
            madeBud(cycle, tilted3(n.heading3(), open, b), b < 0.5 ? n.dir + open : n.dir - open, vigor);
        const size_t first = nodes.size();
        grow(i, bud, true, false);
        if (nodes.size() > first) nodes[first].sprout = true;
    }
}

void GrowthModel::wakeOldWood(int64_t count) {
    count = std::min(count, std::ssize(nodes));
    const double top = base.y + species.oldWoodHeight * form().height * crownScale();
    // Serves twice: as the time a live side shoot keeps its node from waking again, and as the
    // leaf life of the new shoot. A leafLife of 10 and oldWoodLeaves of 3 give 30 cycles.
    const int64_t leafy = species.leafLife * species.oldWoodLeaves;
    const auto shootVigor = static_cast<double>(species.maxShoot);

    for (int64_t i = 0; i < count; ++i) {
        const Node& n = nodes[static_cast<size_t>(i)];
        if (n.removed || n.stub || (n.order == 0 && n.axisIndex < 4)) continue;
        // Only thick, leafless wood below the height limit qualifies. The negated comparisons also
        // turn away values that are not numbers.
        if (!(n.width >= species.oldWoodWidth) || n.leafUntil >= cycle || !(n.pos.y < top)) continue;
        if (!(saltedHash01(n.id, cycle, kOldWoodSalt) < species.oldWoodChance)) continue;
        if (hasLiveYoungShoot(*this, n, cycle - leafy)) continue;

        const bool fromList = !n.buds.empty();
        Bud bud = fromList ? n.buds.back()
                           : madeBud(cycle,
                                     tilted3(n.heading3(), species.branchAngle,
                                             saltedHash01(n.id, cycle, kOldWoodTiltSalt)),
                                     n.dir, 0);
        bud.vigor = shootVigor;
        const size_t first = nodes.size();
        grow(i, bud, true, false);
        if (nodes.size() == first) continue;
        // The bud is used up only after growth succeeded, so a failed attempt leaves it for a
        // later cycle.
        if (fromList) nodes[static_cast<size_t>(i)].buds.pop_back();
        nodes[first].sprout = true;

        // Extends the shoot from tip to tip within this one cycle until it has oldWoodLength
        // nodes. Stopping when grow adds nothing keeps the loop from running forever.
        while (std::ssize(nodes) - static_cast<int64_t>(first) < species.oldWoodLength) {
            Node& last = nodes.back();
            if (!last.tip) break;
            Bud tip = *last.tip;
            last.tip.reset();
            tip.vigor = shootVigor;
            const size_t before = nodes.size();
            grow(std::ssize(nodes) - 1, tip, false, false);
            if (nodes.size() == before) break;
        }
        for (size_t k = first; k < nodes.size(); ++k) nodes[k].leafUntil = cycle + leafy;
    }
}

// True if the way to the root leaves a side shoot somewhere, that is, passes a node that is not
// its parent's axis child. Order cannot tell this, because cutLeader gives a promoted side branch
// the order of the axis it replaces. An invalid index or a broken parent link gives false.
bool GrowthModel::regrownLeader(int64_t index) const {
    if (index < 0 || index >= std::ssize(nodes)) return false;
    int64_t at = index;
    while (true) {
        const std::optional<int64_t> parent = nodes[static_cast<size_t>(at)].parent;
        if (!parent || *parent < 0 || *parent >= at) return false;
        if (nodes[static_cast<size_t>(*parent)].axisChild != at) return true;
        at = *parent;
    }
}

}  // namespace verdany
