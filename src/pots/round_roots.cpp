/*
 * Grows the roots of a worn pot as lines in space around its axis. Paths on the wall are planned
 * as arc length, height and lift, then wrapped around the pot by RootBuild; roots over the rim and
 * over the ground are set out by angle and radius. Wall roots come first and ground roots after
 * them, and both pass through one function that cuts each line to its growth and gives it its
 * widths. Only the wall roots draw random numbers, so the ground roots come out the same whether
 * or not the wall roots are made.
 */
#include "pots/round_roots.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "pots/polyline.h"
#include "pots/wear_rng.h"

namespace verdany {
namespace {

double distance(const Vec3& a, const Vec3& b) {
    const Vec3 d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

double length3(const std::vector<Vec3>& pts) {
    double total = 0;
    for (size_t i = 1; i < pts.size(); ++i) total += distance(pts[i - 1], pts[i]);
    return total;
}

// A point on the surface of skin coordinates with its lift off the wall.
struct Lifted {
    double s = 0;
    double y = 0;
    double lift = 0;
};

// A cubic curve: p0 at t = 0, p3 at t = 1, drawn towards c1 and c2 in between without generally
// touching them.
double bezier(double p0, double c1, double c2, double p3, double t) {
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p3;
}

QPointF bezier(QPointF p0, QPointF c1, QPointF c2, QPointF p3, double t) {
    return {bezier(p0.x(), c1.x(), c2.x(), p3.x(), t), bezier(p0.y(), c1.y(), c2.y(), p3.y(), t)};
}

// Everything the roots of one pot are made from.
struct RootBuild {
    const PotKind& kind;
    const RoundWear& wear;
    double W = 0;
    double H = 0;
    double Rs = 0;
    double kl = 0;
    WearRNG rng;
    std::vector<Root3D> roots;

    double r(double y) const { return kind.half(y, {0, 0}); }
    // Arc length 0 faces +z. With Rs = 40, s = 62.8 is a quarter turn and lands on +x.
    Vec3 at(double s, double y, double rho) const {
        const double phi = s / Rs;
        return {rho * std::sin(phi), y, rho * std::cos(phi)};
    }
    Vec3 onWall(const Lifted& p) const { return at(p.s, p.y, r(p.y) + p.lift); }
};

// Finishes a root as far as it has grown and appends it: tapering from its start, the highlight on the
// first 85 % of its length.
void add(RootBuild& b, const std::vector<Vec3>& pts, double grow, double rw, bool crack,
         std::optional<Root3D::Start> start) {
    // A root that has just appeared already shows a quarter of its length; at `grow` 1 it shows
    // all of it.
    const std::vector<Vec3> kept = cut3(pts, (0.25 + 0.75 * grow) * length3(pts));
    if (kept.size() < 2) return;
    std::vector<double> along(kept.size(), 0);
    for (size_t k = 1; k < kept.size(); ++k) along[k] = along[k - 1] + distance(kept[k - 1], kept[k]);
    // Keeps the division below defined when all points coincide.
    const double L = std::max(along.back(), 1e-6);
    Root3D root{.pts = kept, .rw = rw, .start = start};
    for (const double d : along) {
        // One width per point: a flare that fades away from the start, plus a taper that never
        // falls below 0.25. With rw = 2 a root starts at 0.7 + 1 = 1.7, or at 0.2 + 1 = 1.2 out of
        // a crack, where the flare is smaller.
        root.hw.push_back(rw * (crack ? 0.1 : 0.35) * std::exp(-d / (2 * rw)) +
                          std::max(0.25, 0.5 * rw * std::sqrt(1 - d / L)));
        // The distances never decrease, so this count marks an unbroken run of points from the
        // start.
        if (d <= 0.85 * L) ++root.lit;
    }
    b.roots.push_back(std::move(root));
}

// The first stretch of a root leaving a crack at the fraction `at` of its length: out of the wall
// towards `side` and bending down, lifting off the wall as it goes.
std::optional<std::vector<Lifted>> emerge(const Polyline& pts, double at, double side, double arch,
                                          double rw) {
    const Polyline part = cut(pts, at * length(pts));
    if (part.size() < 2) return std::nullopt;
    const QPointF E = part.back();
    const QPointF P = part[part.size() - 2];
    // The direction in which the crack runs where the root leaves it; the floor covers two equal
    // points.
    const QPointF d = (E - P) / std::max(std::hypot(E.x() - P.x(), E.y() - P.y()), 1e-6);
    // Picks the one of the two normals that points to `side`. For a crack running straight down
    // and side = 1 the product is -1, sigma is 1 and the offset is (arch, 0).
    const double sigma = d.y() * side > 0 ? -1 : 1;
    const QPointF o = sigma * arch * QPointF(-d.y(), d.x());
    std::vector<Lifted> out;
    for (int i = 0; i <= 8; ++i) {
        const double A = i / 8.0;
        const QPointF q =
            bezier(E, E + 0.9 * o + QPointF(0, 0.45 * arch), E + 1.7 * o + QPointF(0, 0.35 * arch),
                   E + 2.1 * o + QPointF(0, -0.15 * arch), A);
        // The lift starts at 0 on the wall, swells midway and ends at 0.45 * rw. Callers go on
        // with that same lift, so the root has no step there.
        out.push_back({q.x(), q.y(), 0.45 * rw * std::sqrt(A) + 0.3 * arch * std::sin(A * M_PI)});
    }
    return out;
}

// The nine values every wall root draws, whether it shows or not.
struct WallDraws {
    // The progress at which the root appears.
    double th = 0;
    double side = 1;
    double drop = 0;
    double phase = 0;
    double wob = 0;
    double pick = 0;
    double arch = 0;
    double r0 = 0;
    double jit = 0;
};

WallDraws drawWall(RootBuild& b, int i, int n) {
    WallDraws d;
    // Thresholds rise with the index, so roots appear roughly one after another: with n = 8 the
    // first comes near 0.45 and the last near 0.84.
    d.th = 0.45 + 0.45 * i / n + b.rng.r(-0.04, 0.04);
    d.side = b.rng.next() < 0.5 ? -1 : 1;
    d.drop = b.H * b.rng.r(0.35, 0.75);
    d.phase = b.rng.r(0, 6.3);
    d.wob = std::min(b.W / 100, 1.0) * b.rng.r(1, 2.5);
    d.pick = b.rng.r(0, 1);
    d.arch = b.rng.r(3, 6);
    d.r0 = b.W * b.rng.r(0.15, 0.4);
    d.jit = b.rng.r(-0.25, 0.25);
    return d;
}

void archingRoot(RootBuild& b, const WallDraws& d, int i, double ae, double g, double w, double lift) {
    // Successive roots stand about 137.5 degrees apart, which spreads them round the pot however
    // many have appeared.
    const double theta = ae + 2.39996 * i + d.jit;
    const double topRadius = b.kind.rimless() ? b.W / 2 + 38 / (b.H - 8) : b.W / 2 + 4;
    const double top = lift + topRadius;
    const double a = 2 - 2 * w;
    const double h = b.wear.k * d.arch + 2;
    std::vector<Vec3> pts;
    for (int j = 0; j <= 10; ++j) {
        const double t = j / 10.0;
        // The distance runs from inside the pot out to just past the rim while the height rises to
        // an arch and comes back to 1, where the descent below takes over.
        const double dist = bezier(d.r0, d.r0, top - 2, top, t);
        const double height = bezier(a, h, h, 1, t);
        pts.push_back({dist * std::sin(theta), height, dist * std::cos(theta)});
    }
    double v = 1;
    for (int l = 0; l < 12; ++l) {
        // Twelve equal steps make up the full drop, stopping 1 above the foot.
        v = std::max(1 - b.H, v - d.drop / 12);
        const double rho = lift + b.r(v);
        // Dividing by the radius turns the sideways wobble from a length into an angle, so it
        // looks equally wide at every height.
        const double phi = theta + d.wob * std::sin(d.phase + 0.9 * (l + 1)) / rho;
        pts.push_back({rho * std::sin(phi), v, rho * std::cos(phi)});
    }
    add(b, pts, g, w, false, std::nullopt);
}

void crackRoot(RootBuild& b, const WallDraws& d, double g, double w, double lift) {
    std::vector<const RoundCrack*> candidates;
    // Only cracks that have opened far enough can let a root out; with none, this root is left
    // out.
    for (const RoundCrack& line : b.wear.lines)
        if (line.grow > 0.3) candidates.push_back(&line);
    if (candidates.empty()) return;
    const auto count = static_cast<int>(candidates.size());
    // The remainder keeps the index valid should `pick` be exactly 1: with 5 candidates, 5 becomes
    // 0.
    const RoundCrack& line = *candidates[static_cast<size_t>(static_cast<int>(d.pick * count) % count)];
    std::optional<std::vector<Lifted>> e = emerge(line.pts, 0.5, d.side, b.wear.k * (0.4 * d.arch + 2), w);
    if (!e) return;
    Lifted p = e->back();
    for (int j = 1; j <= 8; ++j) {
        p.y = std::max(1 - b.H, p.y - d.drop / 10);
        // A steady drift of half a unit per step, 4 in all, keeps the root moving away from its
        // crack while it wobbles.
        p.s += d.side / 2 + (d.wob / 2) * std::sin(d.phase + 1.1 * j);
        e->push_back({p.s, p.y, lift});
    }
    std::vector<Vec3> pts;
    for (const Lifted& q : *e) pts.push_back(b.onWall(q));
    const Lifted& first = e->front();
    add(b, pts, g, w, true, Root3D::Start{b.at(first.s, first.y, b.r(first.y)), 1.4 * w});
}

void wallRoots(RootBuild& b, int64_t seed) {
    const int arching = b.W < 70 ? 3 : b.W < 110 ? 4 : 6;
    const int fromCracks = b.W < 70 ? 2 : b.W < 110 ? 4 : 6;
    const int n = arching + fromCracks;
    const double ae = (seed % 2 == 0 ? 1.2 : -1.2) + b.rng.r(-0.3, 0.3);
    for (int i = 0; i < n; ++i) {
        // Drawn before the test below, so a root that is still hidden uses up its share of the
        // stream and the others keep their shape as the wear goes on.
        const WallDraws d = drawWall(b, i, n);
        if (b.wear.u < d.th) continue;
        // Full growth is reached 0.3 after the threshold: with u = 0.7 and th = 0.55, g is 0.5 and
        // the width 1.2 * kl.
        const double g = std::clamp((b.wear.u - d.th) / 0.3, 0.0, 1.0);
        const double w = b.kl * (0.8 + 0.8 * g);
        const double lift = 0.45 * w;
        if (i < arching) {
            archingRoot(b, d, i, ae, g, w, lift);
        } else {
            crackRoot(b, d, g, w, lift);
        }
    }
}

void groundRoots(RootBuild& b, int64_t seed) {
    const RoundWear& wear = b.wear;
    // Left, right and back; the seed's parity decides which way the back root turns.
    const double sides[3] = {-1, 1, seed % 2 != 0 ? 1.0 : -1.0};
    const double ground = 2.5 * wear.k - b.H;
    for (size_t i = 0; i < 3; ++i) {
        // A slot is empty while its crack is hidden. Cracks open 0.1 before these starts, so a
        // root never comes before its crack.
        if (i >= wear.base.size() || !wear.base[i] || wear.u < wear.baseStarts[i]) continue;
        const double side = sides[i];
        const bool last = i == 2;
        const double g = std::clamp((wear.u - wear.baseStarts[i]) / 0.3, 0.0, 1.0);
        // The side named by wideLeft gets the long reach: for W = 80 that is 20, against 13.3 on
        // the other side and 8.9 at the back.
        const double reach = last ? b.W / 9 : (side < 0) != wear.wideLeft ? b.W / 6 : b.W / 4;
        const double w = b.kl * (last ? 0.7 : 0.8) * (g + 1);
        const double lift = 0.45 * w;
        std::optional<std::vector<Lifted>> e = emerge(wear.base[i]->pts, 0.4, side, 2.6 * wear.k, w);
        if (!e) continue;
        Lifted p = e->back();
        // Down the wall in steps until the ground is met; the maximum makes the last step land on
        // it exactly. This ends because k is above 0.
        while (p.y > ground + 0.5) {
            p.y = std::max(ground, p.y - 1.5 * wear.k);
            p.s += 0.6 * wear.k * side;
            e->push_back({p.s, p.y, lift});
        }
        std::vector<Vec3> pts;
        for (const Lifted& q : *e) pts.push_back(b.onWall(q));
        const double rho0 = lift + b.r(p.y);
        // Measured from where the root meets the ground, so that its tip ends `reach` beyond W / 2
        // + 4 however narrow the foot is.
        const double V = (b.W / 2 + 4) + reach - rho0;
        const double wave = wear.baseWave[i];
        for (int q = 1; q <= 14; ++q) {
            const double t = q / 14.0;
            const double f = last ? 8 : 6;
            // The sway, the fan and the height wave all vanish at t = 0, so the ground stretch
            // joins the wall stretch smoothly.
            const double Z = last ? t * side * -0.32 * std::sin(wave + 1.3 * M_PI * t) : 0;
            const double phi = p.s / b.Rs + side * (last ? 0.25 : 0.45) * t + Z;
            const double rho = rho0 + V * t;
            const double height = ground - t * wear.k * (last ? 1.3 : 0.9) * std::sin(wave + f * t);
            pts.push_back({rho * std::sin(phi), height, rho * std::cos(phi)});
        }
        const Lifted& first = e->front();
        add(b, pts, g, w, true, Root3D::Start{b.at(first.s, first.y, b.r(first.y)), 1.4 * w});
    }
}

}  // namespace

std::vector<Vec3> cut3(const std::vector<Vec3>& pts, double len) {
    if (pts.empty()) return {};
    std::vector<Vec3> out{pts.front()};
    double remaining = len;
    for (size_t i = 1; i < pts.size(); ++i) {
        const double segment = distance(pts[i - 1], pts[i]);
        // Whole segments are used up first, then the cut is placed within the next. For segments
        // of 3 and 4 and a length of 5, the line ends halfway along the second.
        if (remaining > segment) {
            out.push_back(pts[i]);
            remaining -= segment;
            continue;
        }
        // The floor guards against a segment between two equal points.
        out.push_back(pts[i - 1] + (pts[i] - pts[i - 1]) * (remaining / std::max(segment, 1e-6)));
        return out;
    }
    return out;
}

std::vector<Root3D> roundRoots(const PotKind& kind, const RoundWear& wear, int64_t seed, double Rs,
                               bool onlyBase) {
    // Without progress or cracks there is nothing for a root to come out of.
    if (wear.u <= 0 && wear.lines.empty()) return {};
    RootBuild b{.kind = kind,
                .wear = wear,
                .W = kind.width,
                .H = kind.height,
                .Rs = Rs,
                .kl = wear.k * wear.late,
                .rng = WearRNG(wearSeed(seed, 4421, kind.width))};
    if (!onlyBase) wallRoots(b, seed);
    groundRoots(b, seed);
    return std::move(b.roots);
}

}  // namespace verdany
