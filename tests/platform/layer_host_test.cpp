/*
 * Steps a layer host through time by hand, to check when it plans frames, in what order animations
 * end and which areas it asks to repaint. A test hangs layers under the host's root and adds
 * animations, then either lets `run` follow the planned frames or moves `t` itself and calls
 * `tick` once. The host reads `t` through its clock callback, so no test waits for real animation
 * time. Repaint requests pile up in `repainted` until a test clears it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QPainter>

#include "platform/layer.h"
#include "platform/layer_host.h"
#include "platform/layer_transaction.h"
#include "support/qt_app.h"

namespace verdany {
namespace {

// A host on a clock the test moves, recording where it asks its view to repaint.
class LayerHostTest : public ::testing::Test {
protected:
    void SetUp() override { test::qtApp(); }

    // `t` and `repainted` are declared before `host` because its callbacks use them: members are
    // destroyed in reverse order, so both outlive the host.
    double t = 1000;
    std::vector<QRectF> repainted;
    LayerHost host{{.clock = [this] { return t; },
                    .repaint = [this](const QRectF& rect) { repainted.push_back(rect); }}};

    // The position places the square's middle, so at (20, 20) it covers 15 to 25 on both axes. It
    // is in the tree on return, so an animation added next starts at the current `t`.
    std::shared_ptr<Layer> square(QPointF at) {
        auto layer = Layer::make();
        layer->setBounds({0, 0, 10, 10});
        layer->setPosition(at);
        layer->setBackgroundColor(Qt::red);
        host.root()->addSublayer(layer);
        return layer;
    }

    // Ticks at every planned frame until none is planned or `until` is reached; returns the ticks run.
    int run(double until) {
        int ticks = 0;
        // The next frame is asked for again after each tick, since a tick can change or end the
        // plan. Afterwards `t` stands at the last frame run, not at `until`, so a later `run(t +
        // x)` counts from there.
        while (host.nextFrame() && *host.nextFrame() <= until) {
            t = *host.nextFrame();
            host.tick();
            ++ticks;
        }
        return ticks;
    }

    QRectF repaintedArea() const {
        // A null rectangle adds nothing to a union, so the result is exactly the requested area,
        // or null when nothing was requested.
        QRectF all;
        for (const QRectF& r : repainted) all = all.united(r);
        return all;
    }
};

TEST_F(LayerHostTest, AnIdleTreeRunsNoTimerAndAnEndedAnimationStopsIt) {
    host.setSize({200, 100});
    auto layer = square({20, 20});
    EXPECT_FALSE(host.nextFrame());
    EXPECT_FALSE(host.ticking());

    layer->add("fall", {.property = LayerProperty::position,
                        .values = {QPointF(20, 80), QPointF(20, 20)},
                        .duration = 1,
                        .frameRate = {15, 30, 30}});
    ASSERT_TRUE(host.nextFrame());
    EXPECT_NEAR(*host.nextFrame(), t + 1.0 / 30, 1e-9);
    EXPECT_TRUE(host.ticking());
    // Steps of 1/30 s fill the duration of 1 s in 30 ticks; the tolerance of one allows for
    // rounding in the summed times near the end.
    EXPECT_NEAR(run(t + 10), 30, 1) << "one frame every thirtieth of a second, the last at the end";
    EXPECT_FALSE(host.nextFrame());
    EXPECT_FALSE(host.ticking());
    EXPECT_EQ(layer->animation("fall"), nullptr);

    // A kept animation shows its last value on and costs no frames.
    layer->add("fade", {.property = LayerProperty::opacity,
                        .from = 1.0,
                        .to = 0.25,
                        .duration = 0.5,
                        .fill = FillMode::forwards,
                        .removedOnCompletion = false});
    run(t + 10);
    EXPECT_FALSE(host.nextFrame());
    EXPECT_NE(layer->animation("fade"), nullptr);
    EXPECT_DOUBLE_EQ(layer->presentedOpacity(t + 100), 0.25);
    // The animation changes only what is presented: the layer's own opacity stays 1 while 0.25 is
    // shown.
    EXPECT_DOUBLE_EQ(layer->opacity(), 1);
}

TEST_F(LayerHostTest, AnAnimationThatBeginsLaterLetsTheRunnerSleepUntilThen) {
    auto layer = square({20, 20});
    layer->add("later",
               {.property = LayerProperty::opacity, .from = 1.0, .to = 0.0, .beginTime = 5, .duration = 2});
    ASSERT_TRUE(host.nextFrame());
    EXPECT_DOUBLE_EQ(*host.nextFrame(), t + 5);
    // No frame falls before the beginning at 5, so `t` does not move here and the next run still
    // counts from the time of adding, covering the whole animation from 5 to 7.
    EXPECT_EQ(run(t + 4.9), 0);
    EXPECT_GT(run(t + 10), 10);
    EXPECT_FALSE(host.nextFrame());
}

TEST_F(LayerHostTest, CompletionsRunInTheOrderTheirAnimationsEnd) {
    auto a = square({20, 20});
    auto b = square({60, 20});
    std::vector<std::string> done;
    // The returned callback keeps its own copy of the name, as it runs long after `note` has
    // returned, and marks an animation that did not finish with " cut".
    auto note = [&done](std::string name) {
        return [&done, name](bool finished) { done.push_back(name + (finished ? "" : " cut")); };
    };
    a->add("long",
           {.property = LayerProperty::opacity, .to = 0.0, .duration = 0.3, .completion = note("a long")});
    b->add("short",
           {.property = LayerProperty::opacity, .to = 0.0, .duration = 0.1, .completion = note("b short")});
    b->add("tie", {.property = LayerProperty::position,
                   .to = QPointF(0, 0),
                   .duration = 0.3,
                   .completion = note("b tie")});
    a->add("gone",
           {.property = LayerProperty::opacity, .to = 0.5, .duration = 1, .completion = note("a gone")});
    a->add("gone",
           {.property = LayerProperty::opacity, .to = 0.5, .duration = 0.2, .completion = note("a again")});
    EXPECT_EQ(done, std::vector<std::string>{"a gone cut"}) << "replacing an animation cuts the old one";

    // One late tick sees all of them ended: earliest end first, and in the order added at a tie.
    t += 5;
    host.tick();
    EXPECT_EQ(done, (std::vector<std::string>{"a gone cut", "b short", "a again", "a long", "b tie"}));
    EXPECT_FALSE(host.nextFrame());
}

TEST_F(LayerHostTest, ATickRepaintsOnlyWhereAnAnimatedLayerWasAndIs) {
    host.setSize({400, 300});
    auto still = square({300, 200});
    auto moving = square({20, 20});
    moving->add("slide", {.property = LayerProperty::position,
                          .from = QPointF(20, 20),
                          .to = QPointF(60, 20),
                          .duration = 1,
                          .frameRate = {.preferred = 10}});
    // Drops the requests made while the tree was built, so only those of the tick are measured.
    repainted.clear();
    // An eighth of the 40 point slide is 5 points, so the position is taken at the exact time of
    // the tick and not at the last tenth of a second.
    t += 0.125;
    host.tick();
    // From x 15..25 to 20..30, y 15..25 in y-up points: rows 275..285 in the view, with a point around.
    ASSERT_FALSE(repainted.empty());
    EXPECT_EQ(repaintedArea(), QRectF(14, 274, 17, 12));
    // The still square covers y 195 to 205 with y up, which is 95 to 105 from the top of a view
    // 300 high.
    for (const QRectF& r : repainted) EXPECT_FALSE(r.intersects(QRectF(295, 95, 10, 10))) << "the still one";

    // A change made directly repaints where the layer was and where it goes, with no animation.
    repainted.clear();
    still->setPosition({200, 200});
    // Old and new place together span x 195 to 305 and rows 95 to 105; one point more on each side
    // gives 194 to 306 and 94 to 106.
    EXPECT_EQ(repaintedArea(), QRectF(194, 94, 112, 12));
    EXPECT_TRUE(still->animationKeys().empty());
}

TEST_F(LayerHostTest, ATransactionAnimatesWhatItSetsAndCompletesWhenItsAnimationsEnd) {
    auto layer = square({20, 20});
    int completions = 0;
    {
        // The transaction ends with its scope. "move" keeps its own duration of 2 s against the
        // transaction's 1.5 s, so the completion has to wait for the longer of the two.
        LayerTransaction fade({.duration = 1.5, .completion = [&] { ++completions; }});
        fade.set(*layer, LayerProperty::opacity, 0.0);
        fade.add(*layer, "move", {.property = LayerProperty::position, .to = QPointF(0, 0), .duration = 2});
    }
    EXPECT_DOUBLE_EQ(layer->opacity(), 0) << "the layer has its new value at once";
    EXPECT_NE(layer->animation("opacity"), nullptr) << "shown fading under the property's name";
    // 0.75 s is half of 1.5 s, so the fade from 1 to 0 has gone `ease(0.5)` of its way.
    EXPECT_NEAR(layer->presentedOpacity(t + 0.75), 1 - ease(Easing::standard, 0.5), 1e-9);
    run(t + 1.6);
    EXPECT_EQ(completions, 0) << "the move has not ended";
    run(t + 10);
    EXPECT_EQ(completions, 1);

    // Without a duration a value is set at once, and the completion waits for the main loop.
    bool ran = false;
    {
        LayerTransaction now({.completion = [&] { ran = true; }});
        now.set(*layer, LayerProperty::opacity, 1.0);
    }
    EXPECT_DOUBLE_EQ(layer->opacity(), 1);
    EXPECT_TRUE(layer->animationKeys().empty());
    EXPECT_FALSE(ran);
    EXPECT_TRUE(test::processEventsUntil([&] { return ran; }));
}

TEST_F(LayerHostTest, AnAnimationAddedOutsideTheTreeStartsWhenTheLayerJoinsIt) {
    auto layer = Layer::make();
    layer->setBounds({0, 0, 4, 4});
    layer->add("fade", {.property = LayerProperty::opacity, .from = 0.0, .to = 1.0, .duration = 1});
    EXPECT_FALSE(host.nextFrame());
    // Far longer than the animation lasts: had its time run from the moment of adding, it would be
    // over before the layer joins the tree.
    t += 100;
    host.root()->addSublayer(layer);
    ASSERT_TRUE(host.nextFrame());
    EXPECT_NEAR(layer->presentedOpacity(t + 0.5), 0.5, 1e-12);

    layer->removeFromSuperlayer();
    EXPECT_EQ(layer->host(), nullptr);
    run(t + 10);
    EXPECT_FALSE(host.nextFrame()) << "a layer out of the tree is not run";
}

TEST_F(LayerHostTest, SublayersKeepTheirOrderAndNeverFormACycle) {
    auto a = square({0, 0});
    auto b = square({0, 0});
    auto c = square({0, 0});
    const auto names = [&] {
        std::string order;
        // The squares are alike, so they are told apart by pointer.
        for (const auto& s : host.root()->sublayers()) order += s == a ? "a" : s == b ? "b" : "c";
        return order;
    };
    EXPECT_EQ(names(), "abc");
    // Inserting a layer that is already a sublayer moves it, so the list stays at three.
    host.root()->insertSublayerBelow(c, *a);
    EXPECT_EQ(names(), "cab");
    host.root()->insertSublayerAbove(c, *b);
    EXPECT_EQ(names(), "abc");
    // A layer left out of the new list is detached and loses its superlayer.
    host.root()->setSublayers({b, a});
    EXPECT_EQ(names(), "ba");
    EXPECT_EQ(c->superlayer(), nullptr);
    // The root is above `b`, so this is refused. The next call moves `b` from the root to `a`, and
    // the last is refused because `a` is by then the parent of `b`.
    b->addSublayer(host.root());
    a->addSublayer(b);
    b->addSublayer(a);
    EXPECT_EQ(a->superlayer(), host.root().get()) << "a layer never becomes a sublayer of its own sublayer";
    EXPECT_EQ(b->superlayer(), a.get());
}

}  // namespace
}  // namespace verdany
