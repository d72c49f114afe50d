/*
 * Holds OptionalBox to the behaviour of std::optional and checks that nodes with boxed members
 * remain plain values. The first test runs each kind of assignment on an empty and on a full box,
 * the second changes copies through their boxes and looks at the originals, and the third reads an
 * empty box.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/node_list.h"
#include "core/optional_box.h"

namespace verdany {
namespace {

using Box = OptionalBox<IvyNode>;

IvyNode climbing(double wall) {
    IvyNode ivy(IvyNode::Mode::climb, 4);
    ivy.wall = wall;
    return ivy;
}

// Every way of putting a value into a box, from an empty or a full one, ends with the same value there,
// and every way of clearing it ends empty.
TEST(OptionalBoxTest, AssignmentsFromEmptyAndFullEndAsStdOptionalDoes) {
    // A full box starts with a and the rows put in b, so an old value left behind shows up as wall
    // 12 instead of -3.
    const IvyNode a = climbing(12), b = climbing(-3);
    struct Row {
        std::string name;
        std::function<void(Box&)> assign;
        std::optional<IvyNode> expected;
    };
    // The moving rows move temporaries made from b, so b keeps its value for the later rows and
    // for both passes.
    const std::vector<Row> rows = {
        {"a value", [&](Box& x) { x = b; }, b},
        {"a moved value", [&](Box& x) { x = IvyNode(b); }, b},
        {"a full box", [&](Box& x) { x = Box(b); }, b},
        {"an empty box", [](Box& x) { x = Box(); }, std::nullopt},
        {"a full std::optional", [&](Box& x) { x = std::optional<IvyNode>(b); }, b},
        {"an empty std::optional", [](Box& x) { x = std::optional<IvyNode>(); }, std::nullopt},
        {"nullopt", [](Box& x) { x = std::nullopt; }, std::nullopt},
        {"reset", [](Box& x) { x.reset(); }, std::nullopt},
        {"emplace", [](Box& x) { x.emplace(IvyNode::Mode::top, 9); }, IvyNode(IvyNode::Mode::top, 9)},
    };
    for (const Row& row : rows) {
        for (const bool full : {false, true}) {
            SCOPED_TRACE(row.name + (full ? " into a full box" : " into an empty box"));
            Box box = full ? Box(a) : Box();
            row.assign(box);
            const std::optional<IvyNode>& expected = row.expected;
            EXPECT_EQ(box.has_value(), expected.has_value());
            EXPECT_EQ(std::optional<IvyNode>(box), expected);
            // Dereferencing an empty std::optional is undefined, so the direct comparison runs
            // only when a value is expected.
            if (expected) {
                EXPECT_EQ(box, *expected);
            }
            EXPECT_EQ(box == std::nullopt, !expected);
        }
    }
}

// A node is a plain value: a copied node, or a node of a copied list, changed through its box leaves the
// original as it was.
TEST(OptionalBoxTest, CopiesOfNodesAndNodeListsOwnTheirBoxedValues) {
    Node original;
    original.id = 7;
    original.ivy = climbing(12);
    original.yuccaRing = YuccaRing{4.5, 30, std::nullopt};

    Node copy = original;
    copy.ivy->wall = 99;
    // Clears the field inside the copy's ring, not the ring, so the original's 30 must survive in
    // a separate object.
    copy.yuccaRing->gone.reset();
    EXPECT_EQ(original.ivy->wall, 12);
    EXPECT_EQ(original.yuccaRing->gone, 30);
    EXPECT_NE(copy, original);

    Node assigned;
    assigned.ivy = climbing(1);
    // The target has an ivy but no ring, so this one assignment both replaces a full box and fills
    // an empty one.
    assigned = original;
    EXPECT_EQ(assigned, original);
    assigned.ivy->count = 5;
    EXPECT_EQ(original.ivy->count, 0);
    const Node& same = assigned;
    assigned = same;
    // The boxed value must survive the self-assignment with its count of 5.
    EXPECT_EQ(assigned.ivy->count, 5);

    NodeList list;
    for (int64_t i = 0; i < 3; ++i) list.push_back(original);
    NodeList shared = list;
    // The two lists share storage until here, so this write must separate both the node and the
    // value in its box.
    shared[1].ivy->mode = IvyNode::Mode::ceiling;
    shared[2].yuccaLeaf = YuccaLeaf{};
    // Reads go through a const reference, so looking at the old list does not unshare it.
    const NodeList& before = list;
    EXPECT_EQ(before[1].ivy->mode, IvyNode::Mode::climb);
    EXPECT_FALSE(before[2].yuccaLeaf);
    EXPECT_EQ(shared[0], before[0]);
}

TEST(OptionalBoxTest, ValueOfAnEmptyBoxThrowsAndValueOrFallsBack) {
    const Box empty;
    EXPECT_THROW((void)empty.value(), std::bad_optional_access);
    EXPECT_EQ(empty.value_or(IvyNode(IvyNode::Mode::free, 0)), IvyNode(IvyNode::Mode::free, 0));
    EXPECT_EQ(Box(climbing(2)).value_or(IvyNode()), climbing(2));
}

}  // namespace
}  // namespace verdany
