/*
 * Checks that NodeList behaves like a vector of nodes while its copies share chunks until one side
 * writes. The helpers build lists whose ids equal their positions, so a lost, repeated or
 * misplaced node shows as a wrong id. Sharing is observed through NodeList::sameChunk, and
 * contents through operator== and ids(). The last test lets a second thread read a copy while the
 * owner is being written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "core/node_list.h"

namespace verdany {
namespace {

// A node that tells its place and carries heap parts, as real nodes do.
Node numbered(int64_t id) {
    Node n;
    n.id = id;
    // Halves are exact in a double, so the tests can compare widths with EXPECT_EQ: id 7 gives
    // exactly 7.5.
    n.width = 0.5 + static_cast<double>(id);
    n.laterals = {id + 1, id + 2};
    // Ids 0, 1, 2, 3 get 0, 1, 2, 0 buds. The id must not be negative, because a negative
    // remainder would turn into a huge size_t.
    n.buds.resize(static_cast<size_t>(id % 3));
    return n;
}

NodeList numberedList(size_t count) {
    NodeList list;
    for (size_t i = 0; i < count; ++i) list.push_back(numbered(static_cast<int64_t>(i)));
    return list;
}

std::vector<int64_t> ids(const NodeList& list) {
    std::vector<int64_t> out;
    for (const Node& n : list) out.push_back(n.id);
    return out;
}

TEST(NodeListTest, GrowsAndShrinksAcrossChunksLikeAVector) {
    const size_t sizes[] = {0,
                            1,
                            NodeList::chunkSize - 1,
                            NodeList::chunkSize,
                            NodeList::chunkSize + 1,
                            3 * NodeList::chunkSize + 5};
    for (size_t count : sizes) {
        SCOPED_TRACE(count);
        NodeList list = numberedList(count);
        ASSERT_EQ(list.size(), count);
        // The division rounds up: an empty list has no chunk, and chunkSize + 1 nodes need 2.
        EXPECT_EQ(list.chunkCount(), (count + NodeList::chunkSize - 1) / NodeList::chunkSize);
        for (size_t i = 0; i < count; ++i) EXPECT_EQ(list[i].id, static_cast<int64_t>(i));
        if (count > 0) {
            EXPECT_EQ(list.back().id, static_cast<int64_t>(count - 1));
            EXPECT_EQ(std::as_const(list).end() - list.begin(), static_cast<std::ptrdiff_t>(count));
            list.pop_back();
            EXPECT_EQ(list.size(), count - 1);
        }
        // After the pop_back above the list holds count - 1 nodes, so this adds 71 of them, or 70
        // when count is 0. The new ones must equal a default Node.
        list.resize(count + 70);
        EXPECT_EQ(list.size(), count + 70);
        EXPECT_EQ(list.back(), Node{});
        // The list had at least 70 nodes, so the minimum below is 2 for each size, and the chunks
        // past the first must be given up.
        list.resize(2);
        EXPECT_EQ(list.size(), std::min<size_t>(count + 70, 2));
        EXPECT_EQ(list.chunkCount(), 1u);
    }
    EXPECT_THROW(numberedList(3).at(3), std::out_of_range);
    EXPECT_EQ(NodeList(numberedList(70).toVector()), numberedList(70));
}

TEST(NodeListTest, ACopyIsIndependentAndSharesWhatNeitherChanges) {
    const NodeList original = numberedList(5 * NodeList::chunkSize);
    NodeList copy = original;
    for (size_t k = 0; k < original.chunkCount(); ++k) EXPECT_TRUE(NodeList::sameChunk(original, copy, k));

    // A write into one chunk copies that chunk alone.
    copy[2 * NodeList::chunkSize + 3].width = -1;
    EXPECT_EQ(original[2 * NodeList::chunkSize + 3].width,
              0.5 + static_cast<double>(2 * NodeList::chunkSize + 3));
    // Index 2 * chunkSize + 3 lies in chunk 2, so that is the one chunk no longer shared.
    for (size_t k = 0; k < original.chunkCount(); ++k)
        EXPECT_EQ(NodeList::sameChunk(original, copy, k), k != 2);
    EXPECT_NE(copy, original);

    // Reading a const list copies nothing.
    const NodeList& reader = copy;
    double sum = 0;
    for (const Node& n : reader) sum += n.width;
    EXPECT_GT(sum, 0);
    EXPECT_TRUE(NodeList::sameChunk(original, copy, 0));

    // Growing the copy, shrinking it and writing all of it leave the original as it was.
    copy.push_back(numbered(999));
    copy.pop_back();
    // The second pop takes a node that came from the original, which is why the copy ends one
    // shorter.
    copy.pop_back();
    // A loop over a mutable list hands out writable nodes, so chunk 0, still shared until here,
    // becomes the copy's own.
    for (Node& n : copy) n.laterals.push_back(7);
    EXPECT_EQ(original, numberedList(5 * NodeList::chunkSize));
    EXPECT_EQ(copy.size(), original.size() - 1);
    EXPECT_EQ(copy[0].laterals.back(), 7);
    EXPECT_FALSE(NodeList::sameChunk(original, copy, 0));

    copy.unshare();
    NodeList again = original;
    again.unshare();
    EXPECT_FALSE(NodeList::sameChunk(original, again, 0));
    EXPECT_EQ(again, original);
}

TEST(NodeListTest, AssignmentAndMovesKeepEveryChunkCounted) {
    NodeList a = numberedList(130);
    NodeList b = numberedList(10);
    b = a;
    a[0].id = 42;
    EXPECT_EQ(b[0].id, 0);
    NodeList moved = std::move(a);
    // A moved-from list is empty and can be assigned to again, as happens below.
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(moved[0].id, 42);
    a = std::move(moved);
    EXPECT_EQ(a.size(), 130u);
    const NodeList& same = b;
    // An assignment that let go of its old chunks before taking the new ones would lose the 130
    // nodes here.
    b = same;  // assigned to itself
    EXPECT_EQ(ids(b), ids(numberedList(130)));
    b.assign(3, numbered(5));
    EXPECT_EQ(ids(b), (std::vector<int64_t>{5, 5, 5}));
    // A node of the list itself goes in whole, even when adding it copies the chunk it comes from.
    NodeList c = b;
    b.push_back(b[0]);
    EXPECT_EQ(ids(b), (std::vector<int64_t>{5, 5, 5, 5}));
    EXPECT_EQ(c.size(), 3u);
}

TEST(NodeListTest, IteratorsAreRandomAccessOverTheChunks) {
    NodeList list = numberedList(200);
    const NodeList& view = list;
    const auto found = std::find_if(view.begin(), view.end(), [](const Node& n) { return n.id == 150; });
    EXPECT_EQ(found - view.begin(), 150);
    EXPECT_EQ(found[-100].id, 50);
    EXPECT_EQ((view.begin() + 64)->id, 64);
    EXPECT_EQ(std::count_if(view.begin(), view.end(), [](const Node& n) { return n.id % 2 == 0; }), 100);
    // Compiles only while a mutable iterator converts to a const one.
    NodeList::const_iterator fromMutable = list.begin();
    EXPECT_EQ(fromMutable->id, 0);
}

TEST(NodeListTest, CopiesOnOtherThreadsReadWhileTheOwnerWrites) {
    NodeList owner = numberedList(20 * NodeList::chunkSize);
    for (int round = 0; round < 20; ++round) {
        NodeList copy = owner;
        // The copy is made on the owner's thread and moved into the closure, so the reader never
        // touches the owner itself. The lambda is not mutable, so its copy is const and the loop
        // reads without unsharing.
        std::thread reader([copy = std::move(copy), round] {
            double sum = 0;
            for (const Node& n : copy) sum += n.width + static_cast<double>(n.laterals.size());
            EXPECT_GT(sum, static_cast<double>(round));
        });
        // These writes run while the reader may be in the same chunks, so a shared chunk has to be
        // copied before it is changed.
        for (size_t i = 0; i < owner.size(); i += 7) owner[i].width += 1;
        reader.join();
    }
    // Node 7 is written once in each of the 20 rounds, from 7.5 up to 27.5.
    EXPECT_EQ(owner[7].width, 7.5 + 20);
}

}  // namespace
}  // namespace verdany
