#pragma once

#include <type_traits>

#include "core/bloom.h"
#include "core/bud.h"
#include "core/care.h"
#include "core/growth_event.h"
#include "core/growth_model.h"
#include "core/ivy.h"
#include "core/node.h"
#include "core/rosette.h"
#include "core/species.h"
#include "core/split_mix64.h"

// The stored JSON form of a growth model (`GrowthModel::encode`) as one list of members per record,
// in the ascending byte order of their keys, which is the order the JSON writer puts them in. The
// writers, readers and comparisons that work on the structs themselves all walk these lists, so that
// the form is spelled out once beside `encode` and `decode`.
//
// `Stored<T>::members(v, x...)` calls `v(key, x.member...)` for every stored member of one or more
// records `x` of type T (two for a comparison), and `v.unlessZero(key, ...)` for a real member that
// the form leaves out when it is zero. A member is a real, an integer, a boolean, a string, a point, a
// vector, an enumeration stored as its integer, an optional (left out when absent), a list of any of
// these, the node list or a record of its own.
namespace verdany {

template <class T>
struct Stored;

template <class T>
concept StoredRecord = Stored<std::remove_const_t<T>>::record;

template <>
struct Stored<Bud> {
    static constexpr bool record = true;
    template <class V, class... B>
    static void members(V& v, B&... b) {
        v("angle", b.angle...);
        v("born", b.born...);
        v("dead", b.dead...);
        v("force", b.force...);
        v("heading", b.heading...);
        v("light", b.light...);
        v("optimal", b.optimal...);
        v("serial", b.serial...);
        v("vigor", b.vigor...);
        v("woken", b.woken...);
    }
};

template <>
struct Stored<IvyNode> {
    static constexpr bool record = true;
    template <class V, class... I>
    static void members(V& v, I&... i) {
        v("away", i.away...);
        v("count", i.count...);
        v("dirX", i.dirX...);
        v("free", i.free...);
        v("limit", i.limit...);
        v("mode", i.mode...);
        v("on", i.on...);
        v("skip", i.skip...);
        v("wall", i.wall...);
    }
};

template <>
struct Stored<YuccaLeaf> {
    static constexpr bool record = true;
    template <class V, class... L>
    static void members(V& v, L&... l) {
        v("azimuth", l.azimuth...);
        v("born", l.born...);
        v("cutLength", l.cutLength...);
        v("died", l.died...);
        v("k", l.k...);
        v("lag", l.lag...);
        v("length", l.length...);
        v("width", l.width...);
    }
};

template <>
struct Stored<YuccaRing> {
    static constexpr bool record = true;
    template <class V, class... R>
    static void members(V& v, R&... r) {
        v("fused", r.fused...);
        v("gone", r.gone...);
        v("width", r.width...);
    }
};

template <>
struct Stored<Node> {
    static constexpr bool record = true;
    template <class V, class... N>
    static void members(V& v, N&... n) {
        v("axisAngle", n.axisAngle...);
        v("axisChild", n.axisChild...);
        v("axisHeading", n.axisHeading...);
        v("axisIndex", n.axisIndex...);
        v("born", n.born...);
        v("buds", n.buds...);
        v("crowded", n.crowded...);
        v("dir", n.dir...);
        v("heading", n.heading...);
        v("id", n.id...);
        v("ivy", n.ivy...);
        v("laterals", n.laterals...);
        v("leafUntil", n.leafUntil...);
        v("order", n.order...);
        v("outer", n.outer...);
        v("parent", n.parent...);
        v("pos", n.pos...);
        v("removed", n.removed...);
        v("span", n.span...);
        v("sprout", n.sprout...);
        v("spurUntil", n.spurUntil...);
        v("start", n.start...);
        v("starving", n.starving...);
        v("stub", n.stub...);
        v("tip", n.tip...);
        v("width", n.width...);
        v("yuccaLeaf", n.yuccaLeaf...);
        v("yuccaRing", n.yuccaRing...);
        v("z", n.z...);
        v("z0", n.z0...);
    }
};

template <>
struct Stored<GrowthEvent> {
    static constexpr bool record = true;
    template <class V, class... E>
    static void members(V& v, E&... e) {
        v("cycle", e.cycle...);
        v("kind", e.kind.rawValue...);
        v("node", e.node...);
        v("value", e.value...);
    }
};

template <>
struct Stored<Care> {
    static constexpr bool record = true;
    template <class V, class... C>
    static void members(V& v, C&... c) {
        v("autoThreshold", c.autoThreshold...);
        v("automatic", c.automatic...);
        v("calmDays", c.calmDays...);
        v("dryDays", c.dryDays...);
        v("nutrients", c.nutrients...);
        v("riseDays", c.riseDays...);
        v("severity", c.severity...);
        v("sinceFall", c.sinceFall...);
        v("starveDays", c.starveDays...);
        v("thirst", c.thirst...);
        v("thirstDays", c.thirstDays...);
        v("water", c.water...);
    }
};

template <>
struct Stored<FallenFlower> {
    static constexpr bool record = true;
    template <class V, class... F>
    static void members(V& v, F&... f) {
        v("cycle", f.cycle...);
        v("node", f.node...);
        v("x", f.x...);
        v("y", f.y...);
    }
};

template <>
struct Stored<BloomState> {
    static constexpr bool record = true;
    template <class V, class... B>
    static void members(V& v, B&... b) {
        v("ended", b.ended...);
        v("fallen", b.fallen...);
        v("leafStart", b.leafStart...);
        v("next", b.next...);
        v("nodes", b.nodes...);
        v("skipped", b.skipped...);
        v("span", b.span...);
        v("start", b.start...);
    }
};

// The generator's state, stored as an object of its own.
template <>
struct Stored<SplitMix64> {
    static constexpr bool record = true;
    template <class V, class... R>
    static void members(V& v, R&... r) {
        v("state", r.state...);
    }
};

// A model names its species by id and name; the rest of the species is the preset's.
template <>
struct Stored<Species> {
    static constexpr bool record = true;
    template <class V, class... S>
    static void members(V& v, S&... s) {
        v("id", s.id...);
        v("name", s.name...);
    }
};

template <>
struct Stored<GrowthModel> {
    static constexpr bool record = true;
    template <class V, class... M>
    static void members(V& v, M&... m) {
        v("base", m.base...);
        v("bloom", m.bloom...);
        v("care", m.care...);
        v("cycle", m.cycle...);
        v("days", m.days...);
        v("dead", m.dead...);
        v("events", m.events...);
        v("nextID", m.nextID...);
        v("nodes", m.nodes...);
        v("paceCredit", m.paceCredit...);
        v("potBroken", m.potBroken...);
        v("potCrackedAt", m.potCrackedAt...);
        v("potless", m.potless...);
        v("rng", m.rng...);
        v("rootReserve", m.rootReserve...);
        v("roots", m.roots...);
        v("scale", m.scale...);
        v("species", m.species...);
        v.unlessZero("viewAngle", m.viewAngle...);
    }
};

}  // namespace verdany
