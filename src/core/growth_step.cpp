/*
 * Advances a plant by one day, turning accumulated pace credit into zero or more growth cycles.
 * Each cycle runs a single-use GrowthStep over the node array, then moves care on, adjusts leaf
 * dates, applies care damage, counts what is alive and feeds the roots; every tenth cycle also
 * merges old bare wood. Within the step, light is first summed from the tips to the base and then
 * returned as vigour from the base to the tips, so the order of its passes matters: a bud's
 * `vigor` field holds light before the hand-out and vigour after it. Both directions rely on
 * children standing after their parents.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/shade3d.h"

namespace verdany {

namespace {

// A day runs a model cycle once the pace credit reaches this; just under 1, so that paces such as
// 0.1 summed ten times are not left a rounding error short of a cycle.
constexpr double kPaceThreshold = 0.999999999;
// Side branches younger than this many cycles are never shed for shade.
constexpr int64_t kShadeShedAge = 6;
// Recent thirst: leaves fell or thirst rose within this many cycles.
constexpr int64_t kRecentThirst = 31;
// Neglect at least this severe lets drought shed whole branches.
constexpr double kDroughtSeverity = 0.495;
// Consolidation merges only wood older than this, and bare for the last kBareCycles cycles.
constexpr int64_t kMergeAge = 60;
constexpr int64_t kBareCycles = 40;
// Radians, about 20 degrees.
constexpr double kMergeTurn = 0.35;
constexpr double kMergeLength = 12;  // internode lengths

double square(double v) {
    return v * v;
}

// How vigour arriving at a node divides: the weight of its axis and the whole weighted demand.
struct Split {
    // Light-weighted demand of the axis alone, before the apical dominance weight is applied.
    double qAxis = 0;
    double d = 0;
};

// One growth step of a model: light per bud, vigour from the base up, the habit's growth, the three
// shedding passes, outer leaves and wood widths. Every per-node sum lives in a flat array indexed
// like `nodes`, filled once from the last index down and once from the first up, so the step is
// linear in the nodes apart from the habit and the crowding measure.
class GrowthStep {
public:
    // The form and the habit are copied here and stay fixed for the whole step, while the model
    // and the light field are changed in place.
    GrowthStep(GrowthModel& model, LightField& light)
        : m_(model), light_(light), f_(model.form()), habit_(model.species.habit) {}

    CycleStats run() {
        // Advanced before anything else, so shadows, leaf dates, ages and events in this step are
        // all measured against the new cycle.
        m_.cycle += 1;
        // Fixed before the habit grows. The light and vigour arrays have this length, so code that
        // reads them must stop at n_ even when `nodes` has become longer.
        n_ = std::ssize(m_.nodes);
        m_.sun = light_.sun;
        m_.castShadow(light_, m_.cycle, true);

        m_.brake.assign(static_cast<size_t>(n_), 1.0);
        cs_ = m_.crownScale();
        cm_ = m_.crowding * m_.maturity();
        // The field belongs to the caller; the model only borrows it for the step.
        m_.stepLight = std::shared_ptr<LightField>(std::shared_ptr<LightField>(), &light_);
        if (m_.solid()) m_.shade3 = m_.makeShade3(m_.cycle);
        lambda_ = f_.apicalDominance;
        // Weight of a lateral that has the same order as its parent. With cutLeader 0 it is 1 -
        // lambda, like a side shoot; with 1 it is lambda, like the axis. For lambda 0.6 and
        // cutLeader 0.5 it is 0.4 + 0.5 * 0.2 = 0.5.
        k_ = (1 - lambda_) + f_.cutLeader * (2 * lambda_ - 1);

        CycleStats stats;
        budLight();
        sumFromTips();
        handOutAtBase(stats);
        capRegrownLeaders();
        handOutFromBase();
        // Growth comes after the hand-out, when bud `vigor` means vigour, and before shedding and
        // widths, so the width pass also covers nodes added here.
        habit_.grow(m_, n_, light_, stats);

        halted_ = m_.bloomHalts();
        recentThirst_ = m_.care.sinceFall < kRecentThirst || m_.care.calmDays < kRecentThirst;
        shadeShed(stats);
        crowdShedAndOuterLeaves(stats);
        droughtShed(stats);
        if (!m_.species.rosette()) widths();

        // The aliasing pointer owns nothing and would dangle if it outlived the caller's field, so
        // it is dropped before returning.
        m_.stepLight.reset();
        m_.shade3.reset();
        return stats;
    }

private:
    Node& node(int64_t i) { return m_.nodes[static_cast<size_t>(i)]; }
    // Checks against the current length of `nodes`, not n_, so nodes grown in this step count as
    // live too.
    bool live(std::optional<int64_t> i) const {
        return i && *i >= 0 && *i < std::ssize(m_.nodes) && !m_.nodes[static_cast<size_t>(*i)].removed;
    }

    // Crown envelope, exposure and each bud's effective light, kept in its `vigor` until the
    // vigour is handed out.
    void budLight() {
        const size_t n = static_cast<size_t>(n_);
        exposure_.assign(n, 0.0);
        regrown_.assign(n, false);
        sideShoot_.assign(n, false);
        const bool solid = m_.solid();
        const double halfWidth = cs_ * f_.crownWidth * 0.5;
        const double height = cs_ * f_.height;
        const double lowHeight = cs_ * f_.lowVigorHeight * f_.height;
        for (size_t i = 0; i < n; ++i) {
            Node& nd = m_.nodes[i];
            // A node with a parent is its axis child or one of its laterals. A node continuing a
            // regrown axis inherits the answer; a side shoot starts one.
            if (nd.parent && *nd.parent >= 0 && static_cast<size_t>(*nd.parent) < i) {
                // The parent has a smaller index, so its regrown_ entry is already final. In
                // effect a node is regrown when at least one lateral step lies between it and the
                // base; for a node of order 0 this means that a lateral has taken over the leader.
                const auto p = static_cast<size_t>(*nd.parent);
                sideShoot_[i] = m_.nodes[p].axisChild != static_cast<int64_t>(i);
                regrown_[i] = sideShoot_[i] || regrown_[p];
            }
            if (nd.removed) continue;

            // From here r becomes a squared distance in units of the crown's half-width and
            // height: 0 at the centre, 1 on the envelope.
            double x = nd.pos.x - m_.base.x;
            if (solid) x = std::hypot(x, nd.z.value_or(0));
            x = square(x / halfWidth);
            const double y = nd.pos.y - m_.base.y;
            double r = 0;
            if (f_.crownLift > 0) {
                // A lifted crown is widest at `lift`. Above it, k climbs from 0 to 1 at the full
                // height; below it, k is negative and the allowed width shrinks instead. With
                // height 10 and lift 4, y = 7 gives k = 0.5 and adds 0.25 to r, while y = 1 gives
                // k = -0.5 and divides x by 0.75. A bare stem at x = 0 therefore feels no brake
                // below the lift, and the floor of 0.05 keeps the divisor positive.
                const double lift = height * f_.crownLift;
                const double k = (y - lift) / (height - lift);
                r = k >= 0 ? x + k * k : x / std::max(1 - k * k, 0.05);
            } else {
                r = x + square(std::max(y, 0.0) / height);
            }
            // A soft edge that falls steeply around r = 1: r = 0.5 gives 0.94, r = 1 gives 0.5 and
            // r = 2 gives 0.06.
            const double b = 1 / (square(r * r) + 1);
            // As cm_ goes from 0 to 1 the brake is released, reaching 1 everywhere at cm_ = 1.
            m_.brake[i] = f_.crownLimit ? b + cm_ * (1 - b) : 1.0;

            double e = solid ? m_.exposure3({nd.pos.x, nd.pos.y, nd.z.value_or(0)}, f_.shadowA)
                             : light_.exposure(nd.pos, f_.shadowA);
            // Stored before the exponent below, because the outer-leaf test compares the raw
            // exposure with its own threshold.
            exposure_[i] = e;
            if (f_.lightNeedExp != 1) e = std::pow(e, f_.lightNeedExp);
            const double low = f_.lowVigor == 1 ? 1.0 : (y < lowHeight ? f_.lowVigor : 1.0);
            const bool spent = nd.spurUntil && m_.cycle >= *nd.spurUntil;
            const double brake = m_.brake[i];

            if (nd.tip) {
                double a = e;
                // A regrown leader in deep shade is lifted to the leaderLight floor, so it can
                // still compete for vigour; brighter ones keep their own light.
                if (nd.order == 0 && f_.leaderLight && regrown_[i] && e <= *f_.leaderLight)
                    a = *f_.leaderLight;
                nd.tip->light = a;
                // Light is recorded even for spent or dead buds, so they still weigh in the branch
                // average used for shade shedding, while zero vigour keeps them out of the demand.
                nd.tip->vigor = spent || nd.tip->isDead() ? 0.0 : low * a * brake;
            }
            for (Bud& bud : nd.buds) {
                bud.light = e;
                // Buds older than latentAge stay in the competition with a changed weight.
                const double latent = m_.cycle - bud.born > f_.latentAge ? f_.latentWeight : 1.0;
                bud.vigor = spent || bud.isDead() ? 0.0 : low * e * brake * latent;
            }
        }
    }

    // Subtree sums of effective light, raw light, buds, internodes and leaves; children always
    // stand after their parent, so one pass from the end sees every child first.
    void sumFromTips() {
        const size_t n = static_cast<size_t>(n_);
        totals_.assign(n, 0.0);
        sums_.assign(n, 0.0);
        counts_.assign(n, 0);
        spans_.assign(n, 0);
        leafy_.assign(n, false);
        for (size_t a = n; a-- > 0;) {
            const Node& nd = m_.nodes[a];
            // Removed nodes keep the zeros assigned above, so a parent that still lists one adds
            // nothing for it.
            if (nd.removed) continue;
            double total = 0, sum = 0;
            int64_t count = 0;
            if (nd.tip) {
                total += nd.tip->vigor;
                sum += nd.tip->light;
                count += 1;
            }
            for (const Bud& bud : nd.buds) {
                total += bud.vigor;
                sum += bud.light;
                count += 1;
            }
            // A merged node stands for several internodes, so its span count goes in rather than
            // 1.
            int64_t span = nd.spanCount();
            bool leafy = nd.leafUntil >= m_.cycle;
            auto add = [&](int64_t c) {
                // Skips links that do not point forward inside the arrays; their sums would be
                // unfinished or out of range.
                if (c <= static_cast<int64_t>(a) || c >= n_) return;
                const auto ci = static_cast<size_t>(c);
                total += totals_[ci];
                sum += sums_[ci];
                count += counts_[ci];
                span += spans_[ci];
                leafy = leafy || leafy_[ci];
            };
            for (int64_t l : nd.laterals) add(l);
            if (nd.axisChild) add(*nd.axisChild);
            totals_[a] = total;
            sums_[a] = sum;
            counts_[a] = count;
            spans_[a] = span;
            leafy_[a] = leafy;
        }
    }

    // The light reserve of the roots and the vigour V the plant can spend this cycle.
    void handOutAtBase(CycleStats& stats) {
        const double q = n_ > 0 ? totals_[0] : 0.0;
        // The reserve jumps up to the current light at once but fades by only 3% a cycle. If
        // pruning cuts q from 100 to 40, the reserve is 97 and the demand becomes vigor * (40 +
        // pruningResponse * 57), which drives the regrowth.
        if (m_.rootReserve < q)
            m_.rootReserve = q;
        else if (!m_.dead)
            m_.rootReserve *= 0.97;
        const double cap = cs_ * f_.maxGrowth * (1 + cm_ * f_.adultVigorGain);
        const double demand = f_.vigor * (q + f_.pruningResponse * std::max(m_.rootReserve - q, 0.0));
        // The care multiplier applies after the cap, so poor care reduces even a plant whose
        // demand exceeds the cap.
        const double v = m_.bloomHalts() ? 0.0 : m_.care.vigorMultiplier() * std::min(cap, demand);
        vigor_.assign(static_cast<size_t>(n_), 0.0);
        // A factor of 1 withholds nothing; capRegrownLeaders lowers it along some axes.
        factor_.assign(static_cast<size_t>(n_), 1.0);
        if (n_ > 0) vigor_[0] = v;
        v_ = v;
        stats.lightTotal = q;
        stats.vigor = v;
        stats.reserve = m_.rootReserve;
    }

    // Reads buds' `vigor` as light, so it must be called for a node before handOutFromBase
    // overwrites that node's buds. With lambda 0.6, an axis demand of 10 and side demand of 5, d
    // is 6 + 2 = 8: the axis gets 75% of the vigour and the side 25%.
    Split split(int64_t i) const {
        const Node& nd = m_.nodes[static_cast<size_t>(i)];
        double axis = 0;
        // The tip counts as the axis only where no axis child from before this step continues it.
        if (nd.axisChild && *nd.axisChild < n_)
            axis = totals_[static_cast<size_t>(*nd.axisChild)];
        else if (nd.tip)
            axis = nd.tip->vigor;
        double same = 0, side = 0;
        for (int64_t l : nd.laterals) {
            if (l >= n_) continue;
            const double t = totals_[static_cast<size_t>(l)];
            if (m_.nodes[static_cast<size_t>(l)].order == nd.order)
                same += t;
            else
                side += t;
        }
        for (const Bud& bud : nd.buds) side += bud.vigor;
        return {axis, lambda_ * axis + k_ * same + (1 - lambda_) * side};
    }

    // A regrown leader of a solid species takes at most `leaderRate` a cycle; the vigour it would
    // have had beyond that is withheld from the side shoots along its regrown axis too.
    void capRegrownLeaders() {
        // Must run between handOutAtBase, which sets v_ and resets the factors, and
        // handOutFromBase, which applies them.
        if (!m_.solid() || !f_.leaderRate) return;
        const double rate = *f_.leaderRate;
        std::vector<int64_t> path;
        for (int64_t i = 0; i < n_; ++i) {
            const Node& nd = node(i);
            if (nd.removed || nd.order != 0 || !nd.tip || !regrown_[static_cast<size_t>(i)]) continue;
            path.clear();
            // The path runs from the leader to the base, so the loop below reads it backwards,
            // multiplying v_ by the fraction each node passes to the next one. The result is the
            // vigour that would reach the leader with no withholding.
            for (std::optional<int64_t> j = i; j; j = node(*j).parent) path.push_back(*j);
            double a = v_;
            for (size_t k = path.size() - 1; k > 0; --k) {
                const int64_t p = path[k];
                const int64_t r = path[k - 1];
                const Split s = split(p);
                if (s.d <= 0) {
                    a = 0;
                    break;
                }
                const double weight = node(p).axisChild == r
                                          ? lambda_ * s.qAxis
                                          : totals_[static_cast<size_t>(r)] *
                                                (node(r).order == node(p).order ? k_ : 1 - lambda_);
                a *= weight / s.d;
            }
            const Split s = split(i);
            if (!(s.d > 0)) continue;
            const double share = lambda_ * a * s.qAxis / s.d;
            if (!(rate < share)) continue;
            // With a rate of 2 and a share of 5 the factor is 0.4, so side shoots and buds along
            // this axis get 40% of their normal part.
            const double factor = rate / share;
            // Climbs towards the base and stops at the first node that is not regrown, leaving the
            // original axis below untouched.
            for (std::optional<int64_t> j = i; j; j = node(*j).parent) {
                const auto at = static_cast<size_t>(*j);
                if (*j != i && !regrown_[at]) break;
                factor_[at] = factor;
            }
        }
    }

    // Vigour from the base up: each node splits what it receives between its axis, its side shoots
    // and its lateral buds by their light, weighted by apical dominance.
    void handOutFromBase() {
        for (int64_t i = 0; i < n_; ++i) {
            Node& nd = node(i);
            if (nd.removed) continue;
            const Split s = split(i);
            const double v = vigor_[static_cast<size_t>(i)];
            // Clears the light still held in `vigor`, which would otherwise be taken for vigour
            // later. Children need no visit here: their vigor_ entries are still 0, so they end in
            // this branch as well.
            if (!(s.d > 0 && v > 0)) {
                if (nd.tip) nd.tip->vigor = 0;
                for (Bud& bud : nd.buds) bud.vigor = 0;
                continue;
            }
            const double share = s.qAxis * lambda_ * v / s.d;
            // The axis share passes on without the factor; the cap takes effect at the tip. Vigour
            // held back by the cap or the factor is not given to other nodes.
            if (nd.axisChild && *nd.axisChild < n_) {
                vigor_[static_cast<size_t>(*nd.axisChild)] = share;
            } else if (nd.tip) {
                const bool capped = nd.order == 0 && f_.leaderRate && regrown_[static_cast<size_t>(i)] &&
                                    *f_.leaderRate < share;
                nd.tip->vigor = capped ? *f_.leaderRate : share;
            }
            const double scaled = v * factor_[static_cast<size_t>(i)];
            for (int64_t l : nd.laterals) {
                if (l >= n_) continue;
                const double weight = node(l).order == nd.order ? k_ : 1 - lambda_;
                vigor_[static_cast<size_t>(l)] = scaled * weight * totals_[static_cast<size_t>(l)] / s.d;
            }
            // On the right `bud.vigor` is still the light; this assignment turns it into vigour.
            for (Bud& bud : nd.buds) bud.vigor = (1 - lambda_) * scaled * bud.vigor / s.d;
        }
    }

    // The live side branches among the nodes the step began with, in index order.
    template <class F>
    void forSideBranches(F&& visit) {
        // The removed flag is read afresh at each index, because an earlier visit may have shed
        // the branch that holds this node.
        for (int64_t i = 0; i < n_; ++i) {
            const Node& nd = node(i);
            if (nd.removed || !sideShoot_[static_cast<size_t>(i)]) continue;
            visit(i);
        }
    }

    void shed(int64_t i, const EventKind& kind, CycleStats& stats) {
        // The id is taken before the removal, since the event has to name the branch afterwards.
        const int64_t id = node(i).id;
        stats.shed += m_.removeSubtree(i);
        m_.record({m_.cycle, kind, id, std::nullopt});
    }

    // Side branches whose buds stay in the shade too long dry and fall.
    void shadeShed(CycleStats& stats) {
        if (!habit_.dropsLeaves() || halted_ || m_.dead) return;
        forSideBranches([&](int64_t i) {
            Node& nd = node(i);
            if (m_.cycle - nd.born <= kShadeShedAge) return;
            const auto a = static_cast<size_t>(i);
            // The mean raw light over all buds of the branch: 1.2 over 4 buds is 0.3. A branch
            // without buds counts as lit and avoids dividing by zero.
            const bool lit = counts_[a] < 1 || sums_[a] / static_cast<double>(counts_[a]) >= f_.shedRatio;
            // Outside a time of recent thirst, a branch with no leaves starves however well lit it
            // is. During one, bare branches are judged by light, size and sprout state alone, so a
            // leaf fall does not count against them.
            const bool well = (recentThirst_ || leafy_[a]) &&
                              (lit || spans_[a] > f_.shedMaxSize || nd.sprout.value_or(false) ||
                               (f_.shadeKeepsLeaves && leafy_[a]));
            // Counts consecutive bad cycles; a single good one starts the count over.
            nd.starving = well ? 0 : nd.starving + 1;
            // Depends on the node's id and not on the cycle, so a branch keeps its own patience
            // while neighbours that began starving together fall at different times.
            const auto jitter = static_cast<int64_t>(6 * stableHash01(nd.id, 5));
            if (nd.starving >= f_.shedPatience + jitter) shed(i, EventKind::shed(), stats);
        });
    }

    void crowdShedAndOuterLeaves(CycleStats& stats) {
        const auto& crowdShed = f_.crowdShed;
        const auto& outer = f_.outerLeaves;
        std::optional<GrowthModel::Crowding> crowd;
        // Crowding is costly to measure, so it is skipped unless crowd shedding or a rim limit
        // needs it.
        if (crowdShed || (outer && outer->rim > 0)) crowd = m_.crowdingAt(m_.cycle);

        if (crowdShed && !m_.dead && habit_.dropsLeaves() && !halted_ && n_ > 0) {
            int64_t shedNow = 0;
            forSideBranches([&](int64_t i) {
                Node& nd = node(i);
                if (nd.order < 1) return;
                const auto a = static_cast<size_t>(i);
                // All three must hold: old enough, enough neighbours, and an inner value below the
                // limit.
                const bool crowded = m_.cycle - nd.born > crowdShed->age &&
                                     crowd->near[a] >= crowdShed->neighbours &&
                                     crowd->inner[a] < crowdShed->inner;
                if (!crowded) {
                    nd.crowded.reset();
                    return;
                }
                nd.crowded = nd.crowded.value_or(0) + 1;
                const auto jitter = static_cast<int64_t>(6 * stableHash01(nd.id, 9));
                // perCycle limits how many branches fall at once, and lower indices go first. A
                // branch passed over keeps its count, so it can fall in the next cycle if it is
                // still crowded.
                if (shedNow < crowdShed->perCycle && *nd.crowded >= crowdShed->patience + jitter) {
                    shed(i, EventKind::crowdShed(), stats);
                    ++shedNow;
                }
            });
        }

        if (!outer) return;
        // Nodes grown in this step have no exposure or crowding entry, so they wait for the next
        // cycle.
        const int64_t limit = crowd ? std::min(n_, std::ssize(crowd->rim)) : n_;
        const bool renew = !recentThirst_ && !halted_ && !m_.dead;
        for (int64_t i = 0; i < limit; ++i) {
            Node& nd = node(i);
            if (nd.removed) continue;
            const auto a = static_cast<size_t>(i);
            // The width is the one left by earlier cycles, as widths() runs later in the step.
            const bool isOuter = !nd.stub && nd.width <= outer->maxWidth * f_.tipWidth &&
                                 (!crowd || crowd->rim[a] >= outer->rim) &&
                                 (outer->light <= 0 || exposure_[a] >= outer->light);
            if (!isOuter) {
                nd.outer.reset();
                continue;
            }
            nd.outer = true;
            // Renews in the last leafy cycle, so there is no bare gap: with leafUntil 50 and
            // leafLife 10, cycle 50 moves the date to 60. Nodes whose leaves have already fallen
            // get new ones as well.
            if (renew && m_.cycle >= nd.leafUntil) nd.leafUntil = m_.cycle + f_.leafLife;
        }
    }

    // A long, harsh drought takes one small side branch every third dry day.
    void droughtShed(CycleStats& stats) {
        const Care& care = m_.care;
        if (!(care.severity >= kDroughtSeverity) || m_.dead || !habit_.dropsLeaves()) return;
        // With fallDays 10 the drought must pass 25 dry days, so the first day that qualifies is
        // 27, the next multiple of 3.
        if (!(care.fallDays() + 15 < care.dryDays) || n_ == 0 || care.dryDays % 3 != 0) return;
        std::optional<int64_t> pick;
        double best = 0;
        forSideBranches([&](int64_t i) {
            if (spans_[static_cast<size_t>(i)] > f_.shedMaxSize) return;
            // Hashing with the cycle gives a new draw each time; the highest draw among the small
            // branches loses.
            const double h = stableHash01(node(i).id, m_.cycle);
            if (!pick || h > best) {
                pick = i;
                best = h;
            }
        });
        if (pick) shed(*pick, EventKind::droughtShed(), stats);
    }

    // Pipe-model widths with ring growth under the leaf load, from the tips down; wood never gets
    // thinner.
    void widths() {
        // Counts the nodes again, so those grown in this step get a width too.
        const auto count = std::ssize(m_.nodes);
        // A higher exponent makes joined wood thinner: widths 3 and 4 give 5 at exponent 2, but
        // about 4.5 at 3. Maturity therefore slows thickening at the forks.
        const double e = f_.pipeExponent + m_.maturity();
        const bool rings = f_.ringRate.has_value();
        const bool branchPipe = rings && f_.branchPipe > 0;
        const double e2 = e + f_.branchPipe;
        const double tipWidth = f_.tipWidth;
        if (rings) {
            pipeW_.assign(static_cast<size_t>(count), 0.0);
            load_.assign(static_cast<size_t>(count), 0.0);
            path_.assign(static_cast<size_t>(count), 0.0);
        }
        if (branchPipe) ringW_.assign(static_cast<size_t>(count), 0.0);

        for (int64_t q = count; q-- > 0;) {
            Node& nd = node(q);
            if (nd.removed) continue;
            const auto a = static_cast<size_t>(q);
            const std::optional<int64_t> axis = live(nd.axisChild) ? nd.axisChild : std::nullopt;
            // With rings, parents add up the plain pipe widths, so ring growth in the children is
            // not counted again at each fork further down.
            auto w = [&](int64_t c) { return rings ? pipeW_[static_cast<size_t>(c)] : node(c).width; };

            // (sum of w^e)^(1/e) over the children; a single child, the common case along an axis,
            // passes its width on unchanged.
            double pipeSum = 0, only = 0;
            int64_t children = 0;
            auto addChild = [&](double width) {
                if (children == 0)
                    only = width;
                else
                    pipeSum += (children == 1 ? std::pow(only, e) : 0.0) + std::pow(width, e);
                ++children;
            };
            if (axis) addChild(w(*axis));
            for (int64_t l : nd.laterals)
                if (live(l) && !node(l).yuccaLeaf) addChild(w(l));
            double p = children == 0 ? tipWidth : children == 1 ? only : std::pow(pipeSum, 1 / e);

            if (rings) {
                pipeW_[a] = p;
                if (branchPipe) {
                    double ringSum = 0, ringOnly = 0;
                    int64_t rings2 = 0;
                    auto addRing = [&](int64_t c) {
                        const double width = ringW_[static_cast<size_t>(c)];
                        if (rings2 == 0)
                            ringOnly = width;
                        else
                            ringSum += (rings2 == 1 ? std::pow(ringOnly, e2) : 0.0) + std::pow(width, e2);
                        ++rings2;
                    };
                    if (axis) addRing(*axis);
                    for (int64_t l : nd.laterals)
                        if (live(l)) addRing(l);
                    ringW_[a] = children == 0 ? tipWidth : rings2 == 1 ? ringOnly : std::pow(ringSum, 1 / e2);
                    // Branches use the width built with the larger exponent e2, while order 0 wood
                    // keeps the plain pipe width.
                    if (nd.order > 0) p = ringW_[a];
                }
                // The load is the number of internodes in leaf on this node and everything above
                // it.
                double load = nd.leafUntil >= m_.cycle ? static_cast<double>(nd.spanCount()) : 0.0;
                double longest = 0;
                if (axis) {
                    load += load_[static_cast<size_t>(*axis)];
                    longest = path_[static_cast<size_t>(*axis)];
                }
                for (int64_t l : nd.laterals) {
                    if (!live(l)) continue;
                    load += load_[static_cast<size_t>(l)];
                    // The path follows the axis and laterals of the same order, so it measures the
                    // length of this limb without its side branches.
                    if (node(l).order == nd.order) longest = std::max(longest, path_[static_cast<size_t>(l)]);
                }
                load_[a] = load;
                path_[a] = std::hypot(nd.pos.x - nd.start.x, nd.pos.y - nd.start.y) + longest;
                if (load > 0) {
                    // g is added to the squared width, so the same load makes thinner rings on
                    // thicker wood: with g = 7 a width of 3 becomes 4, while 10 becomes about
                    // 10.3.
                    double g = *f_.ringRate * tipWidth * tipWidth * std::pow(load, f_.ringExponent);
                    if (f_.slenderGain > 0) {
                        // The width, in tip widths, that wood carrying a limb this long should
                        // have. Thinner wood grows faster in proportion to the shortfall: at a
                        // target of 6, a width of 4 and a gain of 2, g is multiplied by 2 * 0.5 +
                        // 1 = 2.
                        const double s =
                            std::pow(path_[a] / f_.internodeLength / f_.slenderStart, f_.slenderExponent);
                        // Wood of no width has no slenderness to speak of.
                        if (nd.width > 0 && nd.width < tipWidth * s)
                            g *= f_.slenderGain * (tipWidth * s / nd.width - 1) + 1;
                    }
                    // Lightly loaded branches keep nearly full rings and heavily loaded ones
                    // approach the branchRing fraction. At branchRing 0.4 and a load equal to
                    // branchRingLoad the factor is 0.7.
                    if (f_.branchRing < 1 && nd.order > 0)
                        g *= 1 - load * (1 - f_.branchRing) / (load + f_.branchRingLoad);
                    p = std::max(p, std::sqrt(nd.width * nd.width + g));
                }
            }
            nd.width = std::max(p, nd.width);
        }
    }

    GrowthModel& m_;
    LightField& light_;
    // The form returned by the model, which is separate from `m_.species`; rosette, habit and
    // solid checks go through the model.
    const Species f_;
    const GrowthHabit habit_;
    int64_t n_ = 0;
    double cs_ = 1;
    // Crowding times maturity; it loosens the crown limit and raises the growth cap.
    double cm_ = 0;
    double lambda_ = 0;
    double k_ = 0;
    // Vigour at the base, kept for capRegrownLeaders to follow down its paths.
    double v_ = 0;
    bool halted_ = false;
    bool recentThirst_ = false;

    // Raw exposure per node, without the lightNeedExp curve.
    std::vector<double> exposure_;
    std::vector<bool> regrown_;
    std::vector<bool> sideShoot_;
    // Effective light per subtree, as used for the vigour split; sums_ holds the raw light used
    // for shade shedding.
    std::vector<double> totals_;
    std::vector<double> sums_;
    std::vector<int64_t> counts_;
    std::vector<int64_t> spans_;
    std::vector<bool> leafy_;
    std::vector<double> vigor_;
    std::vector<double> factor_;
    // This and the three arrays below are sized to include newly grown nodes and are filled only
    // for species with ring growth.
    std::vector<double> pipeW_;
    std::vector<double> ringW_;
    std::vector<double> load_;
    std::vector<double> path_;
};

// What the habit's growth leaves behind: leaves wait out a drought, needles and spurs renew, and
// the bloom moves on.
void afterGrowth(GrowthModel& m) {
    const Species& s = m.species;
    // Moving the date along with the cycle freezes the remaining leaf life: leafUntil 52 at cycle
    // 50 becomes 53, so two cycles still remain at cycle 51.
    if (m.care.growthStopped() && !m.dead)
        for (Node& n : m.nodes)
            if (!n.removed && n.leafUntil >= m.cycle) n.leafUntil += 1;
    const bool spurs = s.spurRatio > 0;
    if (s.keepSideNeedles || spurs)
        for (Node& n : m.nodes) {
            // Equality picks the last leafy cycle, so each node renews once per leaf life and
            // leaves already lost do not return here.
            if (n.removed || n.leafUntil != m.cycle) continue;
            if ((s.keepSideNeedles && n.order > 1) || (spurs && n.spurUntil)) n.leafUntil += s.leafLife;
        }
    if (s.bloom) m.bloomStep();
}

// The tip counts as a bud but not as latent; a lateral bud can count as both latent and dead.
void countLive(const GrowthModel& m, CycleStats& stats) {
    for (const Node& n : m.nodes) {
        if (n.removed) continue;
        stats.nodes += 1;
        if (n.tip) {
            stats.buds += 1;
            if (n.tip->isDead()) stats.deadBuds += 1;
        }
        for (const Bud& b : n.buds) {
            stats.buds += 1;
            if (m.cycle - b.born > m.species.latentAge) stats.latent += 1;
            if (b.isDead()) stats.deadBuds += 1;
        }
        if (n.leafUntil >= m.cycle) stats.leaves += 1;
    }
}

void modelCycle(GrowthModel& m, LightField& light) {
    const auto started = std::chrono::steady_clock::now();
    // Taken before run() advances the cycle, so the decade test below can compare old and new.
    const int64_t c0 = m.cycle;

    CycleStats stats = GrowthStep(m, light).run();
    // Care advances after the step, so growth and shedding saw the care state of the previous
    // cycle.
    for (const EventKind& kind : m.care.advance(m.species, m.potBroken || m.potless))
        m.record({m.cycle, kind, std::nullopt, std::nullopt});
    afterGrowth(m);
    m.careDamage();
    // Comes after the care damage, so the counts and the leaves that feed the roots reflect what
    // survived, and before consolidation, so merging does not alter this cycle's figures.
    countLive(m, stats);
    m.growRoots(stats.leaves);
    // True when the cycle enters a new ten, as from 9 to 10.
    if (m.cycle / 10 != c0 / 10) m.consolidate();
    m.compactIfNeeded(false);

    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
    stats.ms = elapsed.count();
    m.last = stats;
}

}  // namespace

CycleStats GrowthModel::step(LightField& light) {
    days += 1;
    // A negative pace counts as 0, so it cannot eat into credit already saved.
    paceCredit += std::max(species.pace, 0.0);
    bool ran = false;
    // A pace of 0.5 runs a cycle every second day; 2.5 runs two and three in turn, as the fraction
    // carries over. The threshold can leave the credit a hair below 0, which also carries over, so
    // no time is gained.
    while (paceCredit >= kPaceThreshold) {
        paceCredit -= 1;
        modelCycle(*this, light);
        ran = true;
    }
    // With several cycles in a day the caller gets the figures of the last one, and with none an
    // empty record.
    return ran ? last : CycleStats{};
}

// Shortens the node array by letting a node absorb its axis child when both are old, bare and
// nearly in line. Returns the number of nodes absorbed.
int64_t GrowthModel::consolidate() {
    const int64_t cutoff = cycle - kBareCycles;
    const double maxLen = kMergeLength * species.internodeLength * scale;
    const std::optional<Rosette> rosette = species.rosette();
    const double ringRatio = rosette ? rosette->ringRatio : 0.0;
    const bool flat = !solid();
    auto mergeable = [&](const Node& n) {
        return !n.removed && !n.stub && !n.tip && n.leafUntil < cutoff && cycle - n.born > kMergeAge &&
               !n.yuccaLeaf;
    };

    int64_t merges = 0;
    const int64_t count = std::ssize(nodes);
    for (int64_t i = 0; i < count; ++i) {
        Node& a = nodes[static_cast<size_t>(i)];
        // The first nodes of the main axis do not absorb others, so the foot of the stem keeps its
        // detail.
        if (!mergeable(a) || (a.order == 0 && a.axisIndex <= 3)) continue;
        // Repeats so that one node can swallow a whole run. A node with laterals must stop,
        // because they sit at its end and would be left in the middle of a longer piece.
        while (a.axisChild && a.laterals.empty()) {
            const int64_t hi = *a.axisChild;
            if (hi <= i || hi >= count) break;
            Node& h = nodes[static_cast<size_t>(hi)];
            if (!mergeable(h)) break;
            if (flat) {
                // Wraps the difference into -pi to pi: directions 3.1 and -3.1 differ by about
                // 0.08, not 6.2.
                const double turn = std::remainder(h.dir - a.dir, 2 * std::numbers::pi);
                if (!(std::abs(turn) < kMergeTurn)) break;
                const double wx = h.pos.x - a.start.x, wy = h.pos.y - a.start.y;
                const double d = std::hypot(wx, wy);
                const double ux = a.pos.x - a.start.x, uy = a.pos.y - a.start.y;
                // Distance of the old joint from the new straight line, by cross product over
                // length. For a line to (10, 0) and a joint at (5, 1) it is 10 / 10 = 1, which
                // wood of width 3 tolerates, as 0.4 * 3 = 1.2. The 0.001 guards against a line of
                // no length.
                const double off = std::abs(ux * wy - uy * wx) / std::max(d, 0.001);
                if (off > std::max(0.4 * a.width, scale) || d > maxLen) break;
            } else {
                if (!mergeable3(a, h, kMergeTurn, maxLen)) break;
                a.z = h.z;
                const Vec3 span =
                    Vec3{h.pos.x, h.pos.y, h.z.value_or(0)} - Vec3{a.start.x, a.start.y, a.z0.value_or(0)};
                // A piece of no length has no direction, so it points up instead of dividing by
                // zero.
                a.heading = span.length() > 1e-9 ? span * (1 / span.length()) : Vec3::up;
            }

            a.pos = h.pos;
            a.dir = std::atan2(h.pos.y - a.start.y, h.pos.x - a.start.x);
            // Adding the spans keeps the internode count, so branch sizes and leaf loads stay the
            // same after a merge.
            a.span = a.spanCount() + h.spanCount();
            std::vector<Bud> buds = std::move(a.buds);
            buds.insert(buds.end(), h.buds.begin(), h.buds.end());
            // Keeps the last two buds; the child's were appended last, so those nearest the new
            // end win.
            if (buds.size() > 2) buds.erase(buds.begin(), buds.end() - 2);
            a.buds = std::move(buds);
            a.axisChild = h.axisChild;
            a.laterals = h.laterals;
            // The child's children now hang from this node, so their parent links must follow, or
            // later walks to the base would enter a removed node.
            if (a.axisChild) nodes[static_cast<size_t>(*a.axisChild)].parent = i;
            for (int64_t l : a.laterals) nodes[static_cast<size_t>(l)].parent = i;
            if (a.yuccaRing && h.yuccaRing)
                a.yuccaRing->fused = h.yuccaRing->fused.value_or(0) + h.yuccaRing->width * ringRatio +
                                     a.yuccaRing->fused.value_or(0);
            // The absorbed node stays in the array so that indices hold during the loop; its links
            // are cleared because the keeper now owns those children.
            h.removed = true;
            h.axisChild.reset();
            h.laterals.clear();
            ++merges;
        }
    }
    // Forced compaction waits until the loop has ended, since moving nodes earlier would break the
    // indices and references in use.
    if (merges > 0) compactIfNeeded(true);
    return merges;
}

}  // namespace verdany
