/*
 * Checks that a GrowthModel with broken links or values is noticed, and that decoding, compaction,
 * copying and planting keep it well formed. The fault cases build a straight chain of nodes,
 * damage it and compare the exact text from inconsistency; the same table then drives
 * inconsistencyAfter, which is given the indices of the changed nodes. Decoding cases damage the
 * encoded JSON instead and expect a DecodingError. Links between nodes are indices into the node
 * list, while ids are separate, so compaction has to rewrite the links and leave ids and nextID
 * alone.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/decoding_error.h"
#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/model_fixture.h"

namespace verdany {
namespace {

using nlohmann::json;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A chain of `count` trunk internodes with ids 0..count-1, each the axis child of the one before.
GrowthModel chain(int count) {
    // The constructor already places node 0, so the loop starts at 1 and chain(1) is the bare new
    // plant. Afterwards nextID equals count.
    GrowthModel m(Species::latifogliaB(), Point{0, 0}, 7, 1);
    for (int i = 1; i < count; ++i) {
        Node n = m.nodes.back();
        n.id = m.nextID++;
        n.parent = i - 1;
        n.axisIndex = i;
        // The start is taken before pos moves; the other way round both would coincide and the
        // segment would have no length.
        n.start = n.pos;
        n.pos.y += 7;
        m.nodes[static_cast<size_t>(i - 1)].axisChild = i;
        m.nodes.push_back(n);
    }
    return m;
}

TEST(ConsistencyTest, AWellFormedModelPasses) {
    EXPECT_EQ(chain(6).inconsistency(), std::nullopt);
    EXPECT_EQ(test::everyRecordModel().inconsistency(), std::nullopt);
}

// breakIt damages a model in place. A row may cause several faults, and message is then the one
// met first.
struct FaultRow {
    const char* name;
    std::function<void(GrowthModel&)> breakIt;
    const char* message;
};

// Faults of a chain of six, each with the message of the first fault it makes.
std::vector<FaultRow> faultRows() {
    // The rows fit a chain of six: nodes 0 to 5, ids equal to indices, nextID 6. A parent must lie
    // at a lower index than its node and a child at a higher one, so a node that names itself
    // fails either way, as parent 2 of node 2 or axis child 3 of node 3.
    return {
        {"negative cycle", [](GrowthModel& m) { m.cycle = -1; }, "valori della pianta fuori dai limiti"},
        {"zero scale", [](GrowthModel& m) { m.scale = 0; }, "valori della pianta fuori dai limiti"},
        {"nan water", [](GrowthModel& m) { m.care.water = kNaN; }, "valori della pianta fuori dai limiti"},
        {"infinite base", [](GrowthModel& m) { m.base.x = kInf; }, "valori della pianta fuori dai limiti"},
        {"far base", [](GrowthModel& m) { m.base.y = 1e12; }, "valori della pianta fuori dai limiti"},
        {"huge cycle", [](GrowthModel& m) { m.cycle = int64_t{1} << 62; },
         "valori della pianta fuori dai limiti"},
        {"credit for years of cycles", [](GrowthModel& m) { m.paceCredit = 1e7; },
         "valori della pianta fuori dai limiti"},
        {"own parent", [](GrowthModel& m) { m.nodes[2].parent = 2; }, "nodo 2: padre 2"},
        {"later parent", [](GrowthModel& m) { m.nodes[1].parent = 3; }, "nodo 1: padre 3"},
        {"axis child behind", [](GrowthModel& m) { m.nodes[3].axisChild = 3; }, "nodo 3: prosecuzione 3"},
        {"axis child past end", [](GrowthModel& m) { m.nodes[4].axisChild = 9; }, "nodo 4: prosecuzione 9"},
        {"lateral not above",
         [](GrowthModel& m) {
             // Entry 4 lies above node 2 and passes the order test; entry 1 does not. Node 4 is
             // also the axis child of node 3, but that clash would show only at node 3, later in
             // the walk.
             m.nodes[2].laterals = {4, 1};
         },
         "nodo 2: laterale 1"},
        {"duplicate id", [](GrowthModel& m) { m.nodes[3].id = 1; }, "nodo 3: id 1"},
        {"id at nextID", [](GrowthModel& m) { m.nodes[5].id = m.nextID; }, "nodo 5: id 6"},
        {"negative width", [](GrowthModel& m) { m.nodes[1].width = -0.1; },
         "nodo 1: valori fuori dai limiti"},
        {"nan dir", [](GrowthModel& m) { m.nodes[1].dir = kNaN; }, "nodo 1: valori fuori dai limiti"},
        {"zero span", [](GrowthModel& m) { m.nodes[2].span = 0; }, "nodo 2: valori fuori dai limiti"},
        {"far pos", [](GrowthModel& m) { m.nodes[2].pos.x = -1e15; }, "nodo 2: valori fuori dai limiti"},
        {"huge width", [](GrowthModel& m) { m.nodes[2].width = 1e30; }, "nodo 2: valori fuori dai limiti"},
        {"nan heading",
         [](GrowthModel& m) {
             m.nodes[3].heading = Vec3{0, kNaN, 0};
         },
         "nodo 3: valori fuori dai limiti"},
        {"huge bud force", [](GrowthModel& m) { m.nodes[3].tip->force = 1e9; },
         "nodo 3: valori fuori dai limiti"},
        {"ivy far off",
         [](GrowthModel& m) {
             m.nodes[4].ivy = IvyNode(IvyNode::Mode::climb, 0);
             // 1e300 is finite, so a test for NaN and infinity alone would let it through; it has
             // to fail a range limit.
             m.nodes[4].ivy->wall = 1e300;
         },
         "nodo 4: valori fuori dai limiti"},
        {"ivy hanging forever",
         [](GrowthModel& m) {
             m.nodes[4].ivy = IvyNode(IvyNode::Mode::free, 0);
             m.nodes[4].ivy->limit = int64_t{1} << 60;
         },
         "nodo 4: valori fuori dai limiti"},
        {"rosette leaf far",
         [](GrowthModel& m) {
             m.nodes[1].yuccaLeaf = YuccaLeaf{0, 0, 0, 1e300};
         },
         "nodo 1: valori fuori dai limiti"},
        {"rosette ring nan", [](GrowthModel& m) { m.nodes[1].yuccaRing = YuccaRing{kNaN}; },
         "nodo 1: valori fuori dai limiti"},
        {"child listed twice", [](GrowthModel& m) { m.nodes[1].laterals = {2}; },
         "nodo 1: laterale 2 già figlio di un altro nodo"},
        {"child shared by two nodes", [](GrowthModel& m) { m.nodes[2].laterals = {4}; },
         "nodo 3: prosecuzione 4 già figlio di un altro nodo"},
        {"child of another parent", [](GrowthModel& m) { m.nodes[3].parent = 1; },
         "nodo 3: figlio del nodo 2 con un altro padre"},
        {"leaf going on as a ring", [](GrowthModel& m) { m.nodes[2].yuccaLeaf = YuccaLeaf{}; },
         "nodo 2: foglia che prosegue senza foglia"},
        // Tests run in order: a bad parent is reported before a bad value of the same node.
        {"parent before values",
         [](GrowthModel& m) {
             m.nodes[2].parent = 5;
             m.nodes[2].width = kNaN;
         },
         "nodo 2: padre 5"},
    };
}

TEST(ConsistencyTest, ReportsTheFirstFaultWithItsMessage) {
    for (const FaultRow& row : faultRows()) {
        GrowthModel m = chain(6);
        row.breakIt(m);
        // An unnoticed fault shows as "(none)", which no row expects.
        EXPECT_EQ(m.inconsistency().value_or("(none)"), row.message) << row.name;
    }
}

// The check of what changed, told that every node changed, finds every fault the whole check finds and
// tells it the same; told of the one node that changed it finds the faults of that node and its ties.
TEST(ConsistencyTest, TheCheckOfWhatChangedFindsWhatTheWholeCheckFinds) {
    const std::vector<size_t> every{0, 1, 2, 3, 4, 5};
    EXPECT_EQ(chain(6).inconsistencyAfter(every), std::nullopt);
    EXPECT_EQ(chain(6).inconsistencyAfter({}), std::nullopt);
    for (const FaultRow& row : faultRows()) {
        GrowthModel m = chain(6);
        row.breakIt(m);
        EXPECT_EQ(m.inconsistencyAfter(every).value_or("(none)"), row.message) << row.name;
    }
    // changed holds the indices handed to inconsistencyAfter. The node named in the message need
    // not be among them, since a change can break a tie that is checked from its other end.
    struct Tie {
        const char* name;
        std::function<void(GrowthModel&)> breakIt;
        std::vector<size_t> changed;
    };
    const Tie ties[] = {
        {"a lateral whose parent is another node", [](GrowthModel& m) { m.nodes[1].laterals = {3}; }, {1}},
        {"a new node whose parent lies ahead",
         [](GrowthModel& m) {
             Node n = m.nodes.back();
             n.id = m.nextID++;
             // The new node lands at index 6, so this is its own index, and a parent has to come
             // earlier.
             n.parent = 6;
             n.axisChild.reset();
             m.nodes.push_back(n);
         },
         {6}},
        {"a new node with the id of its neighbour",
         [](GrowthModel& m) {
             Node n = m.nodes.back();
             n.id = m.nodes.back().id;
             n.parent = 5;
             n.axisChild.reset();
             // The links between 5 and 6 agree in both directions, which leaves the repeated id as
             // the only fault.
             m.nodes[5].axisChild = 6;
             m.nodes.push_back(n);
         },
         {5, 6}},
        // The parent reads the node that goes on its axis.
        {"a leaf going on into a changed segment",
         [](GrowthModel& m) {
             // With leaves on nodes 1 to 5 the chain still passes: the rule looks from a leaf to
             // its axis child, so node 0 without a leaf is no fault. Clearing node 3 then puts the
             // fault on node 2, although only index 3 is given as changed.
             for (size_t i = 1; i < 6; ++i) m.nodes[i].yuccaLeaf = YuccaLeaf{};
             EXPECT_EQ(m.inconsistency(), std::nullopt);
             m.nodes[3].yuccaLeaf.reset();
         },
         {3}},
    };
    for (const Tie& tie : ties) {
        GrowthModel m = chain(6);
        tie.breakIt(m);
        // Without a real fault the comparison below could pass on two empty results.
        ASSERT_NE(m.inconsistency(), std::nullopt) << tie.name;
        EXPECT_EQ(m.inconsistencyAfter(tie.changed), m.inconsistency()) << tie.name;
    }
}

TEST(ConsistencyTest, DecodingRefusesAnInconsistentModel) {
    json j = chain(3).encode();
    // Node 2 becomes its own parent, as in the row "own parent". decode puts a prefix before the
    // text of the check and gives "nodes" as the path.
    j["nodes"][2]["parent"] = 2;
    try {
        GrowthModel::decode(j);
        FAIL() << "decoded";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(e.path(), "nodes");
        EXPECT_STREQ(e.what(), "pianta incoerente: nodo 2: padre 2");
    }
}

// A yucca leaf whose axis goes on into a segment without its leaf record decoded, and the first layout
// of the leaf then read and wrote that missing record.
TEST(ConsistencyTest, DecodingRefusesALeafThatGoesOnWithoutItsLeaf) {
    GrowthModel m(Species::yucca(), {200, 40}, 7, 1);
    LightField light({1200, 900}, 8);
    for (int day = 0; day < 6; ++day) m.step(light);
    json j = m.encode();
    bool broken = false;
    for (json& node : j["nodes"]) {
        if (!node.contains("yuccaLeaf") || !node.contains("axisChild")) continue;
        // axisChild is an index into the same array, and the record is taken from that child, not
        // from the leaf itself. One damaged pair is enough; the assertion after the loop fails if
        // growth gave no such pair.
        j["nodes"][node["axisChild"].get<size_t>()].erase("yuccaLeaf");
        broken = true;
        break;
    }
    ASSERT_TRUE(broken);
    try {
        GrowthModel::decode(j);
        FAIL() << "decoded";
    } catch (const DecodingError& e) {
        EXPECT_NE(std::string(e.what()).find("foglia che prosegue senza foglia"), std::string::npos)
            << e.what();
    }
}

// Every record that a habit reads, taken from some nodes of each species grown a while: the model
// either decodes and grows on, or is refused. The sanitized build sees any read of a missing record.
TEST(ConsistencyTest, AModelWithoutARecordItsHabitReadsIsRefusedOrGrows) {
    const char* const records[] = {"yuccaLeaf", "yuccaRing", "ivy",      "tip",
                                   "buds",      "axisChild", "laterals", "parent"};
    for (const Species& species : Species::presets()) {
        GrowthModel m(species, {600, 40}, 11, 1);
        LightField light({1200, 900}, 8);
        for (int day = 0; day < 12; ++day) m.step(light);
        const json grown = m.encode();
        const size_t count = grown["nodes"].size();
        for (const char* record : records) {
            // Samples nodes spread over the list: 40 nodes give a step of 6 and the indices 0, 6
            // and so on to 36. Below six nodes count / 6 is 0, and the lower bound of 1 keeps the
            // loop moving.
            for (size_t i = 0; i < count; i += std::max<size_t>(count / 6, 1)) {
                json j = grown;
                if (!j["nodes"][i].contains(record)) continue;
                j["nodes"][i].erase(record);
                std::optional<GrowthModel> broken;
                try {
                    // The optional carries the model out of the try block, so only an error from
                    // decode counts as a refusal; one thrown by step below would fail the test.
                    broken.emplace(GrowthModel::decode(j));
                } catch (const DecodingError&) {
                    continue;
                }
                LightField field({1200, 900}, 8);
                for (int day = 0; day < 4; ++day) broken->step(field);
                EXPECT_EQ(broken->inconsistency(), std::nullopt)
                    << species.id << " node " << i << " " << record;
            }
        }
    }
}

TEST(CompactionTest, ThresholdsAndForce) {
    struct Row {
        int nodes;
        int removed;
        bool force;
        bool compacts;
    };
    // With 501 of 1001 nodes removed, 500 are live and the list is compacted; with 500 removed,
    // 501 are live and it stays. Forced, a single removed node is enough.
    const Row rows[] = {
        {1000, 600, false, false},  // under 1001 nodes only a forced compaction runs
        {1001, 501, false, true},  {1001, 500, false, false},  // removed must outnumber the live nodes
        {10, 1, true, true},       {10, 0, true, false},
    };
    for (const Row& row : rows) {
        GrowthModel m = chain(row.nodes);
        for (int i = 0; i < row.removed; ++i) m.nodes[static_cast<size_t>(row.nodes - 1 - i)].removed = true;
        m.compactIfNeeded(row.force);
        EXPECT_EQ(m.nodes.size(), static_cast<size_t>(row.compacts ? row.nodes - row.removed : row.nodes))
            << row.nodes << "/" << row.removed;
    }
}

TEST(CompactionTest, MapsIndicesAndDropsLinksToRemovedNodes) {
    // 0 -> 1 -> 2 (removed) -> 3, with laterals 4 (removed) and 5 on node 1.
    GrowthModel m = chain(4);
    for (int i = 0; i < 2; ++i) {
        Node side = m.nodes[1];
        side.id = m.nextID++;
        side.parent = 1;
        side.axisChild.reset();
        side.order = 1;
        // The size before push_back is the index the copy is about to get, 4 and then 5. The ids
        // match, as nextID starts at 4.
        m.nodes[1].laterals.push_back(std::ssize(m.nodes));
        m.nodes.push_back(side);
    }
    m.nodes[2].removed = true;
    m.nodes[4].removed = true;
    const int64_t nextID = m.nextID;
    m.compactIfNeeded(true);

    // Old indices 0, 1, 3 and 5 become 0, 1, 2 and 3. Links follow the move, so lateral 5 is now
    // 3, and links to the removed 2 and 4 are gone. Ids stay, so index 2 holds id 3.
    ASSERT_EQ(m.nodes.size(), 4u);
    EXPECT_EQ(m.nodes[1].axisChild, std::nullopt);
    EXPECT_EQ(m.nodes[1].laterals, (std::vector<int64_t>{3}));
    EXPECT_EQ(m.nodes[2].id, 3);
    EXPECT_EQ(m.nodes[2].parent, std::nullopt);  // its parent was removed
    EXPECT_EQ(m.nodes[3].id, 5);
    EXPECT_EQ(m.nodes[3].parent, 1);
    // Keeping nextID means that the id of a removed node is not given out again.
    EXPECT_EQ(m.nextID, nextID);
    EXPECT_EQ(m.inconsistency(), std::nullopt);
}

TEST(CompactionTest, DecodingCompactsAWastefulList) {
    GrowthModel m = chain(1001);
    // 501 removed against 500 live is just enough to compact without force.
    for (int i = 500; i < 1001; ++i) m.nodes[static_cast<size_t>(i)].removed = true;
    m.nodes[499].axisChild.reset();
    GrowthModel d = GrowthModel::decode(m.encode());
    EXPECT_EQ(d.nodes.size(), 500u);
    EXPECT_EQ(d.nextID, 1001);
}

TEST(GrowthModelTest, CopyIsDeepAndResetsWorkingState) {
    GrowthModel source = test::everyRecordModel();
    source.crowding = 0.3;
    source.brake = {1, 2};
    source.sun = Point{1, 2};
    source.potCapacity = 12;
    source.care.thirstRise = 0.5;  // not stored, still copied
    GrowthModel copy = GrowthModel::copying(source);
    // Equal encodings cover the stored fields only, so working state and thirstRise need checks of
    // their own.
    EXPECT_EQ(copy.encode(), source.encode());
    EXPECT_EQ(copy.crowding, 1.0);
    EXPECT_TRUE(copy.brake.empty());
    EXPECT_FALSE(copy.sun);
    EXPECT_EQ(copy.potCapacity, 12.0);
    EXPECT_EQ(copy.care.thirstRise, 0.5);

    copy.nodes[0].width = 99;
    copy.care.water = 1;
    copy.rng.next();
    EXPECT_NE(source.nodes[0].width, 99);
    EXPECT_EQ(source.care.water, 0.25);
    EXPECT_EQ(source.rng.state, 0xF00DFACECAFEBEEFull);
}

TEST(GrowthModelTest, Helpers) {
    GrowthModel m = chain(6);
    // Protection needs both an index below 4 and a place on the trunk. Index 17 lies outside the
    // list and gives false.
    m.nodes[5].order = 1;
    EXPECT_TRUE(m.isProtected(0));
    EXPECT_TRUE(m.isProtected(3));
    EXPECT_FALSE(m.isProtected(4));
    EXPECT_FALSE(m.isProtected(5));
    EXPECT_FALSE(m.isProtected(17));
    m.nodes[2].removed = true;
    EXPECT_EQ(m.alive(), 5);

    m.scale = 2;
    const Species form = m.form();
    EXPECT_EQ(form.internodeLength, 14);
    EXPECT_EQ(form.scale, 2.0);

    m.cycle = 200;
    EXPECT_DOUBLE_EQ(m.crownScale(), 0.8 * std::log(2.0) + 1);
    EXPECT_DOUBLE_EQ(m.maturity(), 0.85 * (1 - std::exp(-200.0 / 1500)));
}

TEST(GrowthModelTest, StochasticRoundDrawsOneNumber) {
    GrowthModel m = chain(1);
    // The mirror starts from the same state and draws once per call. If stochasticRound drew more
    // or fewer numbers, the two would drift apart.
    SplitMix64 mirror = m.rng;
    int ups = 0;
    for (int i = 0; i < 1000; ++i) {
        const double u = mirror.nextDouble();
        const int64_t r = m.stochasticRound(2.25);
        // The fraction of 2.25 is 0.25, so a draw of 0.1 gives 3 and a draw of 0.7 gives 2.
        EXPECT_EQ(r, u < 0.25 ? 3 : 2);
        ups += r == 3;
    }
    // About 250 of 1000 are expected, with a standard deviation near 14, so the bounds lie some
    // five deviations away.
    EXPECT_GT(ups, 180);
    EXPECT_LT(ups, 320);
    EXPECT_EQ(m.stochasticRound(4.0), 4);
    EXPECT_EQ(m.stochasticRound(-1.5), -1);  // truncated toward zero; the fraction is negative
}

TEST(GrowthModelTest, PlantResetsTheModelButKeepsCareScaleAndGenerator) {
    GrowthModel m = test::everyRecordModel();
    const uint64_t state = m.rng.state;
    m.plant();
    EXPECT_EQ(m.cycle, 0);
    EXPECT_TRUE(m.events.empty());
    EXPECT_FALSE(m.bloom);
    EXPECT_FALSE(m.potCrackedAt);
    EXPECT_EQ(m.inconsistency(), std::nullopt);
    ASSERT_FALSE(m.nodes.empty());
    EXPECT_EQ(m.nodes[0].id, 0);
    EXPECT_EQ(m.nodes[0].start, m.base);
    EXPECT_EQ(m.care.water, 0.25);
    EXPECT_EQ(m.scale, 1.25);
    // The generator goes on where it stood; planting draws only the jitter of the one lateral bud.
    SplitMix64 mirror{state};
    mirror.next();
    EXPECT_EQ(m.rng, mirror);
}

}  // namespace
}  // namespace verdany
