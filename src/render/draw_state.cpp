/*
 * Turns a grown model into the lists and maps a renderer reads: wood, leaves, buds and stubs.
 * `makeDrawState` first settles widths and node maps, then samples the wood, places and orders the
 * leaves and adds the buds; the stubs need the sampled wood, since they are fitted to its ends.
 * The model links nodes by list position, while the finished state refers to them by node id.
 * `without` and `translated` derive new states from a finished one and leave it unchanged.
 */
#include "render/draw_state.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "core/growth_model.h"
#include "render/angles.h"
#include "render/colors.h"
#include "render/display_widths.h"
#include "render/draw_colors.h"
#include "render/hash01.h"
#include "render/leaf_layout.h"
#include "render/looks.h"
#include "render/rosette_leaf_color.h"
#include "render/thirst.h"

namespace verdany {

namespace {

// How far either side of a sample the exposure of the wood is averaged, in points of arc length.
constexpr double kExposureReach = 12;

Rect square(Point c, double half) {
    return {c.x - half, c.y - half, 2 * half, 2 * half};
}

// The exposure of every sample averaged over the samples within kExposureReach of it along the axis. The
// arc lengths never decrease, so the window only slides forward: linear in the number of samples.
std::vector<double> smoothedExposure(const AxisSamples& axis, const LightField& light) {
    const size_t n = axis.pts.size();
    std::vector<double> sum(n + 1, 0.0);
    // `sum[j]` holds the total of the samples before j, so the total of any window is a single
    // subtraction.
    for (size_t j = 0; j < n; ++j) sum[j + 1] = sum[j] + light.exposure(axis.pts[j], 0);
    std::vector<double> ex(n, 0.0);
    size_t lo = 0;
    size_t hi = 0;
    for (size_t j = 0; j < n; ++j) {
        const double from = axis.arc[j] - kExposureReach;
        const double to = axis.arc[j] + kExposureReach;
        while (lo < j && axis.arc[lo] < from) ++lo;
        // The window has to hold sample j itself, which keeps the divisor below at 1 or more.
        if (hi < j) hi = j;
        while (hi + 1 < n && axis.arc[hi + 1] <= to) ++hi;
        ex[j] = (sum[hi + 1] - sum[lo]) / double(hi + 1 - lo);
    }
    return ex;
}

// A second bud under a taken key replaces the first but keeps its place, so `budOrder` names no
// key twice.
void addBud(DrawState& s, int64_t key, BudData bud) {
    if (s.buds.insert_or_assign(key, bud).second) s.budOrder.push_back(key);
}

}  // namespace

// `turn` lies in 0 to 10 even for a negative sum, so lateral buds use offsets 5 to 15 of a node's
// 16 keys and stay clear of the tip buds at 0 to 3. Id 2, j = 1 and born = 4 give 29 % 11 = 7 and
// the key 44. Two buds of a node share a key when their j + 7 * born agree modulo 11.
int64_t lateralBudKey(int64_t id, int64_t j, int64_t born) {
    const int64_t turn = ((j + 7 * born) % 11 + 11) % 11;
    return 16 * id + 5 + turn;
}

std::shared_ptr<const DrawState> makeDrawState(const GrowthModel& model, const LightField& light,
                                               const DrawStateTunables& tunables) {
    return makeDrawState(model, light, LeafCache::shared().kit(model.form()), tunables);
}

std::shared_ptr<const DrawState> makeDrawState(const GrowthModel& model, const LightField& light,
                                               const PhotoKit& kit, const DrawStateTunables& tunables) {
    auto out = std::make_shared<DrawState>();
    DrawState& s = *out;
    const Species form = model.form();
    const double scale = form.scale.value_or(1);
    const Look look = lookOf(form);
    const std::vector<double> widths = displayWidths(model);
    const auto& nodes = model.nodes;
    const int64_t count = std::ssize(nodes);
    auto valid = [&](std::optional<int64_t> i) { return i && *i >= 0 && *i < count; };
    auto drawn = [&](size_t i) { return i < widths.size() ? widths[i] : nodes[i].width; };

    if (model.solid()) s.spin = model.viewAngle;
    s.alive.reserve(nodes.size());
    s.pos.reserve(nodes.size());
    s.start.reserve(nodes.size());
    s.parent.reserve(nodes.size());
    for (const Node& n : nodes) {
        if (n.removed) continue;
        s.alive.insert(n.id);
        s.pos[n.id] = n.pos;
        s.start[n.id] = n.start;
        // The parent's list position becomes its node id here; the entry is made even if the
        // parent is removed.
        if (valid(n.parent)) s.parent[n.id] = nodes[size_t(*n.parent)].id;
    }

    // Kept at 1 or more because depths are divided by it.
    const double crown =
        std::max(1.0, 0.5 * form.crownWidth * (1 + form.ageGrowth * std::log(1 + double(model.cycle) / 200)));
    const double shade = tunables.depthShade;
    // Darker the further back a part of a solid plant lies; `z` missing counts as furthest back.
    auto depthShaded = [&](RGB c, std::optional<double> z) {
        if (!model.solid()) return c;
        // At a shade of 0.25 a part at z = `crown` or nearer keeps the factor 1, z = 0 or a
        // missing z gives 0.875, and z = -`crown` or further back gives 0.75.
        const double d = !z ? -1 : (*z / crown <= -1 ? -2 : std::min(*z / crown, 1.0) - 1);
        return scaled(c, 1 + d * shade / 2);
    };

    // The rosette leaves, by the node id of their first segment, coloured as the solid drawing colours them.
    std::unordered_map<int64_t, RGB> ribbons;
    if (const std::optional<Rosette> rosette = model.species.rosette()) {
        for (const Node& n : nodes) {
            if (n.removed || !n.yuccaLeaf) continue;
            ribbons[n.id] =
                depthShaded(rosetteLeafColor(*n.yuccaLeaf, n.leafUntil, model.cycle, *rosette, look), n.z);
        }
    }

    s.axes = woodAxes(model, widths, tunables.screen);
    s.axisIndex.reserve(s.axes.size());
    for (size_t k = 0; k < s.axes.size(); ++k) {
        AxisSamples& axis = s.axes[k];
        if (const auto leaf = ribbons.find(axis.sourceID()); leaf != ribbons.end())
            axis.ribbon = leaf->second;
        axis.ex = smoothedExposure(axis, light);
        // Hashed from the source node's id, so wood pieces with the same source get the same
        // offset.
        axis.xoff = kit.barkSize * hash01(axis.sourceID(), 77);
        s.axisIndex[axis.id] = int64_t(k);
        // `w` is a full width, so the square reaches twice as far from the middle as the edge of
        // the wood.
        for (size_t j = 0; j < axis.pts.size(); ++j)
            s.bounds = s.bounds.united(square(axis.pts[j], axis.w[j]));
    }

    // Without leaf pictures no leaves are made, as their picture index would have nothing to point
    // at.
    if (!kit.leaves.empty()) {
        std::vector<Leaf2> placed = leaves2(model, look, chosenDensity(look), light);
        const Thirst thirst = Thirst::of(model.care);
        auto depthOf = [&](const Leaf2& leaf) -> std::optional<double> {
            if (leaf.node < 0 || leaf.node >= count) return std::nullopt;
            return nodes[size_t(leaf.node)].z;
        };
        // Solid plants go back to front, through small keys; the index breaks ties, which keeps the
        // order stable.
        std::vector<std::pair<double, size_t>> order(placed.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            const double z = model.solid() ? depthOf(placed[i]).value_or(0) : 0;
            // A NaN depth would break the strict ordering that std::sort relies on, so it counts
            // as 0. Flat plants get 0 throughout and skip the sort, which keeps the order of
            // placing.
            order[i] = {std::isnan(z) ? 0 : z, i};
        }
        if (model.solid())
            std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
                return a.first != b.first ? a.first < b.first : a.second < b.second;
            });
        const double margin = artMargin(form);
        s.leaves.reserve(placed.size());
        s.leafIndex.reserve(placed.size());
        for (const auto& [depth, index] : order) {
            const Leaf2& leaf = placed[index];
            const LeafTint tint = leafTint(leaf, look, kit, thirst);
            RGB c = tint.color;
            // The colour is built in steps: the paler underside, then shadow and light, then
            // depth. A `dark` of 1 takes away 22%.
            if (leaf.tilt < 0) c = mix(c, {0.72, 0.78, 0.66}, 0.35);
            c = scaled(c, (1 - 0.22 * leaf.dark) * shadeFactor(leaf.light));
            c = depthShaded(c, depthOf(leaf));
            // Taken before the push, while the size is still the position this leaf is about to
            // get.
            s.leafIndex[leaf.seed] = std::ssize(s.leaves);
            s.leaves.push_back({leaf.p, tint.angle, tint.size, tint.tilt * kit.narrow, c, tint.amount,
                                tint.sprite, leaf.nid, leaf.seed, tint.edge});
            s.bounds = s.bounds.united(square(leaf.p, margin));
        }
    }

    // The look's scale is the model's, so the per-shape bud sizes come out multiplied by it.
    const BudLook bud = budLook(look);
    const RGB latentBark = mix(look.barkYoung, look.barkOld, (1.5 - 0.8) / 6);
    for (const Node& n : nodes) {
        if (n.removed || n.stub) continue;
        if (n.tip) {
            const double a0 = angleToward(n.tip->angle, n.dir, 0.5);
            if (bud.round) {
                const RGB color = n.tip->isDead() ? deadBud : bud.color;
                // Three buds fanned 0.7 radians apart, the middle one along a0 with the apical
                // factor, under the tip key plus 1 to 3.
                for (int64_t k = 1; k <= 3; ++k) {
                    const double f = k == 2 ? bud.apical : 0.9;
                    addBud(s, tipBudKey(n.id) + k,
                           {n.pos, a0 + 0.7 * double(k - 2), bud.len * f, bud.wid * f, color, n.id});
                }
            } else {
                const auto [color, f] = budStyle(bud, latentBark, false, n.tip->isDead());
                addBud(s, tipBudKey(n.id),
                       {n.pos, a0, bud.len * bud.apical * f, bud.wid * bud.apical * f, color, n.id});
            }
        }
        for (size_t j = 0; j < n.buds.size(); ++j) {
            const Bud& b = n.buds[j];
            const int64_t age = model.cycle - b.born;
            const bool latent = age > form.latentAge;
            // A latent bud is left out on wood thicker than 2.2 times the scale. `j` still counts
            // it, so the keys of the other buds do not shift.
            if (latent && n.width > 2.2 * scale) continue;
            const double d = wrapAngle(b.angle - n.dir);
            const double side = d >= 0 ? 1 : -1;
            // Three quarters of the way from the middle of the wood to its edge, on the side the
            // bud points to.
            const double off = side * n.width * 0.5 * 0.75;
            const Point p{n.pos.x - off * std::sin(n.dir), n.pos.y + off * std::cos(n.dir)};
            // `pressed` folds the bud toward the shoot: with pressed = 0.5 and d = 0.8 it stands
            // 0.4 radians off `n.dir`, a latent one 0.34.
            const double angle = n.dir + (1 - bud.pressed * (latent ? 1.15 : 1)) * d;
            const auto [color, f] = budStyle(bud, latentBark, latent, b.isDead());
            const double size = (latent ? 0.55 : 1) * f;
            addBud(s, lateralBudKey(n.id, int64_t(j), b.born),
                   {p, angle, bud.len * size, bud.wid * size, color, n.id});
        }
    }

    std::unordered_map<int64_t, size_t> endsAt;  // last node id of every axis without a collar
    for (size_t k = 0; k < s.axes.size(); ++k)
        if (!s.axes[k].collar && !s.axes[k].nid.empty()) endsAt[s.axes[k].nid.back()] = k;
    const std::map<int64_t, int64_t> cuts = stubAges(model);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        if (n.removed || !n.stub) continue;
        Point centre = n.pos;
        double source = drawn(i);
        Point dir{std::cos(n.dir), std::sin(n.dir)};
        std::optional<int64_t> after;
        // Where the stub ends a sampled axis, its place, width and direction come from the last
        // samples, so that the face sits on the wood as drawn. Otherwise the node's own values
        // stand and `after` stays empty.
        if (auto it = endsAt.find(n.id); it != endsAt.end() && s.axes[it->second].pts.size() >= 2) {
            const AxisSamples& axis = s.axes[it->second];
            const size_t last = axis.pts.size() - 1;
            centre = axis.pts[last];
            source = axis.w[last];
            const Point seg{centre.x - axis.pts[last - 1].x, centre.y - axis.pts[last - 1].y};
            const double len = std::hypot(seg.x, seg.y);
            if (len > 1e-6) dir = {seg.x / len, seg.y / len};
            // If a wood piece is filed under the complement of the axis id (-6 for 5), the stub
            // follows that piece, otherwise the axis itself.
            after = s.axisIndex.count(~axis.id) ? ~axis.id : axis.id;
        }
        const double radius = std::max(source, 0.6) * 0.5;
        const auto cut = cuts.find(n.id);
        // A stub without a cut event gets age 0, as if just cut.
        const double age = double(model.cycle - (cut != cuts.end() ? cut->second : model.cycle));
        const double e = light.exposure(centre, 0);
        // Brightness runs from 0.75 at an exposure of -0.3 or less to 1 at 0.7 or more; 0.2 gives
        // 0.875.
        const double lit = e + 0.3 <= 0 ? 0.75 : 0.75 + 0.25 * std::min(e + 0.3, 1.0);
        const RGB color = scaled(stubColor(age, radius, look), lit);
        const double r = std::max(0.3, 0.42 * radius);
        // `half` and `r` add up to the radius, so the face spans the width of the wood: radius 5
        // gives r = 2.1 and half = 2.9.
        const double half = std::max(radius - r, 0.0);
        const Point normal{-dir.y, dir.x};
        s.stubs[n.id] = {{centre.x - half * normal.x, centre.y - half * normal.y},
                         {centre.x + half * normal.x, centre.y + half * normal.y},
                         r,
                         color,
                         n.id,
                         after};
    }
    return out;
}

std::shared_ptr<const DrawState> DrawState::without(const std::unordered_set<int64_t>& ids,
                                                    std::optional<int64_t> below) const {
    // `ids` takes out just the nodes it names, not what grows on them; descendants go by way of
    // `below`. In a chain 1-2-3-4 with `below` 2, nodes 3 and 4 go.
    std::unordered_set<int64_t> gone = ids;
    if (below) {
        // Each id is decided once: a walk up remembers its answer for every id it passed.
        std::unordered_map<int64_t, bool> under;
        std::vector<int64_t> walk;
        for (int64_t id : alive) {
            walk.clear();
            bool answer = false;
            int64_t at = id;
            // A chain without a cycle passes at most parent.size() + 1 ids, so the bound cuts off
            // nothing but a cycle.
            for (size_t steps = 0; steps <= parent.size(); ++steps) {
                if (auto known = under.find(at); known != under.end()) {
                    answer = known->second;
                    break;
                }
                walk.push_back(at);
                const auto up = parent.find(at);
                if (up == parent.end()) break;
                // Testing the parent rather than `at` marks the nodes under `below` while sparing
                // `below` itself.
                if (up->second == *below) {
                    answer = true;
                    break;
                }
                at = up->second;
            }
            for (int64_t w : walk) under[w] = answer;
            if (answer) gone.insert(id);
        }
    }

    auto out = std::make_shared<DrawState>();
    DrawState& s = *out;
    for (const AxisSamples& axis : axes) {
        if (gone.count(axis.sourceID())) continue;
        // Positions shift when entries are dropped, so the index is counted anew instead of
        // copied.
        s.axisIndex[axis.id] = std::ssize(s.axes);
        s.axes.push_back(axis);
    }
    for (const LeafData& leaf : leaves) {
        if (gone.count(leaf.nid)) continue;
        s.leafIndex[leaf.seed] = std::ssize(s.leaves);
        s.leaves.push_back(leaf);
    }
    for (const auto& [key, bud] : buds)
        if (!gone.count(bud.nid)) s.buds.emplace(key, bud);
    // Filtered through the buds just kept, so this has to follow the loop above.
    for (int64_t key : budOrder)
        if (s.buds.count(key)) s.budOrder.push_back(key);
    for (const auto& [key, stub] : stubs)
        if (!gone.count(key) && key != below) s.stubs.emplace(key, stub);
    for (int64_t id : alive)
        if (!gone.count(id)) s.alive.insert(id);
    // Copied whole: the maps still list nodes that are gone, and the bounds may be larger than
    // what is left. `alive` tells which nodes remain.
    s.pos = pos;
    s.parent = parent;
    s.start = start;
    s.bounds = bounds;
    return out;
}

std::shared_ptr<const DrawState> DrawState::translated(Point by) const {
    // The order of axes and leaves does not change, so the copied indices stay valid. Colours and
    // exposures keep the values of the old place.
    auto out = std::make_shared<DrawState>(*this);
    DrawState& s = *out;
    auto move = [&](Point& p) { p = {p.x + by.x, p.y + by.y}; };
    for (AxisSamples& axis : s.axes) {
        for (Point& p : axis.pts) move(p);
        if (axis.collar) move(axis.collar->anchor);
    }
    for (LeafData& leaf : s.leaves) move(leaf.p);
    for (auto& [key, bud] : s.buds) move(bud.p);
    for (auto& [key, stub] : s.stubs) {
        move(stub.a);
        move(stub.b);
    }
    for (auto& [id, p] : s.pos) move(p);
    for (auto& [id, p] : s.start) move(p);
    if (!s.bounds.isNull()) {
        s.bounds.x += by.x;
        s.bounds.y += by.y;
    }
    s.spin.reset();
    return out;
}

}  // namespace verdany
