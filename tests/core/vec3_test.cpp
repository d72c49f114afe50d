/*
 * Checks vector arithmetic, normalising, bases and limited turns against values worked out by
 * hand. Results that come out exact in doubles are compared with EXPECT_EQ, and those rounded by
 * trigonometry or normalising within a tolerance, mostly through expectNear. The last test builds
 * on the one before it: a turn between opposite directions is measured against the first vector of
 * basis().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/vec3.h"

namespace verdany {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

// A failure is reported at these lines, not at the caller's, so `what` has to tell which check it
// was.
void expectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-12) << what;
    EXPECT_NEAR(a.y, b.y, 1e-12) << what;
    EXPECT_NEAR(a.z, b.z, 1e-12) << what;
}

TEST(Vec3Test, ArithmeticAndProducts) {
    const Vec3 a{1, 2, 3};
    const Vec3 b{-2, 0.5, 4};
    EXPECT_EQ(a + b, (Vec3{-1, 2.5, 7}));
    EXPECT_EQ(a - b, (Vec3{3, 1.5, -1}));
    EXPECT_EQ(2.0 * a, (Vec3{2, 4, 6}));
    EXPECT_EQ(a.dot(b), -2 + 1 + 12);
    // The expected vector is (6.5, -10, 4.5); its terms are exact in binary, so no tolerance is
    // needed.
    EXPECT_EQ(a.cross(b), (Vec3{2 * 4 - 3 * 0.5, 3 * -2 - 1 * 4, 1 * 0.5 - 2 * -2}));
    EXPECT_EQ((Vec3{1, 0, 0}).cross(Vec3{0, 1, 0}), (Vec3{0, 0, 1}));
    EXPECT_EQ((Vec3{3, 4, 12}).length(), 13);
    EXPECT_TRUE(a.isFinite());
    EXPECT_FALSE((Vec3{1, NAN, 0}).isFinite());
    expectNear(Vec3::fromAngle(std::numbers::pi / 2), Vec3::up, "fromAngle");
}

TEST(Vec3Test, UnitFallsBackToUpWithoutALength) {
    EXPECT_EQ(Vec3{}.unit(), Vec3::up);
    // A length of 1e-10 counts as no length: the result is up, not (1, 0, 0).
    EXPECT_EQ((Vec3{1e-10, 0, 0}).unit(), Vec3::up);
    expectNear((Vec3{0, 0, -5}).unit(), Vec3{0, 0, -1}, "unit");
    EXPECT_NEAR((Vec3{1, 0, 0}).angle(Vec3{0, 3, 0}), std::numbers::pi / 2, 1e-12);
    // Near -1 acos is so steep that an error of 1e-16 in the dot moves the angle by about 1e-8,
    // hence the wider tolerance.
    EXPECT_NEAR((Vec3{1, 1, 0}).angle(Vec3{-2, -2, 0}), std::numbers::pi, 1e-7);
    EXPECT_EQ((Vec3{1, 1, 1}).angle(Vec3{2, 2, 2}), 0);  // the clamped dot keeps acos defined
}

TEST(Vec3Test, BasisIsOrthonormalAndSwitchesItsAuxiliaryAxisNearZ) {
    // The expected values are v × auxiliary for e1 and v × e1 for e2, so a swapped product would
    // flip a sign here.
    const auto [e1, e2] = (Vec3{0, 0, 1}).basis();  // auxiliary axis (1, 0, 0)
    expectNear(e1, Vec3{0, 1, 0}, "e1 of z");
    expectNear(e2, Vec3{-1, 0, 0}, "e2 of z");
    const auto [u1, u2] = Vec3::up.basis();  // auxiliary axis (0, 0, 1)
    expectNear(u1, Vec3{1, 0, 0}, "e1 of up");
    expectNear(u2, Vec3{0, 0, -1}, "e2 of up");
    for (const Vec3& v : {Vec3{1, 2, 3}, Vec3{0.1, -0.2, 5}, Vec3{-3, 0, 0.5}}) {
        const auto [a, b] = v.basis();
        EXPECT_NEAR(a.length(), 1, 1e-12);
        EXPECT_NEAR(b.length(), 1, 1e-12);
        EXPECT_NEAR(a.dot(b), 0, 1e-12);
        EXPECT_NEAR(a.dot(v), 0, 1e-12);
        EXPECT_NEAR(b.dot(v), 0, 1e-12);
    }
}

TEST(Vec3Test, TurningStopsAtTheTargetOrAtTheLimit) {
    // The lengths 3 and 2 differ from 1 on purpose: the turns below must return unit vectors
    // whatever they start from.
    const Vec3 target = Vec3::fromAngle(90 * kDeg) * 3;
    const Vec3 from = Vec3::fromAngle(80 * kDeg) * 2;
    // The two directions are 10 degrees apart: a limit of 20 lands on the target, 4 stops at 84
    // degrees, and half the way is 85.
    expectNear(from.turned(target, 20 * kDeg), Vec3::up, "within the limit");
    expectNear(from.turned(target, 4 * kDeg), Vec3::fromAngle(84 * kDeg), "limited to 4 degrees");
    expectNear(from.turnedFraction(target, 0.5), Vec3::fromAngle(85 * kDeg), "half the way");
    expectNear(from.turned(from * 2, 0), from.unit(), "same direction");
    // Opposite directions have no plane between them: the turn goes along the first basis vector.
    const Vec3 turned = Vec3::up.turned(Vec3{0, -1, 0}, 30 * kDeg);
    EXPECT_NEAR(turned.angle(Vec3::up), 30 * kDeg, 1e-12);
    EXPECT_NEAR(turned.dot(Vec3::up.basis().first), std::sin(30 * kDeg), 1e-12);
}

}  // namespace
}  // namespace verdany
