/*
 * Checks the arithmetic behind layer animations without a window or a clock: each test passes in a
 * time and compares the value that comes back. Easing curves and frame rates come first, then
 * sampling of keyframes, fills, open-ended animations and groups, and last the transforms that get
 * interpolated. An empty result from sampling means that the animation has nothing to show at that
 * time, which is different from showing the layer's own value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/animation_timing.h"
#include "platform/layer_animation.h"
#include "platform/layer_transform.h"

namespace verdany {
namespace {

constexpr double pi = std::numbers::pi;

double number(const std::optional<LayerValue>& value) {
    // NaN compares unequal to everything, so a missing value fails the numeric expectations
    // instead of passing as zero.
    return value ? std::get<double>(*value) : std::nan("");
}

TEST(AnimationTimingTest, TheNamedCurvesRunFromZeroToOneAlongTheirBezierCurves) {
    struct Row {
        const char* name;
        Easing easing;
        double t;
        double expected;
    };
    // Values of the cubic curves (0.42, 0, 1, 1), (0, 0, 0.58, 1), (0.42, 0, 0.58, 1), (0.25, 0.1, 0.25, 1).
    const Row rows[] = {
        {"linear half way", Easing::linear, 0.5, 0.5},
        {"ease in starts slowly", Easing::easeIn, 0.5, 0.3153},
        {"ease out starts quickly", Easing::easeOut, 0.5, 0.6847},
        {"ease in and out is symmetric", Easing::easeInEaseOut, 0.5, 0.5},
        {"ease in and out early", Easing::easeInEaseOut, 0.25, 0.1291},
        {"standard curve", Easing::standard, 0.5, 0.8024},
        {"before the start", Easing::easeIn, -1, 0},
        {"after the end", Easing::standard, 2, 1},
    };
    // Here t is the elapsed time, the curve's x, so the curve has to be solved for it. Using 0.25
    // directly as the curve's parameter for easeInEaseOut would give 3 * 0.0625 - 2 * 0.015625 =
    // 0.15625, not 0.1291. The tolerance covers the four-digit expected values.
    for (const Row& row : rows) EXPECT_NEAR(ease(row.easing, row.t), row.expected, 2e-4) << row.name;
}

TEST(AnimationTimingTest, TheChosenFrameRateKeepsWithinTheRange) {
    EXPECT_EQ((FrameRateRange{15, 30, 30}).chosen(60), 30);
    EXPECT_EQ((FrameRateRange{}).chosen(60), 60);
    // A zero sets no bound: the empty range follows the 60 passed in, and 24 alone caps it. In the
    // next line the 10 gives way to the 20.
    EXPECT_EQ((FrameRateRange{0, 24, 0}).chosen(60), 24);
    EXPECT_EQ((FrameRateRange{20, 0, 10}).chosen(60), 20);
}

TEST(LayerAnimationTest, KeyframesInterpolateBetweenTheirKeyTimes) {
    struct Row {
        const char* name;
        LayerAnimation animation;
        double time;
        double expected;
    };
    // Three values make two steps of one second each. At 1.5 s the second step is half done: 10 +
    // 0.5 * 20 = 20.
    const LayerAnimation even{.values = {0.0, 10.0, 30.0}, .duration = 2};
    LayerAnimation timed = even;
    // Key times are fractions of the duration, so the middle key falls at 0.8 * 2 = 1.6 s. At 0.8
    // s the first step is half done, and at 1.8 s the second is.
    timed.keyTimes = {0, 0.8, 1};
    LayerAnimation eased = even;
    // There is one easing per step, so one fewer than there are values.
    eased.keyEasings = {Easing::easeIn, Easing::linear};
    LayerAnimation wholeEased = even;
    // This eases the overall progress before a step is picked. At 0.5 s the progress 0.25 becomes
    // about 0.129, still in the first step, which gives 20 * 0.129, or about 2.58.
    wholeEased.easing = Easing::easeInEaseOut;
    const Row rows[] = {
        {"first key", even, 0, 0},
        {"evenly spread, first step", even, 0.5, 5},
        {"evenly spread, second step", even, 1.5, 20},
        {"at the middle key", even, 1, 10},
        {"key times stretch the first step", timed, 0.8, 5},
        {"key times squeeze the second step", timed, 1.8, 20},
        {"a step's own easing", eased, 0.5, 10 * ease(Easing::easeIn, 0.5)},
        {"the whole time eased first", wholeEased, 0.5, 20 * ease(Easing::easeInEaseOut, 0.25)},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(number(sampleAnimation(row.animation, LayerProperty::opacity, row.time, 1.0)),
                    row.expected, 1e-9)
            << row.name;
}

TEST(LayerAnimationTest, FillModesDecideWhatShowsOutsideTheActiveTime) {
    struct Row {
        const char* name;
        FillMode fill;
        double time;
        std::optional<double> expected;
    };
    // From 0.2 to 0.8 over 2 s, beginning 1 s after it was added.
    const Row rows[] = {
        {"removed: nothing before", FillMode::removed, 0.5, std::nullopt},
        {"removed: nothing after", FillMode::removed, 3.5, std::nullopt},
        {"backwards: the first value before", FillMode::backwards, 0.5, 0.2},
        {"backwards: nothing after", FillMode::backwards, 3.5, std::nullopt},
        {"forwards: nothing before", FillMode::forwards, 0.5, std::nullopt},
        {"forwards: the last value after", FillMode::forwards, 3.5, 0.8},
        {"both: before", FillMode::both, 0.5, 0.2},
        {"both: after", FillMode::both, 3.5, 0.8},
        {"any fill: half way", FillMode::removed, 2, 0.5},
    };
    for (const Row& row : rows) {
        const LayerAnimation fade{.from = 0.2, .to = 0.8, .beginTime = 1, .duration = 2, .fill = row.fill};
        const std::optional<LayerValue> shown = sampleAnimation(fade, LayerProperty::opacity, row.time, 1.0);
        // Stops here on a mismatch, because the value is dereferenced below.
        ASSERT_EQ(shown.has_value(), row.expected.has_value()) << row.name;
        if (row.expected) {
            EXPECT_NEAR(std::get<double>(*shown), *row.expected, 1e-12) << row.name;
        }
    }
}

TEST(LayerAnimationTest, ABasicAnimationWithoutAnEndRunsToOrFromTheLayersOwnValue) {
    // With no start given, the fade begins at the layer's own 1.0, so a quarter of the way to 0 is
    // 0.75. The next animation has no end and runs from 0 up to that same 1.0.
    const LayerAnimation in{.to = 0.0, .duration = 1};
    const LayerAnimation out{.from = 0.0, .duration = 1};
    EXPECT_DOUBLE_EQ(number(sampleAnimation(in, LayerProperty::opacity, 0.25, 1.0)), 0.75);
    EXPECT_DOUBLE_EQ(number(sampleAnimation(out, LayerProperty::opacity, 0.25, 1.0)), 0.25);
    // The end is a number but the layer's own value is a point. The two cannot be blended, so the
    // sample is empty.
    EXPECT_FALSE(sampleAnimation(in, LayerProperty::position, 0.25, QPointF(1, 1)));
}

TEST(LayerAnimationTest, AGroupTimesItsMembersFromItsBeginAndStopsThemAtItsEnd) {
    // Member times count from the group's beginning. The opacity member starts at 1 + 0.25 = 1.25
    // s and would run for 2 s, but the group stops it at 1.75 s.
    LayerAnimation group{.members = {{.property = LayerProperty::position,
                                      .from = QPointF(0, 0),
                                      .to = QPointF(10, 0),
                                      .duration = 1},
                                     {.property = LayerProperty::opacity,
                                      .from = 1.0,
                                      .to = 0.0,
                                      .beginTime = 0.25,
                                      .duration = 2,
                                      .fill = FillMode::both}},
                         .beginTime = 1,
                         .duration = 0.75,
                         .fill = FillMode::forwards};
    EXPECT_TRUE(group.affects(LayerProperty::opacity));
    EXPECT_FALSE(group.affects(LayerProperty::transform));
    EXPECT_FALSE(sampleAnimation(group, LayerProperty::opacity, 0.5, 1.0)) << "the group has not begun";
    // The group is 0.1 s in and the member begins at 0.25 s. Its own backwards fill gives 1.0, not
    // the layer's 0.5.
    EXPECT_DOUBLE_EQ(number(sampleAnimation(group, LayerProperty::opacity, 1.1, 0.5)), 1.0)
        << "the member waits, showing its first value";
    // At 1.5 s the member is 0.25 s into its 2 s, an eighth of the way: 1 - 0.125 = 0.875.
    EXPECT_DOUBLE_EQ(number(sampleAnimation(group, LayerProperty::opacity, 1.5, 0.5)), 0.875);
    EXPECT_EQ(std::get<QPointF>(*sampleAnimation(group, LayerProperty::position, 1.5, QPointF())),
              QPointF(5, 0));
    // Cut off at the group's end, 0.5 s into the member, and held there.
    EXPECT_DOUBLE_EQ(number(sampleAnimation(group, LayerProperty::opacity, 9, 0.5)), 0.75);
    // The group's own begin and duration set the end, 1 + 0.75, however long its members are.
    EXPECT_EQ(group.end(), 1.75);
}

TEST(LayerTransformTest, ATransformTakenApartIsPutBackTogether) {
    // The rows include a turn followed by an uneven scale, which skews the picture, and a mirrored
    // scale. Parts holding only an angle and two positive scales could not rebuild these.
    const LayerTransform rows[] = {
        LayerTransform::identity(),
        LayerTransform::rotation(2.5),
        LayerTransform::rotation(0.7).then(LayerTransform::scale(1, 0.55)),
        LayerTransform::scale(-2, 3).then(LayerTransform::translation(4, -5)),
        LayerTransform::translation(3, 1).then(LayerTransform::rotation(-1)),
    };
    for (const LayerTransform& t : rows) {
        // The matrices are compared, not the parts, since different parts can describe the same
        // matrix.
        const LayerTransform back = LayerTransform::of(t.parts());
        for (double v :
             {back.a - t.a, back.b - t.b, back.c - t.c, back.d - t.d, back.tx - t.tx, back.ty - t.ty})
            EXPECT_NEAR(v, 0, 1e-12);
    }
    // A turn followed by a squash squashes across the screen, not along the turned picture.
    const QPointF p = LayerTransform::rotation(pi / 2).then(LayerTransform::scale(1, 0.5)).map({2, 0});
    // The turn takes (2, 0) to (0, 2) and the squash then halves y, giving (0, 1). In the other
    // order the squash would leave the point alone and the result would be (0, 2).
    EXPECT_NEAR(p.x(), 0, 1e-12);
    EXPECT_NEAR(p.y(), 1, 1e-12);
}

TEST(LayerTransformTest, TurnsInterpolateTheShortWayAndKeepTheirScale) {
    // The two angles are 0.2 apart across pi but almost a full turn apart through zero. Blending
    // the raw numbers would give a half-way angle of 0, with the tip pointing right, not left.
    const LayerTransform from = LayerTransform::rotation(pi - 0.1).then(LayerTransform::scale(1, 0.5));
    const LayerTransform to = LayerTransform::rotation(-pi + 0.1).then(LayerTransform::scale(1, 0.5));
    const LayerTransform half = interpolate(from, to, 0.5);
    // Squashed across the screen after the turn, the picture's x axis is a little shorter than 1, and
    // keeps that length through the turn.
    const QPointF tip = half.map({1, 0});
    // The length is that of the first column, the hypotenuse of cos 0.1 and 0.5 * sin 0.1, about
    // 0.996.
    EXPECT_NEAR(tip.x(), -std::hypot(from.a, from.b), 1e-9)
        << "the way across the half turn, not through the full one";
    EXPECT_NEAR(tip.y(), 0, 1e-9);

    // withRotation replaces the angle but leaves the scale alone, so the x axis keeps its length
    // of 2.
    const LayerTransform turned = LayerTransform::scale(2, 0.5).withRotation(1.0);
    EXPECT_NEAR(turned.rotationAngle(), 1.0, 1e-12);
    EXPECT_NEAR(std::hypot(turned.a, turned.b), 2, 1e-12);
}

}  // namespace
}  // namespace verdany
