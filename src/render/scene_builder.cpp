/*
 * Turns an old and a new draw state into one list of wood pieces and one of leaves, where each
 * instance holds its values at the start and the end of the transition. Parts are matched by id,
 * key or seed: those in both states move, new ones grow or appear, and axes, buds and leaves found
 * only in the old state fade in place. build() sets the order of the wood list and groups the
 * stubs by axis before wood() reads them. maxMove gathers the largest movement of wood samples and
 * leaves. Without an old state, start and end are equal.
 */
#include "render/scene_builder.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "render/angles.h"
#include "render/hash01.h"

namespace verdany {

namespace {

Float4 f4(double x, double y, double z, double w) {
    return {float(x), float(y), float(z), float(w)};
}

Float4 ribbonColour(const RGB& c) {
    return f4(c.r, c.g, c.b, 0);
}

double distance(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// There may be fewer exposures than points; a missing one counts as 0.
double exposureAt(const AxisSamples& axis, size_t i) {
    return i < axis.ex.size() ? axis.ex[i] : 0.0;
}

template <class Map>
Point pointOr(const Map& map, int64_t id, Point fallback) {
    const auto it = map.find(id);
    return it != map.end() ? it->second : fallback;
}

// The pieces of one scene being built, with the anchors of newborn parts remembered per scene.
class Builder {
public:
    Builder(const DrawState* old, const DrawState& next) : old_(old), next_(next) {}

    SceneData build();

private:
    bool aliveBefore(int64_t id) const { return old_ && old_->alive.count(id) > 0; }
    Point anchor(int64_t id);
    Float4 barkTurn(const std::vector<double>& widths) const;
    void vanishingWood(SceneData& scene) const;
    void wood(SceneData& scene, const AxisSamples& axis);
    WoodInst stub(int64_t key, const StubData& now) const;
    static WoodInst bud(const BudData& from, const BudData& to, double o0, double o1);
    void leaves(SceneData& scene);

    // Null when there is nothing to move from. Both states are only referred to, and stubsAfter_
    // points into next_.stubs, so they must outlive the builder and stay unchanged while it works.
    const DrawState* old_;
    const DrawState& next_;
    std::unordered_map<int64_t, Point> anchors_;
    // Stubs by the axis they follow in the wood list. build() fills this without clearing it, so
    // it may run only once per builder.
    std::unordered_map<int64_t, std::vector<std::pair<int64_t, const StubData*>>> stubsAfter_;
};

// Where a part of node `id` born in this cycle starts: the end of its nearest ancestor that already
// existed, or the start of its root.
Point Builder::anchor(int64_t id) {
    if (!old_) {
        const auto up = next_.parent.find(id);
        if (up == next_.parent.end()) return pointOr(next_.start, id, {});
        return pointOr(next_.pos, up->second, pointOr(next_.start, id, {}));
    }
    if (const auto known = anchors_.find(id); known != anchors_.end()) return known->second;
    std::vector<int64_t> walk{id};
    Point found = pointOr(next_.start, id, {});
    int64_t at = id;
    // The limit ends the walk even if the parent links form a ring; found then still holds the
    // start of id.
    for (size_t steps = 0; steps <= next_.parent.size(); ++steps) {
        const auto up = next_.parent.find(at);
        if (up == next_.parent.end()) {
            found = pointOr(next_.start, at, found);
            break;
        }
        const int64_t p = up->second;
        if (aliveBefore(p)) {
            // The ancestor's place is taken from the new state, not from the old one.
            found = pointOr(next_.pos, p, pointOr(next_.start, at, found));
            break;
        }
        // An ancestor that is new as well shares the answer of every newborn node below it.
        if (const auto known = anchors_.find(p); known != anchors_.end()) {
            found = known->second;
            break;
        }
        walk.push_back(p);
        at = p;
    }
    // If node 7 hangs on 6, both new, and 6 on the older 5, then 7 and 6 both get the position of
    // 5, and a later walk from a child of 7 stops at 7.
    for (int64_t w : walk) anchors_[w] = found;
    return found;
}

// The turn of the bark picture of a solid species from the old view angle to the new one, the short way.
Float4 Builder::barkTurn(const std::vector<double>& widths) const {
    if (!next_.spin) return {};
    const double s1 = *next_.spin;
    const double s0 = old_ && old_->spin ? *old_->spin : s1;
    double sum = 0;
    for (double w : widths) sum += w;
    const double mean = widths.empty() ? 0 : sum / double(widths.size());
    // The end is s0 plus the wrapped difference, so it may leave the usual range: from 6.2 to 0.1
    // the pair is 6.2 and about 6.38, a small step forward instead of almost a full turn back. The
    // third value is the mean radius, kept at 0.01 or more.
    return f4(s0, s0 + wrapAngle(s1 - s0), std::max(mean / 2, 0.01), 0);
}

// Needs an old state, which build() checks before the call. Start and end both get the old shape
// while the opacity goes from 1 to 0.
void Builder::vanishingWood(SceneData& scene) const {
    for (const AxisSamples& axis : old_->axes) {
        if (next_.axisIndex.count(axis.id)) continue;
        const Float4 turn = axis.ribbon ? ribbonColour(*axis.ribbon) : barkTurn(axis.w);
        const double kind = axis.ribbon ? woodRibbon : 0;
        const size_t n = std::min({axis.pts.size(), axis.w.size(), axis.arc.size()});
        // Written as i + 1 < n because n is unsigned and may be 0, where n - 1 would wrap to a
        // huge number.
        for (size_t i = 0; i + 1 < n; ++i) {
            WoodInst w;
            w.ab0 = w.ab1 = f4(axis.pts[i].x, axis.pts[i].y, axis.pts[i + 1].x, axis.pts[i + 1].y);
            w.r = f4(axis.w[i] / 2, axis.w[i + 1] / 2, axis.w[i] / 2, axis.w[i + 1] / 2);
            w.arc = f4(axis.arc[i], axis.arc[i + 1], axis.arc[i], axis.arc[i + 1]);
            const double e = (exposureAt(axis, i) + exposureAt(axis, i + 1)) / 2;
            w.ex = f4(e, e, 1, 0);
            w.misc = f4(kind, double(axis.band), axis.xoff, 1000);
            w.color = turn;
            scene.wood.push_back(w);
        }
        // The new bounds need not reach wood that is gone, so a box of 8 by 8 around each old
        // point makes room for it.
        for (Point p : axis.pts) scene.bounds = scene.bounds.united({p.x - 4, p.y - 4, 8, 8});
    }
}

void Builder::wood(SceneData& scene, const AxisSamples& axis) {
    // The lists may differ in length; only samples present in all four are used.
    const size_t n = std::min({axis.pts.size(), axis.w.size(), axis.arc.size(), axis.nid.size()});
    const bool endsAtStub = !axis.collar && n > 0 && next_.stubs.count(axis.nid[n - 1]) > 0;
    const AxisSamples* before = nullptr;
    if (old_)
        if (const auto it = old_->axisIndex.find(axis.id); it != old_->axisIndex.end())
            if (it->second >= 0 && it->second < std::ssize(old_->axes))
                before = &old_->axes[size_t(it->second)];
    const double beforeEnd = before && !before->arc.empty() ? before->arc.back() : 0;

    std::vector<Point> p0(n);
    std::vector<double> w0(n);
    std::vector<double> a0(n);
    std::vector<double> e0(n);
    for (size_t i = 0; i < n; ++i) {
        if (!old_) {
            p0[i] = axis.pts[i];
            w0[i] = axis.w[i];
            a0[i] = axis.arc[i];
            e0[i] = exposureAt(axis, i);
        } else if (before && aliveBefore(axis.nid[i])) {
            // A surviving node starts where the old axis had the same arc length. The starting arc
            // is held to the old length: a sample at 12 on an axis that was 10 long starts at 10.
            const AxisSamples::Sample s = before->at(axis.arc[i]);
            p0[i] = s.point;
            w0[i] = s.width;
            a0[i] = std::min(axis.arc[i], beforeEnd);
            e0[i] = s.exposure;
        } else {
            // A new node, or any node on an axis that did not exist before, starts at its anchor
            // with 0.3 of its width, while its arc value stays the same throughout.
            p0[i] = anchor(axis.nid[i]);
            w0[i] = 0.3 * axis.w[i];
            a0[i] = axis.arc[i];
            e0[i] = exposureAt(axis, i);
        }
        scene.maxMove = std::max(scene.maxMove, distance(axis.pts[i], p0[i]));
    }

    // The turn at each inner sample, the short way round.
    std::vector<double> turn(n, 0.0);
    for (size_t i = 1; i + 1 < n; ++i) {
        const double in = std::atan2(axis.pts[i].y - axis.pts[i - 1].y, axis.pts[i].x - axis.pts[i - 1].x);
        const double out = std::atan2(axis.pts[i + 1].y - axis.pts[i].y, axis.pts[i + 1].x - axis.pts[i].x);
        turn[i] = std::abs(wrapAngle(out - in));
    }

    const Float4 bark = axis.ribbon ? ribbonColour(*axis.ribbon) : barkTurn(axis.w);
    const double kind = axis.ribbon ? woodRibbon : 0;
    // A collar's strength serves as opacity at both start and end, so a collar does not fade in.
    const double opacity = axis.collar ? axis.collar->strength : 1;
    const Float4 collar = axis.collar ? f4(axis.collar->anchor.x, axis.collar->anchor.y, axis.collar->angle,
                                           axis.collar->radius)
                                      : Float4{};
    for (size_t i = 0; i + 1 < n; ++i) {
        WoodInst w;
        w.ab0 = f4(p0[i].x, p0[i].y, p0[i + 1].x, p0[i + 1].y);
        w.ab1 = f4(axis.pts[i].x, axis.pts[i].y, axis.pts[i + 1].x, axis.pts[i + 1].y);
        w.r = f4(w0[i] / 2, w0[i + 1] / 2, axis.w[i] / 2, axis.w[i + 1] / 2);
        w.arc = f4(a0[i], a0[i + 1], axis.arc[i], axis.arc[i + 1]);
        w.ex = f4((e0[i] + e0[i + 1]) / 2, (exposureAt(axis, i) + exposureAt(axis, i + 1)) / 2, opacity,
                  opacity);
        const double m = std::max(axis.w[i], axis.w[i + 1]) / 2;
        const bool first = i == 0;
        const bool last = i + 2 == n;
        // How far a piece reaches past its ends. With half width 4 and length 5, straight joints
        // give 3; a turn of 0.5 adds about 2.9, and the sum is cut to 4. The turn is limited to
        // 1.2 because the sine would fall again beyond a right angle.
        double overhang;
        // Tested before the ordinary ends, so that a single piece which is both first and last
        // also gets no overhang at its stub.
        if (last && endsAtStub)
            overhang = 0;
        else if (first || last)
            overhang = m;
        else
            overhang = std::min(m, 0.6 * distance(axis.pts[i], axis.pts[i + 1]) +
                                       1.5 * m * std::sin(std::min(std::max(turn[i], turn[i + 1]), 1.2)));
        w.misc = f4(kind, double(axis.band), axis.xoff, overhang);
        w.color = bark;
        w.collar = collar;
        scene.wood.push_back(w);
    }
    // The stubs come directly behind their axis in the list, even when it has too few samples for
    // a piece.
    if (const auto group = stubsAfter_.find(axis.id); group != stubsAfter_.end())
        for (const auto& [key, s] : group->second) scene.wood.push_back(stub(key, *s));
}

WoodInst Builder::stub(int64_t key, const StubData& now) const {
    // A stub without a predecessor is its own start, so it stands in place at full opacity from
    // the beginning. Only position and radius move; the colour is the new one throughout.
    const StubData* from = &now;
    if (old_)
        if (const auto it = old_->stubs.find(key); it != old_->stubs.end()) from = &it->second;
    WoodInst w;
    w.ab0 = f4(from->a.x, from->a.y, from->b.x, from->b.y);
    w.ab1 = f4(now.a.x, now.a.y, now.b.x, now.b.y);
    w.r = f4(from->r, from->r, now.r, now.r);
    w.ex = f4(0, 0, 1, 1);
    w.misc = f4(2, 0, 0, 1000);
    w.color = f4(now.color.r, now.color.g, now.color.b, 0);
    return w;
}

// Thick at the base, thin at the tip.
WoodInst Builder::bud(const BudData& from, const BudData& to, double o0, double o1) {
    // A width of 10 gives radii of 4.2 at the base and 1.4 at the tip. o0 and o1 are the opacities
    // at start and end, and the colour is that of `to` alone.
    WoodInst w;
    w.ab0 = f4(from.p.x, from.p.y, from.p.x + std::cos(from.angle) * from.len,
               from.p.y + std::sin(from.angle) * from.len);
    w.ab1 = f4(to.p.x, to.p.y, to.p.x + std::cos(to.angle) * to.len, to.p.y + std::sin(to.angle) * to.len);
    w.r = f4(0.42 * from.wid, 0.14 * from.wid, 0.42 * to.wid, 0.14 * to.wid);
    w.ex = f4(0, 0, o0, o1);
    w.misc = f4(1, 0, 0, 1000);
    w.color = f4(to.color.r, to.color.g, to.color.b, 0);
    return w;
}

void Builder::leaves(SceneData& scene) {
    // Sorted through small keys; the index breaks ties, which keeps the sort stable.
    struct Key {
        int64_t nid;
        int64_t seed;
        size_t index;
    };
    // Packs two values into one number: the whole part is the sprite, the fraction a hash of the
    // seed. Sprite 3 with a hash of 0.5 becomes 3.495, and the factor 0.99 keeps a hash near 1
    // from rounding up to the next sprite.
    auto fall = [](const LeafData& l, double edge0, double edge1) {
        return f4(double(l.sprite) + 0.99 * hash01(l.seed, 93), 0, edge0, edge1);
    };
    auto colour = [](const LeafData& l) { return f4(l.color.r, l.color.g, l.color.b, l.amount); };

    std::vector<LeafInst> insts;
    std::vector<Key> keys;
    insts.reserve(next_.leaves.size() + (old_ ? old_->leaves.size() / 8 : 0));
    keys.reserve(insts.capacity());
    for (const LeafData& l : next_.leaves) {
        LeafInst inst;
        const LeafData* was = nullptr;
        if (old_)
            if (const auto it = old_->leafIndex.find(l.seed); it != old_->leafIndex.end())
                if (it->second >= 0 && it->second < std::ssize(old_->leaves))
                    was = &old_->leaves[size_t(it->second)];
        if (!old_) {
            inst.p = f4(l.p.x, l.p.y, l.p.x, l.p.y);
            inst.ang = f4(l.angle, l.angle, l.size, l.size);
            inst.c0 = inst.c1 = colour(l);
        } else if (was) {
            inst.p = f4(was->p.x, was->p.y, l.p.x, l.p.y);
            inst.ang = f4(was->angle, was->angle + wrapAngle(l.angle - was->angle), was->size, l.size);
            inst.c0 = colour(*was);
            inst.c1 = colour(l);
            scene.maxMove = std::max({scene.maxMove, distance(was->p, l.p), std::abs(l.size - was->size)});
        } else {
            // On an older node the leaf grows in place from size 0; on a new node it also travels
            // out from the anchor, as the new wood does.
            const Point from = aliveBefore(l.nid) ? l.p : anchor(l.nid);
            inst.p = f4(from.x, from.y, l.p.x, l.p.y);
            inst.ang = f4(l.angle, l.angle, 0, l.size);
            inst.c0 = inst.c1 = colour(l);
            scene.maxMove = std::max({scene.maxMove, l.size, distance(from, l.p)});
        }
        // The last two values are a pair like the opacities of the wood: 1 and 1 here, 1 and 0 for
        // the vanished leaves below.
        inst.tilt = f4(was ? was->tilt : l.tilt, l.tilt, 1, 1);
        inst.fall = fall(l, was ? was->edge : l.edge, l.edge);
        keys.push_back({l.nid, l.seed, insts.size()});
        insts.push_back(inst);
    }
    if (old_)
        for (const LeafData& l : old_->leaves) {
            if (next_.leafIndex.count(l.seed)) continue;
            LeafInst inst;
            inst.p = f4(l.p.x, l.p.y, l.p.x, l.p.y);
            inst.ang = f4(l.angle, l.angle, l.size, l.size);
            inst.tilt = f4(l.tilt, l.tilt, 1, 0);
            inst.c0 = inst.c1 = colour(l);
            inst.fall = fall(l, l.edge, l.edge);
            keys.push_back({l.nid, l.seed, insts.size()});
            insts.push_back(inst);
        }
    // Sorting by node and seed puts vanished leaves among the others of their node instead of at
    // the end of the list. Only the small keys are moved, not the instances.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.nid != b.nid) return a.nid < b.nid;
        if (a.seed != b.seed) return a.seed < b.seed;
        return a.index < b.index;
    });
    scene.leaves.reserve(keys.size());
    for (const Key& k : keys) scene.leaves.push_back(insts[k.index]);
}

SceneData Builder::build() {
    SceneData scene;
    scene.bounds = next_.bounds;
    scene.maxMove = 0;
    // Room for every instance at most, so that the list is not moved while it grows.
    size_t most = next_.stubs.size() + next_.budOrder.size();
    for (const AxisSamples& a : next_.axes) most += a.pts.size();
    if (old_) {
        most += old_->budOrder.size();
        for (const AxisSamples& a : old_->axes)
            if (!next_.axisIndex.count(a.id)) most += a.pts.size();
    }
    scene.wood.reserve(most);
    if (old_) vanishingWood(scene);

    for (const auto& [key, s] : next_.stubs)
        if (s.after) stubsAfter_[*s.after].push_back({key, &s});
    for (const AxisSamples& axis : next_.axes) wood(scene, axis);

    if (old_)
        for (int64_t key : old_->budOrder) {
            // A bud that is still there is handled further down; one that is gone keeps its old
            // shape and fades out.
            if (next_.buds.count(key)) continue;
            if (const auto it = old_->buds.find(key); it != old_->buds.end())
                scene.wood.push_back(bud(it->second, it->second, 1, 0));
        }
    // Stubs that follow no axis, or one missing from the new state. The others were added by
    // wood(), so axisIndex must hold exactly the ids in next_.axes, or a stub is lost or added
    // twice.
    for (const auto& [key, s] : next_.stubs)
        if (!s.after || !next_.axisIndex.count(*s.after)) scene.wood.push_back(stub(key, s));
    for (int64_t key : next_.budOrder) {
        const auto it = next_.buds.find(key);
        if (it == next_.buds.end()) continue;
        const BudData& b = it->second;
        if (!old_) {
            scene.wood.push_back(bud(b, b, 1, 1));
        } else if (const auto was = old_->buds.find(key); was != old_->buds.end()) {
            scene.wood.push_back(bud(was->second, b, 1, 1));
        } else if (aliveBefore(b.nid)) {
            // The node was there already, so the bud fades in where it sits; on a new node it is
            // opaque from the start and grows out of the anchor instead.
            scene.wood.push_back(bud(b, b, 0, 1));
        } else {
            BudData seed = b;
            seed.p = anchor(b.nid);
            // A length of 0.01 rather than 0 leaves the tiny bud with a direction.
            seed.len = 0.01;
            seed.wid = 0.01;
            scene.wood.push_back(bud(seed, b, 1, 1));
        }
    }

    leaves(scene);
    // Runs last, when the wood and the sorted leaves are complete.
    markChanges(scene);
    return scene;
}

}  // namespace

// Each call has its own builder, so remembered anchors cannot reach another pair of states. `old`
// may be null, `next` is required.
SceneData buildScene(const DrawState* old, const DrawState& next) {
    return Builder(old, next).build();
}

}  // namespace verdany
