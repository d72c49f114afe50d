/*
 * Turns the node list of a growth model into smooth polylines with a width at each sample, ready
 * to be drawn back to front. An axis starts at a node that does not continue its parent; its chain
 * of nodes becomes raw points, which a Catmull-Rom curve then samples. Widths are settled next,
 * and later steps read the results of earlier ones: joint flare, tip taper, width band, junction
 * piece. A lateral finds its parent's axis through a shared table filled as the list is walked, so
 * depth and junction links exist just for parents already built. Sorting comes last, once the
 * depths are known.
 */
#include "render/axis_samples.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "core/growth_model.h"
#include "core/smoothstep.h"
#include "render/drawn_model.h"
#include "render/shown_volume.h"

namespace verdany {

namespace {

constexpr double pi = std::numbers::pi;

// No segment of a plant is anywhere near this many samples long; the cap keeps a damaged model (a
// coordinate that is huge or not a number) from converting out of range or allocating without end.
constexpr double kMaxSegmentSamples = 4096;

double distance(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

double direction(Point from, Point to) {
    return std::atan2(to.y - from.y, to.x - from.x);
}

// The number of samples grows with length times turn, but they stay at least about 1.5 apart. A
// length of 30 turning by 0.5 radians gives floor(12.5) + 1 = 13, below the bound of 20; a
// straight segment gives 1.
int64_t sampleCount(double len, double turn) {
    double bend = std::floor(len * turn / 1.2) + 1;
    double most = std::max(std::floor(len / 1.5), 1.0);
    double c = std::min(bend, most);
    // Written as a negation so that a count that is not a number also becomes 1.
    if (!(c >= 1)) c = 1;
    return static_cast<int64_t>(std::min(c, kMaxSegmentSamples));
}

// The uniform Catmull-Rom curve through p1 (f = 0) and p2 (f = 1).
Point catmullRom(Point p0, Point p1, Point p2, Point p3, double f) {
    const double f2 = f * f;
    const double f3 = f2 * f;
    auto lane = [&](double a, double b, double c, double d) {
        return 0.5 * (2 * b + (c - a) * f + (2 * a - 5 * b + 4 * c - d) * f2 + (-a + 3 * b - 3 * c + d) * f3);
    };
    return {lane(p0.x, p1.x, p2.x, p3.x), lane(p0.y, p1.y, p2.y, p3.y)};
}

int64_t bandOf(const std::vector<double>& w) {
    if (w.empty()) return 0;
    const double most = *std::max_element(w.begin(), w.end());
    if (most < 2) return 0;
    if (most < 4) return 1;
    if (most < 8) return 2;
    return 3;
}

// The width of a rosette leaf along its axis: the width of the segment under each sample, narrowing over
// the last third of the leaf to a point, as the leaf is drawn in depth. A cut leaf keeps its width.
template <class WidthOf>
void strapWidths(AxisSamples& axis, bool cut, const WidthOf& widthOf) {
    const double total = axis.arc.empty() ? 0 : axis.arc.back();
    for (size_t j = 0; j < axis.w.size(); ++j) {
        double w = widthOf(axis.nid[j]);
        const double s = total > 0 ? axis.arc[j] / total : 0;
        // The factor is 1 at two thirds, so the width has no step there; at 5/6 of the length it
        // is 0.5^0.75, about 0.59, and at the tip 0.
        if (!cut && s >= 2.0 / 3) w *= std::pow(std::max((1 - s) * 3, 0.0), 0.75);
        axis.w[j] = w;
    }
}

// One axis on its way to the drawing order.
struct Built {
    AxisSamples axis;
    int64_t order = 0;
    double depth = 0;
    std::vector<AxisSamples> junctions;  // of the laterals that start on this axis, in list order
};

}  // namespace

AxisSamples::Sample AxisSamples::at(double s) const {
    const size_t n = std::min({pts.size(), w.size(), arc.size()});
    if (n == 0) return {};
    auto sample = [&](size_t i) { return Sample{pts[i], w[i], i < ex.size() ? ex[i] : 0.0}; };
    const size_t k = n - 1;
    // The negated test also sends an `s` that is not a number to the first sample.
    if (!(s > arc[0])) return sample(0);
    if (s >= arc[k]) return sample(k);
    size_t lo = 0;
    size_t hi = k;
    // Keeps arc[lo] <= s < arc[hi]. Where several samples share one arc length, `lo` ends on the
    // last of them.
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (s >= arc[mid])
            lo = mid;
        else
            hi = mid;
    }
    const double t = (s - arc[lo]) / std::max(arc[hi] - arc[lo], 1e-6);
    const Sample a = sample(lo);
    const Sample b = sample(hi);
    return {{a.point.x + (b.point.x - a.point.x) * t, a.point.y + (b.point.y - a.point.y) * t},
            a.width + (b.width - a.width) * t,
            a.exposure + (b.exposure - a.exposure) * t};
}

void taperTip(std::vector<double>& w, const std::vector<double>& arc) {
    if (w.empty() || arc.empty()) return;
    const double total = arc.back();
    if (!(total > 0)) return;
    // The tip width is read before the loop changes it. With a total of 40 and a tip width of 1,
    // the taper is 8 long: a sample 4 before the end keeps 0.3 + 0.7 x 0.5 = 0.65 of its width.
    // Short axes taper over half their length at most.
    const double taper = std::min(total / 2, std::max(8 * w.back(), 6.0));
    const size_t n = std::min(w.size(), arc.size());
    for (size_t j = 0; j < n; ++j) {
        const double left = total - arc[j];
        if (left < taper) w[j] *= 0.3 + 0.7 * left / taper;
    }
}

std::vector<AxisSamples> woodAxes(const GrowthModel& model, const std::vector<double>& widths,
                                  const std::optional<Rect>& screen) {
    const std::optional<ShownVolume> shown =
        screen ? std::optional(ShownVolume::around(*screen, model.base)) : std::nullopt;
    const auto& nodes = model.nodes;
    const int64_t count = std::ssize(nodes);
    const bool solid = model.solid();
    auto valid = [&](std::optional<int64_t> i) { return i && *i >= 0 && *i < count; };
    auto node = [&](int64_t i) -> const Node& { return nodes[size_t(i)]; };
    // Nodes past the end of `widths` fall back to the width stored in the model.
    auto drawn = [&](int64_t i) { return i < std::ssize(widths) ? widths[size_t(i)] : node(i).width; };

    std::vector<Built> built;
    // Also marks nodes as taken: the chain walk below stops at a node that already has an axis, so
    // none is walked twice.
    std::vector<int64_t> axisOf(nodes.size(), -1);  // position in `built` of the axis holding each node

    std::unordered_map<int64_t, int64_t> indexOf;  // list position of the segments of rosette leaves
    std::vector<Point> raw;  // the raw samples of one axis, kept from axis to axis for their room
    std::vector<double> rawW;
    std::vector<int64_t> rawID;
    for (int64_t i = 0; i < count; ++i) {
        const Node& n = node(i);
        if (n.removed) continue;
        const int64_t p = valid(n.parent) ? *n.parent : -1;
        const bool lateral = p >= 0;
        if (lateral && node(p).axisChild == i) continue;

        raw.clear();
        rawW.clear();
        rawID.clear();
        std::optional<double> facing;
        if (!lateral) {
            raw = {n.start};
            rawW = {n.width};
            rawID = {n.id};
        } else {
            const Node& pn = node(p);
            const double m = std::min(pn.width, n.width);
            // A lateral begins in the middle of its parent internode, so that its curve grows out
            // of the parent's inside, and no wider there than the thinner of the two.
            raw = {{(pn.start.x + pn.pos.x) / 2, (pn.start.y + pn.pos.y) / 2}, n.start};
            rawW = {m, m};
            rawID = {n.id, n.id};
            if (solid) {
                const Vec3 along{pn.pos.x - pn.start.x, pn.pos.y - pn.start.y,
                                 pn.z.value_or(0) - pn.z0.value_or(0)};
                const Vec3 v{n.pos.x - n.start.x, n.pos.y - n.start.y, n.z.value_or(0) - n.z0.value_or(0)};
                const double e = std::max(along.length(), 1e-6);
                // The part of the lateral's direction at right angles to the parent. Its share of
                // z tells how far the lateral points out of the drawing plane.
                const Vec3 across = v - along * (v.dot(along) / e / e);
                const double len = across.length();
                if (len > 1e-6) {
                    // 1 while the z share is at most 0.25, falling to 0 at 0.6. `facing` stays
                    // empty for a lateral that runs along its parent, and that counts as 1 further
                    // down.
                    const double c = 1 - smoothstep((std::abs(across.z) / len - 0.25) / 0.35);
                    const double r = drawn(p) * 0.5;
                    // The point where the lateral leaves the parent's surface, projected onto the
                    // plane. The more it points along z, the nearer this lies to the lateral's own
                    // start.
                    const Point q{n.start.x + across.x / len * r, n.start.y + across.y / len * r};
                    if (c < 0.02) {
                        raw = {q};
                        rawW = {m};
                        rawID = {n.id};
                    } else {
                        for (Point& pt : raw)
                            pt = {pt.x + (1 - c) * (q.x - pt.x), pt.y + (1 - c) * (q.y - pt.y)};
                    }
                    facing = c;
                }
            }
        }

        const auto here = static_cast<int64_t>(built.size());
        int64_t last = i;
        double depthSum = 0;
        int64_t chain = 0;
        // The step bound and the axisOf test both end the walk if the child links form a loop.
        for (int64_t at = i, steps = 0; steps < count; ++steps) {
            const Node& c = node(at);
            raw.push_back(c.pos);
            rawW.push_back(drawn(at));
            rawID.push_back(c.id);
            axisOf[size_t(at)] = here;
            if (n.yuccaLeaf) indexOf[c.id] = at;
            depthSum += c.z.value_or(0);
            ++chain;
            last = at;
            if (!valid(c.axisChild) || node(*c.axisChild).removed || axisOf[size_t(*c.axisChild)] >= 0) break;
            at = *c.axisChild;
        }

        AxisSamples axis;
        axis.id = n.id;
        axis.pts = {raw[0]};
        axis.w = {rawW[0]};
        axis.nid = {rawID[0]};
        const size_t k = raw.size() - 1;
        for (size_t s = 0; s < k; ++s) {
            // At both ends of the axis the missing neighbour is replaced by the end point itself.
            const Point p0 = raw[s == 0 ? 0 : s - 1];
            const Point p1 = raw[s];
            const Point p2 = raw[s + 1];
            const Point p3 = raw[std::min(s + 2, k)];
            // The angle between the curve's tangents at p1 and p2, folded so that 350 degrees
            // counts as 10.
            double turn = std::abs(direction(p1, p3) - direction(p0, p2));
            if (turn > pi) turn = 2 * pi - turn;
            // Only the stretch that can be seen is sampled finely; the rest goes straight to it.
            auto [f0, f1] = shown ? shown->span({p1.x, p1.y, 0}, {p2.x, p2.y, 0}) : std::pair(0.0, 1.0);
            // Measured on the stretch itself: the whole length of a segment far off may be no number.
            double seen = std::hypot((p2.x - p1.x) * (f1 - f0), (p2.y - p1.y) * (f1 - f0));
            if (!std::isfinite(seen)) seen = 0;
            const int64_t samples = sampleCount(seen, turn);
            // Must follow the count: an empty span has a seen length of 0 and so one sample, which
            // now goes straight to p2. Reset earlier, the unseen segment would be sampled finely.
            if (!(f0 < f1)) std::tie(f0, f1) = std::pair(0.0, 1.0);
            auto sample = [&](double f, bool last) {
                // The last sample takes p2 itself, so rounding in the curve cannot shift the
                // node's position.
                axis.pts.push_back(last ? p2 : catmullRom(p0, p1, p2, p3, f));
                axis.w.push_back(rawW[s] + (rawW[s + 1] - rawW[s]) * f);
                axis.nid.push_back(rawID[s + 1]);
            };
            if (f0 > 0) sample(f0, false);
            for (int64_t j = 1; j <= samples; ++j)
                sample(f0 + (f1 - f0) * double(j) / double(samples), j == samples && f1 == 1);
            if (f1 < 1) sample(1, true);
        }
        axis.arc.assign(axis.pts.size(), 0.0);
        for (size_t j = 1; j < axis.pts.size(); ++j)
            axis.arc[j] = axis.arc[j - 1] + distance(axis.pts[j - 1], axis.pts[j]);

        if (n.yuccaLeaf) {
            const bool cut = node(last).stub || (node(last).yuccaLeaf && node(last).yuccaLeaf->cutLength);
            strapWidths(axis, cut, [&](int64_t id) {
                const auto at = indexOf.find(id);
                if (at == indexOf.end()) return n.width;
                const Node& segment = node(at->second);
                return segment.yuccaLeaf ? segment.yuccaLeaf->width.value_or(segment.width) : segment.width;
            });
        } else if (lateral) {
            const Node& pn = node(p);
            // Flares the lateral where it leaves the parent. A sample is widened toward the
            // parent's edge, but not beyond the larger of the parent's width and its own, nor
            // beyond a factor falling from 1.7. A width of 2 at the first sample gives a reach of
            // 4.4 and may grow to 3.4 there; at five reaches the gain is under half a percent, so
            // the loop leaves the rest alone.
            const double reach = std::max(2.2 * axis.w[0], 2.5);
            const double radius = drawn(p) * 0.5;
            const Point d{pn.pos.x - pn.start.x, pn.pos.y - pn.start.y};
            const double dl = std::max(std::hypot(d.x, d.y), 1e-6);
            for (size_t j = 0; j < axis.pts.size(); ++j) {
                if (!(axis.arc[j] < 5 * reach)) continue;
                const Point off{axis.pts[j].x - axis.pts[0].x, axis.pts[j].y - axis.pts[0].y};
                const double dist = std::abs(d.x * off.y - d.y * off.x) / dl;
                const double wj = axis.w[j];
                axis.w[j] = std::min({std::max(wj, 2 * (radius - dist)), std::max(pn.width, wj),
                                      wj * (1 + 0.7 * std::exp(-axis.arc[j] / reach))});
            }
        }
        // Leaves already have their own narrowing, and a stub or an end at least 2 wide stays
        // blunt. The band follows because it depends on the final widths.
        if (!n.yuccaLeaf && !(drawn(last) >= 2) && !node(last).stub) taperTip(axis.w, axis.arc);
        axis.band = bandOf(axis.w);

        Built b;
        b.order = n.order;
        if (solid) {
            b.depth = depthSum / double(chain);
            // A lateral lying mostly in the plane is placed just behind its parent, whatever its
            // own mean z, so that the parent covers its root and the junction piece then covers
            // the joint.
            if (lateral && (!facing || *facing > 0.5) && axisOf[size_t(p)] >= 0 && axisOf[size_t(p)] != here)
                b.depth = built[size_t(axisOf[size_t(p)])].depth - 0.001;
            // A depth that is not a number would break the strict ordering the sort relies on.
            if (!std::isfinite(b.depth)) b.depth = 0;
        }

        if (lateral) {
            const double strength = facing.value_or(1);
            const int64_t owner = axisOf[size_t(p)];
            if (strength >= 0.02 && owner >= 0 && owner != here) {
                const Node& pn = node(p);
                const double limit = 6 * drawn(p);
                size_t end = axis.pts.size();
                // Keeps the samples within the limit plus the first one past it. With a limit of
                // 18, arc lengths 0, 10, 17, 21, 30 give four samples.
                for (size_t j = 0; j < axis.arc.size(); ++j)
                    if (axis.arc[j] > limit) {
                        end = j + 1;
                        break;
                    }
                AxisSamples junction;
                junction.id = ~n.id;
                junction.pts.assign(axis.pts.begin(), axis.pts.begin() + std::ptrdiff_t(end));
                junction.w.assign(axis.w.begin(), axis.w.begin() + std::ptrdiff_t(end));
                junction.arc.assign(axis.arc.begin(), axis.arc.begin() + std::ptrdiff_t(end));
                junction.nid.assign(axis.nid.begin(), axis.nid.begin() + std::ptrdiff_t(end));
                junction.band = axis.band;
                junction.collar =
                    Collar{axis.pts[0], direction(pn.start, pn.pos), collarScale * drawn(p) * 0.5, strength};
                // The pieces are copies, taken before the axis is moved into `built` below.
                built[size_t(owner)].junctions.push_back(std::move(junction));
            }
        }
        b.axis = std::move(axis);
        built.push_back(std::move(b));
    }

    std::vector<size_t> order(built.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Built& x = built[a];
        const Built& y = built[b];
        if (solid && x.depth != y.depth) return x.depth > y.depth;
        return x.order < y.order;
    });
    // After the reversal the smallest depth comes first in a solid plant, then the highest
    // `order`; equal axes end up in reverse list order.
    std::reverse(order.begin(), order.end());

    std::vector<AxisSamples> out;
    out.reserve(built.size() * 2);
    // Junction pieces directly follow their owner, so they paint over it but under the axes drawn
    // later.
    for (size_t i : order) {
        out.push_back(std::move(built[i].axis));
        for (AxisSamples& j : built[i].junctions) out.push_back(std::move(j));
    }
    return out;
}

}  // namespace verdany
