#include "pots/pot_wear_paths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "pots/polyline.h"
#include "pots/wear_rng.h"

namespace verdany {
namespace {

constexpr double kTiny = 1e-6;

QPointF heading(double angle) {
    return {std::cos(angle), std::sin(angle)};
}

// `samples` + 1 points of the cubic Bezier curve from p0 to p3, at evenly spaced parameters.
Polyline bezier(QPointF p0, QPointF c1, QPointF c2, QPointF p3, int samples) {
    Polyline out;
    out.reserve(static_cast<size_t>(samples) + 1);
    for (int k = 0; k <= samples; ++k) {
        const double t = static_cast<double>(k) / samples;
        const double s = 1 - t;
        out.push_back(s * s * s * p0 + 3 * s * s * t * c1 + 3 * s * t * t * c2 + t * t * t * p3);
    }
    return out;
}

// A crack that shows at this stage, as far as it has grown, and how far that is (0 to 1).
struct VisibleCrack {
    Polyline pts;
    double g = 0;
};

// Everything one wear is built from, and the wear as it grows.
struct WearBuild {
    const PotKind& kind;
    double bx = 0;
    double by = 0;
    double W = 0;
    double H = 0;
    int64_t seed = 0;
    double p = 0;   // progress of the cracking, 0 to 1
    double sc = 0;  // size factor
    double lf = 0;  // late factor: wider cracks, lips and roots near the end
    int n = 0;      // main cracks
    WearRNG rng;
    PotWear wear;
    std::vector<VisibleCrack> visible;

    // One value from the wear's stream, counted.
    double draw(double a, double b) {
        ++wear.draws;
        return rng.r(a, b);
    }
    double hw(double y) const { return kind.half(y, {bx, by}); }
    // The point moved sideways to lie at least 2 pt inside the outline at its height.
    QPointF inside(QPointF q) const {
        const double half = hw(q.y());
        return {std::min(std::max(q.x(), bx - half + 2), bx + half - 2), q.y()};
    }
};

WearBuild setUp(const PotKind& kind, Point base, double stage, int64_t seed) {
    const double W = kind.width;
    const double H = kind.height;
    WearBuild b{.kind = kind,
                .bx = base.x,
                .by = base.y,
                .W = W,
                .H = H,
                .seed = seed,
                .rng = WearRNG(wearSeed(seed, 7919, W))};
    b.p = std::clamp((stage - 0.15) / 0.85, 0.0, 1.0);
    b.sc = std::clamp(W / 80, 0.75, 1.4);
    b.lf = 1 + 0.5 * std::clamp((b.p - 0.6) / 0.4, 0.0, 1.0);
    b.wear.shadowOffset = {0.7 * b.sc, -0.9 * b.sc};
    b.wear.lipOffset = {0.45 * b.sc * b.lf, -0.35 * b.sc * b.lf};
    b.n = std::max(3, static_cast<int>(std::round(W / 16)));
    return b;
}

// Which slot across the pot each crack takes: a shuffle of 0 ... n - 1, one draw per swap.
std::vector<int> crackOrder(WearBuild& b) {
    std::vector<int> order(static_cast<size_t>(b.n));
    for (int i = 0; i < b.n; ++i) order[static_cast<size_t>(i)] = i;
    for (int i = b.n - 1; i >= 1; --i) {
        const int j = static_cast<int>(b.draw(0, i + 1)) % (i + 1);
        if (j != i) std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
    }
    return order;
}

void addCrack(WearBuild& b, const Polyline& pts, double w) {
    const QPolygonF body = taper(pts, {.w0 = w, .power = 0.8, .tip = 0.12});
    addOutline(b.wear.cracks, body);
    addOutline(b.wear.crackLips, body);
    addOutline(b.wear.crackCores, taper(pts, {.w0 = 0.45 * w, .power = 0.8, .tip = 0.05}));
}

// The main cracks, from the rim down or from the foot up, each with a chip where it starts and perhaps
// a branch. Crack 0 opens first; the others open one after another as the progress passes their start.
void growMainCracks(WearBuild& b, const std::vector<int>& order) {
    for (int i = 0; i < b.n; ++i) {
        const double start = i == 0 ? 0 : static_cast<double>(i) / b.n * 0.75 + b.draw(-0.05, 0.05);
        const bool fromRim = b.draw(0, 1) < 0.6;
        const double y0 = fromRim ? b.by + 2 : b.by - b.H;
        const double slot = (order[static_cast<size_t>(i)] + 0.5) / b.n * 1.6 - 0.8;
        const double x0 = b.bx + b.hw(y0) * (slot + b.draw(-0.08, 0.08));
        const double a = (fromRim ? -M_PI / 2 : M_PI / 2) + b.draw(-0.35, 0.35);
        const double L = (fromRim ? 12 : 0) + (b.H - 10) * b.draw(0.45, 0.9);
        Polyline path{{x0, y0}};
        for (int step = 0; step < 7; ++step) {
            const double angle = a + b.draw(-0.6, 0.6);
            path.push_back(b.inside(path.back() + L / 7 * heading(angle)));
        }
        const double branchAt = b.draw(0.3, 0.6);
        const double sign = b.draw(0, 1) < 0.5 ? -1 : 1;
        const double branchOffset = sign * b.draw(0.5, 0.9);
        const bool hasBranch = b.draw(0, 1) < 0.7;
        if (b.p < start) continue;

        const double g = std::clamp((b.p - start) / 0.35, 0.0, 1.0);
        const Polyline pts = cut(path, (0.3 + 0.7 * g) * L);
        const double w = b.sc * b.lf * (0.7 + 2 * g * (0.4 + 0.6 * b.p));
        addCrack(b, pts, w);
        notch(pts, b.wear.notches, w, b.sc);
        b.visible.push_back({pts, g});
        if (!hasBranch || g <= 0.5) continue;

        const double Lc = length(pts);
        const double branchLength = std::clamp((g - 0.5) * 2, 0.0, 1.0) * 0.35 * Lc;
        Polyline branch{cut(pts, branchAt * Lc).back()};
        for (int step = 0; step < 3; ++step) {
            const double angle = a + branchOffset + b.draw(-0.4, 0.4);
            branch.push_back(b.inside(branch.back() + branchLength / 3 * heading(angle)));
        }
        const double bw = w * (1 - branchAt);
        const QPolygonF body = taper(branch, {.w0 = 0.55 * bw, .power = 0.8, .tip = 0.12});
        addOutline(b.wear.cracks, body);
        addOutline(b.wear.crackLips, body);
        addOutline(b.wear.crackCores, taper(branch, {.w0 = 0.25 * bw, .power = 0.8, .tip = 0.05}));
    }
}

// Where a root leaves the end of `part`: the exit point and the unit normal that points to `side`.
struct Exit {
    QPointF e;
    QPointF q;
};

Exit exitOf(const Polyline& part, double side) {
    const QPointF e = part.back();
    const QPointF before = part[part.size() - 2];
    const QPointF d = (e - before) / std::max(std::hypot(e.x() - before.x(), e.y() - before.y()), kTiny);
    QPointF q(-d.y(), d.x());
    if (q.x() * side < 0) q = -q;
    return {e, q};
}

// The first stretch of a root leaving a crack: out of the wall and bending down, `off` points long.
Polyline outOfWall(const Exit& x, double off) {
    const QPointF e = x.e;
    const QPointF q = x.q;
    return bezier(e, e + off * QPointF(0.9 * q.x(), 0.9 * q.y() + 0.45),
                  e + off * QPointF(1.7 * q.x(), 1.7 * q.y() + 0.35),
                  e + off * QPointF(2.1 * q.x(), 2.1 * q.y() - 0.15), 8);
}

// The root's highlight, shifted up and to the left and a little shorter than the root.
QPolygonF highlight(const Polyline& root, double rw) {
    Polyline moved = root;
    for (QPointF& q : moved) q += QPointF(-0.18 * rw, 0.18 * rw);
    return taper(cut(moved, 0.85 * length(moved)), {.w0 = 0.35 * rw, .power = 0.6, .tip = 0.05});
}

void addRoot(WearBuild& b, const Polyline& path, double grown, const Taper& shape) {
    const Polyline root = cut(path, (0.25 + 0.75 * grown) * length(path));
    addOutline(b.wear.roots, taper(root, shape));
    addOutline(b.wear.rootLights, highlight(root, shape.w0));
}

// The nine values every root draws, in the order it draws them, and how far it has grown.
struct RootDraws {
    double start = 0;       // the progress at which it shows
    double randomSide = 1;  // the side of a root out of a crack
    double rootLen = 0;     // how far down the pot it runs
    double phase = 0;       // of its wave
    double amp = 0;         // of its wave
    double pick = 0;        // which crack it leaves
    double inset = 0;       // how far inside the outline it runs down
    double lift = 0;        // how high it arches
    double reach = 0;       // how far in from the rim it starts
    double gr = 0;          // its growth at this stage, 0 to 1
    double rw = 0;          // its width
};

RootDraws drawRoot(WearBuild& b, int i, int R, double bs, int m) {
    RootDraws d;
    d.start = 0.45 + 0.45 * i / (2 * R + 1) + b.draw(-0.04, 0.04);
    d.randomSide = b.draw(0, 1) < 0.5 ? -1 : 1;
    d.rootLen = b.H * b.draw(0.35, 0.75);
    d.phase = b.draw(0, 6.3);
    d.amp = bs * b.draw(1, 2.5);
    d.pick = b.draw(0, m);
    d.inset = (0.5 + 0.5 * bs) * b.draw(2, 6);
    d.lift = b.draw(3, 6);
    d.reach = b.draw(0.15, 0.4);
    d.gr = std::clamp((b.p - d.start) / 0.3, 0.0, 1.0);
    d.rw = 0.8 * b.sc * b.lf * (1 + d.gr);
    return d;
}

// A root arching over the rim from the soil and running down the pot's face on `side`.
void rootOverRim(WearBuild& b, const RootDraws& d, double side) {
    const double rw = d.rw;
    const double x0 = b.bx + side * b.W * d.reach;
    const double rimX = b.bx + side * (b.W / 2 + 3);
    const double top = b.by + 2 + b.sc * d.lift;
    Polyline path = bezier({x0, b.by + 2 - 2 * rw}, {x0, top}, {rimX - 2 * side, top}, {rimX, b.by + 1}, 10);
    for (int s = 1; s <= 12; ++s) {
        const double y = b.by + 1 - s * d.rootLen / 12;
        const double x = b.bx + side * (d.amp * std::sin(d.phase + 0.9 * s) + b.hw(y) - d.inset);
        path.push_back({x, std::max(y, b.by - b.H + 1)});
    }
    b.wear.rootCuts.addRect(x0 - 4 * rw, b.by + 2 - 8 * rw, 8 * rw, 8 * rw);
    addRoot(b, path, d.gr, {.w0 = rw, .power = 0.5, .tip = 0.25, .flare = 0.35 * rw, .flareLen = 2 * rw});
}

// A root pushing out of the middle of a crack and down the wall.
void rootOutOfCrack(WearBuild& b, const RootDraws& d, const Polyline& crack) {
    const double rw = d.rw;
    const double side = d.randomSide;
    const Polyline half = cut(crack, 0.5 * length(crack));
    if (half.size() < 2) return;
    const Exit exit = exitOf(half, side);
    b.wear.rootStarts.push_back({exit.e, 1.4 * rw});
    Polyline path = outOfWall(exit, b.sc * (2 + 0.4 * d.lift));
    QPointF at = path.back();
    for (int s = 1; s <= 8; ++s) {
        const double y = std::max(at.y() - 0.1 * d.rootLen, b.by - b.H + 1);
        const double x = at.x() + 0.5 * side + 0.5 * d.amp * std::sin(d.phase + 1.1 * s);
        at = b.inside({x, y});
        path.push_back(at);
    }
    addRoot(b, path, d.gr,
            {.w0 = rw, .power = 0.5, .tip = 0.25, .flare = 0.1 * rw, .flareLen = 2 * rw, .roundStart = true});
}

// The roots: R + 1 over the rim on alternating sides, R out of the cracks that have opened far enough.
// Every root takes its nine draws whether it shows or not.
void growRoots(WearBuild& b) {
    const int R = b.W < 70 ? 1 : b.W < 110 ? 2 : 3;
    const double bs = std::min(b.W / 100, 1.0);
    const double side0 = b.seed % 2 == 0 ? 1 : -1;
    std::vector<const Polyline*> candidates;
    for (const VisibleCrack& crack : b.visible)
        if (crack.g > 0.3) candidates.push_back(&crack.pts);
    const int m = static_cast<int>(candidates.size());
    for (int i = 0; i <= 2 * R; ++i) {
        const RootDraws d = drawRoot(b, i, R, bs, m);
        if (b.p < d.start) continue;
        if (i <= R) {
            rootOverRim(b, d, i % 2 == 0 ? side0 : -side0);
        } else if (m > 0) {
            rootOutOfCrack(b, d, *candidates[static_cast<size_t>(static_cast<int>(d.pick) % m)]);
        }
    }
}

// The two cracks up from the foot, left and right, and what the ground roots need of them.
struct BaseCracks {
    bool wideLeft = false;
    std::array<double, 2> start{};
    std::array<double, 2> phase{};
    std::array<std::optional<Polyline>, 2> pts;  // as far as each has grown, when it shows
};

constexpr std::array<double, 2> kBaseSide{-1, 1};

BaseCracks growBaseCracks(WearBuild& b) {
    BaseCracks base;
    base.wideLeft = b.draw(0, 1) < 0.5;
    base.start[0] = b.draw(0.5, 0.6);
    base.start[1] = b.draw(0.62, 0.72);
    base.phase[0] = b.draw(0, 6.3);
    base.phase[1] = b.draw(0, 6.3);
    for (size_t j = 0; j < 2; ++j) {
        const double side = kBaseSide[j];
        const double x0 = b.bx + side * (b.W / 2 - b.kind.bottomInset()) * b.draw(0.62, 0.78);
        const double a = M_PI / 2 - side * b.draw(0.1, 0.3);
        const double L = b.H * b.draw(0.22, 0.32);
        Polyline path{{x0, b.by - b.H}};
        for (int step = 0; step < 5; ++step) {
            const double angle = a + b.draw(-0.5, 0.5);
            path.push_back(path.back() + L / 5 * heading(angle));
        }
        if (b.p < base.start[j] - 0.1) continue;
        const double g = std::clamp((b.p - base.start[j] + 0.1) / 0.3, 0.0, 1.0);
        const Polyline pts = cut(path, (0.4 + 0.6 * g) * L);
        const double w = b.sc * b.lf * (0.7 + 1.6 * g * (0.4 + 0.6 * b.p));
        addCrack(b, pts, w);
        notch(pts, b.wear.notches, w, b.sc);
        base.pts[j] = pts;
    }
    return base;
}

// The roots that leave the base cracks, run down to the ground and creep along it away from the pot,
// further on the wide side. No draws.
void growBaseRoots(WearBuild& b, const BaseCracks& base) {
    for (size_t j = 0; j < 2; ++j) {
        if (!base.pts[j] || b.p < base.start[j]) continue;
        const double side = kBaseSide[j];
        const double g = std::clamp((b.p - base.start[j]) / 0.3, 0.0, 1.0);
        const double rw = 0.8 * b.sc * b.lf * (1 + g);
        const Polyline part = cut(*base.pts[j], 0.4 * length(*base.pts[j]));
        if (part.size() < 2) continue;
        const Exit exit = exitOf(part, side);
        b.wear.rootStarts.push_back({exit.e, 1.4 * rw});
        b.wear.baseRootStarts.push_back({exit.e, 1.4 * rw});
        const bool wide = base.wideLeft ? side < 0 : side > 0;
        const double reach = wide ? b.W / 4 : b.W / 6;
        const double targetX = b.bx + side * (b.W / 2 + 4 + reach);
        Polyline path = outOfWall(exit, 2.6 * b.sc);
        const double ground = b.by - b.H + 2.5 * b.sc;
        while (path.back().y() > ground + 0.5) {
            const QPointF last = path.back();
            path.push_back({last.x() + 1.2 * b.sc * side, std::max(ground, last.y() - 1.5 * b.sc)});
        }
        const double xl = path.back().x();
        for (int s = 1; s <= 14; ++s) {
            const double f = s / 14.0;
            path.push_back(
                {xl + (targetX - xl) * f, ground - f * 0.9 * b.sc * std::sin(base.phase[j] + 6 * f)});
        }
        const Polyline root = cut(path, (0.25 + 0.75 * g) * length(path));
        const Taper shape{
            .w0 = rw, .power = 0.5, .tip = 0.25, .flare = 0.1 * rw, .flareLen = 2 * rw, .roundStart = true};
        const QPolygonF body = taper(root, shape);
        const QPolygonF light = highlight(root, rw);
        addOutline(b.wear.roots, body);
        addOutline(b.wear.baseRoots, body);
        addOutline(b.wear.rootLights, light);
        addOutline(b.wear.baseRootLights, light);
    }
}

}  // namespace

PotWear potWearPaths(const PotKind& kind, Point base, double stage, int64_t seed) {
    if (stage <= 0) return {};
    WearBuild build = setUp(kind, base, stage, seed);
    const std::vector<int> order = crackOrder(build);
    growMainCracks(build, order);
    growRoots(build);
    const BaseCracks baseCracks = growBaseCracks(build);
    growBaseRoots(build, baseCracks);
    return std::move(build.wear);
}

}  // namespace verdany
