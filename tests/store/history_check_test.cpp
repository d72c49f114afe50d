#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/decoding_error.h"
#include "store/history_codec.h"
#include "store/history_file.h"
#include "store/history_reader.h"
#include "store/history_writer.h"
#include "store_test_support.h"

// A history reader checks a model read in order only where the last delta changed it: these records are
// broken by a delta in each way the consistency check knows, and every record must be judged as the
// JSON trees, decoded and checked whole, judge it.
namespace verdany {
namespace {

using nlohmann::json;
using test_support::advance;
using test_support::makeModel;

std::string outcome(HistoryReader& reader, size_t index) {
    try {
        return reader.read(index).model.encodedText();
    } catch (const DecodingError& error) {
        return std::string("error: ") + error.what();
    }
}

std::string treeOutcome(HistoryReader& reader, size_t index) {
    try {
        return HistoryReader::record(reader.tree(index)).model.encodedText();
    } catch (const DecodingError& error) {
        return std::string("error: ") + error.what();
    }
}

TEST(HistoryCheckTest, ADeltaThatBreaksTheModelIsRefusedAsTheTreesRefuseIt) {
    struct Row {
        const char* name;
        std::function<void(GrowthModel&)> breakIt;
        // What every record holds, sound or broken.
        std::function<void(GrowthModel&)> prepare = nullptr;
    };
    // Node 13 is a tip on the axis of node 6 in every record.
    auto leafOnAxis = [](GrowthModel& m) {
        for (const size_t i : {6, 13}) {
            m.nodes[i].yuccaLeaf = YuccaLeaf{};
            m.nodes[i].yuccaLeaf->length = 3;
        }
    };
    const std::vector<Row> rows{
        {"negative width", [](GrowthModel& m) { m.nodes[5].width = -0.5; }},
        {"far position", [](GrowthModel& m) { m.nodes[3].pos.x = 1e12; }},
        {"zero span", [](GrowthModel& m) { m.nodes[4].span = 0; }},
        {"huge bud force", [](GrowthModel& m) { m.nodes[6].tip->force = 1e9; }},
        {"far lateral bud",
         [](GrowthModel& m) {
             m.nodes[6].buds[0].heading = Vec3{0, 1e30, 0};
         }},
        {"rosette ring too wide", [](GrowthModel& m) { m.nodes[2].yuccaRing = YuccaRing{1e300}; }},
        {"ivy hanging forever",
         [](GrowthModel& m) {
             m.nodes[4].ivy = IvyNode(IvyNode::Mode::free, 0);
             m.nodes[4].ivy->limit = int64_t{1} << 60;
         }},
        {"child of another parent", [](GrowthModel& m) { m.nodes[7].parent = 1; }},
        {"parent dropped", [](GrowthModel& m) { m.nodes[7].parent.reset(); }},
        {"child shared by two nodes", [](GrowthModel& m) { m.nodes[2].laterals.push_back(9); }},
        {"child listed twice", [](GrowthModel& m) { m.nodes[1].laterals.push_back(*m.nodes[1].axisChild); }},
        {"axis child past the end", [](GrowthModel& m) { m.nodes.back().axisChild = 99; }},
        {"duplicate id", [](GrowthModel& m) { m.nodes[8].id = m.nodes[3].id; }},
        {"next id below an id", [](GrowthModel& m) { m.nextID = m.nodes.back().id; }},
        {"new node its own parent",
         [](GrowthModel& m) {
             Node n = m.nodes.back();
             n.id = m.nextID++;
             n.parent = std::ssize(m.nodes);
             n.axisChild.reset();
             m.nodes.push_back(n);
         }},
        {"new node listed by a node not its parent",
         [](GrowthModel& m) {
             Node n = m.nodes.back();
             n.id = m.nextID++;
             n.parent = 0;
             n.axisChild.reset();
             n.laterals.clear();
             m.nodes[1].laterals.push_back(std::ssize(m.nodes));
             m.nodes.push_back(n);
         }},
        {"leaf going on without its leaf",
         [](GrowthModel& m) {
             m.nodes[1].yuccaLeaf = YuccaLeaf{};
             m.nodes[1].yuccaLeaf->length = 3;
         }},
        {"negative cycle", [](GrowthModel& m) { m.cycle = -3; }},
        {"leaf dropped where the parent's leaf goes on",
         [](GrowthModel& m) { m.nodes[13].yuccaLeaf.reset(); }, leafOnAxis},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test_support::TempDir dir;
        // Two sound records, two broken ones and a sound one again: the last is read from a model that
        // failed the check, and must be checked for all that changed since the last one that passed.
        GrowthModel sound = makeModel(14);
        {
            HistoryWriter writer(dir.path());
            for (int record = 0; record < 5; ++record) {
                GrowthModel written = GrowthModel::copying(sound);
                if (row.prepare) row.prepare(written);
                if (record == 2 || record == 3) row.breakIt(written);
                writer.append(record == 0 ? HistoryKind::start : HistoryKind::cycle, written, "medio",
                              std::nullopt, 700000000.0 + 86400.0 * record);
                advance(sound);
            }
        }
        const std::vector<HistoryFile> files = HistoryFile::all(dir.path());
        ASSERT_EQ(files.size(), 5u);
        HistoryReader inOrder(files), trees(files);
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string expected = treeOutcome(trees, i);
            EXPECT_EQ(expected.starts_with("error"), i == 2 || i == 3) << expected;
            EXPECT_EQ(outcome(inOrder, i), expected) << "record " << i;
        }
    }
}

}  // namespace
}  // namespace verdany
