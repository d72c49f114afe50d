/*
 * Exports the recorded history of a simulated plant and checks the document against what was
 * recorded. The fixture grows a plant, appends a record to a plant folder after the steps that
 * matter, and keeps the sequence numbers, the watering cycle and the size of the cut as expected
 * values. The tests then run the export on that folder, usually after changing one thing: film
 * timing, a cancel, damaged, respelled or missing files, or pipes among them. The job that copies
 * the folder first and writes the document from the copy is tested the same way. A last test,
 * without the fixture, cuts a plant that has no height.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "diagnostics/data_history_export.h"
#include "diagnostics/storia_dati.h"
#include "store/history_codec.h"
#include "store/history_file.h"
#include "store/history_reader.h"
#include "timelapse/frame_times.h"
#include "timelapse/history_fixture.h"
#include "timelapse/time_lapse_error.h"
#include "timelapse/time_lapse_maker.h"

namespace verdany {
namespace {

using ordered = nlohmann::ordered_json;
using test::GrowingPlant;
using test::PlantFolder;

// Counts the nodes not marked removed; the length of the vector would include the marked ones.
int64_t living(const GrowthModel& model) {
    return std::count_if(model.nodes.begin(), model.nodes.end(), [](const Node& n) { return !n.removed; });
}

// A broadleaf's first days as the application records them: a record a day, one watering by hand,
// then a cut with the shears between a "prima" and a "dopo" record.
class RecordedHistory : public ::testing::Test {
protected:
    void SetUp() override {
        plant.grow(6);
        seqs.push_back(folder.append(plant.model, HistoryKind::start));
        // The order inside a day matters: growth, then the watering, then the record, so that the
        // third day's record already holds both the water level and its event.
        for (int day = 1; day <= 5; ++day) {
            plant.grow(1);
            if (day == 3) {
                plant.model.care.water = 1;
                plant.model.events.push_back({.cycle = plant.model.cycle, .kind = EventKind::water()});
                wateredAt = plant.model.cycle;
            }
            seqs.push_back(folder.append(plant.model, HistoryKind::cycle));
        }
        seqs.push_back(folder.append(plant.model, HistoryKind::beforeCut));
        // Taken before the cut, because the difference afterwards is the only measure of what was
        // removed.
        const int64_t before = living(plant.model);
        // Searches from the newest index down and leaves out node 0. The subtree must hold at
        // least two nodes, and the loop stops at the first cut that takes something, so the
        // history contains exactly one cut.
        for (int64_t i = std::ssize(plant.model.nodes) - 1; i > 0; --i) {
            if (plant.model.nodes[size_t(i)].removed || plant.model.isProtected(i)) continue;
            if (plant.model.subtree(i).size() >= 2 && plant.model.cut(i, 0.5) > 0) break;
        }
        cutAway = before - living(plant.model);
        // If nothing was cut, the tests' sums with cutAway would hold trivially. A fatal failure
        // in SetUp also keeps the test body from running.
        ASSERT_GT(cutAway, 0);
        seqs.push_back(folder.append(plant.model, HistoryKind::afterCut, "medio", CutTool::shears));
    }

    // The ordered type keeps the members as written, so key order can be checked, and parsing
    // throws if the text is not valid JSON.
    ordered document(const std::optional<FrameTimes>& times = std::nullopt) {
        return ordered::parse(StoriaDati::make(folder.folder(), times));
    }

    GrowingPlant plant;
    PlantFolder folder;
    // In the order written: one start, five daily records, one before the cut and one after it, 8
    // in all. So seqs[2] is the second day's record, and the last two belong to the same cycle.
    std::vector<int64_t> seqs;
    // Stays -1 until the third day sets it to the cycle of the watering.
    int64_t wateredAt = -1;
    int64_t cutAway = 0;
};

TEST_F(RecordedHistory, TheDocumentFollowsTheRecordsWritten) {
    const std::string text = StoriaDati::make(folder.folder(), std::nullopt);
    const ordered doc = ordered::parse(text);

    std::vector<std::string> keys;
    for (const auto& [key, value] : doc.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"pianta", "cicli", "stati", "finale", "timing", "totali_eventi",
                                              "picchi", "cambi_di_stato", "eventi", "legenda", "colonne",
                                              "righe"}));
    // Comparing the dumped text makes the order of the members count, and requires unknown values
    // to be written as null instead of being left out.
    EXPECT_EQ(doc["pianta"].dump(),
              R"({"nome":null,"specie":"Latifoglia","specie_id":"latifoglia","vaso":null,"senza_vaso":null,)"
              R"("numero":3})");
    EXPECT_EQ(doc["cicli"], plant.model.cycle);
    EXPECT_EQ(doc["stati"], seqs.size());
    EXPECT_EQ(doc["timing"], "non calcolato: passare --durata <secondi del video>");
    // Without film times a row has 14 columns; the timing test below finds 16.
    EXPECT_EQ(doc["colonne"].size(), 14u);

    // One row per record, each on a line of its own, in the columns' order.
    const ordered& rows = doc["righe"];
    ASSERT_EQ(rows.size(), seqs.size());
    for (size_t i = 0; i < seqs.size(); ++i) {
        EXPECT_EQ(rows[i].size(), 14u);
        EXPECT_EQ(rows[i][0], seqs[i]);
        // Parsing loses the line layout, so the raw text is searched for a line break, two spaces
        // and the start of the row: its sequence number, its cycle and the opening quote of its
        // kind.
        const std::string line = "\n  [" + std::to_string(seqs[i]) + ", " + rows[i][1].dump() + ", \"";
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(rows.back()[2], toString(HistoryKind::afterCut));
    EXPECT_EQ(rows.back()[3], living(plant.model));
    // The row before the last is the record made just before the cut, so it still counts the
    // segments that were then taken.
    EXPECT_EQ(rows[rows.size() - 2][3], living(plant.model) + cutAway);
    EXPECT_EQ(doc["finale"]["segmenti"], living(plant.model));
    EXPECT_EQ(doc["finale"]["viva"], true);
    EXPECT_TRUE(text.ends_with("\n ]\n}\n"));

    // The watering and the cut are events of their records; the cut says what it took.
    std::vector<std::string> kinds;
    for (const ordered& event : doc["eventi"]) {
        kinds.push_back(event["tipo"]);
        if (event["tipo"] == "innaffia") {
            EXPECT_EQ(event["ciclo"], wateredAt);
        }
        if (event["tipo"] == "taglio") {
            EXPECT_EQ(event["segmenti_tolti"], cutAway);
        }
    }
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "innaffia"), 1);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "taglio"), 1);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "secco"), 0);
    EXPECT_EQ(doc["totali_eventi"]["innaffia"], 1);
    EXPECT_EQ(doc["totali_eventi"]["taglio"], 1);
    // The peak belongs to the moment before the cut, not to the final state, which is smaller by
    // cutAway.
    EXPECT_EQ(doc["picchi"]["segmenti_max"]["valore"], living(plant.model) + cutAway);
}

TEST_F(RecordedHistory, TheFilmsTimingGivesEachRecordItsFrame) {
    const TimeLapseOptions options{.cyclesPerSecond = 4};
    // The plan is prepared from the same plant folder, so its frames are keyed by the sequence
    // numbers found in the rows.
    const TimeLapsePlan plan = TimeLapseMaker(folder.plant()).prepare(options, {}, {});
    const FrameTimes times = frameTimes(options, plan);
    const ordered doc = document(times);

    EXPECT_EQ(doc["colonne"].back(), "frame");
    EXPECT_EQ(doc["timing"]["frame_totali"], times.total);
    EXPECT_EQ(doc["timing"]["fps"], times.fps);
    for (const ordered& row : doc["righe"]) {
        const int64_t seq = row[0];
        // Fatal, because at() on the next line would throw for a missing key.
        ASSERT_TRUE(times.ends.contains(seq)) << seq;
        EXPECT_EQ(row.back(), times.ends.at(seq));
        // The seconds stand just before the frame and are its number divided by 30: frame 100
        // would give 3.33.
        EXPECT_EQ(row[row.size() - 2], StoriaDati::pyRound(double(times.ends.at(seq)) / 30, 2));
    }
    ASSERT_FALSE(times.pauses.empty());
    EXPECT_EQ(doc["timing"]["pause_attrezzi_frame"][std::to_string(plant.model.cycle)][0], "forbici");

    // A record the film has no frame for has a shorter row; two pauses of one cycle share one key, at
    // the first one's place, with the second one's frames.
    FrameTimes partial = times;
    // Only the first record loses its frame, so the first row falls back to 14 values while the
    // second keeps 16.
    partial.ends.erase(seqs.front());
    // Pauses are given by sequence number but written under the cycle. The first and third entries
    // share the last cycle, as nothing grew between the two records around the cut, so "accetta"
    // with 7 replaces "forbici" with 5 and the key stays ahead of the one for "pala".
    partial.pauses = {{.seq = seqs.back(), .tool = "forbici", .frames = 5},
                      {.seq = seqs.front(), .tool = "pala", .frames = 1},
                      {.seq = seqs[seqs.size() - 2], .tool = "accetta", .frames = 7}};
    const ordered cut = document(partial);
    EXPECT_EQ(cut["righe"][0].size(), 14u);
    EXPECT_EQ(cut["righe"][1].size(), 16u);
    const std::string first = cut["righe"][0][1].dump(), last = std::to_string(plant.model.cycle);
    EXPECT_EQ(cut["timing"]["pause_attrezzi_frame"].dump(),
              "{\"" + last + "\":[\"accetta\",7],\"" + first + "\":[\"pala\",1]}");

    // A film of no frame rate would give times that JSON cannot hold: the document is refused.
    partial.fps = 0;
    EXPECT_THROW(StoriaDati::make(folder.folder(), partial), nlohmann::json::parse_error);
}

TEST_F(RecordedHistory, ACancelStopsTheReplay) {
    std::vector<std::pair<int64_t, int64_t>> heard;
    int asked = 0;
    // The first two questions are answered no and the third yes.
    const StoriaDati::Watch watch{
        .progress = [&](int64_t done, int64_t total) { heard.emplace_back(done, total); },
        .cancelled = [&] { return ++asked > 2; }};
    try {
        // Reaching the next line means the cancel was ignored. An exception of another type is not
        // caught here and fails the test as well.
        StoriaDati::make(folder.folder(), std::nullopt, watch);
        FAIL() << "the export ran to its end";
    } catch (const TimeLapseError& error) {
        EXPECT_EQ(error.kind(), TimeLapseError::Kind::cancelled);
    }
    EXPECT_EQ(asked, 3);
    // Progress was reported once, with no record done, before the third question ended the run.
    EXPECT_EQ(heard, (std::vector<std::pair<int64_t, int64_t>>{{0, int64_t(seqs.size())}}));
}

TEST_F(RecordedHistory, AHistoryThatCannotBeReplayedIsRefused) {
    const std::filesystem::path storia = folder.folder() / "storia";
    const auto rewrite = [](const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    struct Row {
        const char* name;
        std::function<void()> damage;
        std::string expected;  // the start of the error's text
    };
    // The damage adds up, since the folder is not restored between rows, so their order matters.
    // Each row must break something that is noticed before the damage already done: the snapshot
    // is compared with the rebuilt history, an unreadable third record stops the rebuilding
    // earlier, the first record earlier still, and finally there are no records.
    const Row rows[] = {
        {"a snapshot of other nodes",
         [&] {
             rewrite(folder.folder() / "attuale.json.z",
                     HistoryCodec::zip(R"({"model": {"nodes": [{"id": 99}]}})"));
         },
         "la storia ricostruita non coincide con attuale.json.z"},
        {"a record that is not compressed JSON", [&] { rewrite(folder.file(seqs[2]), "rovinato"); }, ""},
        {"a record without a model",
         [&] { rewrite(folder.file(seqs.front()), HistoryCodec::zip(R"({"cycle": 1})")); },
         folder.file(seqs.front()).filename().string() + ": stato senza modello"},
        {"no history at all", [&] { std::filesystem::remove_all(storia); }, "storia vuota"},
    };
    for (const Row& row : rows) {
        row.damage();
        try {
            StoriaDati::make(folder.folder(), std::nullopt);
            // Not fatal, so the remaining rows still run.
            ADD_FAILURE() << row.name << ": the export succeeded";
        } catch (const std::exception& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(row.expected))
                << row.name << ": " << error.what();
        }
    }
}

// The states are read straight into the stored model where the records are in this program's form, and
// rebuilt as trees where they are not: both give the members the measures read with the same values and
// kinds, and so the same document.
TEST_F(RecordedHistory, RecordsReadAsTreesGiveTheSameStatesAndDocument) {
    {
        // The block ends the reader's life before one of the records is rewritten below.
        HistoryReader reader(HistoryFile::all(folder.folder()));
        for (size_t i = 0; i < seqs.size(); ++i) {
            SCOPED_TRACE(i);
            const std::optional<HistoryReader::StoredState> stored = reader.storedState(i);
            // Fatal, because the optional is dereferenced next.
            ASSERT_TRUE(stored);
            const std::string fromStructs = StoriaDati::view(stored->model).dump();
            // Comparing dumped text also catches a number that changed its kind, such as 2
            // becoming 2.0, which JSON equality would accept.
            EXPECT_EQ(fromStructs, StoriaDati::view(reader.treeAt(i)["model"]).dump());
        }
    }
    const std::string before = StoriaDati::make(folder.folder(), std::nullopt);
    // The same JSON printed with spaces is no longer this program's form.
    const std::filesystem::path respelled = folder.file(seqs[2]);
    // The text must be read before the next statement, which truncates the same file when it opens
    // it.
    const std::string text = HistoryFile::unzipped(respelled);
    std::ofstream(respelled, std::ios::binary | std::ios::trunc)
        << HistoryCodec::zip(nlohmann::json::parse(text).dump(1));
    // The last record itself is untouched. Its state is still not available in stored form,
    // because one respelled record earlier in the history is enough to prevent that.
    EXPECT_FALSE(HistoryReader(HistoryFile::all(folder.folder())).storedState(seqs.size() - 1));
    EXPECT_EQ(StoriaDati::make(folder.folder(), std::nullopt), before);
}

// The species id and the number are lost with the removed files and become null, while the species
// name and the count of records are still written.
TEST_F(RecordedHistory, AMissingStateOrSnapshotLeavesTheirValuesOut) {
    std::filesystem::remove(folder.folder() / "pianta.json");
    std::filesystem::remove(folder.folder() / "attuale.json.z");
    const ordered doc = document();
    EXPECT_EQ(doc["pianta"].dump(),
              R"({"nome":null,"specie":"Latifoglia","specie_id":null,"vaso":null,"senza_vaso":null,)"
              R"("numero":null})");
    EXPECT_EQ(doc["stati"], seqs.size());
}

TEST_F(RecordedHistory, TheExportWritesTheDocumentOfACopyAndRemovesTheCopy) {
    test::TempDir out;
    DataHistoryExport job({.plantFolder = folder.folder(),
                           .times = std::nullopt,
                           .destination = out / "Pianta-dati-storia.json",
                           .temporaryRoot = out.path()});
    ASSERT_TRUE(job.copyFolder()) << job.error();
    // The path is kept now because the copy should be gone once write has run.
    const std::filesystem::path copy = job.copy();
    // What is written after the copy is not in the document.
    plant.grow(2);
    // The new sequence number is not added to seqs, so the folder now holds 9 records while the
    // document must still report 8.
    folder.append(plant.model, HistoryKind::cycle);
    ASSERT_TRUE(job.write()) << job.error();
    EXPECT_FALSE(std::filesystem::exists(copy));

    std::ifstream written(out / "Pianta-dati-storia.json");
    std::stringstream bytes;
    bytes << written.rdbuf();
    EXPECT_EQ(ordered::parse(bytes.str())["stati"], seqs.size());
    EXPECT_EQ(job.bytes(), int64_t(bytes.str().size()));

    // The destination's folder does not exist. Copying still works, and write has to fail with a
    // message and without creating that folder.
    DataHistoryExport nowhere({.plantFolder = folder.folder(),
                               .destination = out / "manca" / "x.json",
                               .temporaryRoot = out.path()});
    ASSERT_TRUE(nowhere.copyFolder());
    EXPECT_FALSE(nowhere.write());
    EXPECT_NE(nowhere.error(), "");
    EXPECT_FALSE(std::filesystem::exists(out / "manca"));
    // A single entry left in the temporary root also shows that the failed job removed its copy.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.path()), {}), 1);  // the first document
}

// A pipe in the plant folder, where a picture or a record would stand, neither fails nor stalls the
// copy: only folders and regular files are copied.
TEST_F(RecordedHistory, TheExportCopiesOnlyFoldersAndRegularFiles) {
    ASSERT_EQ(::mkfifo((folder.folder() / "miniatura.png").c_str(), 0600), 0);
    // The pipe carries a name in the form of a record's, so the name alone would let it pass for
    // one. Opening a pipe for reading blocks while nobody writes to it, so a copy that tried would
    // hang here.
    ASSERT_EQ(::mkfifo((folder.folder() / "storia" / "000099-ciclo.delta.z").c_str(), 0600), 0);
    test::TempDir out;
    DataHistoryExport job({.plantFolder = folder.folder(),
                           .times = std::nullopt,
                           .destination = out / "Pianta-dati-storia.json",
                           .temporaryRoot = out.path()});
    ASSERT_TRUE(job.copyFolder()) << job.error();
    // The folder itself must be there, or the two absences checked next would prove nothing.
    EXPECT_TRUE(std::filesystem::exists(job.copy() / "storia"));
    EXPECT_FALSE(std::filesystem::exists(job.copy() / "miniatura.png"));
    EXPECT_FALSE(std::filesystem::exists(job.copy() / "storia" / "000099-ciclo.delta.z"));
    ASSERT_TRUE(job.write()) << job.error();
    std::ifstream written(out / "Pianta-dati-storia.json");
    std::stringstream bytes;
    bytes << written.rdbuf();
    EXPECT_EQ(ordered::parse(bytes.str())["stati"], seqs.size());
}

}  // namespace
}  // namespace verdany

namespace verdany {
namespace {

// Every value of `key` anywhere in the document.
void valuesOf(const ordered& json, const std::string& key, std::vector<ordered>& out) {
    if (json.is_object()) {
        for (const auto& [name, value] : json.items()) {
            // The matching value is stored and then searched too, so matches nested inside it
            // follow it in the list. The list is only appended to, never cleared.
            if (name == key) out.push_back(value);
            valuesOf(value, key, out);
        }
    } else if (json.is_array()) {
        for (const auto& value : json) valuesOf(value, key, out);
    }
}

// A plant lying flat at the height of its base has no height for a cut's share of it: the shares are
// written null, and the document stays JSON that any reader parses.
TEST(StoriaDatiFlatPlant, ACutOfAPlantOfNoHeightWritesNullShares) {
    GrowingPlant plant;
    PlantFolder folder;
    plant.grow(8);
    folder.append(plant.model, HistoryKind::start);
    // With every node at the base's height the plant's height is 0, and a share of it would be a
    // division by zero. This has to come before the record that precedes the cut.
    for (Node& node : plant.model.nodes) node.pos.y = plant.model.base.y;
    folder.append(plant.model, HistoryKind::beforeCut);
    bool cut = false;
    // The loop condition ends the search after the first cut that takes something.
    for (int64_t i = std::ssize(plant.model.nodes) - 1; i > 0 && !cut; --i) {
        if (plant.model.nodes[size_t(i)].removed || plant.model.isProtected(i)) continue;
        cut = plant.model.subtree(i).size() >= 2 && plant.model.cut(i, 0.5) > 0;
    }
    ASSERT_TRUE(cut);
    folder.append(plant.model, HistoryKind::afterCut, "medio", CutTool::shears);

    const std::string text = StoriaDati::make(folder.folder(), std::nullopt);
    // Looked for in the raw text before parsing, since neither word is valid JSON and the parser
    // would throw first.
    EXPECT_EQ(text.find("Infinity"), std::string::npos);
    EXPECT_EQ(text.find("NaN"), std::string::npos);
    const ordered doc = ordered::parse(text);
    std::vector<ordered> heights, spans;
    valuesOf(doc, "quota_taglio_pct_altezza", heights);
    valuesOf(doc, "ramo_da_a_pct_altezza", spans);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(heights.empty());
    for (const ordered& value : heights) EXPECT_TRUE(value.is_null()) << value.dump();
    ASSERT_FALSE(spans.empty());
    for (const ordered& span : spans) {
        // Looping over a null value runs no iterations, so a null in place of the array would
        // otherwise go unnoticed.
        ASSERT_TRUE(span.is_array()) << span.dump();
        for (const ordered& share : span) EXPECT_TRUE(share.is_null()) << span.dump();
    }
}

}  // namespace
}  // namespace verdany
