/*
 * Spends one cycle's budget of growth steps on an ivy and fits the new internodes to the area's
 * edges, the icons and the pot. ivyGrow marks crowded cells, gathers live tips and buds, splits
 * the budget and lets its extend lambda append one node per move that ivyStep returns. A step
 * works as a state machine: the stored IvyNode picks a handler, the move carries the state for the
 * next step, and an empty result ends the shoot. Shoots compete through floorCells and
 * ceilingCells, which ivyGrow rebuilds from live nodes before the first step.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <vector>

#include "core/cell_index.h"
#include "core/growth_model.h"
#include "core/ivy_habit.h"
#include "core/light_field.h"

namespace verdany {

using namespace ivy_geometry;

namespace {

constexpr double kPi = std::numbers::pi;

using Mode = IvyNode::Mode;
using Move = GrowthModel::IvyMove;

// Used where a point has been snapped to an edge: it then no longer lies along the planned angle,
// so the stored direction is measured between the two points instead.
double heading(Point from, Point to) {
    return std::atan2(to.y - from.y, to.x - from.x);
}

// A state with every optional absent, as a shoot has after a change of mode.
IvyNode fresh(Mode mode, int64_t free, int8_t dirX) {
    IvyNode s(mode, free);
    s.dirX = dirX;
    return s;
}

// One step of one shoot. Every length is worked out once; the mode handlers follow the order in which
// their tests must run, since each draw from the generator is taken only on its own path.
class IvyStepper {
public:
    IvyStepper(GrowthModel& model, const Ivy& params, const Supports& supports)
        : m_(model), params_(params), supports_(supports), area_(supports.area) {
        unit_ = model.species.internodeLength * model.scale;
        column_ = unit_ * 1.5;
        reach_ = params.reach * model.scale;
        seek_ = params.seek * model.scale;
        middle_ = midX(area_);
    }

    std::optional<Move> step(Point p, double d, const IvyNode& s) {
        // The length varies from 0.9 to 1.1 units. It is drawn before the mode is looked at, so a
        // hanging shoot that has reached its limit still uses up one draw.
        length_ = unit_ * (0.9 + 0.2 * m_.rng.nextDouble());
        switch (s.mode) {
            case Mode::free:
                // A hanging shoot starts with free at 1000, so the difference is the number of
                // steps it has grown: with a limit of 25 it stops once free reaches 1025.
                if (s.limit && s.free - 1000 >= *s.limit) return std::nullopt;
                return free(p, d, s, s.count + 1);
            case Mode::climb:
                return climb(p, d, s);
            case Mode::top:
                return top(p, d, s);
            case Mode::ceiling:
                return ceiling(p, s);
            case Mode::creep:
                return creep(p, s);
        }
        return std::nullopt;
    }

private:
    int64_t column(double x) const { return floorCell(x / column_); }

    // The index of the icon an attached shoot holds, found again by its centre.
    std::optional<size_t> iconOf(const IvyNode& s) const {
        const Rect* r = GrowthModel::icon(s.on, supports_);
        if (!r) return std::nullopt;
        // GrowthModel::icon returns a pointer into this same vector, which is what makes the
        // subtraction a valid index.
        return static_cast<size_t>(r - supports_.icons.data());
    }

    // The icon is gone: the shoot goes on as a drooping free shoot that keeps away from where it was.
    std::optional<Move> letGo(Point p, double d, const IvyNode& s) {
        // Starting at rise makes the shoot droop from its first step. The step length already
        // drawn in step() is used for it.
        IvyNode loose = fresh(Mode::free, params_.rise, 1);
        loose.skip = s.on;
        return free(p, d, loose, 0);
    }

    bool skipped(const IvyNode& s, const Rect& r) const { return s.skip && near(centre(r), *s.skip); }

    std::optional<Move> free(Point p, double d, const IvyNode& s, int64_t count) {
        const double L = length_;
        const bool rising = s.free < params_.rise;
        // Turns by a share of the shorter way round, which wrap supplies. From level, d = 0, a
        // rising shoot goes to about 0.39, and a drooping one with gravity 0.3 to about -0.47; the
        // draw below then adds up to 0.1 either way.
        double t = rising ? d + 0.25 * wrap(kPi / 2 - d) : d + params_.gravity * wrap(-kPi / 2 - d);
        t += (m_.rng.nextDouble() - 0.5) * 0.2;

        if (!supports_.icons.empty()) {
            // Distances are measured from the tentative end point q, not from p. Since best starts
            // at seek_, an icon at that distance or farther has no pull.
            const Point q{p.x + L * std::cos(t), p.y + L * std::sin(t)};
            std::optional<Point> nearest;
            double best = seek_;
            for (const Rect& r : supports_.icons) {
                if (skipped(s, r)) continue;
                const Point c{std::clamp(q.x, r.minX(), r.maxX()), std::clamp(q.y, r.minY(), r.maxY())};
                const double dist = std::hypot(c.x - q.x, c.y - q.y);
                if (dist < best) {
                    best = dist;
                    nearest = c;
                }
            }
            // A rising shoot turns 45% of the way towards the icon but a drooping one only 4%, so
            // a hanging stem nearly keeps its course.
            if (nearest) t += (rising ? 0.45 : 0.04) * wrap(heading(p, *nearest) - t);
        }

        double y = p.y + L * std::sin(t);
        // The order of the tests decides ties: a point that is both low and near a wall goes to
        // the floor, because the floor is tested first.
        if (y < area_.minY() + 2) {
            int8_t side = std::cos(t) >= 0 ? 1 : -1;
            // Within about 11 degrees of vertical the sign of the cosine says little about where
            // the shoot is going, so a draw picks the side.
            if (std::fabs(std::cos(t)) < 0.2) side = m_.rng.nextDouble() < 0.5 ? 1 : -1;
            const Point at{p.x + 0.7 * L * side, area_.minY() + 2};
            // Landing claims the column in the same call that tests it; a shoot coming down in a
            // taken column ends here.
            if (!m_.floorCells.insert(column(at.x)).second) return std::nullopt;
            return Move{at, heading(p, at), fresh(Mode::creep, 0, side)};
        }

        double x = p.x + L * std::cos(t);
        // Asking for an upward heading keeps a shoot that hangs from the ceiling from being caught
        // by it again while it is still within reach.
        if (y > area_.maxY() - reach_ && std::sin(t) > 0) {
            if (m_.ceilingCells.contains(column(x))) return std::nullopt;
            const Point at{x, area_.maxY() - 2};
            return Move{at, heading(p, at), fresh(Mode::ceiling, 0, std::cos(t) >= 0 ? 1 : -1)};
        }

        // A shoot falling at more than about 37 degrees below level, where the sine is -0.6,
        // passes the wall by. One whose away names this side also goes on, and the limits on x
        // below then apply to it.
        if ((x < area_.minX() + reach_ || x > area_.maxX() - reach_) && std::sin(t) > -0.6) {
            const int8_t side = x < middle_ ? -1 : 1;
            if (!(s.away && *s.away == side)) {
                const double wall = side < 0 ? area_.minX() + 2 : area_.maxX() - 2;
                const Point at{wall, p.y + 0.7 * L};
                IvyNode climbing = fresh(Mode::climb, 0, 1);
                climbing.wall = wall;
                return Move{at, heading(p, at), climbing};
            }
        }

        // Not std::clamp: an area narrower than its margins would give it bounds in the wrong order.
        x = std::max(area_.minX() + 2, std::min(x, area_.maxX() - 2));

        // Copying the state carries skip, away and limit along, so a hanging shoot keeps its bound
        // and one that has left an icon goes on ignoring it.
        IvyNode onward = s;
        onward.free = s.free + 1;
        onward.count = count;

        if (m_.potSize && !m_.potless) {
            // The box is centred on base.x and its top lies 2 points above base.y. The negative
            // inset below widens it by 2 on either side.
            const Rect pot{m_.base.x - m_.potSize->width / 2, m_.base.y - m_.potSize->height + 2,
                           m_.potSize->width, m_.potSize->height};
            const Rect around = insetBy(pot, -2, 0);
            if (contains(around, {x, y})) {
                // The point moves to the side of the pot the shoot came from. If it is rising
                // within 4 points of the rim it is lifted to the upper edge as well, which
                // contains() counts as outside.
                x = p.x < midX(around) ? around.minX() : around.maxX();
                if (y > around.maxY() - 4 && std::sin(t) > 0) y = around.maxY();
                const Point at{x, y};
                return Move{at, heading(p, at), onward};
            }
        }

        const Rect* hit = nullptr;
        for (const Rect& r : supports_.icons) {
            // The inset means a point must lie at least overlap deep in the rectangle before the
            // shoot takes to the icon. Where icons overlap, the first in the list wins.
            if (contains(insetBy(r, params_.overlap, params_.overlap), {x, y})) {
                hit = &r;
                break;
            }
        }
        if (!hit) return Move{{x, y}, t, onward};
        const Rect& r = *hit;
        const double overlap = params_.overlap;

        if (skipped(s, r)) {
            // The point goes to the near side of the icon, one point outside the inset box. With
            // minX 100 and overlap 3 that is x = 102, while the box starts at 103.
            const Point at{p.x < midX(r) ? r.minX() + overlap - 1 : r.maxX() - overlap + 1, y};
            return Move{at, heading(p, at), onward};
        }
        // Descending from no lower than one point under the top line counts as landing. Other
        // entries become a climb up the nearer side.
        if (std::sin(t) < -0.3 && p.y >= r.maxY() - overlap - 1) {
            const Point at{x, r.maxY() - overlap};
            IvyNode landed = fresh(Mode::top, 0, std::cos(t) >= 0 ? 1 : -1);
            landed.on = centre(r);
            return Move{at, heading(p, at), landed};
        }
        const double wall = midX(r) > p.x ? r.minX() + overlap : r.maxX() - overlap;
        // The cap keeps a shoot that enters close under the top from overshooting it; the next
        // climbing step then turns onto the top.
        const Point at{wall, std::min(r.maxY() - overlap, p.y + 0.7 * L)};
        IvyNode climbing = fresh(Mode::climb, 0, 1);
        climbing.wall = wall;
        climbing.on = centre(r);
        return Move{at, heading(p, at), climbing};
    }

    std::optional<Move> climb(Point p, double d, const IvyNode& s) {
        const std::optional<size_t> found = iconOf(s);
        // A shoot on the area's wall has no icon either, so both tests are needed to tell it from
        // one whose icon is gone.
        if (s.on && !found) return letGo(p, d, s);
        const double L = length_;
        const double x0 = s.wall.value_or(p.x);
        const double y = p.y + L;

        if (!found) {
            if (y >= area_.maxY() - 2) {
                const int8_t toward = x0 < middle_ ? 1 : -1;
                const double x = x0 + 0.5 * L * toward;
                if (m_.ceilingCells.contains(column(x))) return std::nullopt;
                IvyNode under = s;
                under.mode = Mode::ceiling;
                under.dirX = toward;
                under.on.reset();
                under.count = 0;
                const Point at{x, area_.maxY() - 2};
                return Move{at, heading(p, at), under};
            }
        } else {
            const Rect& r = supports_.icons[*found];
            if (y >= r.maxY() - params_.overlap) {
                const int8_t toward = x0 < midX(r) ? 1 : -1;
                // The copy keeps on, which top() needs to find the icon; without it the shoot
                // would let go at its next step.
                IvyNode onTop = s;
                onTop.mode = Mode::top;
                onTop.dirX = toward;
                onTop.count = 0;
                const Point at{x0 + 0.5 * L * toward, r.maxY() - params_.overlap};
                return Move{at, heading(p, at), onTop};
            }
        }
        IvyNode on = s;
        on.count = s.count + 1;
        // The offset of up to 0.6 is taken from the stored wall line, not from the last point, so
        // offsets do not add up over a long climb.
        const Point at{x0 + (m_.rng.nextDouble() - 0.5) * 1.2, y};
        return Move{at, heading(p, at), on};
    }

    std::optional<Move> top(Point p, double d, const IvyNode& s) {
        const std::optional<size_t> found = iconOf(s);
        if (!found) return letGo(p, d, s);
        const Rect& r = supports_.icons[*found];
        const double L = length_;
        const double x = p.x + L * s.dirX;

        if (x > r.maxX() + 2 || x < r.minX() - 2) {
            // A neighbour close beside this icon is bridged level; otherwise the shoot droops at once.
            bool neighbour = false;
            for (size_t j = 0; j < supports_.icons.size() && !neighbour; ++j) {
                if (j == *found) continue;
                const Rect& o = supports_.icons[j];
                // The gap is the smaller distance between facing edges on either side. The sign
                // test below then demands that the neighbour lies ahead, and its centre must be
                // less than one icon height above or below this one's.
                const double gap = std::min(std::fabs(o.minX() - r.maxX()), std::fabs(r.minX() - o.maxX()));
                neighbour = (midX(o) - midX(r)) * s.dirX > 0 &&
                            std::fabs(midY(o) - midY(r)) < r.maxY() - r.minY() && gap < seek_;
            }
            const bool left = s.dirX == -1;
            const double a = left ? kPi + 0.5 : -0.5;
            // With free at 0 the bridging shoot gets a full rising phase and the strong pull
            // towards icons. The angles -0.5 and pi + 0.5 mirror each other and have the same
            // sine, so the end point drops about 0.24 of a step on either side.
            IvyNode off = fresh(Mode::free, neighbour ? 0 : params_.rise, 1);
            off.skip = centre(r);
            return Move{{x, p.y + 0.5 * L * std::sin(a)}, neighbour ? (left ? kPi : 0.0) : a, off};
        }
        IvyNode on = s;
        on.count = s.count + 1;
        const Point at{x, r.maxY() - params_.overlap + (m_.rng.nextDouble() - 0.5)};
        return Move{at, heading(p, at), on};
    }

    std::optional<Move> ceiling(Point p, const IvyNode& s) {
        const double x = p.x + length_ * s.dirX;
        if (x <= area_.minX() + 2 || x >= area_.maxX() - 2) return std::nullopt;
        const int64_t col = column(x);
        // A column is 1.5 units wide and a step at most 1.1, so successive points may share one;
        // the shoot's own column is therefore exempt. Entering another column that is taken ends
        // the shoot.
        if (col != column(p.x) && m_.ceilingCells.contains(col)) return std::nullopt;
        m_.ceilingCells.insert(col);
        IvyNode on = s;
        on.count = s.count + 1;
        const Point at{x, area_.maxY() - 2 - std::fabs((m_.rng.nextDouble() - 0.5) * 2.5)};
        return Move{at, heading(p, at), on};
    }

    std::optional<Move> creep(Point p, const IvyNode& s) {
        const double L = length_;
        const double x = p.x + L * s.dirX;
        const int64_t col = column(x);
        if (col != column(p.x) && m_.floorCells.contains(col)) return std::nullopt;
        m_.floorCells.insert(col);
        // Unlike a shoot under the ceiling, which ends at the area's edge, a creeping one turns up
        // the wall as soon as it is within reach.
        if (x < area_.minX() + reach_ || x > area_.maxX() - reach_) {
            const double wall = x < middle_ ? area_.minX() + 2 : area_.maxX() - 2;
            IvyNode climbing = fresh(Mode::climb, 0, 1);
            climbing.wall = wall;
            const Point at{wall, p.y + L};
            return Move{at, heading(p, at), climbing};
        }
        IvyNode on = s;
        on.count = s.count + 1;
        const Point at{x, area_.minY() + 2 + std::fabs((m_.rng.nextDouble() - 0.5) * 2)};
        return Move{at, heading(p, at), on};
    }

    GrowthModel& m_;
    const Ivy& params_;
    const Supports& supports_;
    Rect area_;
    double unit_ = 0;
    double column_ = 0;
    double reach_ = 0;
    double seek_ = 0;
    double middle_ = 0;
    // Set at the start of step(); the handlers rely on it, so they must be entered through there.
    double length_ = 0;
};

// The crowding grid's key of a point. Arithmetic wraps so that a model far off screen, or a tiny scale,
// still gives a key; cells that far apart never meet anyway.
std::function<int64_t(Point)> crowdGrid(double cell) {
    return [cell](Point p) {
        const auto col = static_cast<uint64_t>(floorCell(p.x / cell));
        const auto row = static_cast<uint64_t>(floorCell(p.y / cell));
        return static_cast<int64_t>(col * 4096 + row);
    };
}

struct TipCandidate {
    int64_t node = 0;
    double key = 0;  // 0.. attached or hanging, 1.. rising, 2.. drooping, plus a random place in the group
};

// The draw u puts the buds in random order. The index in bud holds good because used buds are not
// erased until all side shoots have grown.
struct BudCandidate {
    int64_t node = 0;
    size_t bud = 0;
    double u = 0;
};

}  // namespace

void GrowthModel::ivyGrow(const Ivy& params, const LightField& light) {
    // Growth rises with the logarithm of the plant's size: when alive() gives 150 the factor is 1
    // + 0.6 * ln 2, about 1.42.
    const double lively = 1 + 0.6 * std::log(1 + static_cast<double>(alive()) / 150);
    const int64_t total = stochasticRound(care.vigorMultiplier() * params.growth * lively);
    if (total < 1) return;

    // A model without supports grows in the light field's rectangle, less 25 points at the top,
    // and has no icons to climb.
    const Supports fallback(Rect{0, 0, light.size.width, light.size.height - 25}, {});
    const Supports& where = supports ? *supports : fallback;

    // Crowding: grid cells holding more live internodes than `crowded`. Counted on sorted keys, so
    // nothing depends on the order of a hash table.
    crowdKey = crowdGrid(24 * scale);
    {
        std::vector<int64_t> keys;
        keys.reserve(nodes.size());
        for (const Node& n : nodes)
            if (!n.removed) keys.push_back(crowdKey(n.pos));
        std::sort(keys.begin(), keys.end());
        crowdedCells.clear();
        // Equal keys lie side by side after the sort, so b - a is the number of live internodes in
        // a cell. With crowded at 10, a cell needs 11 to be marked.
        for (size_t a = 0; a < keys.size();) {
            size_t b = a;
            while (b < keys.size() && keys[b] == keys[a]) ++b;
            if (static_cast<int64_t>(b - a) > params.crowded) crowdedCells.insert(keys[a]);
            a = b;
        }
    }

    std::vector<TipCandidate> tipCandidates;
    std::vector<BudCandidate> budCandidates;
    int64_t skipped = 0;
    for (int64_t i = 0; i < std::ssize(nodes); ++i) {
        const Node& n = nodes[static_cast<size_t>(i)];
        if (n.removed) continue;
        const bool crowded = crowdedCells.contains(crowdKey(n.pos));
        if (n.tip && !n.tip->isDead()) {
            const IvyNode s = n.ivy.value_or(IvyNode(IvyNode::Mode::free, 0));
            // Creeping shoots count as held, like attached and hanging ones, so crowding does not
            // stop their tips.
            const bool loose = s.mode == IvyNode::Mode::free && s.free <= 999;
            // The resting tip stays on its node and can be taken up in a later cycle. Its count
            // raises the share of the attached tips below.
            if (loose && crowded) {
                ++skipped;
                continue;
            }
            const double group = !loose ? 0 : s.free < params.rise ? 1 : 2;
            tipCandidates.push_back({i, group + rng.nextDouble()});
        }
        if (!crowded) {
            for (size_t b = 0; b < n.buds.size(); ++b)
                if (!n.buds[b].isDead()) budCandidates.push_back({i, b, rng.nextDouble()});
        }
    }

    std::stable_sort(tipCandidates.begin(), tipCandidates.end(),
                     [](const TipCandidate& a, const TipCandidate& b) { return a.key < b.key; });
    // Must equal the stepper's column_, since both index the same two sets.
    const double columnWidth = species.internodeLength * scale * 1.5;
    // Rebuilding from live nodes frees the columns of stems that have been removed since the last
    // cycle.
    ceilingCells.clear();
    floorCells.clear();
    for (const Node& n : nodes) {
        if (n.removed || !n.ivy) continue;
        if (n.ivy->mode == IvyNode::Mode::ceiling) ceilingCells.insert(floorCell(n.pos.x / columnWidth));
        if (n.ivy->mode == IvyNode::Mode::creep) floorCells.insert(floorCell(n.pos.x / columnWidth));
    }
    std::stable_sort(budCandidates.begin(), budCandidates.end(),
                     [](const BudCandidate& a, const BudCandidate& b) { return a.u < b.u; });

    // Shares of the budget. Crowded free tips hand their steps to the attached ones.
    int64_t freeTips = 0;
    for (const TipCandidate& c : tipCandidates)
        if (c.key >= 1) ++freeTips;
    // With 8 steps in total, 5 buds and perTip 2 this is min(10, ceil(2.8)) = 3, which leaves 5
    // steps for the tips.
    const int64_t side = std::min(std::ssize(budCandidates) * params.perTip,
                                  static_cast<int64_t>(std::ceil(0.35 * static_cast<double>(total))));
    int64_t tips = total - side;
    // Runs from 0.5 when no tip was skipped to 0.95 when every free tip was; the max avoids a
    // division by zero when there are none. With 5 steps and none skipped, attached becomes
    // ceil(2.5) = 3.
    const double attachedShare = 0.5 + 0.45 * static_cast<double>(skipped) /
                                           static_cast<double>(std::max<int64_t>(freeTips + skipped, 1));
    auto attached = static_cast<int64_t>(std::ceil(attachedShare * static_cast<double>(tips)));

    // Grows up to `steps` internodes from node `from` heading `dir` in `state`; a side shoot's first
    // internode becomes a lateral of `from`, every other one the axis child of the one before.
    auto extend = [&](int64_t from, double dir, IvyNode state, int64_t steps, bool lateral) {
        int64_t current = from;
        int64_t added = 0;
        for (; added < steps; ++added) {
            const Point at = nodes[static_cast<size_t>(current)].pos;
            const std::optional<IvyMove> move = ivyStep(at, dir, state, params, where);
            if (!move) break;
            const Node& last = nodes[static_cast<size_t>(current)];
            Node n;
            n.id = nextID++;
            n.parent = current;
            n.start = at;
            n.pos = move->point;
            n.dir = move->dir;
            n.axisAngle = move->dir;
            const bool first = lateral && added == 0;
            n.order = first ? last.order + 1 : last.order;
            n.axisIndex = first ? 0 : last.axisIndex + 1;
            n.born = cycle;
            n.leafUntil = cycle + species.leafLife;
            n.width = species.tipWidth * scale;
            n.ivy = move->state;
            // The draws in ivyBranch are taken before the crowding test, so they do not depend on
            // it. The crowded cells are those counted at the start of the cycle, without the nodes
            // grown since.
            const std::optional<Bud> branch = ivyBranch(move->state, move->dir, params);
            if (branch && !crowdedCells.contains(crowdKey(move->point))) n.buds = {*branch};

            const auto index = static_cast<int64_t>(nodes.size());
            // The push_back below may move the whole vector, so the link is written through this
            // reference first and the reference is not used afterwards.
            Node& parent = nodes[static_cast<size_t>(current)];
            if (first)
                parent.laterals.push_back(index);
            else
                parent.axisChild = index;
            nodes.push_back(std::move(n));
            current = index;
            dir = move->dir;
            state = move->state;
        }
        // A shoot stopped after at least one step keeps a tip and can try again in a later cycle.
        // One that fails at its first step gets none, and since the tip loop has cleared the old
        // one, it is finished.
        if (added > 0) {
            Bud tip;
            tip.angle = dir;
            tip.born = cycle;
            nodes[static_cast<size_t>(current)].tip = tip;
        }
    };

    for (const TipCandidate& c : tipCandidates) {
        if (tips < 1) continue;
        int64_t n = 0;
        // Held tips sort first and may take one step more than perTip. With attached 3, tips 5 and
        // perTip 2, the first takes 3 and the other held tips none, which leaves 2 for a free tip.
        // Steps that held tips cannot use stay in tips and pass on in the same way.
        if (c.key < 1) {
            if (attached < 1) continue;
            n = std::min({attached, tips, params.perTip + 1});
            attached -= n;
        } else {
            n = std::min(tips, params.perTip);
        }
        tips -= n;
        Node& node = nodes[static_cast<size_t>(c.node)];
        // Direction and state are copied out before extend runs, because it may reallocate nodes
        // and leave this reference dangling.
        const double dir = node.tip->angle;
        node.tip.reset();
        extend(c.node, dir, node.ivy.value_or(IvyNode(IvyNode::Mode::free, 0)), n, false);
    }

    // Side shoots share what the tips left with the side budget; a used bud is spent even when its
    // shoot cannot make a first step.
    int64_t budget = tips + side;
    std::map<int64_t, std::vector<bool>> used;
    for (const BudCandidate& c : budCandidates) {
        if (budget <= 0) break;
        const int64_t m = std::min(budget, params.perTip);
        budget -= m;
        // A copy for the same reason. The bud itself is only marked as spent, since erasing it now
        // would shift the indices that later candidates hold.
        const Bud bud = nodes[static_cast<size_t>(c.node)].buds[c.bud];
        std::vector<bool>& spent = used[c.node];
        spent.resize(nodes[static_cast<size_t>(c.node)].buds.size());
        spent[c.bud] = true;
        extend(c.node, bud.angle, ivyLateralState(c.node, bud, params), m, true);
    }
    for (const auto& [index, spent] : used) {
        Node& bearer = nodes[static_cast<size_t>(index)];
        std::vector<Bud> kept;
        for (size_t j = 0; j < bearer.buds.size(); ++j)
            if (!spent[j]) kept.push_back(bearer.buds[j]);
        bearer.buds = std::move(kept);
    }
}

// A stepper lives for a single step. What carries over to the next is the returned state and the
// model's own fields, such as the generator and the column sets.
std::optional<GrowthModel::IvyMove> GrowthModel::ivyStep(Point from, double dir, const IvyNode& state,
                                                         const Ivy& params, const Supports& supports) {
    return IvyStepper(*this, params, supports).step(from, dir, state);
}

}  // namespace verdany
