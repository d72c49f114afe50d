/*
 * Runs TimeLapseMaker over plant folders built by each test and checks the plan it makes before a
 * film is drawn. PlantFolder::append stores a record and returns its sequence number, which is
 * also the key of the plan's spans and pauses. files() chooses the records by name, prepare()
 * reads the states in the chosen range and derives cycles, gaps, cuts and boxes from them, and
 * quickPlan() makes do with a single state. One longer test reads the same history in two layouts
 * and demands equal plans.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "base/atomic_file.h"
#include "base/log.h"
#include "history_fixture.h"
#include "pots/pot_kind.h"
#include "store/history_codec.h"
#include "store/history_file.h"
#include "store/history_reader.h"
#include "timelapse/time_lapse_error.h"
#include "timelapse/time_lapse_maker.h"

namespace verdany::test {
namespace {

using Kind = HistoryKind;

// A small ivy whose day counter the test sets.
GrowthModel plantOn(int64_t days, Point base = {600, 40}) {
    GrowthModel m(Species::edera(), base, 7, 1);
    // Both counters are set by hand because nothing is grown. Two plants made here differ only in
    // their day and, where given, their base point.
    m.days = days;
    m.cycle = days;
    return m;
}

// Collects the one log's lines while it lives.
class Logged {
public:
    // The sink holds a pointer to this object, and it is the one sink of the whole log, so two of
    // these must not be alive at once. The lock covers lines that arrive from another thread.
    Logged() {
        setLogSink([this](const std::string& line) {
            std::lock_guard guard(lock_);
            lines_.push_back(line);
        });
    }
    // Taking the sink out first keeps a later log line from reaching members that are already
    // destroyed.
    ~Logged() { setLogSink(nullptr); }
    std::vector<std::string> lines() {
        // The caller gets a copy made under the lock, so lines logged later do not change what it
        // compares.
        std::lock_guard guard(lock_);
        return lines_;
    }

private:
    std::mutex lock_;
    std::vector<std::string> lines_;
};

TimeLapsePlan prepared(const PlantFolder& folder, const TimeLapseOptions& options = {}) {
    // The two empty arguments are the progress and cancel callbacks; leaving them empty is
    // allowed.
    return TimeLapseMaker(folder.plant()).prepare(options, {}, {});
}

std::vector<int64_t> seqs(const std::vector<HistoryFile>& files) {
    std::vector<int64_t> out;
    for (const HistoryFile& f : files) out.push_back(f.seq);
    return out;
}

TEST(TimeLapseFiles, ALoneSaveIsTheLastAndStays) {
    PlantFolder one;
    std::filesystem::create_directories(HistoryFile::dir(one.folder()));
    // The content is no valid record, which shows that files() goes by the names and does not need
    // to read the states.
    std::ofstream(HistoryFile::dir(one.folder()) / "000004-salvato.json.z") << "x";
    const auto files = TimeLapseMaker(one.plant()).files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].kind, Kind::saved);
}

TEST(TimeLapseFiles, SavesInTheMiddleAreDropped) {
    PlantFolder folder;
    const auto dir = HistoryFile::dir(folder.folder());
    std::filesystem::create_directories(dir);
    for (const char* name :
         {"000001-inizio.json.z", "000002-salvato.json.z", "000003-ciclo.json.z", "000004-salvato.json.z"})
        std::ofstream(dir / name) << "x";
    // Save 2 has later records after it and is dropped. Save 4 is the last record and stays,
    // because it holds the state the film ends on.
    EXPECT_EQ(seqs(TimeLapseMaker(folder.plant()).files()), (std::vector<int64_t>{1, 3, 4}));
}

TEST(TimeLapsePrepare, DaysAndGapsMakeTheCycles) {
    PlantFolder folder;
    folder.append(plantOn(10), Kind::start);
    folder.append(plantOn(11), Kind::cycle);
    const int64_t third = folder.append(plantOn(14), Kind::cycle);
    const TimeLapsePlan plan = prepared(folder);
    EXPECT_EQ(plan.files.size(), 3u);
    // Three records make two steps, and the gap of three days before the third adds two more. The
    // sum of 4 equals 14 - 10.
    EXPECT_EQ(plan.cycles, 2 + (3 - 1));
    // Only a gap longer than one day gets an entry, stored under the record that ends it; the step
    // from day 10 to 11 has none.
    EXPECT_EQ(plan.spans, (std::map<int64_t, int64_t>{{third, 3}}));
    EXPECT_EQ(plan.firstCycle, 10);
    EXPECT_EQ(plan.lastCycle, 14);
    EXPECT_EQ(plan.cuts, 0);
    EXPECT_TRUE(plan.pauses.empty());
    ASSERT_TRUE(plan.last);
    EXPECT_EQ(plan.last->model.days, 14);
    EXPECT_EQ(plan.firstBase, (Point{600, 40}));
    EXPECT_FALSE(plan.box.isNull());
    // However small the plant is, the screen is at least 400 wide.
    EXPECT_GE(plan.screen.width, 400);
    // The medium pot: its 52-point width with room for its picture on both sides.
    const PotKind pot = *PotKind::find("medio");
    // With a width of 52 this is 600 - 26 - 4 - 43.2 - 24 = 502.8, so the box must reach at least
    // that far to the left, although the plant itself is small.
    EXPECT_LE(plan.box.minX(), 600 - pot.width * 0.5 - 4 - (pot.width * 0.6 + 12) - 24);
}

TEST(TimeLapsePrepare, TheRangeChoosesTheStates) {
    PlantFolder folder;
    // The days 10, 11, 14 and 15 get the sequence numbers 1 to 4, which the checks below use.
    for (int64_t day : {10, 11, 14, 15}) folder.append(plantOn(day), day == 10 ? Kind::start : Kind::cycle);
    // The first day of the range lies between two records: the film starts at the first inside, whose
    // gap is not measured.
    const TimeLapsePlan plan = prepared(folder, {.fromCycle = 12});
    EXPECT_EQ(seqs(plan.files), (std::vector<int64_t>{3, 4}));
    EXPECT_TRUE(plan.spans.empty());
    EXPECT_EQ(plan.cycles, 1);
    EXPECT_EQ(plan.firstCycle, 14);
    // The upper end of the range is inclusive: day 11 itself is kept.
    EXPECT_EQ(seqs(prepared(folder, {.toCycle = 11}).files), (std::vector<int64_t>{1, 2}));
    try {
        // Days 12 and 13 fall in the gap between the records of days 11 and 14, so the history
        // exists but the range holds no state.
        prepared(folder, {.fromCycle = 12, .toCycle = 13});
        ADD_FAILURE() << "a range with no stored day";
    } catch (const TimeLapseError& error) {
        EXPECT_EQ(error.kind(), TimeLapseError::Kind::noStates);
    }
}

TEST(TimeLapsePrepare, ShovelPausesOnPotChangesOutsideCuts) {
    PlantFolder folder;
    folder.append(plantOn(10), Kind::start, "medio");
    const int64_t before = folder.append(plantOn(10), Kind::beforeCut, "grande");
    const int64_t after = folder.append(plantOn(10), Kind::afterCut, "piccolo");
    GrowthModel unpotted = plantOn(11);
    unpotted.unpot();
    // The pot name is the same as in the record before, so the pause can come only from the plant
    // having lost its pot.
    const int64_t potless = folder.append(unpotted, Kind::cycle, "piccolo");
    const TimeLapsePlan plan = prepared(folder);
    // A shovel pause has no measured cut behind it and carries an infinite weight, which compares
    // equal to itself.
    EXPECT_EQ(plan.pauses.at(before), (ToolPause{ToolKind::shovel, INFINITY}));
    EXPECT_FALSE(plan.pauses.contains(after));  // an after-cut record looks only for cuts
    EXPECT_EQ(plan.pauses.at(potless).tool, ToolKind::shovel);
}

TEST(TimeLapsePrepare, ACutPairCountsOnceAndTakesTwoRecordsFromTheDays) {
    PlantFolder folder;
    GrowingPlant p;
    p.grow(12);
    folder.append(p.model, Kind::start);
    p.grow(1);
    folder.append(p.model, Kind::cycle);
    const int64_t before = folder.append(p.model, Kind::beforeCut);
    // Cut the first internode that has something above it to lose.
    int64_t cutAt = -1;
    // An unprotected internode whose subtree holds more than itself makes sure that the cut
    // removes something, so that the weight checked below can be above zero.
    for (int64_t i = 0; i < std::ssize(p.model.nodes) && cutAt < 0; ++i)
        if (!p.model.isProtected(i) && p.model.subtree(i).size() > 1) cutAt = i;
    ASSERT_GE(cutAt, 0);
    ASSERT_GT(p.model.cut(cutAt, 0.5), 0);
    const int64_t after = folder.append(p.model, Kind::afterCut, "medio", CutTool::shears);
    p.grow(1);
    folder.append(p.model, Kind::cycle);

    const TimeLapsePlan plan = prepared(folder);
    EXPECT_EQ(plan.files.size(), 5u);
    EXPECT_EQ(plan.cuts, 1);
    // Five records make four steps, and the cut's two records take away two of them. The 2 left
    // are the two single days grown after the first record.
    EXPECT_EQ(plan.cycles, 5 - 1 - 1 - 1);
    ASSERT_TRUE(plan.pauses.contains(after));
    EXPECT_EQ(plan.pauses.at(after).tool, ToolKind::shears);
    EXPECT_GT(plan.pauses.at(after).weight, 0);
    // The pause belongs to the record after the cut, where the loss can be seen; the one before it
    // gets none.
    EXPECT_FALSE(plan.pauses.contains(before));
}

TEST(TimeLapsePrepare, AnUnreadableRecordIsSkippedAndLogged) {
    PlantFolder folder;
    folder.append(plantOn(10), Kind::start);
    // A full record whose model has lost its base point, written as the writer would write it: read,
    // but no state.
    nlohmann::json broken = plantOn(11).encode();
    broken.erase("base");
    // The file is written past the writer under a fixed number. The writer is created only
    // afterwards, and the test uses the number it returns for the next record.
    const int64_t bad = 2;
    const std::string text = HistoryCodec::record(Kind::cycle, 7e8, 11, "medio", std::nullopt, broken.dump());
    // The write gives back a value that is false on success, so the check is reversed.
    ASSERT_FALSE(
        writeFileAtomically(HistoryFile::dir(folder.folder()) / HistoryFile::name(bad, Kind::cycle, false),
                            HistoryCodec::zip(text)));
    HistoryWriter writer(folder.folder());
    const int64_t good = writer.append(Kind::cycle, plantOn(13), "medio", std::nullopt, 7e8).seq;
    // Collecting starts only now, so that lines logged while the folder was being built cannot
    // disturb the exact comparison below.
    Logged logged;
    const TimeLapsePlan plan = prepared(folder);
    EXPECT_EQ(seqs(plan.files), (std::vector<int64_t>{1, good}));
    // The gap is measured from the last good state.
    EXPECT_EQ(plan.spans, (std::map<int64_t, int64_t>{{good, 3}}));
    EXPECT_EQ(logged.lines(),
              (std::vector<std::string>{"time-lapse: " + folder.file(bad).filename().string() +
                                        " non leggibile, saltato"}));
}

// What a limit measures of one stored file: its decompressed bytes, a bound on its JSON values
// (commas and opening brackets; these records hold no such characters in their texts), or its
// internodes.
struct Measured {
    size_t bytes = 0;
    size_t values = 0;
    size_t nodes = 0;
};

Measured measure(const std::filesystem::path& file, const GrowthModel& model) {
    const std::string text = HistoryFile::unzipped(file);
    // The count starts at 1 for the outermost value. For [1,2] the bracket and the comma add two,
    // giving 3: the array and its two numbers.
    Measured m{text.size(), 1, model.nodes.size()};
    for (char c : text) m.values += c == ',' || c == '[' || c == '{';
    return m;
}

TEST(TimeLapsePrepare, RecordsBeyondTheFilmsLimitsAreSkipped) {
    PlantFolder folder;
    const GrowthModel first = plantOn(10), second = plantOn(11);
    const Measured a = measure(folder.file(folder.append(first, Kind::start)), first);
    const Measured b = measure(folder.file(folder.append(second, Kind::cycle)), second);
    GrowingPlant p;
    p.grow(15);
    // The day is set back to 12 so that the large record follows day 11 directly and differs from
    // the small ones in size, not by a gap in the days.
    p.model.days = 12;
    const Measured big = measure(folder.file(folder.append(p.model, Kind::cycle)), p.model);
    // Puts a limit halfway between the larger of the two small records and the big one: 100 and
    // 300 give 200. The check inside makes sure that there is a distance to split.
    const auto between = [](size_t small1, size_t small2, size_t large) {
        const size_t small = std::max(small1, small2);
        EXPECT_LT(small, large);
        return (small + large) / 2;
    };
    // Each entry sets one limit and leaves the others at their defaults, so a skipped record can
    // be put down to that limit alone.
    const FilmLimits limits[] = {{.recordBytes = between(a.bytes, b.bytes, big.bytes)},
                                 {.recordValues = between(a.values, b.values, big.values)},
                                 {.recordNodes = between(a.nodes, b.nodes, big.nodes)}};
    for (const FilmLimits& limit : limits) {
        Logged logged;
        const TimeLapsePlan plan = TimeLapseMaker(folder.plant(), limit).prepare({}, {}, {});
        EXPECT_EQ(seqs(plan.files), (std::vector<int64_t>{1, 2}));
        EXPECT_EQ(logged.lines().size(), 1u);
    }
    // Under the default limits the third record is taken, so it was readable and only the tighter
    // limits kept it out.
    EXPECT_EQ(prepared(folder).files.size(), 3u);
}

TEST(TimeLapsePrepare, ProgressEveryTenRecordsAndCancelAfterAnyRecord) {
    PlantFolder folder;
    for (int64_t day = 1; day <= 25; ++day) folder.append(plantOn(day), day == 1 ? Kind::start : Kind::cycle);
    std::vector<std::pair<int64_t, int64_t>> calls;
    const TimeLapseMaker maker(folder.plant());
    maker.prepare({}, [&](int64_t done, int64_t total) { calls.emplace_back(done, total); }, {});
    // A call with 0 comes before the first record and one with the total at the end, even though
    // 25 is not a multiple of ten.
    EXPECT_EQ(calls, (std::vector<std::pair<int64_t, int64_t>>{{0, 25}, {10, 25}, {20, 25}, {25, 25}}));

    int asked = 0;
    // Answers true at the fifth question only. A maker that ignored the answer would go on asking,
    // and the count below would pass 5.
    const auto cancelAtFive = [&] { return ++asked == 5; };
    EXPECT_THROW(maker.prepare({}, {}, cancelAtFive), TimeLapseError);
    EXPECT_EQ(asked, 5);
    // Reading the records before the range can be stopped too.
    asked = 0;
    try {
        // No record reaches day 100, so without the cancellation this would end with noStates. The
        // kind tells whether the stop worked while the earlier records were being read.
        maker.prepare({.fromCycle = 100}, {}, cancelAtFive);
        ADD_FAILURE() << "not cancelled";
    } catch (const TimeLapseError& error) {
        EXPECT_EQ(error.kind(), TimeLapseError::Kind::cancelled);
    }
}

TEST(TimeLapsePrepare, NoHistoryIsSaidSo) {
    PlantFolder folder;
    try {
        // An empty folder must give noHistory, not the noStates of a range that misses every
        // record.
        prepared(folder);
        ADD_FAILURE();
    } catch (const TimeLapseError& error) {
        EXPECT_EQ(error.kind(), TimeLapseError::Kind::noHistory);
    }
}

// A copy of a plant folder whose every history file holds the same JSON in another layout (indented),
// which only the general JSON reader takes: the plan read from it comes from the records' trees.
std::filesystem::path treesOnlyCopy(const std::filesystem::path& folder, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    // Only the parent directory is made here; the recursive copy creates the last one itself.
    fs::create_directories(to.parent_path());
    fs::copy(folder, to, fs::copy_options::recursive);
    for (const HistoryFile& file : HistoryFile::all(to)) {
        // Parsing and dumping with an indent keeps the values and changes only the layout. The
        // file keeps its name, and with it its number and kind.
        const nlohmann::json tree = nlohmann::json::parse(HistoryFile::unzipped(file.url));
        writeFileAtomically(file.url, HistoryCodec::zip(tree.dump(1)), {});
    }
    return to;
}

void expectSamePlan(const TimeLapsePlan& a, const TimeLapsePlan& b) {
    EXPECT_EQ(seqs(a.files), seqs(b.files));
    // Boxes and points are compared without a tolerance: both ways of reading must lead to exactly
    // the same numbers.
    EXPECT_EQ(a.box, b.box);
    EXPECT_EQ(a.rel, b.rel);
    EXPECT_EQ(a.widest, b.widest);
    EXPECT_EQ(a.firstBase, b.firstBase);
    EXPECT_EQ(a.lastBase, b.lastBase);
    EXPECT_EQ(a.screen, b.screen);
    EXPECT_EQ(a.cycles, b.cycles);
    EXPECT_EQ(a.cuts, b.cuts);
    EXPECT_EQ(a.pauses, b.pauses);
    EXPECT_EQ(a.firstCycle, b.firstCycle);
    EXPECT_EQ(a.lastCycle, b.lastCycle);
    EXPECT_EQ(a.spans, b.spans);
    // Must stop here on a mismatch, since the block below reads b.solid after testing a.solid
    // alone.
    ASSERT_EQ(a.solid.has_value(), b.solid.has_value());
    if (a.solid) {
        EXPECT_EQ(a.solid->rel, b.solid->rel);
        EXPECT_EQ(a.solid->right, b.solid->right);
        EXPECT_EQ(a.solid->left, b.solid->left);
        EXPECT_EQ(a.solid->widest, b.solid->widest);
    }
    ASSERT_TRUE(a.last && b.last);
    EXPECT_EQ(a.last->cycle, b.last->cycle);
    EXPECT_EQ(a.last->kind, b.last->kind);
    EXPECT_EQ(a.last->pot, b.last->pot);
    EXPECT_EQ(a.last->tool, b.last->tool);
    // The encoded text stands for the whole model, so a difference in any encoded part shows.
    EXPECT_EQ(a.last->model.encodedText(), b.last->model.encodedText());
}

// A plant's real history: days of growth under automatic care, a cut with the shears, days without a
// record, a change of pot and an unpotting, in full records and deltas.
void growARealHistory(PlantFolder& folder, const Species& species) {
    GrowthModel m(species, {600, 40}, 2024, 1);
    m.care.automatic = true;
    LightField light({1200, 900}, 8);
    folder.append(m, Kind::start);
    for (int day = 1; day <= 32; ++day) {
        m.step(light);
        // Days 5, 16 and 27 are grown but not stored, so the record that follows each of them ends
        // a gap of two days.
        if (day % 11 == 5) continue;
        if (day == 14) {
            folder.append(m, Kind::beforeCut);
            // Goes from the newest index down and stops at the first cut that removes something,
            // so no index from before the cut is used after it.
            for (int64_t i = std::ssize(m.nodes) - 1; i > 0; --i)
                if (!m.isProtected(i) && m.subtree(i).size() > 2 && m.cut(i, 0.5) > 0) break;
            folder.append(m, Kind::afterCut, "medio", CutTool::shears);
            continue;
        }
        // The pot name changes on day 24 and the plant loses its pot on day 28, which gives two
        // separate reasons for a shovel pause.
        if (day == 28) m.unpot();
        folder.append(m, Kind::cycle, day < 24 ? "medio" : "grande");
    }
}

TEST(TimeLapsePrepare, TheStoredModelsGiveThePlanTheTreesGive) {
    for (const Species* species : {&Species::latifoglia(), &Species::latifogliaB()}) {
        SCOPED_TRACE(species->id);
        PlantFolder folder(species->id);
        growARealHistory(folder, *species);
        const auto trees = treesOnlyCopy(folder.folder(), folder.temp() / "trees" / "abcdefghjk");
        // If the copy could still be read as stored models, the comparison below would check one
        // way of reading against itself.
        ASSERT_FALSE(HistoryReader(trees).stored(0)) << "the copy must be read as trees";
        // Days 8 to 25 still take in the cut on day 14, the unstored day 16 and the change of pot
        // on day 24, so the checks for cuts, pauses and spans hold for both ranges.
        const TimeLapseOptions ranges[] = {{}, {.fromCycle = 8, .toCycle = 25}};
        for (const TimeLapseOptions& options : ranges) {
            SCOPED_TRACE(options.toCycle ? "a range inside the history" : "the whole history");
            const TimeLapsePlan stored = prepared(folder, options);
            EXPECT_EQ(stored.cuts, 1);
            EXPECT_FALSE(stored.pauses.empty());
            EXPECT_FALSE(stored.spans.empty());
            EXPECT_EQ(stored.solid.has_value(), species->solid);
            expectSamePlan(stored, TimeLapseMaker(*TimeLapsePlant::read(trees)).prepare(options, {}, {}));
        }
    }
}

TEST(TimeLapseQuickPlan, TodaysPlantFromTheCurrentState) {
    PlantFolder folder;
    folder.append(plantOn(10), Kind::start);
    // The later record differs in day and base point, so the checks show which of the two states
    // was used.
    folder.append(plantOn(20, {700, 60}), Kind::cycle);
    const TimeLapsePlan plan = TimeLapseMaker(folder.plant()).quickPlan();
    EXPECT_TRUE(plan.files.empty());
    EXPECT_EQ(plan.cycles, 0);
    EXPECT_EQ(plan.firstCycle, 20);
    EXPECT_EQ(plan.lastCycle, 20);
    EXPECT_EQ(plan.firstBase, (Point{700, 60}));
    EXPECT_EQ(plan.lastBase, (Point{700, 60}));
    // rel is the box measured from the base point, whose x is 700 here.
    EXPECT_EQ(plan.rel.minX(), plan.box.minX() - 700);
    EXPECT_FALSE(plan.solid);

    // Without a readable current state, the last history record.
    std::ofstream(HistoryFile::currentURL(folder.folder()), std::ios::trunc) << "garbage";
    EXPECT_EQ(TimeLapseMaker(folder.plant()).quickPlan().lastCycle, 20);

    PlantFolder empty;
    // With neither a current state nor a record there is nothing to plan from, and the call throws
    // instead of returning an empty plan.
    EXPECT_THROW(TimeLapseMaker(empty.plant()).quickPlan(), TimeLapseError);
}

TEST(TimeLapseQuickPlan, ASolidPlantHasItsExtent) {
    PlantFolder folder("abete");
    GrowthModel m(Species::abete(), {600, 40}, 3, 1);
    folder.append(m, Kind::start);
    const TimeLapsePlan plan = TimeLapseMaker(folder.plant()).quickPlan();
    ASSERT_TRUE(plan.solid);
    // The plant is stored as constructed, without a day of growth, so the radius has to be above
    // 24 from the start.
    EXPECT_GT(plan.solid->radius, 24);
}

}  // namespace
}  // namespace verdany::test
