/*
 * Grows the cracks of a pot on its unrolled wall, with arc length across and height up. The stage
 * becomes a progress and a few size factors, then the main cracks and the base cracks are drawn
 * from one random stream, so the order of the calls in roundWear is part of the result. Each crack
 * is planned at full length, cut to what has grown so far and stored twice: as outlines to paint,
 * and as a centre line from which roots can come out.
 */
#include "pots/round_wear.h"

#include <algorithm>
#include <cmath>

#include "pots/wear_rng.h"

namespace verdany {
namespace {

QPointF heading(double angle) {
    return {std::cos(angle), std::sin(angle)};
}

// The wear as it grows, with the values every stage of it reads.
struct RoundBuild {
    double W = 0;
    double H = 0;
    double C = 0;
    double Rs = 0;
    double p = 0;   // progress of the cracking
    double sc = 0;  // size factor
    double lf = 0;  // late factor
    int m = 0;      // main cracks
    WearRNG rng;
    RoundWear wear;

    // All randomness here goes through this function, so wear.draws counts every draw.
    double draw(double a, double b) {
        ++wear.draws;
        return rng.r(a, b);
    }
    // Main cracks wander freely around the pot but stay between its bottom and its rim.
    QPointF held(QPointF q) const { return {q.x(), std::clamp(q.y(), -H, 2.0)}; }
};

RoundBuild setUp(const PotKind& kind, double stage, int64_t seed, double C, double Rs) {
    RoundBuild b{.W = kind.width,
                 .H = kind.height,
                 .C = C,
                 .Rs = Rs,
                 .rng = WearRNG(wearSeed(seed, 7919, kind.width))};
    // Nothing moves before stage 0.15, and stage 1 is full progress: 0.575 gives 0.5.
    b.p = std::clamp((stage - 0.15) / 0.85, 0.0, 1.0);
    b.sc = std::clamp(b.W / 80, 0.75, 1.4);
    // Late wear widens the cracks: 1 up to progress 0.6, 1.25 at 0.8 and 1.5 at the end.
    b.lf = 1 + 0.5 * std::clamp((b.p - 0.6) / 0.4, 0.0, 1.0);
    b.wear.u = b.p;
    b.wear.k = b.sc;
    b.wear.late = b.lf;
    b.wear.shadowOffset = {0.7 * b.sc, -0.9 * b.sc};
    b.wear.lipOffset = {0.45 * b.sc * b.lf, -0.35 * b.sc * b.lf};
    // An even number, at least 6; W = 80 gives 10.
    b.m = 2 * std::max(3, static_cast<int>(std::round(b.W / 16)));
    return b;
}

std::vector<int> crackOrder(RoundBuild& b) {
    std::vector<int> order(static_cast<size_t>(b.m));
    for (int i = 0; i < b.m; ++i) order[static_cast<size_t>(i)] = i;
    for (int i = b.m - 1; i >= 1; --i) {
        // A shuffle from the end, swapping each place with one at or before it. The remainder
        // folds a draw of exactly i + 1 back to 0, within the array.
        const int j = static_cast<int>(b.draw(0, i + 1)) % (i + 1);
        if (j != i) std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
    }
    return order;
}

void addBody(QPainterPath& bodies, QPainterPath& lips, QPainterPath& cores, const Polyline& pts, double w,
             double coreW) {
    const QPolygonF body = taper(pts, {.w0 = w, .power = 0.8, .tip = 0.12});
    addOutline(bodies, body);
    // The lips get the same outline as the body; they are set apart only by an offset when
    // painted.
    addOutline(lips, body);
    addOutline(cores, taper(pts, {.w0 = coreW, .power = 0.8, .tip = 0.05}));
}

void growMainCracks(RoundBuild& b, const std::vector<int>& order) {
    RoundWear& wear = b.wear;
    for (int i = 0; i < b.m; ++i) {
        // The first crack needs no progress, so any wear at all shows one. The rest start in turn,
        // spread over the first three quarters.
        const double start = i == 0 ? 0 : static_cast<double>(i) / b.m * 0.75 + b.draw(-0.05, 0.05);
        const bool fromRim = b.draw(0, 1) < 0.6;
        // Cracks appear in shuffled slots, not side by side. With m = 10 the slots run from -0.45
        // to 0.45 of the circumference, and moving by at most 0.3 of a slot keeps neighbouring
        // starts apart.
        const double slot = (order[static_cast<size_t>(i)] + 0.5) / b.m - 0.5;
        const double s0 = b.C * slot + b.C * b.draw(-0.3, 0.3) / b.m;
        const double y0 = fromRim ? 2 : -b.H;
        const double a = (fromRim ? -M_PI / 2 : M_PI / 2) + b.draw(-0.35, 0.35);
        // Cracks from the rim are 12 longer than those from the foot.
        const double L = (fromRim ? 12 : 0) + (b.H - 10) * b.draw(0.45, 0.9);
        Polyline path{{s0, y0}};
        for (int step = 0; step < 7; ++step) {
            const double angle = a + b.draw(-0.6, 0.6);
            path.push_back(b.held(path.back() + L / 7 * heading(angle)));
        }
        const double branchAt = b.draw(0.3, 0.6);
        const double sign = b.draw(0, 1) < 0.5 ? -1 : 1;
        const double branchOffset = sign * b.draw(0.5, 0.9);
        const bool hasBranch = b.draw(0, 1) < 0.7;
        if (b.p < start) continue;

        const double g = std::clamp((b.p - start) / 0.35, 0.0, 1.0);
        // A new crack shows 30 % of its path and reaches the whole of it 0.35 of progress later.
        const Polyline pts = cut(path, (0.3 + 0.7 * g) * L);
        // With both factors 1, full growth and progress 0.5, the width is 0.7 + 2 * 0.7 = 2.1.
        const double w = b.sc * b.lf * (0.7 + 2 * g * (0.4 + 0.6 * b.p));
        addBody(wear.cracks, wear.lips, wear.cores, pts, w, 0.45 * w);
        notch(pts, wear.notches, w, b.sc);
        // roundRoots reads these lines and lets roots out of those grown past 0.3.
        wear.lines.push_back({pts, g, w});
        if (!hasBranch || g <= 0.5) continue;

        const double Lc = length(pts);
        // The branch starts at nothing when g is 0.5 and ends at 35 % of the crack's present
        // length: at g = 0.75 it has 17.5 %.
        const double branchLength = std::clamp((g - 0.5) * 2, 0.0, 1.0) * 0.35 * Lc;
        Polyline branch{cut(pts, branchAt * Lc).back()};
        for (int step = 0; step < 3; ++step) {
            const double angle = a + branchOffset + b.draw(-0.4, 0.4);
            branch.push_back(b.held(branch.back() + branchLength / 3 * heading(angle)));
        }
        // The crack is thinner further along, so a branch that leaves later starts thinner.
        const double bw = w * (1 - branchAt);
        addBody(wear.cracks, wear.lips, wear.cores, branch, 0.55 * bw, 0.25 * bw);
    }
}

// A crack of five free steps of L / 5 from `start`, each at `angle` turned by up to `wobble`.
Polyline baseCrackPath(RoundBuild& b, QPointF start, double angle, double L, double wobble) {
    Polyline path{start};
    for (int step = 0; step < 5; ++step)
        path.push_back(path.back() + L / 5 * heading(angle + b.draw(-wobble, wobble)));
    return path;
}

// The three cracks up from the foot: left and right towards the front, one at the back. All their
// draws come first; then each shows once the progress comes within 0.1 of its start.
void growBaseCracks(RoundBuild& b) {
    RoundWear& wear = b.wear;
    wear.wideLeft = b.draw(0, 1) < 0.5;
    wear.baseStarts[0] = b.draw(0.5, 0.6);
    wear.baseStarts[1] = b.draw(0.62, 0.72);
    wear.baseWave[0] = b.draw(0, 6.3);
    wear.baseWave[1] = b.draw(0, 6.3);
    std::array<Polyline, 3> paths;
    std::array<double, 3> lengths{};
    for (size_t j = 0; j < 2; ++j) {
        const double side = j == 0 ? -1 : 1;
        // Through asin the crack appears at 0.62 to 0.78 of the radius when seen from the front,
        // which is 38 to 51 degrees round.
        const double s0 = b.Rs * side * std::asin(b.draw(0.62, 0.78));
        // Subtracting the side leans both cracks outwards, away from the middle of the front.
        const double a = M_PI / 2 - side * b.draw(0.1, 0.3);
        lengths[j] = b.H * b.draw(0.22, 0.32);
        paths[j] = baseCrackPath(b, {s0, -b.H}, a, lengths[j], 0.5);
    }
    wear.baseStarts[2] = b.draw(0.68, 0.8);
    wear.baseWave[2] = b.draw(0, 6.3);
    const double magnitude = b.draw(0.25, 0.6);
    const double sign = b.draw(0, 1) < 0.5 ? -1 : 1;
    // Half the circumference is the back, right at the seam, so this start may lie beyond C / 2.
    const double s0 = b.C / 2 + b.Rs * sign * magnitude;
    const double a = M_PI / 2 + b.draw(-0.35, 0.35);
    lengths[2] = b.H * b.draw(0.16, 0.24);
    paths[2] = baseCrackPath(b, {s0, -b.H}, a, lengths[2], 0.7);

    for (size_t j = 0; j < 3; ++j) {
        if (b.p < wear.baseStarts[j] - 0.1) {
            // The empty entry keeps the indexes in step with baseStarts and baseWave, which
            // groundRoots reads by the same index.
            wear.base.emplace_back();
            continue;
        }
        // Counted from the moment it shows: with a start of 0.6 and progress 0.65, g is 0.15 / 0.3
        // = 0.5.
        const double g = std::clamp((b.p - wear.baseStarts[j] + 0.1) / 0.3, 0.0, 1.0);
        const Polyline pts = cut(paths[j], (0.4 + 0.6 * g) * lengths[j]);
        const double grown = g * (0.4 + 0.6 * b.p);
        const double w = b.sc * b.lf * (j < 2 ? 0.7 + 1.6 * grown : 0.6 + 1.3 * grown);
        const QPolygonF body = taper(pts, {.w0 = w, .power = 0.8, .tip = 0.12});
        const QPolygonF core = taper(pts, {.w0 = 0.45 * w, .power = 0.8, .tip = 0.05});
        // Base cracks go into the shared paths for a whole pot and also into paths of their own,
        // because a broken pot paints them without the main cracks.
        for (QPainterPath* path : {&wear.cracks, &wear.lips, &wear.baseCracks, &wear.baseLips})
            addOutline(*path, body);
        addOutline(wear.cores, core);
        addOutline(wear.baseCores, core);
        notch(pts, wear.notches, w, b.sc);
        wear.base.push_back(RoundCrack{pts, g, w});
    }
}

}  // namespace

RoundWear roundWear(const PotKind& kind, double stage, int64_t seed, double C, double Rs) {
    if (stage <= 0) return {};
    RoundBuild build = setUp(kind, stage, seed, C, Rs);
    const std::vector<int> order = crackOrder(build);
    growMainCracks(build, order);
    growBaseCracks(build);
    // Moved out because a member of a local would otherwise be copied.
    return std::move(build.wear);
}

}  // namespace verdany
