/*
 * Decides whether the values of a node lie within fixed limits, for a whole node or for one member
 * given with its key. Both ways end in the same set of rule overloads, so they cannot disagree on
 * a value of the same key and type. The type of the value picks the overload, and the key matters
 * only for plain numbers and optional integers. The result is a bare yes or no; nothing is
 * corrected or reported.
 */
#include "core/node_range.h"

#include <cmath>

#include "core/stored_form.h"

namespace verdany {

namespace {

constexpr double kMaxCoordinate = NodeRange::maxCoordinate;
constexpr double kMaxWidth = NodeRange::maxWidth;
constexpr int64_t kMaxCount = NodeRange::maxCount;

// The tests are written with `&` rather than `&&`: every record read from a history goes through them,
// node by node, and tests without branches cost a fraction of a chain of jumps.
#if defined(__clang__)
// Clang takes each such `&` or `|` of two calls for a mistyped `&&` or `||`.
#pragma clang diagnostic ignored "-Wbitwise-instead-of-logical"
#endif
bool finite(double v) {
    return std::isfinite(v);
}
// A NaN or an infinity is never within a finite limit.
bool within(double v, double limit) {
    // The limit itself passes, with either sign.
    return std::fabs(v) <= limit;
}
bool within(Point p, double limit) {
    return within(p.x, limit) & within(p.y, limit);
}
bool within(const Vec3& v, double limit) {
    return within(v.x, limit) & within(v.y, limit) & within(v.z, limit);
}
bool count(int64_t v) {
    // Compared with both ends instead of through an absolute value, which would overflow for the
    // lowest int64_t.
    return (v >= -kMaxCount) & (v <= kMaxCount);
}
template <class T>
bool absent(const std::optional<T>& v) {
    return !v.has_value();
}
bool count(const std::optional<int64_t>& v) {
    // Both sides of | are evaluated, so an absent value needs a harmless one in its place: 0 is in
    // range, and reading an empty optional would be undefined. The absentOr tests below work the
    // same way.
    return absent(v) | count(v.value_or(0));
}
bool absentOrWithin(const std::optional<double>& v, double limit) {
    return absent(v) | within(v.value_or(0), limit);
}
bool absentOrWithin(const std::optional<Point>& v, double limit) {
    return absent(v) | within(v.value_or(Point{}), limit);
}
bool absentOrWithin(const std::optional<Vec3>& v, double limit) {
    return absent(v) | within(v.value_or(Vec3{}), limit);
}
bool absentOrFinite(const std::optional<double>& v) {
    return absent(v) | finite(v.value_or(0));
}

bool budInRange(const Bud& b) {
    // The angle and the light, optimal and vigor values need only be finite; the heading and the
    // force also have a size limit.
    return finite(b.angle) & count(b.born) & finite(b.light) & finite(b.optimal) & finite(b.vigor) &
           absentOrWithin(b.heading, kMaxCoordinate) & count(b.serial) &
           absentOrWithin(b.force, NodeRange::maxForce);
}

bool ivyInRange(const IvyNode& v) {
    return count(v.free) & count(v.count) & absentOrWithin(v.wall, kMaxCoordinate) &
           absentOrWithin(v.on, kMaxCoordinate) & absentOrWithin(v.skip, kMaxCoordinate) & count(v.limit);
}

bool yuccaLeafInRange(const YuccaLeaf& l) {
    // k is tested here from 0 up, because count would let negative numbers through.
    return count(l.born) & (l.k >= 0) & (l.k <= kMaxCount) & finite(l.azimuth) &
           within(l.length, kMaxCoordinate) & absentOrWithin(l.width, kMaxWidth) &
           absentOrWithin(l.cutLength, kMaxCoordinate) & count(l.died) & absentOrFinite(l.lag);
}

bool yuccaRingInRange(const YuccaRing& r) {
    return within(r.width, kMaxWidth) & count(r.gone) & absentOrWithin(r.fused, kMaxCoordinate);
}

// The rule of each member. Inlined wherever it is used, so that the comparisons of literal keys fold
// away in the walk over a whole node.
[[gnu::always_inline]] inline bool rule(std::string_view key, double x) {
    // A NaN fails the first comparison and an infinity the second, so no separate test for finite
    // is needed.
    if (key == "width") return (x >= 0) & (x <= kMaxWidth);
    return finite(x);  // the angles
}

[[gnu::always_inline]] inline bool rule(std::string_view key, int64_t x) {
    // These two start at 0, while other counts may be negative: an order of -1 fails, a born of -1
    // passes.
    if (key == "order" || key == "axisIndex") return (x >= 0) & (x <= kMaxCount);
    if (key == "id") return true;
    return count(x);
}

[[gnu::always_inline]] inline bool rule(std::string_view key, const std::optional<int64_t>& x) {
    // A span that is present must be at least 1, so 0 fails; the 1 used for an absent span keeps
    // both comparisons defined.
    if (key == "span") return absent(x) | ((x.value_or(1) >= 1) & (x.value_or(1) <= kMaxCount));
    // Whether a position fits depends on the node list, which a rule does not see, so every value
    // passes.
    if (key == "parent" || key == "axisChild") return true;
    return count(x);
}

[[gnu::always_inline]] inline bool rule(std::string_view, const std::optional<double>& x) {
    return absentOrWithin(x, kMaxCoordinate);  // the depths
}

[[gnu::always_inline]] inline bool rule(std::string_view, Point x) {
    return within(x, kMaxCoordinate);
}

[[gnu::always_inline]] inline bool rule(std::string_view, const std::optional<Vec3>& x) {
    return absentOrWithin(x, kMaxCoordinate);
}

[[gnu::always_inline]] inline bool rule(std::string_view, const std::optional<Bud>& x) {
    // This has to be || and not |, since the bud may be read only when there is one.
    return !x || budInRange(*x);
}

[[gnu::always_inline]] inline bool rule(std::string_view, const std::vector<Bud>& x) {
    bool in = true;
    // Runs through all buds even after one has failed; an empty list is in range.
    for (const Bud& b : x) in &= budInRange(b);
    return in;
}

// Positions in the node list again, passed unread like parent and axisChild.
[[gnu::always_inline]] inline bool rule(std::string_view, const std::vector<int64_t>&) {
    return true;
}

// Without this overload a bool would convert equally well to double and to int64_t, and the call
// would be ambiguous.
[[gnu::always_inline]] inline bool rule(std::string_view, bool) {
    return true;
}

[[gnu::always_inline]] inline bool rule(std::string_view, const std::optional<bool>&) {
    return true;
}

[[gnu::always_inline]] inline bool rule(std::string_view, const OptionalBox<IvyNode>& x) {
    return !x || ivyInRange(*x);
}

[[gnu::always_inline]] inline bool rule(std::string_view, const OptionalBox<YuccaLeaf>& x) {
    return !x || yuccaLeafInRange(*x);
}

[[gnu::always_inline]] inline bool rule(std::string_view, const OptionalBox<YuccaRing>& x) {
    return !x || yuccaRingInRange(*x);
}

// Walks the stored members of a node with their keys.
struct Members {
    // Starts true and can only turn false, so one failing member decides the node whatever comes
    // after it.
    bool in = true;
    // N counts the literal's closing zero: "width" arrives with N = 6 and becomes a key of 5
    // characters.
    template <size_t N, class T>
    void operator()(const char (&key)[N], const T& x) {
        in &= rule(std::string_view(key, N - 1), x);
    }
};

}  // namespace

bool NodeRange::of(const Node& node) {
    Members members;
    // The walk leaves its verdict in members.in, which is why the visitor is a named object that
    // outlives the call.
    Stored<Node>::members(members, node);
    return members.in;
}

// A key other than width gets the finite test: -1.0 fails as width but passes as dir.
bool NodeRange::member(std::string_view key, double x) {
    return rule(key, x);
}

// The type matters as much as the key: parent given as a plain integer is held to the count limit,
// while as an optional it passes with any value.
bool NodeRange::member(std::string_view key, int64_t x) {
    return rule(key, x);
}

bool NodeRange::member(std::string_view key, const std::optional<int64_t>& x) {
    return rule(key, x);
}

// An absent depth passes, but one that is present and NaN fails.
bool NodeRange::member(std::string_view key, const std::optional<double>& x) {
    return rule(key, x);
}

bool NodeRange::member(std::string_view key, Point x) {
    return rule(key, x);
}

bool NodeRange::member(std::string_view key, const std::optional<Vec3>& x) {
    return rule(key, x);
}

bool NodeRange::member(std::string_view key, const std::optional<Bud>& x) {
    return rule(key, x);
}

// One bud out of range fails the whole list.
bool NodeRange::member(std::string_view key, const std::vector<Bud>& x) {
    return rule(key, x);
}

bool NodeRange::member(std::string_view key, const std::vector<int64_t>& x) {
    return rule(key, x);
}

bool NodeRange::member(std::string_view key, bool x) {
    return rule(key, x);
}

bool NodeRange::member(std::string_view key, const std::optional<bool>& x) {
    return rule(key, x);
}

// For this and the two boxed types below, an absent box passes and a present one has its fields
// tested together.
bool NodeRange::member(std::string_view key, const OptionalBox<IvyNode>& x) {
    return rule(key, x);
}

bool NodeRange::member(std::string_view key, const OptionalBox<YuccaLeaf>& x) {
    return rule(key, x);
}

bool NodeRange::member(std::string_view key, const OptionalBox<YuccaRing>& x) {
    return rule(key, x);
}

}  // namespace verdany
