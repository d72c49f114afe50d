/*
 * Grows shoots in 3D, internode by internode, and places the buds they carry. grow picks a light
 * direction once per shoot, then steers the heading at each step between its own course, light,
 * gravity and sun, within limits that loosen with maturity. The bud makers turn a heading into
 * side, whorl and flat buds, each jittered from the shared random generator. Growth repeats only
 * if the draws keep their number and order, so adding or moving one changes whatever is drawn
 * later.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/growth_model.h"
#include "core/light_field.h"

namespace verdany {

namespace {

constexpr double kPi = std::numbers::pi;
// The golden angle in radians: successive buds of an axis never line up.
constexpr double kGoldenAngle = 2.39996;
// Opening of the side shoots of higher orders relative to the species' branch angle.
constexpr double kSideOpening = 0.55;
// Random spread of a bud's opening.
constexpr double kOpeningJitter = 0.15;
// Most internodes one shoot grows in one call. The crown factor keeps real shoots to a few; this
// only keeps a wild factor or vigour from turning into an endless loop or an undefined conversion.
constexpr double kMaxInternodes = 1 << 16;

// The number of internodes a vigour stands for; a value that is not a number stands for none.
int64_t wholeInternodes(double v) {
    // Written as a negated test so that NaN also gives 0, before a cast that would be undefined
    // for it. The cast truncates: 2.9 stands for 2.
    if (!(v >= 1)) return 0;
    return static_cast<int64_t>(std::min(v, kMaxInternodes));
}

}  // namespace

// A bud tilted `open` away from the heading, at angle `phi` around it. The jitter adds at most
// 0.075 radians either way and costs one draw. `angle` is the same direction flattened onto the
// x-y plane.
Bud GrowthModel::budAround(const Vec3& heading, double phi, double open) {
    const auto [e1, e2] = heading.basis();
    const double o = open + (rng.nextDouble() - 0.5) * kOpeningJitter;
    const Vec3 d =
        (std::sin(o) * (std::cos(phi) * e1 + std::sin(phi) * e2) + std::cos(o) * heading.unit()).unit();
    Bud bud;
    bud.angle = std::atan2(d.y, d.x);
    bud.born = cycle;
    bud.heading = d;
    return bud;
}

// The level direction across a heading. A vertical heading has none, its cross product with up
// being zero, so any perpendicular serves.
Vec3 GrowthModel::flatAcross(const Vec3& heading) {
    const Vec3 across = heading.cross(Vec3::up);
    return across.length() <= 1e-6 ? heading.basis().first : across.unit();
}

// Like budAround, but the bud opens to the level side of the heading; `side` is 1 or -1 for the
// two sides.
Bud GrowthModel::budFlat(const Vec3& heading, double side, double open) {
    const double o = open + (rng.nextDouble() - 0.5) * kOpeningJitter;
    const Vec3 d = (std::cos(o) * heading.unit() + side * std::sin(o) * flatAcross(heading)).unit();
    Bud bud;
    bud.angle = std::atan2(d.y, d.x);
    bud.born = cycle;
    bud.heading = d;
    return bud;
}

// The heading tilted by `by` radians; `around` is a fraction of a full turn, so 0.25 tilts it
// toward e2. It makes no draw.
Vec3 GrowthModel::tilted3(const Vec3& heading, double by, double around) {
    const auto [e1, e2] = heading.basis();
    const double psi = 2 * kPi * around;
    return (std::sin(by) * (std::cos(psi) * e1 + std::sin(psi) * e2) + std::cos(by) * heading.unit()).unit();
}

std::vector<Bud> GrowthModel::lateralBuds3(const Vec3& heading, int64_t axisIndex, int64_t order) {
    const double phi = static_cast<double>(axisIndex) * kGoldenAngle;
    if (species.phyllotaxis == Phyllotaxis::alternate) return {budAround(heading, phi, species.branchAngle)};
    // Whorled species set their side buds in whorls at the shoot's end; along the shoot only every
    // other internode of the trunk and the main branches carries one.
    if (order > 1 || axisIndex % 2 == 0) return {};
    // Only odd indices get this far, so the sides alternate: index 1 gives one side, 3 the other,
    // 5 the first again.
    if (species.flatBranches && order > 0)
        return {budFlat(heading, axisIndex % 4 == 1 ? 1.0 : -1.0, species.branchAngle * kSideOpening)};
    return {budAround(heading, phi, order > 0 ? species.branchAngle * kSideOpening : species.branchAngle)};
}

// Two opposite buds for a flat branch, otherwise four a quarter turn apart from a random start.
// Each of the four opens to between 0.92 and 1 of `w` before budAround's own jitter.
std::vector<Bud> GrowthModel::whorlBuds3(const Vec3& heading, int64_t order) {
    const double w = order != 0 ? species.branchAngle * kSideOpening : species.branchAngle;
    if (order > 0 && species.flatBranches) return {budFlat(heading, 1, w), budFlat(heading, -1, w)};
    const double start = rng.nextDouble() * 2 * kPi;
    std::vector<Bud> buds;
    for (int k = 0; k < 4; ++k) {
        const double r = rng.nextDouble();
        buds.push_back(budAround(heading, start + k * kPi / 2, w * (r * 0.08 + 0.92)));
    }
    return buds;
}

// Samples the heading itself and two cones of eight directions, at half and at full spread, and
// returns their average weighted by light. Without a light field, or when the weighted sum all but
// vanishes, `u` comes back unchanged.
Vec3 GrowthModel::bestDirection3(const Vec3& from, const Vec3& u, double spread, double a, double far) const {
    if (!stepLight) return u;
    const LightField& light = *stepLight;
    const Vec3 n = u.unit();
    const auto [e1, e2] = u.basis();
    const double probe = 2.5 * light.cell;
    const bool farLight = far > 0 && !light.far[0].empty();
    const double near0 = 10 * light.cell;
    const double near1 = 40 * light.cell;

    auto weight = [&](const Vec3& d) {
        const double e = exposure3(from + probe * d, a);
        // Squared, so that brighter directions stand out: an exposure of 0.5 weighs a quarter of
        // an exposure of 1.
        double w = e * e;
        if (farLight) {
            const double f0 = light.farLight(0, screen(from + near0 * d));
            const double f1 = light.farLight(1, screen(from + near1 * d));
            w += far * (f0 * f0 + f1 * f1);
        }
        return w;
    };

    Vec3 sum = weight(n) * n;
    for (int ring = 0; ring < 2; ++ring) {
        const double cone = ring == 0 ? spread / 2 : spread;
        // The outer cone is turned by half a step, so its samples fall between those of the inner
        // one.
        const double offset = ring == 0 ? 0.0 : kPi / 8;
        for (int k = 0; k < 8; ++k) {
            const double az = offset + k * kPi / 4;
            const Vec3 d =
                (std::sin(cone) * (std::cos(az) * e1 + std::sin(az) * e2) + std::cos(cone) * n).unit();
            sum = sum + weight(d) * d;
        }
    }
    return sum.length() < 1e-9 ? u : sum.unit();
}

// Grows a shoot from the node `from` and returns how many internodes it added, 0 for an index out
// of range. A lateral starts an axis one order higher, a leader a new axis of order 0, and
// otherwise the node's own axis goes on.
int64_t GrowthModel::grow(int64_t from, Bud bud, bool lateral, bool leader) {
    if (from < 0 || from >= std::ssize(nodes)) return 0;
    const auto a = static_cast<size_t>(from);
    const Species f = form();
    const int64_t n = wholeInternodes(bud.vigor);

    const Vec3 h0 = bud.heading3().unit();
    const Vec3 light =
        stepLight ? bestDirection3(nodes[a].p3(), h0, f.perception, f.shadowA, f.farWeight) : h0;
    const double B = maturity();
    const double J = 1 + B;

    const double c = a < brake.size() ? brake[a] : 1.0;
    // The brake lowers the species' maximum but leaves at least one internode: with a brake of 0.4
    // and maxShoot 3, 1.2 rounds up to 2, so a vigour of 5 grows 2.
    const double wanted = std::max(1.0, std::ceil(c * static_cast<double>(f.maxShoot)));
    const int64_t count = n == 0 ? 0 : std::min(n, wholeInternodes(wanted));
    const double lengthFactor = std::max(c, 0.3);

    int64_t order = 0;
    int64_t axisIndex = 0;
    double tropism = 0;
    if (leader) {
        order = 0;
        axisIndex = nodes[a].axisIndex + 1;
        tropism = f.tropismAxis;
    } else if (lateral) {
        order = nodes[a].order + 1;
        axisIndex = 0;
        tropism = f.tropismLateral;
    } else {
        order = nodes[a].order;
        axisIndex = nodes[a].axisIndex + 1;
        tropism = order == 0 ? f.tropismAxis : f.tropismLateral;
    }

    Vec3 reference = Vec3::up;
    if (!leader && lateral) {
        reference = h0;
    } else if (!leader) {
        const Node& an = nodes[a];
        reference = an.axisHeading ? *an.axisHeading : Vec3::fromAngle(an.axisAngle);
        // The trunk's own axis is held halfway to the vertical, so a leaning trunk rights itself.
        if (order == 0) reference = reference.turned(Vec3::up, reference.angle(Vec3::up) / 2);
    }

    std::optional<Vec3> plane;
    // The normal of the plane that holds both the heading and its level side direction; a flat
    // branch is kept in that plane.
    if (order >= 1 && f.flatBranches) plane = flatAcross(h0).cross(h0).unit();

    const double bend = f.maxBend * J;
    // Maturity opens the limits: at 0 the species' own values hold, at 1 the deviation reaches pi
    // and the elevation straight down. With maxDeviation 0.9 and B = 0.5, the limit is about 2.02
    // radians.
    const double deviation = f.maxDeviation + (kPi - f.maxDeviation) * B;
    const double lowest = f.minElevation + (-kPi / 2 - f.minElevation) * B;
    const double ground = base.y + 2;
    const double cosV = std::cos(viewAngle);
    const double sinV = std::sin(viewAngle);

    Vec3 h = h0;
    size_t current = a;
    int64_t appended = 0;
    for (int64_t g = 0; g < count; ++g) {
        // This reference dies at the push_back below, so everything needed from the node is read
        // before it.
        const Node& cur = nodes[current];
        Vec3 wish = f.wDefault * h + f.wLight * J * light + Vec3{0, tropism, 0};
        if (sun) {
            const double p = sun->x - screen(cur.p3()).x;
            // The pull stays within sunTropism: with the sun 30 across and 40 up, it is 30 / 50 =
            // 0.6 of it. The next two lines turn this screen-wise pull back into the plant's space
            // by the view angle.
            const double q = f.sunTropism * p / std::max(std::hypot(p, sun->y - cur.pos.y), 1.0);
            wish.x += cosV * q;
            wish.z -= sinV * q;
        }
        h = h.turned(wish, bend);
        if (reference.angle(h) > deviation) h = reference.turned(h, deviation);
        if (h.y < std::sin(lowest)) {
            // The level part is rescaled to cos(lowest) so that the heading keeps unit length; one
            // that points straight down has no level part and takes the x axis.
            const double flat = std::hypot(h.x, h.z);
            const double reach = std::cos(lowest);
            h.y = std::sin(lowest);
            if (flat <= 1e-6) {
                h.x = reach;
                h.z = 0;
            } else {
                h.x *= reach / flat;
                h.z *= reach / flat;
            }
        }
        if (plane) {
            const Vec3 inPlane = h - *plane * plane->dot(h);
            if (inPlane.length() > 1e-6) h = inPlane.unit();
        }
        const double length = f.internodeLength * lengthFactor * (rng.nextDouble() * 0.3 + 0.85);
        // An internode that would end below ground stops the shoot, and those already grown stay.
        if (cur.pos.y + h.y * length < ground) break;

        Node node;
        node.id = nextID++;
        node.parent = static_cast<int64_t>(current);
        node.start = cur.pos;
        node.pos = Point{cur.pos.x + length * h.x, cur.pos.y + length * h.y};
        node.dir = std::atan2(h.y, h.x);
        node.axisAngle = std::atan2(reference.y, reference.x);
        node.order = order;
        node.axisIndex = axisIndex + g;
        node.born = cycle;
        node.leafUntil = cycle + f.leafLife;
        node.width = f.tipWidth;
        node.z0 = cur.z.value_or(0);
        node.z = *node.z0 + h.z * length;
        node.heading = h;
        node.axisHeading = reference;
        node.buds = lateralBuds3(h, node.axisIndex, order);

        const auto index = static_cast<int64_t>(nodes.size());
        // A leader is also filed under laterals, so it does not replace the node's axisChild.
        const bool startsShoot = appended == 0 && (lateral || leader);
        nodes.push_back(std::move(node));
        if (startsShoot)
            nodes[current].laterals.push_back(index);
        else
            nodes[current].axisChild = index;
        current = static_cast<size_t>(index);
        ++appended;
    }

    if (appended > 0) {
        Node& last = nodes[current];
        Bud tip;
        tip.angle = last.dir;
        tip.born = cycle;
        tip.heading = last.heading;
        last.tip = tip;
        if (species.phyllotaxis == Phyllotaxis::whorled && (order < 2 || appended > 1)) {
            std::vector<Bud> whorl = whorlBuds3(*last.heading, order);
            last.buds.insert(last.buds.end(), whorl.begin(), whorl.end());
        }
    } else if (!lateral) {
        nodes[a].tip = bud;
    }
    return appended;
}

}  // namespace verdany
