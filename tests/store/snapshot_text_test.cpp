/*
 * Keeps one SnapshotText alive through a chain of edits and compares each text it makes with one
 * written from scratch by HistoryCodec::writeSnapshot. Every edit starts from the model the last
 * one left, so the writer always has an earlier text to draw on, and the edits aim at changes that
 * such reuse could miss. Clearing the writer and making it throw are covered too: in both cases
 * the next text must be complete.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/light_field.h"
#include "core/species.h"
#include "store/history_codec.h"
#include "store/snapshot_text.h"

namespace verdany {
namespace {

// The time moves one second per cycle, so an edit that takes no step leaves the head as it was and
// confines the change to the model.
HistoryCodec::Head headOf(const GrowthModel& model) {
    return HistoryCodec::head(HistoryKind::cycle, 7e8 + static_cast<double>(model.cycle), model.cycle,
                              "medio", std::nullopt);
}

std::string direct(const GrowthModel& model) {
    std::string text;
    HistoryCodec::writeSnapshot(text, headOf(model), model);
    return text;
}

GrowthModel grown(const Species& species, int days) {
    GrowthModel m(species, {300, 30}, 11, 1);
    m.care.automatic = true;
    LightField light({600, 500}, 8);
    for (int day = 0; day < days; ++day) m.step(light);
    return m;
}

// Each edit turns the last model into the next; the text made from the last one's must be the text
// written afresh.
TEST(SnapshotTextTest, EveryTextIsTheDirectWritersWhateverChanged) {
    // Declared outside the table because several edits capture it by reference and step against
    // the same field in turn.
    LightField light({600, 500}, 8);
    // Some rows need the one before: node 2 goes to minus zero and then back. As -0.0 == 0.0 holds
    // and NaN equals nothing, not even itself, a plain comparison of values would misjudge these
    // changes.
    const struct {
        const char* name;
        std::function<void(GrowthModel&)> edit;
    } edits[] = {
        {"nothing: every block of internodes shared", [](GrowthModel&) {}},
        {"a day of growth", [&](GrowthModel& m) { m.step(light); }},
        {"ten days of growth",
         [&](GrowthModel& m) {
             for (int day = 0; day < 10; ++day) m.step(light);
         }},
        {"one width in a shared block", [](GrowthModel& m) { m.nodes[1].width += 0.25; }},
        {"a width to minus zero", [](GrowthModel& m) { m.nodes[2].width = -0.0; }},
        {"a width back to zero", [](GrowthModel& m) { m.nodes[2].width = 0.0; }},
        {"a real that is not finite",
         [](GrowthModel& m) { m.nodes[3].dir = std::numeric_limits<double>::quiet_NaN(); }},
        {"another one that is not finite",
         [](GrowthModel& m) { m.nodes[3].dir = std::numeric_limits<double>::infinity(); }},
        {"the first member changes", [](GrowthModel& m) { m.nodes[4].axisAngle += 1; }},
        {"an optional member comes", [](GrowthModel& m) { m.nodes[5].crowded = 3; }},
        {"and goes", [](GrowthModel& m) { m.nodes[5].crowded.reset(); }},
        {"the last member comes", [](GrowthModel& m) { m.nodes[6].z0 = 2.5; }},
        {"a tip goes", [](GrowthModel& m) { m.nodes.back().tip.reset(); }},
        {"internodes removed and the list compacted",
         [&](GrowthModel& m) {
             // Marks 7, 12, 17 and so on, spreading the removals over the whole list and starting
             // just past the nodes edited one by one above.
             for (size_t i = 7; i < m.nodes.size(); i += 5) m.nodes[i].removed = true;
             m.step(light);
         }},
        {"internodes dropped from the end", [](GrowthModel& m) { m.nodes.resize(m.nodes.size() / 2); }},
        {"a string to escape", [](GrowthModel& m) { m.species.name = "Ficus \"piccolo\"\n"; }},
        {"another plant altogether", [](GrowthModel& m) { m = grown(Species::edera(), 30); }},
        {"a plant with no internodes", [](GrowthModel& m) { m.nodes.clear(); }},
        {"a big plant again", [](GrowthModel& m) { m = grown(Species::latifogliaB(), 60); }},
    };
    SnapshotText snapshot;
    GrowthModel m = grown(Species::latifoglia(), 40);
    // With more than two chunks' worth of internodes, an edit to a single node leaves other chunks
    // unchanged, so there is something to share.
    ASSERT_GT(m.nodes.size(), 2 * NodeList::chunkSize);
    ASSERT_EQ(snapshot.write(headOf(m), m), direct(m)) << "the first text";
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        GrowthModel next = GrowthModel::copying(m);
        e.edit(next);
        // Stops at the first mismatch, because each later text builds on this one and would only
        // repeat the failure.
        ASSERT_EQ(snapshot.write(headOf(next), next), direct(next));
        // The edited model becomes the base of the next edit, matching the text the writer has
        // just made.
        m = GrowthModel::copying(next);
    }
    snapshot.clear();
    EXPECT_EQ(snapshot.write(headOf(m), m), direct(m)) << "after clearing";
}

TEST(SnapshotTextTest, AStringThatIsNotUtf8FailsAndTheNextTextIsWholeAgain) {
    SnapshotText snapshot;
    GrowthModel m = grown(Species::latifoglia(), 20);
    // Gives the writer a good text first, so that the failure below strikes an object already in
    // use.
    snapshot.write(headOf(m), m);
    GrowthModel bad = GrowthModel::copying(m);
    bad.species.name = "\xff\xfe";
    EXPECT_ANY_THROW(snapshot.write(headOf(bad), bad));
    EXPECT_EQ(snapshot.write(headOf(m), m), direct(m));
}

}  // namespace
}  // namespace verdany
