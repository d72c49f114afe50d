/*
 * Drives HistoryWriter through appends, removals and damaged folders, then checks the outcome with
 * HistoryReader and HistoryFile. The fixture holds a model that tests advance between appends, and
 * its append helper keeps the text of the model handed over, so the record at list index i is
 * compared with the i-th kept text after rounding. That pairing holds while each append adds one
 * record and nothing is removed; saved appends break it, since they refresh just the snapshot.
 * After damaging files, tests usually build a new reader or writer, so that it meets the folder as
 * it now is.
 */
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/file_io.h"
#include "store/history_codec.h"
#include "store/history_delta.h"
#include "store/history_file.h"
#include "store/history_reader.h"
#include "store/history_writer.h"
#include "store/json_text.h"
#include "store_test_support.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::LogCapture;
using test_support::TempDir;

// Reads a stored file as it lies on disk, below HistoryReader, so a test can look at the base
// number and the delta instead of the model rebuilt from them.
json unzippedTree(const fs::path& url) {
    return json::parse(HistoryFile::unzipped(url));
}

// Puts a text of the test's choosing where a record belongs, going round the writer. The bytes are
// properly compressed, so what fails on reading is the content and not the decompression.
void writeZipped(const fs::path& url, const std::string& text) {
    file_io::writeAtomically(url, HistoryCodec::zip(text));
}

std::vector<std::string> names(const std::vector<HistoryFile>& files) {
    std::vector<std::string> out;
    for (const HistoryFile& f : files) out.push_back(f.fileName());
    return out;
}

// Tests make their own writers, because several need a second one that picks up what the first
// left on disk. The plant folder is just named here, not created.
class HistoryWriterTest : public ::testing::Test {
protected:
    fs::path folder() const { return dir_.path() / "abc"; }

    // Appends the model as it stands and keeps its text to compare the readers with.
    HistoryWriter::Written append(HistoryWriter& writer, HistoryKind kind,
                                  std::optional<CutTool> tool = std::nullopt) {
        const std::string text = test_support::encoded(model_);
        appended_.push_back(text);
        // The date follows the cycle, so a record can be checked against its position: cycle 13
        // gives 700000013.25. A quarter is exact in binary, which lets the tests compare the
        // doubles with plain equality.
        return writer.append(kind, model_, "medio", tool, 700000000.25 + model_.cycle);
    }

    TempDir dir_;
    // Four nodes at cycle 0. An advance adds one node and one cycle, so the tests can predict both
    // from the number of calls.
    GrowthModel model_ = test_support::makeModel(4, 0xF00DFACEu);
    std::vector<std::string> appended_;
};

TEST_F(HistoryWriterTest, SixtyFiveAppendsGiveFullRecordsEveryThirtyAndReadBackExactly) {
    // A generator state above 2^63 must come back to the last bit, or the plant grows on differently.
    model_.rng.state = 0xFEDCBA9876543210ull;
    HistoryWriter writer(folder());
    for (int i = 1; i <= 65; ++i) {
        const auto written = append(writer, i == 1 ? HistoryKind::start : HistoryKind::cycle);
        EXPECT_EQ(written.seq, i);
        // Record 1 has no base to differ from. A full record is followed by 29 deltas, so the next
        // full ones are 1 + 30 = 31 and 31 + 30 = 61.
        EXPECT_EQ(written.delta, i != 1 && i != 31 && i != 61) << i;
        EXPECT_GT(written.bytes, 0);
        EXPECT_GT(written.currentBytes, 0);
        test_support::advance(model_);
    }
    const auto files = HistoryFile::all(folder());
    ASSERT_EQ(files.size(), 65u);
    EXPECT_EQ(files[0].fileName(), "000001-inizio.json.z");
    EXPECT_EQ(files[1].fileName(), "000002-ciclo.delta.z");
    EXPECT_EQ(files[30].fileName(), "000031-ciclo.json.z");
    EXPECT_EQ(files[60].fileName(), "000061-ciclo.json.z");
    // The base is the number of the record just before, not of the last full one. The two agree
    // for record 2; a later test finds base 4 in record 5.
    EXPECT_EQ(unzippedTree(files[1].url)["base"], 1);
    EXPECT_EQ(writer.sinceFull(), 4);

    HistoryReader reader(folder());
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].fileName());
        const json expected = HistoryDelta::rounded(json::parse(appended_[i]));
        EXPECT_EQ(reader.tree(i)["model"], expected);
        const HistoryRecord record = reader.read(i);
        EXPECT_EQ(record.cycle, static_cast<int64_t>(i));
        EXPECT_EQ(record.pot, "medio");
        EXPECT_EQ(record.date, 700000000.25 + static_cast<double>(i));
        // An advance adds this constant to the generator's state in unsigned 64-bit arithmetic,
        // which wraps: at i = 1 the sum is 0x9D143451F59EAE25, with the carry dropped. Passing
        // through a double would lose the low bits.
        EXPECT_EQ(record.model.rng.state, 0xFEDCBA9876543210ull + i * 0x9E3779B97F4A7C15ull);
        if (i == 0 || i == 1 || i == 30 || i == 31 || i == 64) {
            EXPECT_EQ(record.model.encode(), GrowthModel::decode(expected).encode());
        }
    }
    // Backwards and by file, each read rebuilds from its own full record.
    HistoryReader backwards(folder());
    // Index 29 is record 30, the end of the first chain and 29 deltas from its full record; index
    // 30 is a full record. Going down means that whatever an earlier read left in the reader lies
    // ahead of the state asked for.
    for (size_t i : {64, 40, 31, 30, 29, 1, 0})
        EXPECT_EQ(backwards.tree(files[i])["model"], HistoryDelta::rounded(json::parse(appended_[i])));

    // The snapshot holds the last model unrounded.
    const HistoryRecord current = HistoryFile::readCurrent(folder());
    EXPECT_EQ(current.model.encode(), json::parse(appended_.back()));
    EXPECT_EQ(current.kind, "ciclo");
    // Only history files and the snapshot were left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(HistoryFile::dir(folder()))) ++entries;
    // The snapshot lies in the plant folder and not in this directory, so the 65 are the records
    // alone. A temporary left by a write would make the count larger.
    EXPECT_EQ(entries, 65);
}

// A model handed over shared is the writer's base itself, held until the next append replaces it, and
// the deltas against it read back as the models appended.
TEST_F(HistoryWriterTest, ASharedModelIsKeptAsTheBaseOfTheNextDelta) {
    HistoryWriter writer(folder());
    std::vector<std::weak_ptr<const GrowthModel>> kept;
    for (int i = 0; i < 3; ++i) {
        auto shared = std::make_shared<const GrowthModel>(GrowthModel::copying(model_));
        appended_.push_back(test_support::encoded(model_));
        const auto written =
            writer.append(i == 0 ? HistoryKind::start : HistoryKind::cycle, shared, "medio", std::nullopt, 1);
        EXPECT_EQ(written.delta, i > 0) << i;
        // One owner is this local pointer and the other is the writer, which shows that the writer
        // shares the model instead of copying it.
        EXPECT_EQ(shared.use_count(), 2) << i;
        kept.push_back(shared);
        test_support::advance(model_);
    }
    // The local pointers are gone by now, so a model lives on just where the writer holds it:
    // models 0 and 1 were replaced by the next append, and model 2 is the present base.
    EXPECT_TRUE(kept[0].expired());
    EXPECT_TRUE(kept[1].expired());
    EXPECT_FALSE(kept[2].expired());

    HistoryReader reader(folder());
    for (size_t i = 0; i < appended_.size(); ++i)
        EXPECT_EQ(reader.tree(i)["model"], HistoryDelta::rounded(json::parse(appended_[i]))) << i;
}

// A big plant's record is made on a thread of its own beside the snapshot: the files are those of a
// small plant's appends, full and delta alike.
TEST_F(HistoryWriterTest, ABigPlantsRecordsReadBackExactly) {
    model_ = test_support::makeModel(9000, 0xF00DFACEu);
    HistoryWriter writer(folder());
    for (int i = 1; i <= 3; ++i) {
        const auto written = append(writer, i == 1 ? HistoryKind::start : HistoryKind::cycle);
        EXPECT_EQ(written.delta, i != 1);
        test_support::advance(model_);
    }
    HistoryReader reader(folder());
    for (size_t i = 0; i < appended_.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reader.tree(i)["model"], HistoryDelta::rounded(json::parse(appended_[i])));
        EXPECT_EQ(reader.read(i).model.nodes.size(), 9000u + i);
    }
    EXPECT_EQ(HistoryFile::readCurrent(folder()).model.encode(), json::parse(appended_.back()));
}

// The writers of a desktop's plants share their thread's buffers: a big plant's snapshot, a small one's
// after it and the big one's again are each their own model's text, and so is every record.
TEST_F(HistoryWriterTest, WritersOfPlantsOfEverySizeOnOneThreadWriteOnlyTheirOwnTexts) {
    // The writer is held by pointer, so a vector that grows moves pointers and leaves the writers
    // where they are.
    struct Plant {
        fs::path folder;
        GrowthModel model;
        std::unique_ptr<HistoryWriter> writer;
    };
    std::vector<Plant> plants;
    // 9000, 40 and 2000 nodes in this order put a short text after a long one and a longer one
    // after that, so bytes left over in a shared buffer would show up in the comparison.
    plants.push_back({dir_.path() / "big", test_support::makeModel(9000, 1), nullptr});
    plants.push_back({dir_.path() / "small", test_support::makeModel(40, 2), nullptr});
    plants.push_back({dir_.path() / "middling", test_support::makeModel(2000, 3), nullptr});
    for (Plant& p : plants) p.writer = std::make_unique<HistoryWriter>(p.folder);
    for (int round = 0; round < 3; ++round) {
        for (Plant& p : plants) {
            SCOPED_TRACE(p.folder.filename().string() + " round " + std::to_string(round));
            const auto written = p.writer->append(round == 0 ? HistoryKind::start : HistoryKind::cycle,
                                                  p.model, "medio", std::nullopt, 700000000.25 + round);
            EXPECT_EQ(written.delta, round > 0);
            const std::string text = p.model.encode().dump();
            EXPECT_EQ(HistoryFile::readCurrent(p.folder).model.encode().dump(), text);
            EXPECT_EQ(HistoryReader(p.folder).tree(static_cast<size_t>(round))["model"],
                      HistoryDelta::rounded(json::parse(text)));
            test_support::advance(p.model);
        }
    }
}

TEST_F(HistoryWriterTest, AnUnchangedCycleStoresOnlyTheCounter) {
    HistoryWriter writer(folder());
    append(writer, HistoryKind::start);
    model_.cycle = 13;
    const auto written = append(writer, HistoryKind::cycle);
    EXPECT_TRUE(written.delta);
    const json tree = unzippedTree(HistoryFile::dir(folder()) / "000002-ciclo.delta.z");
    // The whole stored tree is compared, so an extra key would fail too. The delta names the one
    // field that differs, with its new value under =, and the date is 700000000.25 + 13.
    EXPECT_EQ(tree, json::parse(R"({"base":1,"cycle":13,"date":700000013.25,"delta":{"o":{"cycle":{"=":13}}},
                                    "format":2,"kind":"ciclo","pot":"medio"})"));
    // The same model again still gets its record, an empty change.
    append(writer, HistoryKind::cycle);
    EXPECT_EQ(unzippedTree(HistoryFile::dir(folder()) / "000003-ciclo.delta.z")["delta"],
              json::parse(R"({"o":{}})"));
    EXPECT_EQ(HistoryReader(folder()).read(2).cycle, 13);
}

TEST_F(HistoryWriterTest, SavedAppendsRefreshOnlyTheSnapshot) {
    HistoryWriter writer(folder());
    const auto first = append(writer, HistoryKind::saved);
    // A saved append makes no record, so it reports the number of the last one there is, 0 in an
    // empty history, and 0 record bytes. The snapshot's size is still given.
    EXPECT_EQ(first.seq, 0);
    EXPECT_EQ(first.bytes, 0);
    EXPECT_GT(first.currentBytes, 0);
    EXPECT_FALSE(first.delta);
    EXPECT_TRUE(HistoryFile::all(folder()).empty());
    EXPECT_TRUE(fs::exists(HistoryFile::currentURL(folder())));

    append(writer, HistoryKind::start);
    test_support::advance(model_);
    const auto saved = append(writer, HistoryKind::saved);
    EXPECT_EQ(saved.seq, 1);
    // The snapshot is now ahead of the history: it holds cycle 1, while the one record holds cycle
    // 0.
    EXPECT_EQ(HistoryFile::readCurrent(folder()).cycle, 1);
    EXPECT_EQ(HistoryFile::all(folder()).size(), 1u);
}

TEST_F(HistoryWriterTest, AHistoryEndingInASavedFileContinuesWithAFullRecord) {
    {
        HistoryWriter writer(folder());
        append(writer, HistoryKind::start);
        test_support::advance(model_);
        append(writer, HistoryKind::cycle);
    }
    const json saved = json::parse(
        HistoryCodec::record(HistoryKind::saved, 1, 1, "medio", std::nullopt, test_support::encoded(model_)));
    writeZipped(HistoryFile::dir(folder()) / "000003-salvato.json.z", saved.dump());

    HistoryWriter writer(folder());
    test_support::advance(model_);
    const auto written = append(writer, HistoryKind::cycle);
    // Number 3 is not used again, although the saved file goes away with this append, as the list
    // below shows. A saved file does not serve as a base, so the chain starts afresh with a full
    // record.
    EXPECT_EQ(written.seq, 4);
    EXPECT_FALSE(written.delta);
    EXPECT_EQ(
        names(HistoryFile::all(folder())),
        (std::vector<std::string>{"000001-inizio.json.z", "000002-ciclo.delta.z", "000004-ciclo.json.z"}));
}

TEST_F(HistoryWriterTest, ANewWriterRecoversItsBaseAndRemoveRewindsIt) {
    {
        HistoryWriter writer(folder());
        for (int i = 0; i < 4; ++i) {
            append(writer, i == 0 ? HistoryKind::start : HistoryKind::cycle);
            test_support::advance(model_);
        }
    }
    // This writer has just the disk to go by. One full record and three deltas give a count of 3,
    // and the state of record 4 has to be recovered as the base of the next delta.
    HistoryWriter writer(folder());
    EXPECT_EQ(writer.sinceFull(), 3);
    const auto resumed = append(writer, HistoryKind::beforeCut);
    EXPECT_TRUE(resumed.delta);
    EXPECT_EQ(unzippedTree(writer.files().back().url)["base"], 4);

    test_support::advance(model_);
    append(writer, HistoryKind::afterCut, CutTool::axe);
    EXPECT_EQ(HistoryReader(folder()).read(5).tool, "accetta");
    // Record 4 becomes the newest again, and both the count and the base have to go back with it.
    // If the base stayed at record 6, the next delta would start from a state that no longer has a
    // file.
    writer.remove({6, 5});
    EXPECT_EQ(writer.files().size(), 4u);
    EXPECT_EQ(writer.sinceFull(), 3);
    // The model itself was not taken back, so this delta spans two cycles, from 3 in record 4 to
    // 5, under the freed number 5.
    const auto after = append(writer, HistoryKind::cycle);
    EXPECT_EQ(after.seq, 5);
    EXPECT_TRUE(after.delta);
    EXPECT_EQ(unzippedTree(writer.files().back().url)["base"], 4);
    EXPECT_EQ(HistoryReader(folder()).tree(4)["model"], HistoryDelta::rounded(json::parse(appended_.back())));

    writer.remove({});
    EXPECT_EQ(writer.files().size(), 5u);
}

TEST_F(HistoryWriterTest, RemoveAlsoDropsSavedFilesAboveTheSmallestNumber) {
    HistoryWriter first(folder());
    append(first, HistoryKind::start);
    const fs::path storia = HistoryFile::dir(folder());
    const std::string saved =
        HistoryCodec::record(HistoryKind::saved, 1, 0, "medio", std::nullopt, appended_[0]);
    // The saved files sit on both sides of the number removed below. There is no record 3 at all,
    // so the cut has to work from the smallest number given and not just on files that match it.
    writeZipped(storia / "000002-salvato.json.z", saved);
    writeZipped(storia / "000004-salvato.json.z", saved);
    HistoryWriter writer(folder());
    test_support::advance(model_);
    ASSERT_EQ(writer.files().size(), 3u);
    writer.remove({3});
    EXPECT_EQ(names(writer.files()),
              (std::vector<std::string>{"000001-inizio.json.z", "000002-salvato.json.z"}));
    EXPECT_FALSE(fs::exists(storia / "000004-salvato.json.z"));
}

TEST_F(HistoryWriterTest, BrokenChainsFailWithTheirTexts) {
    {
        HistoryWriter writer(folder());
        for (int i = 0; i < 4; ++i) {
            append(writer, i == 0 ? HistoryKind::start : HistoryKind::cycle);
            test_support::advance(model_);
        }
    }
    const fs::path storia = HistoryFile::dir(folder());
    // A new reader is made for each call, so it sees the files as they are after the latest
    // removal. The index counts positions in that list, not record numbers.
    auto failure = [&](size_t index) {
        try {
            HistoryReader(folder()).read(index);
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
        return std::string("(no error)");
    };

    fs::remove(storia / "000002-ciclo.delta.z");
    EXPECT_EQ(failure(1), "000003-ciclo.delta.z: cambiamenti senza lo stato di partenza");
    fs::remove(storia / "000001-inizio.json.z");
    // The list is now 3, 4 and both are deltas, so going back from index 1 finds no full record to
    // start from.
    EXPECT_EQ(failure(1), "nessuno stato completo prima di 000004-ciclo.delta.z");

    HistoryReader reader(folder());
    const HistoryFile stranger{99, HistoryKind::cycle, storia / "000099-ciclo.delta.z", true};
    try {
        reader.read(stranger);
        ADD_FAILURE() << "no error";
    } catch (const HistoryDelta::Corrupt& error) {
        EXPECT_EQ(error.description(), "000099-ciclo.delta.z non è nell'elenco");
    }
    EXPECT_THROW(reader.read(7), std::out_of_range);

    // This decompresses and parses, but a full record must be an object, not an array.
    writeZipped(storia / "000001-inizio.json.z", "[1,2]");
    try {
        HistoryReader(folder()).tree(0);
        ADD_FAILURE() << "no error";
    } catch (const HistoryDelta::Corrupt& error) {
        EXPECT_EQ(error.description(), "stato completo");
    }
}

TEST_F(HistoryWriterTest, LatestFallsBackPastDamagedSnapshotAndRecords) {
    {
        HistoryWriter writer(folder());
        for (int i = 0; i < 7; ++i) {
            append(writer, i == 0 ? HistoryKind::start : HistoryKind::cycle);
            test_support::advance(model_);
        }
    }
    const fs::path storia = HistoryFile::dir(folder());
    // Record 5 truncated in the middle of its chain: 5, 6 and 7 are lost, 4 is the newest state.
    const fs::path fifth = storia / "000005-ciclo.delta.z";
    // The limit 1 << 20 is one mebibyte. Half of the bytes still begin properly, which is why the
    // report below says truncated, where the snapshot's says invalid.
    const std::string bytes = file_io::readFile(fifth, 1 << 20).bytes;
    file_io::writeAtomically(fifth, bytes.substr(0, bytes.size() / 2));
    file_io::writeAtomically(HistoryFile::currentURL(folder()), "not deflate at all");

    HistoryWriter writer(folder());
    std::vector<std::string> problems;
    const auto latest = writer.latest([&](const std::string& p) { problems.push_back(p); });
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->cycle, 3);
    // One line for the damaged record, none for 6 and 7, which are sound but rest on it.
    ASSERT_EQ(problems.size(), 2u);
    // rfind with position 0 tests for a prefix. The start and the last 23 characters are compared,
    // and the detail between them is left open.
    EXPECT_EQ(problems[0].rfind("attuale.json.z non leggibile (dati compressi non validi", 0), 0u)
        << problems[0];
    EXPECT_EQ(problems[0].substr(problems[0].size() - 23), "): riparto dalla storia");
    EXPECT_EQ(
        problems[1],
        "storia: 000005-ciclo.delta.z non leggibile, provo lo stato precedente (dati compressi troncati)");

    // Without a snapshot nothing is said about it; without any readable file there is nothing.
    fs::remove(HistoryFile::currentURL(folder()));
    problems.clear();
    EXPECT_EQ(writer.latest([&](const std::string& p) { problems.push_back(p); })->cycle, 3);
    EXPECT_EQ(problems.size(), 1u);
    fs::remove_all(storia);
    EXPECT_FALSE(HistoryWriter(folder()).latest(nullptr));
}

TEST_F(HistoryWriterTest, ADeltaThatDoesNotFitItsBaseIsReportedWithTheApplyText) {
    HistoryWriter writer(folder());
    append(writer, HistoryKind::start);
    test_support::advance(model_);
    append(writer, HistoryKind::cycle);
    const fs::path second = writer.files().back().url;
    json tree = unzippedTree(second);
    // The other keys stay as written and the file is compressed again, so it reads and parses, and
    // the failure comes from applying the change. That change names element 1000, which the small
    // base does not have.
    tree["delta"] = json::parse(R"({"o":{"nodes":{"ids":[[1000,1]]}}})");
    writeZipped(second, tree.dump());
    try {
        HistoryReader(folder()).read(1);
        ADD_FAILURE() << "no error";
    } catch (const HistoryDelta::Corrupt& error) {
        EXPECT_EQ(error.description(), "elemento 1000 mancante");
    }
}

TEST_F(HistoryWriterTest, WriteFailuresThrowAndLeaveTheListAsItWas) {
    HistoryWriter writer(folder());
    append(writer, HistoryKind::start);
    // A model whose text cannot be written writes nothing at all.
    const std::string before = HistoryFile::unzipped(HistoryFile::currentURL(folder()));
    // A lone 0xFF byte is not valid UTF-8, and the JSON library refuses to write it out, with a
    // type_error.
    model_.events.push_back({1, EventKind{"\xff"}, std::nullopt, std::nullopt});
    EXPECT_THROW(append(writer, HistoryKind::cycle), json::type_error);
    EXPECT_EQ(writer.files().size(), 1u);
    EXPECT_EQ(HistoryFile::unzipped(HistoryFile::currentURL(folder())), before);
    model_.events.pop_back();
    // "storia" replaced by a plain file: the history file cannot be written.
    fs::remove_all(HistoryFile::dir(folder()));
    // The temporary stream closes at the end of the statement, so the file is there before the
    // next writer is made. The first writer still lists the record deleted above.
    std::ofstream(HistoryFile::dir(folder())) << "x";
    HistoryWriter blocked(folder());
    EXPECT_THROW(append(blocked, HistoryKind::cycle), std::exception);
    EXPECT_TRUE(blocked.files().empty());
}

// The first full record of a plant damaged: the line names it, not the 29 sound deltas that rest on it,
// and the reader says which file ended its read.
TEST_F(HistoryWriterTest, ADamagedFullRecordIsBlamedOnceAndNotItsDeltas) {
    {
        HistoryWriter writer(folder());
        for (int i = 0; i < 30; ++i) {
            append(writer, i == 0 ? HistoryKind::start : HistoryKind::cycle);
            test_support::advance(model_);
        }
        // One full record and 29 deltas make the longest chain that rests on a single full record;
        // another append would start a new one.
        ASSERT_EQ(writer.files().back().fileName(), "000030-ciclo.delta.z");
    }
    file_io::writeAtomically(HistoryFile::dir(folder()) / "000001-inizio.json.z", "not deflate at all");
    // With a sound snapshot in place, latest would answer from it and not turn to the records.
    fs::remove(HistoryFile::currentURL(folder()));

    HistoryReader reader(folder());
    EXPECT_THROW(reader.read(29), HistoryDelta::Corrupt);
    EXPECT_EQ(reader.lastFailure(), 0u);
    EXPECT_THROW(reader.tree(12), HistoryDelta::Corrupt);
    EXPECT_EQ(reader.lastFailure(), 0u);

    std::vector<std::string> problems;
    EXPECT_FALSE(HistoryWriter(folder()).latest([&](const std::string& p) { problems.push_back(p); }));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("storia: 000001-inizio.json.z non leggibile, provo lo stato precedente (dati "
                                "compressi non validi",
                                0),
              0u)
        << problems[0];
}

TEST_F(HistoryWriterTest, TheFailureOfADeltaIsItsOwnAndClearsOnSuccess) {
    HistoryWriter writer(folder());
    for (int i = 0; i < 4; ++i) {
        append(writer, i == 0 ? HistoryKind::start : HistoryKind::cycle);
        test_support::advance(model_);
    }
    // Record 3 decompresses and parses but is an array, so it fails by itself, while records 1 and
    // 2 before it are sound.
    file_io::writeAtomically(writer.files()[2].url, HistoryCodec::zip("[1]"));
    HistoryReader reader(folder());
    EXPECT_THROW(reader.read(3), std::exception);
    // Asked for index 3, the reader names index 2, the file it could not get past.
    EXPECT_EQ(reader.lastFailure(), 2u);
    EXPECT_NO_THROW(reader.read(1));
    EXPECT_FALSE(reader.lastFailure());
}

// Adds a folder beside the plant with a single file in it. Tests link to this folder and then list
// its names: an unexpected entry would mean that something was written through a link.
class HistoryLinkTest : public HistoryWriterTest {
protected:
    HistoryLinkTest() {
        fs::create_directories(outside());
        std::ofstream(outside() / "segreto") << "fuori";
    }
    fs::path outside() const { return dir_.path() / "fuori"; }
    std::vector<std::string> outsideNames() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(outside())) out.push_back(entry.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Both the name and the type are checked, because the link itself must have been moved: a copy
    // of its target under that name would not count. is_symlink looks at the entry without
    // following it.
    bool asideLink(const fs::path& folder, const std::string& name) const {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind(name + "-collegamento-", 0) == 0 && entry.is_symlink())
                return true;
        return false;
    }
    // As a member it is capturing before a test makes its first writer, and making the writer is
    // what logs the moves.
    LogCapture log_;
};

// A plant folder brought in from elsewhere whose "storia" leads out of the store.
TEST_F(HistoryLinkTest, AStoriaThatIsALinkIsSetAsideAndNeverWrittenThrough) {
    fs::create_directories(folder());
    fs::create_directory_symlink(outside(), HistoryFile::dir(folder()));
    HistoryWriter writer(folder());
    EXPECT_TRUE(asideLink(folder(), "storia"));
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_NE(
        log_.lines()[0].find("abc/storia è un collegamento simbolico: spostato in storia-collegamento-"),
        std::string::npos)
        << log_.lines()[0];
    append(writer, HistoryKind::start);
    // symlink_status does not follow links, so a link to a directory would fail here where a real
    // directory passes.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(HistoryFile::dir(folder()))));
    EXPECT_EQ(names(HistoryFile::all(folder())), (std::vector<std::string>{"000001-inizio.json.z"}));
    EXPECT_EQ(outsideNames(), (std::vector<std::string>{"segreto"}));

    // A link that appears while the writer lives is refused, not followed; so is a linked plant folder.
    fs::rename(HistoryFile::dir(folder()), dir_.path() / "vecchia");
    fs::create_directory_symlink(outside(), HistoryFile::dir(folder()));
    EXPECT_TRUE(HistoryFile::all(folder()).empty());
    EXPECT_THROW(append(writer, HistoryKind::cycle), std::system_error);
    fs::create_directory_symlink(outside(), dir_.path() / "legata");
    // Making a writer on a linked plant folder does not throw; the refusal comes with the append.
    HistoryWriter linked(dir_.path() / "legata");
    EXPECT_THROW(append(linked, HistoryKind::start), std::system_error);
    EXPECT_EQ(outsideNames(), (std::vector<std::string>{"segreto"}));
}

TEST_F(HistoryLinkTest, LinkedSnapshotsAndRecordsAreSetAsideAndNotRead) {
    {
        HistoryWriter writer(folder());
        for (int i = 0; i < 3; ++i) {
            append(writer, i == 0 ? HistoryKind::start : HistoryKind::cycle);
            test_support::advance(model_);
        }
    }
    // Both point at real records of another plant, which would read perfectly well.
    const fs::path storia = HistoryFile::dir(folder());
    fs::rename(HistoryFile::currentURL(folder()), outside() / "attuale.json.z");
    fs::rename(storia / "000003-ciclo.delta.z", outside() / "000003-ciclo.delta.z");
    fs::create_symlink(outside() / "attuale.json.z", HistoryFile::currentURL(folder()));
    fs::create_symlink(outside() / "000003-ciclo.delta.z", storia / "000003-ciclo.delta.z");
    EXPECT_EQ(file_io::readFile(HistoryFile::currentURL(folder()), 1 << 20).status,
              file_io::ReadResult::Status::link);
    // Listing skips the linked record in silence, while reading the linked snapshot throws.
    EXPECT_EQ(HistoryFile::all(folder()).size(), 2u);
    EXPECT_THROW(HistoryFile::readCurrent(folder()), HistoryDelta::Corrupt);

    HistoryWriter writer(folder());
    EXPECT_TRUE(asideLink(folder(), "attuale.json.z"));
    EXPECT_TRUE(asideLink(storia, "000003-ciclo.delta.z"));
    EXPECT_EQ(log_.lines().size(), 2u);
    const auto latest = writer.latest(nullptr);
    ASSERT_TRUE(latest);
    // Neither link was followed: the linked files hold cycle 2, and the newest record left is
    // number 2, at cycle 1.
    EXPECT_EQ(latest->cycle, 1);
    // Number 3 is free again once its link is aside, so the new record takes it, and a real
    // snapshot is written where the other link was.
    append(writer, HistoryKind::cycle);
    EXPECT_EQ(names(writer.files()), (std::vector<std::string>{"000001-inizio.json.z", "000002-ciclo.delta.z",
                                                               "000003-ciclo.delta.z"}));
    EXPECT_FALSE(fs::is_symlink(HistoryFile::currentURL(folder())));
    EXPECT_EQ(outsideNames(),
              (std::vector<std::string>{"000003-ciclo.delta.z", "attuale.json.z", "segreto"}));
}

}  // namespace
}  // namespace verdany
