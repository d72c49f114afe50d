/*
 * Checks the geometry of new growth: where buds point and how grow turns a bud into a chain of
 * internodes. The bud tests predict random values by copying the model's generator before a call
 * and replaying the draws, so the number and order of draws are part of what they fix. The shoot
 * tests start from withStem, a model with a single upright internode, pass a bud from budToward to
 * grow, and read the new nodes behind node 0. Light, sun, brake and base are set on the model
 * before grow is called, since they shape its result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/test_models.h"

namespace verdany {
namespace {

constexpr double kPi = std::numbers::pi;

// The azimuth of `d` about `h` in the basis of `h`, in 0..2 pi.
double azimuth(const Vec3& d, const Vec3& h) {
    const auto [e1, e2] = h.basis();
    // The length of d cancels out in atan2, so d need not be a unit vector. The raw result lies in
    // -pi..pi, and the negative half is shifted up by a full turn: -pi/2 becomes 3 pi/2.
    const double a = std::atan2(d.dot(e2), d.dot(e1));
    return a < 0 ? a + 2 * kPi : a;
}

double wrapped(double a) {
    // fmod keeps the sign of its argument, so one call would leave a negative angle negative.
    // Adding a full turn and reducing again brings both signs into 0..2 pi: -1 becomes about
    // 5.283, and 3 * 2.39996 = 7.19988 becomes about 0.917.
    return std::fmod(std::fmod(a, 2 * kPi) + 2 * kPi, 2 * kPi);
}

// How far apart two angles are around the circle: an azimuth just below 2 pi is close to 0.
double angleGap(double a, double b) {
    // remainder rounds to the nearest whole turn, so the gap is at most pi whichever angle is
    // larger.
    return std::abs(std::remainder(a - b, 2 * kPi));
}

// A model with one upright trunk internode of order `order` standing `height` pt above the base.
GrowthModel withStem(const Species& s, double height = 40, int64_t order = 0) {
    GrowthModel m = test::emptyModel(s);
    test::addNode(m, std::nullopt, m.base, Point{m.base.x, m.base.y + height}, false, 100, 0.0, 0.0);
    Node& n = m.nodes[0];
    n.order = order;
    // The stem's own heading and its axis are both set to straight up, and axisAngle repeats this
    // as an angle in the x-y plane. Tests that need another axis overwrite axisHeading afterwards.
    n.heading = Vec3::up;
    n.axisHeading = Vec3::up;
    n.axisAngle = kPi / 2;
    return m;
}

Bud budToward(const Vec3& heading, double vigor) {
    Bud b;
    b.heading = heading;
    // The angle is the heading projected onto the x-y plane, so its depth is ignored; straight up
    // gives pi/2.
    b.angle = std::atan2(heading.y, heading.x);
    b.vigor = vigor;
    return b;
}

TEST(BudMakersTest, AlternateLateralBudsTurnByTheGoldenAngle) {
    GrowthModel m = test::emptyModel(Species::latifoglia());
    m.cycle = 12;
    const Vec3 h = Vec3{0.2, 1, 0.1}.unit();
    for (int64_t i = 0; i < 6; ++i) {
        // A copy of the generator taken before the call. Drawing from it below reproduces the
        // value the bud used, and equality at the end proves that exactly one number was drawn.
        SplitMix64 probe = m.rng;
        const std::vector<Bud> buds = m.lateralBuds3(h, i, 1);
        ASSERT_EQ(buds.size(), 1u) << i;
        const Bud& b = buds[0];
        ASSERT_TRUE(b.heading);
        // Bud i sits i golden angles around the shoot. The gap is measured around the circle
        // because bud 0 may come out a rounding error below 2 pi instead of at 0.
        EXPECT_NEAR(angleGap(azimuth(*b.heading, h), wrapped(i * 2.39996)), 0, 1e-9) << i;
        // One draw in 0..1 becomes a deviation of at most 0.075 rad to either side of the branch
        // angle.
        const double opening = Species::latifoglia().branchAngle + (probe.nextDouble() - 0.5) * 0.15;
        EXPECT_NEAR(b.heading->angle(h), opening, 1e-9) << i;
        EXPECT_EQ(m.rng, probe) << "one draw per bud";
        EXPECT_EQ(b.born, 12);
        EXPECT_DOUBLE_EQ(b.angle, std::atan2(b.heading->y, b.heading->x));
        EXPECT_EQ(b.vigor, 0);
        EXPECT_FALSE(b.dead || b.woken || b.serial || b.force);
    }
}

TEST(BudMakersTest, WhorlsAreFourBudsAQuarterTurnApart) {
    const Species& abete = Species::abete();
    GrowthModel m = test::emptyModel(abete);
    SplitMix64 probe = m.rng;
    const std::vector<Bud> whorl = m.whorlBuds3(Vec3::up, 0);
    ASSERT_EQ(whorl.size(), 4u);
    // The replay has to follow the order of the draws: one for the whorl's start, then two per
    // bud, nine in all.
    const double start = probe.nextDouble() * 2 * kPi;
    for (size_t k = 0; k < 4; ++k) {
        // Drawn in a statement of its own, before the jitter. C++ does not fix the order in which
        // the operands of one expression are evaluated, so two draws in a single expression could
        // swap. The scale lies between 0.92 and 1.
        const double scale = probe.nextDouble() * 0.08 + 0.92;
        const double opening = abete.branchAngle * scale + (probe.nextDouble() - 0.5) * 0.15;
        EXPECT_NEAR(angleGap(azimuth(*whorl[k].heading, Vec3::up), start + static_cast<double>(k) * kPi / 2),
                    0, 1e-9);
        EXPECT_NEAR(whorl[k].heading->angle(Vec3::up), opening, 1e-9);
    }
    EXPECT_EQ(m.rng, probe);

    // A flat spray of a side branch: one bud to each side, level with a level shoot.
    const std::vector<Bud> flat = m.whorlBuds3(Vec3{1, 0, 0}, 1);
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_NEAR(flat[0].heading->y, 0, 1e-12);
    EXPECT_NEAR(flat[1].heading->y, 0, 1e-12);
    // For a shoot along x the sides are the two directions of depth, the first bud toward +z and
    // the second toward -z.
    EXPECT_GT(flat[0].heading->z, 0);
    EXPECT_LT(flat[1].heading->z, 0);
}

TEST(BudMakersTest, WhorledSpeciesCarryLateralBudsOnlyOnOddIndicesOfLowOrders) {
    Species noSpray = Species::abete();
    noSpray.flatBranches = false;
    // The cast gives both list entries the type const Species*; without it the element type could
    // not be deduced from a const and a non-const pointer.
    for (const Species* s : {&Species::abete(), static_cast<const Species*>(&noSpray)}) {
        GrowthModel m = test::emptyModel(*s);
        for (int64_t order = 0; order <= 2; ++order)
            for (int64_t index = 0; index < 6; ++index) {
                const std::vector<Bud> buds = m.lateralBuds3(Vec3{1, 0, 0}, index, order);
                // Of the indices 0 to 5, orders 0 and 1 carry a bud at 1, 3 and 5, and order 2
                // carries none.
                const bool expected = order <= 1 && index % 2 == 1;
                ASSERT_EQ(buds.size(), expected ? 1u : 0u) << order << " " << index;
                if (!expected) continue;
                const double opening = buds[0].heading->angle(Vec3{1, 0, 0});
                // On a side branch the buds open at 0.55 of the branch angle, whether or not the
                // species has flat branches.
                const double wide = order > 0 ? s->branchAngle * 0.55 : s->branchAngle;
                EXPECT_NEAR(opening, wide, 0.075 + 1e-12) << order << " " << index;
                if (s->flatBranches && order == 1) {
                    EXPECT_NEAR(buds[0].heading->y, 0, 1e-12);
                    // Along a flat branch the buds change sides: indices 1 and 5 point toward +z,
                    // index 3 toward -z.
                    EXPECT_EQ(buds[0].heading->z > 0, index % 4 == 1) << index;
                }
            }
    }
}

TEST(BudMakersTest, FlatAcrossAndTiltDrawNoRandomNumbers) {
    // Both functions are called without a model, so they have no generator to draw from. The
    // result has unit length although the heading passed in has length 2.
    EXPECT_EQ(GrowthModel::flatAcross(Vec3{2, 0, 0}), (Vec3{0, 0, 1}));
    EXPECT_EQ(GrowthModel::flatAcross(Vec3{0, 3, 0}), Vec3::up.basis().first);  // vertical heading
    // The two numbers have different units: the first is the opening in radians, the second a
    // fraction of a full turn. A turn of 0.25 therefore gives an azimuth of pi/2 further down.
    const Vec3 t = GrowthModel::tilted3(Vec3::up, 0.25, 0);
    EXPECT_NEAR(t.angle(Vec3::up), 0.25, 1e-12);
    EXPECT_NEAR(azimuth(t, Vec3::up), 0, 1e-12);
    EXPECT_NEAR(azimuth(GrowthModel::tilted3(Vec3::up, 0.25, 0.25), Vec3::up), kPi / 2, 1e-12);
}

TEST(GrowShootTest, TheCrownFactorLimitsTheInternodes) {
    struct Row {
        double brake;
        double vigor;
        int64_t grown;
    };
    // maxShoot is 3: ceil(0.2 x 3) = 1; a factor of 1 allows 3; the vigour caps below that.
    const Row rows[] = {{0.2, 4, 1}, {1.0, 4, 3}, {1.0, 2, 2}, {1.0, 0.6, 0}, {1.0, 1e300, 3}, {1.0, NAN, 0}};
    // Vigour is rounded down, so 0.6 grows nothing. The extreme rows matter because converting
    // 1e300 or NaN directly to an integer is undefined in C++: the huge vigour has to end at
    // maxShoot and NaN at no growth.
    for (const Row& row : rows) {
        GrowthModel m = withStem(Species::latifoglia());
        m.cycle = 3;
        m.brake = {row.brake};
        const int64_t grown = m.grow(0, budToward(Vec3::up, row.vigor), false, false);
        EXPECT_EQ(grown, row.grown) << row.brake << " " << row.vigor;
        ASSERT_EQ(std::ssize(m.nodes), 1 + row.grown);
        if (row.grown == 0) {
            ASSERT_TRUE(m.nodes[0].tip) << "a continuation that grew nothing keeps its bud";
            continue;
        }
        EXPECT_FALSE(m.nodes[0].tip);
        // The brake also shortens the internodes, but not below 0.3 of their length: the row with
        // brake 0.2 is measured against 0.3.
        const double internode = Species::latifoglia().internodeLength * std::max(row.brake, 0.3);
        for (int64_t i = 1; i <= row.grown; ++i) {
            const Node& n = m.nodes[static_cast<size_t>(i)];
            const Node& parent = m.nodes[static_cast<size_t>(i - 1)];
            // New nodes are appended in order, so index, id and axisIndex agree here, and each
            // internode is linked in both directions: the parent's axisChild and the child's
            // parent.
            EXPECT_EQ(parent.axisChild, i);
            EXPECT_EQ(n.parent, i - 1);
            EXPECT_EQ(n.id, i);
            EXPECT_EQ(n.order, 0);
            EXPECT_EQ(n.axisIndex, i);
            EXPECT_EQ(n.start, parent.pos);
            EXPECT_EQ(n.born, 3);
            EXPECT_EQ(n.leafUntil, 3 + Species::latifoglia().leafLife);
            EXPECT_EQ(n.buds.size(), 1u);
            EXPECT_EQ(n.z0, parent.z);
            const double length = (n.p3() - n.s3()).length();
            EXPECT_GE(length, internode * 0.85 - 1e-9);
            EXPECT_LE(length, internode * 1.15 + 1e-9);
            // Dividing by the length leaves the direction between the two ends, which must match
            // the stored heading. Length itself may vary by 15 percent either way.
            EXPECT_NEAR(((n.p3() - n.s3()) * (1 / length) - *n.heading).length(), 0, 1e-9);
        }
        EXPECT_EQ(m.nextID, 1 + row.grown);
        const Node& last = m.nodes.back();
        // The growing bud moves to the end of the shoot: node 0 has lost its tip, and the last
        // node holds one that points along its own heading.
        ASSERT_TRUE(last.tip);
        EXPECT_EQ(last.tip->heading, last.heading);
        EXPECT_DOUBLE_EQ(last.tip->angle, last.dir);
    }
}

TEST(GrowShootTest, LateralShootsStartANewAxis) {
    GrowthModel m = withStem(Species::latifoglia());
    const Vec3 side = Vec3{1, 0.6, 0.3}.unit();
    ASSERT_EQ(m.grow(0, budToward(side, 2), true, false), 2);
    // The shoot is entered among the stem's laterals and leaves axisChild unset, so the stem can
    // still be continued. Its order is one higher, and axisIndex restarts at 0.
    EXPECT_EQ(m.nodes[0].laterals, (std::vector<int64_t>{1}));
    EXPECT_FALSE(m.nodes[0].axisChild);
    EXPECT_EQ(m.nodes[1].axisChild, 2);
    EXPECT_EQ(m.nodes[1].order, 1);
    EXPECT_EQ(m.nodes[1].axisIndex, 0);
    EXPECT_EQ(m.nodes[2].axisIndex, 1);
    EXPECT_NEAR((*m.nodes[1].axisHeading - side).length(), 0, 1e-12);  // the bud's heading is the new axis
    EXPECT_DOUBLE_EQ(m.nodes[1].axisAngle, std::atan2(side.y, side.x));
}

TEST(GrowShootTest, ShootsStopAtTheGroundLine) {
    // A side branch level with the ground, its bud heading down: the elevation floor holds it at
    // -0.3 rad, and 3 pt above the base even that dips below base.y + 2.
    for (double height : {3.0, 30.0}) {
        GrowthModel m = withStem(Species::latifoglia(), height, 1);
        m.nodes[0].axisHeading = Vec3{1, 0, 0};
        // The bud points about 0.46 rad below level, steeper than the 0.3 rad allowed, so the
        // lower limit takes effect.
        const Bud bud = budToward(Vec3{1, -0.5, 0}.unit(), 3);
        const int64_t grown = m.grow(0, bud, false, false);
        if (height == 3.0) {
            EXPECT_EQ(grown, 0);
            ASSERT_TRUE(m.nodes[0].tip);
            // The bud must come back unchanged, vigour included, so that a continuation can be
            // tried again.
            EXPECT_EQ(*m.nodes[0].tip, bud);
            GrowthModel lateral = withStem(Species::latifoglia(), height, 1);
            EXPECT_EQ(lateral.grow(0, bud, true, false), 0);
            EXPECT_FALSE(lateral.nodes[0].tip) << "a lateral bud that grew nothing is lost";
        } else {
            EXPECT_EQ(grown, 3);
            EXPECT_NEAR(m.nodes[1].heading->y, std::sin(-0.3), 1e-12) << "held at the lowest elevation";
            for (const Node& n : m.nodes) EXPECT_GE(n.pos.y, m.base.y + 2);
        }
    }
}

TEST(GrowShootTest, ShootsSteerTowardTheLight) {
    const Species& s = Species::latifoglia();
    // The left half of the window is dark.
    auto light = std::make_shared<LightField>(Size{400, 400}, 8);
    // Cells are stored row by row, hence col + row * cols. The far values are refreshed after the
    // edit, before any direction is sought.
    for (int64_t row = 0; row < light->rows; ++row)
        for (int64_t col = 0; col < light->cols / 2; ++col)
            light->ambient[static_cast<size_t>(col + row * light->cols)] = 0.05;
    light->updateFar();

    GrowthModel m = withStem(s, 180);
    // The stem is moved so that its end lies at x = 200, on the border between the dark and the
    // bright half. Any turn to the side then comes from the light.
    m.base = Point{200, 20};
    m.nodes[0].start = m.base;
    m.nodes[0].pos = Point{200, 200};
    const Vec3 from = m.nodes[0].p3();
    EXPECT_EQ(m.bestDirection3(from, Vec3::up, s.perception, s.shadowA, s.farWeight), Vec3::up)
        << "outside a growth step the heading stays";
    m.stepLight = light;
    const Vec3 best = m.bestDirection3(from, Vec3::up, s.perception, s.shadowA, s.farWeight);
    EXPECT_GT(best.x, 0.2);
    EXPECT_NEAR(best.z, 0, 1e-9) << "left and right are symmetric in depth";
    EXPECT_NEAR(best.length(), 1, 1e-12);

    // Despite its name this model has no dark field: it takes over the base and nodes of m but
    // gets no stepLight, so it grows without steering.
    GrowthModel dark = withStem(s, 180);
    dark.base = m.base;
    dark.nodes = m.nodes;
    ASSERT_EQ(m.grow(0, budToward(Vec3::up, 3), true, false), 3);
    ASSERT_EQ(dark.grow(0, budToward(Vec3::up, 3), true, false), 3);
    EXPECT_GT(m.nodes.back().pos.x, dark.nodes.back().pos.x + 1);
}

TEST(GrowShootTest, ShootsFarOffScreenFindNoLightAndKeepTheirHeading) {
    const Species& s = Species::latifoglia();
    for (const Point far : {Point{1e7, 1e7}, Point{-1e300, 1e300}}) {
        GrowthModel m = withStem(s, 40);
        // At 1e300 subtracting 40 changes nothing, so base and stem end coincide there; at 1e7
        // they remain 40 apart.
        m.base = Point{far.x, far.y - 40};
        m.nodes[0].start = m.base;
        m.nodes[0].pos = far;
        m.nodes[0].z = 1e300;
        m.stepLight = std::make_shared<LightField>(Size{400, 400}, 8);
        m.stepLight->updateFar();
        m.sun = Point{200, 400};
        const Vec3 heading = Vec3{0.3, 1, 0}.unit();
        // Exact equality: with no light to be found the heading is returned as it was, not
        // normalised or turned again. A position of 1e300 would not fit an integer cell index.
        EXPECT_EQ(m.bestDirection3(m.nodes[0].p3(), heading, s.perception, s.shadowA, s.farWeight), heading);
        EXPECT_LE(m.grow(0, budToward(Vec3::up, 1e300), true, false), s.maxShoot);
    }
}

TEST(GrowShootTest, TheSunPullsAcrossTheView) {
    const Species& s = Species::latifoglia();
    struct Row {
        const char* name;
        double viewAngle;
        bool sun;
    };
    // The same sun, far to the right on the screen, is used for both view angles. Comparing with
    // the row without a sun separates its pull from whatever else bends the shoot.
    const Row rows[] = {
        {"no sun", 0, false}, {"sun in view", 0, true}, {"sun seen from the side", kPi / 2, true}};
    std::vector<Vec3> ends;
    for (const Row& row : rows) {
        GrowthModel m = withStem(s, 40);
        m.viewAngle = row.viewAngle;
        if (row.sun) m.sun = Point{m.base.x + 1000, m.base.y + 200};
        ASSERT_EQ(m.grow(0, budToward(Vec3::up, 3), true, false), 3) << row.name;
        ends.push_back(m.nodes.back().p3());
    }
    EXPECT_GT(ends[1].x, ends[0].x + 1) << "toward a sun on the right";
    EXPECT_NEAR(ends[1].z, ends[0].z, 1e-9);
    EXPECT_LT(ends[2].z, ends[0].z - 1) << "turned by a quarter, the screen's right lies toward -z";
}

TEST(GrowShootTest, FlatSpraysStayInTheirPlaneAndEndInAWhorl) {
    GrowthModel m = withStem(Species::abete(), 100);
    const int64_t grown = m.grow(0, budToward(Vec3{1, 0, 0}, 3), true, false);
    ASSERT_GE(grown, 2);
    for (size_t i = 1; i < m.nodes.size(); ++i)
        EXPECT_NEAR(m.nodes[i].heading->y, 0, 1e-12) << "the tropism is cut out of a level spray";
    const Node& last = m.nodes.back();
    // A side shoot counts its internodes from 0, and odd indices carry one lateral bud besides the
    // two of the end whorl. Three internodes end at index 2 with 2 buds, two end at index 1 with
    // 3.
    const size_t alongTheShoot = last.axisIndex % 2 == 1 ? 1 : 0;
    EXPECT_EQ(last.buds.size(), alongTheShoot + 2) << "the flat whorl of a side branch";
}

}  // namespace
}  // namespace verdany
