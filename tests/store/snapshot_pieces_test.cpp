/*
 * Serialises grown plants by two routes and compares the texts: written whole by
 * HistoryCodec::writeSnapshot, and zipped in pieces by SnapshotPieces, then unzipped. Both routes
 * take their head from the same helper, so a mismatch points at the cutting, joining or
 * compression. The models run from no internodes to a 90-day plant. Buffers are kept from call to
 * call, which makes the order of calls part of what is tested, including a call that follows a
 * throw.
 */
#include <cstddef>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/light_field.h"
#include "core/species.h"
#include "store/history_codec.h"
#include "store/history_writer.h"
#include "store/snapshot_pieces.h"

namespace verdany {
namespace {

// The time is computed from the cycle instead of read from a clock, so separate calls for one
// model give the same head. A model at cycle 25 gets 700000002.5, which also puts a fraction into
// the text.
HistoryCodec::Head headOf(const GrowthModel& model) {
    return HistoryCodec::head(HistoryKind::cycle, 7e8 + 0.1 * static_cast<double>(model.cycle), model.cycle,
                              "medio", std::nullopt);
}

std::string direct(const GrowthModel& model) {
    std::string text;
    HistoryCodec::writeSnapshot(text, headOf(model), model);
    return text;
}

std::string unzippedPieces(const GrowthModel& model, size_t pieces) {
    const std::string zipped = SnapshotPieces::zipped(headOf(model), model, {.pieces = pieces});
    return HistoryCodec::unzip(zipped, HistoryCodec::maxUnzipped);
}

GrowthModel grown(int days) {
    GrowthModel m(Species::latifoglia(), {300, 30}, 11, 1);
    m.care.automatic = true;
    LightField light({600, 500}, 8);
    for (int day = 0; day < days; ++day) m.step(light);
    return m;
}

// The pieces, each compressed apart, must unzip as one stream to the text written whole, wherever the
// runs of internodes are cut.
TEST(SnapshotPiecesTest, ThePiecesJoinInOrderIntoTheWholeText) {
    const GrowthModel plant = grown(90);
    // The copies below are resized to 5 and 1, which must shorten the list and not pad it with
    // default internodes.
    ASSERT_GT(plant.nodes.size(), 20u);
    GrowthModel few = GrowthModel::copying(plant);
    few.nodes.resize(5);
    GrowthModel bare = GrowthModel::copying(plant);
    bare.nodes.clear();
    GrowthModel one = GrowthModel::copying(plant);
    one.nodes.resize(1);
    const struct {
        const char* name;
        const GrowthModel& model;
        // May exceed the number of internodes or be zero: 5 internodes in 9 pieces leave at least
        // four runs empty, and the joined text must still be whole.
        size_t pieces;
    } cases[] = {
        {"one piece: the whole text on the calling thread", plant, 1},
        {"two pieces", plant, 2},
        {"runs of unequal length", plant, 3},
        {"as many pieces as internodes", few, 5},
        {"more pieces than internodes", few, 9},
        {"no internodes at all", bare, 4},
        {"a single internode", one, 4},
        {"no pieces asked for", plant, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unzippedPieces(c.model, c.pieces), direct(c.model));
    }
}

// The buffers kept between calls must hold nothing of the last snapshot: a smaller plant after a larger
// one, fewer pieces after more, and the first snapshot after the thread let its buffers go.
TEST(SnapshotPiecesTest, EachSnapshotIsWholeWhateverCameBefore) {
    const GrowthModel large = grown(90);
    const GrowthModel small = grown(20);
    // The rows depend on their order, since each call meets the buffers left by the row before;
    // sorting or splitting them would lose the transitions.
    const struct {
        const char* name;
        const GrowthModel& model;
        size_t pieces;
        bool letGoFirst;
    } calls[] = {
        {"a large plant in many pieces", large, 6, false},
        {"a small plant in as many", small, 6, false},
        {"the large one in fewer", large, 2, false},
        {"the small one in more", small, 8, false},
        {"the large one once the buffers went", large, 6, true},
        {"the small one after it", small, 3, false},
        {"the small one once they went again", small, 3, true},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        if (c.letGoFirst) HistoryWriter::letBuffersGo();
        EXPECT_EQ(unzippedPieces(c.model, c.pieces), direct(c.model));
    }
}

TEST(SnapshotPiecesTest, AStringThatIsNotUtf8ThrowsTheWritersErrorBeforeOrAfterTheInternodes) {
    const GrowthModel plant = grown(40);
    const struct {
        const char* name;
        // Edits a copy made for its own case, so the good plant stays usable for the snapshot that
        // follows the failure.
        std::function<void(GrowthModel&)> spoil;
    } cases[] = {
        {"an event, written before the internodes",
         [](GrowthModel& m) {
             // The byte 0xff cannot occur anywhere in valid UTF-8.
             m.events.push_back({1, EventKind{"\xff"}, std::nullopt, std::nullopt});
         }},
        {"the species' name, written after them", [](GrowthModel& m) { m.species.name = "\xff\xfe"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GrowthModel bad = GrowthModel::copying(plant);
        c.spoil(bad);
        EXPECT_THROW(SnapshotPieces::zipped(headOf(bad), bad, {.pieces = 3}), nlohmann::json::type_error);
        // Runs after the throw with the same number of pieces, so anything left half written by
        // the failed call would show here.
        EXPECT_EQ(unzippedPieces(plant, 3), direct(plant)) << "the next snapshot";
    }
}

}  // namespace
}  // namespace verdany
