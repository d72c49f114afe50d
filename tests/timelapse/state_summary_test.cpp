/*
 * Checks how a stored plant state is boiled down to what a film needs for its framing, and how the
 * reach of solid plants is gathered over many states. A summary is made either from a record's
 * JSON tree or from a model read out of the record's text, and both ways have to agree field by
 * field. For solid species it keeps the internode ends relative to the base. Such points are
 * sampled into a reach per direction, added state by state to one extent, and read back as a span
 * for a given yaw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "core/light_field.h"
#include "core/species.h"
#include "store/history_codec.h"
#include "timelapse/solid_extent.h"
#include "timelapse/state_summary.h"

namespace verdany::test {
namespace {

using nlohmann::json;

// Keys in `extra` are merged at the top level and replace those set here. The cycle of 40 differs
// from the day counts used in the tests, so a result shows which of the two was read.
json record(json model, json extra = json::object()) {
    json r = {{"cycle", 40}, {"pot", "medio"}, {"model", std::move(model)}};
    r.update(extra);
    return r;
}

TEST(StateSummary, ReadsTheStateStraightFromItsTree) {
    // Besides sound values, the tree holds entries of the wrong shape: an event that is the number
    // 3, an event without a kind, and a node that is a string. The two events keep their places
    // with an empty kind, so the event count stays right, while the string adds nothing to the
    // bounds.
    const json model = {{"base", {600, 40}},
                        {"species", {{"id", "edera"}}},
                        {"days", 21},
                        {"scale", 1.25},
                        {"potless", true},
                        {"events", {{{"kind", "innaffia"}}, 3, {{"value", 1}}}},
                        {"nodes",
                         {{{"start", {600, 40}}, {"pos", {602, 60}}},
                          {{"start", {602, 60}}, {"pos", {590, 80}}, {"removed", false}},
                          {{"start", {602, 60}}, {"pos", {700, 500}}, {"removed", true}},
                          "not a node"}}};
    const auto s = StateSummary::make(record(model, {{"tool", "forbici"}}));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->cycle, 21);
    EXPECT_EQ(s->pot, "medio");
    EXPECT_EQ(s->tool, "forbici");
    EXPECT_EQ(s->base, (Point{600, 40}));
    EXPECT_EQ(s->scale, 1.25);
    EXPECT_TRUE(s->potless);
    EXPECT_EQ(s->events, (std::vector<EventKind>{EventKind::water(), {""}, {""}}));
    // The removed internode widens nothing.
    ASSERT_TRUE(s->nodes);
    // Both ends of an internode count: x runs from 590 to 602 and y from 40 to 80. The removed one
    // would have stretched this to 110 by 460.
    EXPECT_EQ(*s->nodes, (Rect{590, 40, 12, 40}));
    EXPECT_FALSE(s->solid);
}

// The last two cases are built without `record`, whose cycle of 40 would otherwise step in for the
// unusable or missing days and hide the final default of 0.
TEST(StateSummary, MissingValuesTakeTheirDefaults) {
    const struct {
        const char* name;
        json record;
        int64_t cycle;
    } cases[] = {
        {"days of the model first", record({{"base", {1, 2}}, {"days", 7}}), 7},
        {"then the record's cycle", record({{"base", {1, 2}}}), 40},
        {"a whole number written with a point", record({{"base", {1, 2}}, {"days", 12.0}}), 12},
        {"a fraction is no day", json{{"model", {{"base", {1, 2}}, {"days", 12.5}}}}, 0},
        {"neither gives 0", json{{"model", {{"base", {1, 2}}}}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = StateSummary::make(c.record);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->cycle, c.cycle);
    }
    // A value of the wrong type counts as a missing one: the text scale gives 1 and the number for
    // events gives an empty list.
    const auto bare =
        StateSummary::make(json{{"model", {{"base", {1, 2}}, {"scale", "big"}, {"events", 4}}}});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->pot, "");
    EXPECT_FALSE(bare->tool);
    EXPECT_EQ(bare->scale, 1);
    EXPECT_FALSE(bare->potless);
    EXPECT_TRUE(bare->events.empty());
    EXPECT_FALSE(bare->nodes);
}

TEST(StateSummary, AStateWhoseInternodesAreAllRemovedHasNoBounds) {
    const auto s = StateSummary::make(
        record({{"base", {0, 0}}, {"nodes", {{{"start", {0, 0}}, {"pos", {5, 5}}, {"removed", true}}}}}));
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->nodes);
}

// The summaries of one record read both ways: its tree, and its stored model read straight from its
// text.
std::pair<StateSummary, StateSummary> bothWays(const GrowthModel& model, const std::string& pot,
                                               std::optional<CutTool> tool) {
    const HistoryCodec::Head head = HistoryCodec::head(HistoryKind::cycle, 7e8, model.cycle, pot, tool);
    std::string text;
    HistoryCodec::writeFull(text, head, model);
    const auto fromTree = StateSummary::make(json::parse(text));
    GrowthModel stored = GrowthModel::blank();
    const HistoryCodec::Head read = HistoryCodec::readFull(text, stored);
    // A fatal assertion can't be used in a function that returns a value, so a failure is noted
    // here and an empty summary stands in below.
    EXPECT_TRUE(fromTree);
    return {fromTree.value_or(StateSummary{}), StateSummary::make(read.pot, read.tool, stored)};
}

void expectSame(const StateSummary& a, const StateSummary& b) {
    EXPECT_EQ(a.cycle, b.cycle);
    EXPECT_EQ(a.pot, b.pot);
    EXPECT_EQ(a.tool, b.tool);
    EXPECT_EQ(a.base, b.base);
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.potless, b.potless);
    EXPECT_EQ(a.events, b.events);
    EXPECT_EQ(a.nodes, b.nodes);
    EXPECT_EQ(a.solid, b.solid);
}

TEST(StateSummary, TheStoredModelSummarizesAsItsTree) {
    GrowthModel ivy(Species::edera(), {600, 40}, 7, 1.5);
    LightField light({1200, 900}, 8);
    for (int day = 0; day < 12; ++day) ivy.step(light);
    GrowthModel cut = GrowthModel::copying(ivy);
    // A removed internode far out widens neither summary.
    cut.nodes.back().removed = true;
    cut.nodes.back().pos = {5000, -3000};
    GrowthModel unpotted = GrowthModel::copying(ivy);
    unpotted.unpot();
    unpotted.record(GrowthEvent{.cycle = 12, .kind = EventKind::water()});
    GrowthModel solid(Species::latifogliaB(), {300, 20}, 3, 1);
    for (int day = 0; day < 12; ++day) solid.step(light);
    solid.days = 40;
    const struct {
        const char* name;
        // Held by reference, so the models have to outlive the table.
        const GrowthModel& model;
        std::string pot;
        std::optional<CutTool> tool;
    } cases[] = {
        {"a flat plant", ivy, "medio", std::nullopt},
        {"a removed internode far out", cut, "piccolo", CutTool::shears},
        {"unpotted, with events", unpotted, "grande", std::nullopt},
        {"a solid plant keeps its internode ends", solid, "medio", CutTool::axe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [fromTree, fromStored] = bothWays(c.model, c.pot, c.tool);
        expectSame(fromTree, fromStored);
    }
    // This holds because the ivy's last internode doesn't widen the bounds of the others. With
    // another seed or number of days it might, and removing it would then shrink them.
    EXPECT_EQ(bothWays(cut, "medio", {}).second.nodes, bothWays(ivy, "medio", {}).second.nodes);
    // Without this, two summaries that both lack solid points would also compare as equal.
    EXPECT_TRUE(bothWays(solid, "medio", {}).second.solid);
}

TEST(StateSummary, NoModelOrNoBaseIsNoSummary) {
    EXPECT_FALSE(StateSummary::make(json{{"cycle", 3}}));
    EXPECT_FALSE(StateSummary::make(json{{"model", "tree"}}));
    EXPECT_FALSE(StateSummary::make(record({{"days", 3}})));
    EXPECT_FALSE(StateSummary::make(record({{"base", {1, 2, 3}}})));
    EXPECT_FALSE(StateSummary::make(json::array()));
}

TEST(StateSummary, PointsAreTwoNumbersExactly) {
    const json two = {1.5, -2};
    EXPECT_EQ(StateSummary::point(&two), (Point{1.5, -2}));
    // With braces `json{1}` is an array of one element, while `json(3)` in parentheses is a plain
    // number.
    for (const json& other : {json{1}, json{1, 2, 3}, json{"1", 2}, json(3), json::object()})
        EXPECT_FALSE(StateSummary::point(&other)) << other.dump();
    EXPECT_FALSE(StateSummary::point(nullptr));
}

TEST(StateSummary, SolidSpeciesKeepTheirInternodeEnds) {
    const auto s = StateSummary::make(record({{"base", {100, 10}},
                                              {"species", {{"id", "abete"}}},
                                              {"nodes",
                                               {{{"start", {100, 10}}, {"pos", {110, 50}}, {"z", -4}},
                                                {{"start", {110, 50}}, {"pos", {90, 70}}}}}}));
    ASSERT_TRUE(s && s->solid);
    // Offsets from the base at x 100: 110 gives 10 and 90 gives −10. A missing z counts as 0.
    EXPECT_EQ(*s->solid, (std::vector<StateSummary::SolidPoint>{{10, -4}, {-10, 0}}));
}

TEST(StateSummary, AddedEventsAreThoseAfterTheEarlierCount) {
    StateSummary earlier, later;
    earlier.events = {EventKind::water()};
    later.events = {EventKind::water(), EventKind::repotted(), EventKind::feed()};
    // The earlier state has one event, so the first of the three is skipped. Swapping the two
    // gives an empty list rather than a negative count.
    EXPECT_EQ(later.added(earlier), (std::vector<EventKind>{EventKind::repotted(), EventKind::feed()}));
    EXPECT_TRUE(earlier.added(later).empty());
    EXPECT_TRUE(later.added(later).empty());
}

SolidExtent oneState(std::vector<StateSummary::SolidPoint> points, double baseX = 0) {
    SolidExtent e;
    e.add(SolidExtent::sample(points, 0), baseX);
    return e;
}

TEST(SolidExtent, StartsEmpty) {
    const SolidExtent e;
    EXPECT_EQ(e.rel[0], -INFINITY);
    // Any real width is greater than −1, even 0, so the first state added can take the place of
    // this one.
    EXPECT_EQ(e.widest[17], (SolidExtent::Width{-1, 0}));
    EXPECT_EQ(e.radius, 0);
    EXPECT_EQ(e.cylinder.lo, INFINITY);
    EXPECT_EQ(e.cylinder.hi, -INFINITY);
}

TEST(SolidExtent, SamplesTheReachInEveryDirection) {
    const auto s = SolidExtent::sample({{10, 0}, {0, 5}}, 2);
    // The farthest point lies 10 from the base, and the margin of 2 is added to it. In the sampled
    // directions `widen` multiplies the point's reach but not the margin.
    EXPECT_DOUBLE_EQ(s.radius, 12);
    EXPECT_DOUBLE_EQ(s.sup[0], 2 + 10 * SolidExtent::widen);
    // Direction 18 looks along −x: the point at x 0 reaches furthest.
    EXPECT_NEAR(s.sup[18], 2 + 0, 1e-9);
    // Without points the margin alone makes no reach in a direction, yet it still counts as the
    // radius.
    EXPECT_EQ(SolidExtent::sample({}, 3).sup[5], -INFINITY);
    EXPECT_EQ(SolidExtent::sample({}, 3).radius, 3);
}

TEST(SolidExtent, SpanUsesTheTwoDirectionsAroundTheYaw) {
    // A reach of 1 in every direction but 100 in direction 1 and 50 in direction 35.
    SolidExtent e;
    SolidExtent::Sample s;
    s.sup.fill(1);
    s.sup[1] = 100;
    s.sup[35] = 50;
    s.radius = 100;
    e.add(s, 0);
    EXPECT_EQ(e.span(0.0).rel.hi, 100);                    // directions 0 and 1
    // Directions are 10 degrees apart, so −5 degrees wraps round to halfway between 35 and 0. The
    // larger of 50 and 1 is taken, and the 100 of direction 1 plays no part.
    EXPECT_EQ(e.span(-std::numbers::pi / 36).rel.hi, 50);  // directions 35 and 0
    EXPECT_EQ(e.span(2 * std::numbers::pi).rel.hi, 100);
    // A yaw a hair below 0 reduces to exactly 36, the last direction's index held at 35.
    EXPECT_EQ(e.span(-1e-18).rel.hi, 50);
}

TEST(SolidExtent, WithoutAFiniteYawTheCylinderFitsEverySide) {
    const SolidExtent e = oneState({{30, 0}, {-10, 20}}, 500);
    for (const std::optional<double> yaw :
         {std::optional<double>(), std::optional<double>(NAN), std::optional<double>(INFINITY),
          std::optional<double>(-INFINITY)}) {
        const SolidExtent::Span span = e.span(yaw);
        // The second point is only about 22.4 from the base, so the radius is 30. It counts on
        // both sides, although no point lies further left than −10.
        EXPECT_EQ(span.rel.lo, -30);
        EXPECT_EQ(span.rel.hi, 30);
        EXPECT_EQ(span.abs.lo, 470);
        EXPECT_EQ(span.abs.hi, 530);
        EXPECT_EQ(span.widest.width, 60);
        EXPECT_EQ(span.widest.midX, 0);
    }
    // An enormous yaw still lands on a direction.
    const SolidExtent::Span far = e.span(1e300);
    EXPECT_TRUE(std::isfinite(far.rel.hi));
}

TEST(SolidExtent, WidestKeepsTheFirstStateOfAWidth) {
    SolidExtent e;
    // Before widening, this state spans −30 to 10, a width of 40 with its middle at −10. The next
    // has the same width with its middle at 10, and the last is 50 wide with its middle at 15.
    e.add(SolidExtent::sample({{10, 0}, {-30, 0}}, 0), 0);
    const double firstMid = e.widest[0].mid;
    e.add(SolidExtent::sample({{30, 0}, {-10, 0}}, 0), 0);  // the same width, the other way round
    EXPECT_EQ(e.widest[0].mid, firstMid);
    e.add(SolidExtent::sample({{40, 0}, {-10, 0}}, 0), 0);
    EXPECT_GT(e.widest[0].mid, firstMid);
}

TEST(SolidExtent, AddGathersRightLeftAndTheCylinder) {
    SolidExtent e = oneState({{10, 0}}, 100);
    e.add(SolidExtent::sample({{5, 0}}, 0), 300);
    // The furthest right on the desktop comes from the second state, 305 against 110 before
    // widening, but the furthest from its own base comes from the first, 10 against 5. The
    // cylinder likewise takes its left edge from one state and its right edge from the other,
    // without the widening factor.
    EXPECT_DOUBLE_EQ(e.right[0], 300 + 5 * SolidExtent::widen);
    EXPECT_DOUBLE_EQ(e.rel[0], 10 * SolidExtent::widen);
    EXPECT_DOUBLE_EQ(e.radius, 10);
    EXPECT_DOUBLE_EQ(e.cylinder.lo, 90);
    EXPECT_DOUBLE_EQ(e.cylinder.hi, 305);
}

}  // namespace
}  // namespace verdany::test
