/*
 * Breaks one member of a good node at a time and checks that the two range checks agree.
 * NodeRange::of judges the node as a whole, while Stored<Node>::members passes each key with its
 * good and broken value to Judged, which asks NodeRange::member. A row passes when the whole node
 * fails, exactly one key differs and the verdict for each visited key is right.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/model_fixture.h"
#include "core/node_range.h"
#include "core/stored_form.h"

namespace verdany {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The members of two nodes, each judged by its key, and the keys of those that differ.
struct Judged {
    // Collects wrong verdicts: a good value judged out of range or a broken one judged in range.
    // It must stay empty.
    std::vector<std::string> outOfRange;
    std::vector<std::string> differing;
    // N counts the literal's closing zero, so the key's view is N - 1 characters long.
    template <size_t N, class T>
    void operator()(const char (&key)[N], const T& good, const T& broken) {
        if (!NodeRange::member(std::string_view(key, N - 1), good))
            outOfRange.push_back("good " + std::string(key));
        // NaN equals nothing, so a double broken with NaN counts as differing.
        if (!(good == broken)) {
            differing.push_back(key);
            if (NodeRange::member(std::string_view(key, N - 1), broken)) outOfRange.push_back("in range");
        }
    }
};

// A member out of reach makes the whole node out of range, and the member itself is judged out of range
// by its key alone, as a reader that changed only that member judges it.
TEST(NodeRangeTest, AMemberOutOfReachIsJudgedSoAloneAndInItsNode) {
    struct Row {
        const char* name;
        std::function<void(Node&)> breakIt;
    };
    const std::vector<Row> rows{
        {"negative width", [](Node& n) { n.width = -0.1; }},
        {"huge width", [](Node& n) { n.width = 1e30; }},
        {"nan direction", [](Node& n) { n.dir = kNaN; }},
        {"infinite axis angle", [](Node& n) { n.axisAngle = std::numeric_limits<double>::infinity(); }},
        {"negative order", [](Node& n) { n.order = -1; }},
        {"huge axis index", [](Node& n) { n.axisIndex = int64_t{1} << 50; }},
        {"huge birth", [](Node& n) { n.born = int64_t{1} << 50; }},
        {"zero span", [](Node& n) { n.span = 0; }},
        {"huge crowding", [](Node& n) { n.crowded = -(int64_t{1} << 50); }},
        {"far start", [](Node& n) { n.start.y = 1e12; }},
        {"far depth", [](Node& n) { n.z = -1e12; }},
        {"nan heading",
         [](Node& n) {
             n.heading = Vec3{0, kNaN, 0};
         }},
        {"far bud",
         [](Node& n) {
             n.buds.back().heading = Vec3{1e9, 0, 0};
         }},
        {"huge tip force", [](Node& n) { n.tip->force = 1e9; }},
        {"ivy on a far icon",
         [](Node& n) {
             n.ivy = IvyNode(IvyNode::Mode::climb, 0);
             n.ivy->on = Point{0, 1e300};
         }},
        {"rosette leaf of nan lag",
         [](Node& n) {
             n.yuccaLeaf = YuccaLeaf{};
             n.yuccaLeaf->lag = kNaN;
         }},
        {"rosette ring too wide", [](Node& n) { n.yuccaRing = YuccaRing{1e6}; }},
    };
    const GrowthModel model = test::everyRecordModel();
    // The rows write through the last bud and the tip, so this node must have both.
    const Node& good = model.nodes[1];
    ASSERT_TRUE(NodeRange::of(good));
    for (const Row& row : rows) {
        // A fresh copy for each row keeps earlier breakages from adding up.
        Node broken = good;
        row.breakIt(broken);
        EXPECT_FALSE(NodeRange::of(broken)) << row.name;
        Judged judged;
        Stored<Node>::members(judged, good, broken);
        // A change deep inside a member, such as the heading of the last bud, still shows as one
        // differing key.
        EXPECT_EQ(judged.differing.size(), 1u) << row.name;
        // The streamed part runs only when the check fails, so front() is not called on an empty
        // vector.
        EXPECT_TRUE(judged.outOfRange.empty()) << row.name << ": " << judged.outOfRange.front();
    }
}

}  // namespace
}  // namespace verdany
