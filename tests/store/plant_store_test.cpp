/*
 * Exercises PlantStore on a real folder inside a temporary directory: which names may become
 * paths, how the index and the plants' state files are read and written, and how a lost state is
 * rebuilt from a plant's history. Tests put raw text on disk, call the store, then compare the
 * bytes left behind and the captured log lines. One rule runs through them: a damaged file is
 * moved aside under a stamped name before anything takes its place, and where that move fails the
 * file stays as it is. A log capture has to exist before the call whose lines it checks.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/log.h"
#include "store/file_io.h"
#include "store/history_file.h"
#include "store/history_writer.h"
#include "store/plant_store.h"
#include "store/reference_date.h"
#include "store_test_support.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;
using test_support::LogCapture;
using test_support::TempDir;

std::string readText(const fs::path& path) {
    return file_io::readFile(path, 1 << 20).bytes;
}

// Makes the parent folders as needed. The stream is a temporary that closes at the end of the
// statement, so the text is on disk when the next line reads it.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The names a file set aside in the next few seconds would take, so that a test can make the move fail.
void blockSetAside(const fs::path& url) {
    const std::time_t now = std::time(nullptr);
    // Four names, for this second and the three after it, keep the move blocked if the clock ticks
    // between here and the store's attempt. The stamp is in local time and has to match the
    // store's to collide with it.
    for (int s = 0; s < 4; ++s) {
        const std::time_t t = now + s;
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        writeText(url.parent_path() / (url.stem().string() + "-rovinato-" + stamp + ".json"), "earlier copy");
    }
}

std::vector<std::string> asideCopies(const fs::path& folder, const std::string& stem) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(stem + "-rovinato-", 0) == 0) names.push_back(name);
    }
    return names;
}

PlantState sampleState(const std::string& id) {
    PlantState s;
    s.id = id;
    s.number = 4;
    s.name = "Rosa";
    s.species = "prunus";
    s.cycle = 15;
    s.pot = "medio";
    s.onDesktop = false;
    s.created = 700000000.5;
    s.asideSince = 700000100.25;
    s.gift = true;
    return s;
}

class PlantStoreTest : public ::testing::Test {
protected:
    PlantStoreTest() : store_(dir_.path() / "store") { fs::create_directories(store_.dir); }

    // A plant folder whose history holds a planting and `cycles` more records.
    void plantWithHistory(const std::string& id, int cycles) {
        // No state file is written, just the history and its snapshot, so repair has something to
        // rebuild from. With three cycles the last record has cycle 3 and date 1003. The id must
        // be valid, since the folder lookup gives nothing for others.
        store_.createFolder(id);
        GrowthModel model = test_support::makeModel(3, 11);
        HistoryWriter writer(*store_.folder(id));
        writer.append(HistoryKind::start, model, "grande", std::nullopt, 1000);
        for (int i = 0; i < cycles; ++i) {
            test_support::advance(model);
            writer.append(HistoryKind::cycle, model, "grande", std::nullopt, 1000 + model.cycle);
        }
    }

    // Declared before store_, so the path exists when the store is built from it and the directory
    // outlives the store.
    TempDir dir_;
    PlantStore store_;
};

TEST_F(PlantStoreTest, IdsAreShortLowerCaseAsciiNames) {
    const std::string longest(64, 'z');
    struct Row {
        std::string name;
        bool id;
    };
    // 64 characters pass and 65 do not. The name with a zero byte is built with its length, as a
    // plain literal would end after the a and be a valid id.
    const Row rows[] = {
        {"a", true},
        {longest, true},
        {"abc123xyz0", true},
        {"chiuse", true},
        {"", false},
        {longest + "a", false},
        {"Abc", false},
        {"ab-c", false},
        {"..", false},
        {"a/b", false},
        {"a.json", false},
        {"ab c", false},
        {std::string("a\0b", 3), false},
        {"caff\xc3\xa8", false},
    };
    for (const Row& row : rows) EXPECT_EQ(PlantStore::isID(row.name), row.id) << row.name;
}

TEST_F(PlantStoreTest, NewIdsAreTenCharactersFromTheAlphabet) {
    // The letters i, l and o and the digits 0 and 1 are absent, which leaves 31 characters. 300
    // ids of ten draw 3000 times, about 97 per character, so the last check can expect the whole
    // set to have turned up.
    const std::string alphabet = "abcdefghjkmnpqrstuvwxyz23456789";
    std::set<std::string> ids;
    std::set<char> seen;
    for (int i = 0; i < 300; ++i) {
        const std::string id = store_.newID();
        ASSERT_EQ(id.size(), 10u);
        for (char c : id) {
            ASSERT_NE(alphabet.find(c), std::string::npos) << id;
            seen.insert(c);
        }
        EXPECT_TRUE(PlantStore::isID(id));
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 300u);
    EXPECT_EQ(seen.size(), alphabet.size());
}

TEST_F(PlantStoreTest, NamesThatAreNoIdsNeverBecomePaths) {
    writeText(dir_.path() / "outside" / "pianta.json", "keep");
    // Joined to the store's path, the empty name would mean the store folder itself and .. its
    // parent, so deleting without a check would take far more than a plant. An absolute name such
    // as /tmp would replace the path altogether.
    for (const std::string bad : {"", "..", "../outside", "/tmp", "A"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(store_.folder(bad));
        EXPECT_FALSE(store_.stateURL(bad));
        EXPECT_FALSE(store_.thumbnailURL(bad));
        EXPECT_EQ(store_.readStateFile(bad).kind, PlantStore::StateFile::Kind::missing);
        EXPECT_FALSE(store_.rebuildState(bad));
        store_.writeState(sampleState(bad));
        store_.createFolder(bad);
        store_.deleteFolder(bad);
    }
    EXPECT_TRUE(fs::exists(store_.dir));
    EXPECT_EQ(readText(dir_.path() / "outside" / "pianta.json"), "keep");
    // createFolder makes a storia inside the plant folder, so one here would mean that ../outside
    // had been followed.
    EXPECT_FALSE(fs::exists(dir_.path() / "outside" / "storia"));
    EXPECT_FALSE(fs::exists(store_.dir / "A"));

    store_.createFolder("abc");
    EXPECT_TRUE(fs::is_directory(store_.dir / "abc" / "storia"));
    EXPECT_EQ(*store_.thumbnailURL("abc"), store_.dir / "abc" / "miniatura.png");
    store_.deleteFolder("abc");
    EXPECT_FALSE(fs::exists(store_.dir / "abc"));
}

TEST_F(PlantStoreTest, IndexRoundTripsInItsKeyOrder) {
    PlantIndex index;
    index.desktop = {"abc", "def"};
    index.selected = "def";
    index.nextNumber = 3;
    index.pots = {{1, "piccolo", 10.5, 20}};
    index.nextPotID = 2;
    store_.writeIndex(index);
    // The bytes are compared, so the key order is part of the format. The whole number 20 is
    // written as 20.0, as it is held in floating point.
    EXPECT_EQ(readText(store_.indexURL()),
              R"({"version":2,"desktop":["abc","def"],"selected":"def","nextNumber":3,)"
              R"("pots":[{"id":1,"kind":"piccolo","x":10.5,"y":20.0}],"nextPotID":2})");
    const auto read = store_.readIndex();
    ASSERT_TRUE(read.index);
    EXPECT_EQ(*read.index, index);
    EXPECT_FALSE(read.old);

    index.selected.reset();
    store_.writeIndex(index);
    EXPECT_EQ(readText(store_.indexURL()).find("selected"), std::string::npos);
    EXPECT_EQ(store_.readIndex().index, index);
    EXPECT_FALSE(store_.readIndex().index->selected);
}

TEST_F(PlantStoreTest, WritingAChangedIndexKeepsTheOldOneAsThePreviousCopy) {
    EXPECT_FALSE(store_.readIndex().index);
    PlantIndex index;
    store_.writeIndex(index);
    EXPECT_FALSE(fs::exists(store_.previousIndexURL()));
    const std::string first = readText(store_.indexURL());
    store_.writeIndex(index);
    EXPECT_FALSE(fs::exists(store_.previousIndexURL()));
    index.nextNumber = 9;
    store_.writeIndex(index);
    EXPECT_EQ(readText(store_.previousIndexURL()), first);
    const std::string second = readText(store_.indexURL());
    // Writing the second index again must not copy it over the first, or both files would hold the
    // same state and the older one would be lost.
    store_.writeIndex(index);
    EXPECT_EQ(readText(store_.previousIndexURL()), first);
    EXPECT_EQ(readText(store_.indexURL()), second);
}

TEST_F(PlantStoreTest, AnOlderIndexIsSetAsideAndReportedAsOld) {
    LogCapture log;
    // The first text gives an earlier version and the second gives none. Both count as old, which
    // tells the caller that the index was not just damaged.
    for (const char* text : {R"({"version":1,"plants":[]})", R"({"desktop":[]})"}) {
        SCOPED_TRACE(text);
        writeText(store_.indexURL(), text);
        const auto read = store_.readIndex();
        EXPECT_FALSE(read.index);
        EXPECT_TRUE(read.old);
        EXPECT_FALSE(fs::exists(store_.indexURL()));
        const auto copies = asideCopies(store_.dir, "indice");
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(readText(store_.dir / copies[0]), text);
        fs::remove(store_.dir / copies[0]);
    }
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].rfind("indice.json rovinato: spostato in indice-rovinato-", 0), 0u);
}

TEST_F(PlantStoreTest, ADamagedIndexIsSetAsideAndReplacedByThePreviousCopy) {
    LogCapture log;
    PlantIndex previous;
    previous.nextNumber = 5;
    writeText(store_.previousIndexURL(), previous.encode());
    // This lacks nextPotID, which the store writes in its own index, and so counts as damaged
    // although it is valid JSON of the right version. It says 3, so the 5 below can come just from
    // the previous copy.
    writeText(store_.indexURL(), R"({"version":2,"desktop":[],"nextNumber":3,"pots":[]})");
    const auto read = store_.readIndex();
    ASSERT_TRUE(read.index);
    EXPECT_EQ(read.index->nextNumber, 5);
    EXPECT_FALSE(read.old);
    ASSERT_EQ(asideCopies(store_.dir, "indice").size(), 1u);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[1], "indice ripreso dalla copia precedente (indice.prec.json)");

    // With both files broken nothing is returned, and old stays false, which keeps this case apart
    // from an index of an earlier version.
    writeText(store_.indexURL(), "{{{ not json");
    writeText(store_.previousIndexURL(), "also broken");
    const auto none = store_.readIndex();
    EXPECT_FALSE(none.index);
    EXPECT_FALSE(none.old);
}

TEST_F(PlantStoreTest, ANewerIndexIsUsedCopiedOnceAndLoggedOnEveryRead) {
    LogCapture log;
    const std::string newer =
        R"({"version":5,"desktop":["abc"],"nextNumber":2,"pots":[],"nextPotID":1,"x":1})";
    writeText(store_.indexURL(), newer);
    const auto read = store_.readIndex();
    ASSERT_TRUE(read.index);
    EXPECT_EQ(read.index->version, 5);
    EXPECT_EQ(read.index->desktop, std::vector<std::string>{"abc"});
    EXPECT_EQ(readText(store_.dir / "indice-v5.json"), newer);
    // The copy is changed by hand so that a second copying would show: the next read logs its line
    // again but leaves the existing copy alone.
    writeText(store_.dir / "indice-v5.json", "first copy");
    EXPECT_TRUE(store_.readIndex().index);
    EXPECT_EQ(readText(store_.dir / "indice-v5.json"), "first copy");
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"indice di una versione più nuova (5): copia in indice-v5.json",
                                        "indice di una versione più nuova (5): copia in indice-v5.json"}));
    EXPECT_EQ(readText(store_.indexURL()), newer);
}

TEST_F(PlantStoreTest, WritingNeverReplacesADamagedIndexThatCouldNotBeMoved) {
    LogCapture log;
    writeText(store_.indexURL(), "damaged");
    // With the stamped names taken the move fails, and the store gives up its write rather than
    // lose the damaged text.
    blockSetAside(store_.indexURL());
    store_.writeIndex(PlantIndex());
    EXPECT_EQ(readText(store_.indexURL()), "damaged");
    EXPECT_FALSE(fs::exists(store_.previousIndexURL()));
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines()[0].rfind("indice.json rovinato, non spostato: ", 0), 0u) << log.lines()[0];

    for (const auto& name : asideCopies(store_.dir, "indice")) fs::remove(store_.dir / name);
    store_.writeIndex(PlantIndex());
    EXPECT_EQ(readText(store_.indexURL()), PlantIndex().encode());
    const auto copies = asideCopies(store_.dir, "indice");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readText(store_.dir / copies[0]), "damaged");
    // The damaged text went aside and was not taken for a previous copy, where a later recovery
    // would look for a good index.
    EXPECT_FALSE(fs::exists(store_.previousIndexURL()));
}

TEST_F(PlantStoreTest, StateFilesReadAsOkNewerDamagedOrMissing) {
    using Kind = PlantStore::StateFile::Kind;
    store_.createFolder("abc");
    EXPECT_EQ(store_.readStateFile("abc").kind, Kind::missing);

    const PlantState state = sampleState("abc");
    store_.writeState(state);
    EXPECT_EQ(
        readText(*store_.stateURL("abc")),
        R"({"version":1,"id":"abc","number":4,"name":"Rosa","species":"prunus","cycle":15,"pot":"medio",)"
        R"("onDesktop":false,"created":700000000.5,"asideSince":700000100.25,"gift":true})");
    const auto ok = store_.readStateFile("abc");
    ASSERT_EQ(ok.kind, Kind::ok);
    EXPECT_EQ(*ok.state, state);
    EXPECT_EQ(store_.readState("abc"), state);

    struct Row {
        const char* text;
        Kind kind;
        int64_t version;
    };
    // A newer version is recognised without the other fields, so two keys are enough. The damaged
    // rows have another plant's id, no created, a version that is a string, text that is not JSON,
    // and no text.
    const Row rows[] = {
        {R"({"version":2,"id":"abc"})", Kind::newer, 2},
        {R"({"version":1,"id":"xyz","number":0,"species":"prunus","cycle":1,"pot":"m",)"
         R"("onDesktop":true,"created":0})",
         Kind::damaged, 0},
        {R"({"version":1,"id":"abc","number":0,"species":"prunus","cycle":1,"pot":"m","onDesktop":true})",
         Kind::damaged, 0},
        {R"({"version":"1","id":"abc"})", Kind::damaged, 0},
        {"not json", Kind::damaged, 0},
        {"", Kind::damaged, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        writeText(*store_.stateURL("abc"), row.text);
        const auto file = store_.readStateFile("abc");
        EXPECT_EQ(file.kind, row.kind);
        if (row.kind == Kind::newer) {
            EXPECT_EQ(file.version, row.version);
        }
        // A newer file yields no state here, just as a damaged one does; readStateFile is what
        // tells the two apart.
        EXPECT_FALSE(store_.readState("abc"));
    }
    fs::remove(*store_.stateURL("abc"));
    fs::create_directory(*store_.stateURL("abc"));
    EXPECT_EQ(store_.readStateFile("abc").kind, Kind::damaged);
}

TEST_F(PlantStoreTest, TheShownDayIsHalfTheDaysOrTheCycle) {
    PlantState s = sampleState("abc");
    // Days win over the cycle while they are set: 15 / 2 is 7 in whole numbers, where cycle 40
    // would give 20. Once they are unset, cycle 15 gives 7 as well.
    s.days = 15;
    s.cycle = 40;
    EXPECT_EQ(s.day(), 7);
    s.days.reset();
    s.cycle = 15;
    EXPECT_EQ(s.day(), 7);
}

TEST_F(PlantStoreTest, RepairRebuildsDamagedAndMissingStatesFromHistory) {
    // A state is written only into an existing folder.
    store_.writeState(sampleState("aaa"));
    EXPECT_FALSE(fs::exists(store_.dir / "aaa"));
    store_.createFolder("aaa");
    store_.writeState(sampleState("aaa"));
    plantWithHistory("bbb", 3);
    writeText(*store_.stateURL("bbb"), R"({"version":1,"id":"other","number":1,"species":"prunus","cycle":1,)"
                                       R"("pot":"m","onDesktop":true,"created":0})");
    plantWithHistory("ccc", 1);
    const std::string newer = R"({"version":2,"id":"ccc","future":true})";
    writeText(*store_.stateURL("ccc"), newer);
    plantWithHistory("ddd", 2);
    plantWithHistory("ggg", 1);
    writeText(*store_.stateURL("ggg"), "broken");
    // eee is a plant folder with an empty history, so there is nothing to rebuild from. The next
    // ones are passed over: chiuse, though its name is a valid id, two names that are no ids, and
    // a plain file.
    fs::create_directories(store_.dir / "eee" / "storia");
    fs::create_directories(store_.dir / "chiuse");
    fs::create_directories(store_.dir / "Upper" / "storia");
    fs::create_directories(store_.dir / "has-dash" / "storia");
    writeText(store_.dir / "fff", "a file");
    fs::create_directory_symlink(store_.dir / "ddd", store_.dir / "link");

    {
        LogCapture log;
        std::vector<std::string> ids;
        for (const PlantState& s : store_.allStates(false)) ids.push_back(s.id);
        EXPECT_EQ(ids, std::vector<std::string>{"aaa"});
        EXPECT_TRUE(log.lines().empty());
    }

    LogCapture log;
    const double before = referenceNow();
    const auto states = store_.allStates(true);
    std::vector<std::string> ids;
    for (const PlantState& s : states) ids.push_back(s.id);
    // ccc is absent because its version is newer, and eee because no state could be made. The rest
    // come in the order of their ids.
    EXPECT_EQ(ids, (std::vector<std::string>{"aaa", "bbb", "ddd", "ggg"}));

    const PlantState& bbb = states[1];
    EXPECT_EQ(bbb.version, 1);
    // A rebuilt state has number 0 and no name, as the history gives it neither.
    EXPECT_EQ(bbb.number, 0);
    EXPECT_FALSE(bbb.name);
    EXPECT_EQ(bbb.species, "prunus");
    EXPECT_EQ(bbb.cycle, 3);
    // Three cycles give 6 days, and half of that is the day 3 named in the log line below.
    EXPECT_EQ(bbb.days, 6);
    EXPECT_EQ(bbb.pot, "grande");
    EXPECT_EQ(bbb.potless, false);
    EXPECT_TRUE(bbb.onDesktop);
    EXPECT_FALSE(bbb.asideSince);
    EXPECT_FALSE(bbb.gift);
    // The folder's birth time where the file system keeps one, else the record's date.
    EXPECT_TRUE(bbb.created == 1003 || (bbb.created > before - 60 && bbb.created < referenceNow() + 1))
        << bbb.created;
    // The rebuilt state was also written to disk, where a later read finds it.
    EXPECT_EQ(store_.readState("bbb"), bbb);
    EXPECT_EQ(store_.readState("ddd")->cycle, 2);

    // Each damaged file stays beside its replacement, in its own folder.
    ASSERT_EQ(asideCopies(store_.dir / "bbb", "pianta").size(), 1u);
    EXPECT_EQ(asideCopies(store_.dir / "ggg", "pianta").size(), 1u);
    EXPECT_EQ(readText(store_.dir / "ggg" / asideCopies(store_.dir / "ggg", "pianta")[0]), "broken");
    EXPECT_EQ(readText(*store_.stateURL("ccc")), newer);

    const auto lines = log.lines();
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("pianta bbb: file di stato rifatto dall'ultimo stato (passo 3, giorno 3)"));
    EXPECT_TRUE(has("pianta ccc: file di stato di una versione più nuova (2), lasciata com'è"));
    EXPECT_TRUE(has("pianta ddd: file di stato rifatto dall'ultimo stato (passo 2, giorno 2)"));
    EXPECT_TRUE(has("pianta eee: file di stato mancante e nessuno stato leggibile"));
    // A link named like a plant is no plant folder: it is set aside, and what it points at is untouched.
    const auto linkLine = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("store/link è un collegamento simbolico: spostato in link-collegamento-", 0) == 0;
    });
    EXPECT_NE(linkLine, lines.end());
    EXPECT_FALSE(file_io::exists(store_.dir / "link"));
    EXPECT_FALSE(readText(*store_.stateURL("ddd")).empty());
    for (const std::string& line : lines) EXPECT_EQ(line.find("chiuse"), std::string::npos) << line;
    // bbb and ggg have two lines apiece, one for the move and one for the rebuilding; ccc, ddd,
    // eee and the link have one: 4 + 4 = 8.
    EXPECT_EQ(lines.size(), 8u);
}

TEST_F(PlantStoreTest, AStateFileThatIsALinkIsSetAsideAsALinkAndRebuilt) {
    plantWithHistory("abc", 2);
    plantWithHistory("def", 1);
    store_.writeState(sampleState("def"));
    // A perfectly good state of another plant, reached through a link.
    PlantState other = sampleState("abc");
    other.name = "altrove";
    writeText(dir_.path() / "fuori" / "pianta.json", other.encode());
    fs::create_symlink(dir_.path() / "fuori" / "pianta.json", *store_.stateURL("abc"));
    // The target is valid and has the right id, so it is the link alone that makes this damaged.
    EXPECT_EQ(store_.readStateFile("abc").kind, PlantStore::StateFile::Kind::damaged);
    // Writing a state replaces the link and never writes through it.
    LogCapture log;
    const auto states = store_.allStates(true);
    ASSERT_EQ(states.size(), 2u);
    // The state behind the link has a name and cycle 15. No name and cycle 2 show that this one
    // came from the history.
    EXPECT_FALSE(states[0].name);
    EXPECT_EQ(states[0].cycle, 2);
    EXPECT_FALSE(fs::is_symlink(*store_.stateURL("abc")));
    EXPECT_EQ(readText(dir_.path() / "fuori" / "pianta.json"), other.encode());
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines()[0].rfind("abc/pianta.json è un collegamento simbolico: spostato in pianta.json-"
                                   "collegamento-",
                                   0),
              0u)
        << log.lines()[0];

    // A plant folder that is a link is never read nor written through, even when asked for by id.
    fs::rename(store_.dir / "def", dir_.path() / "def");
    fs::create_directory_symlink(dir_.path() / "def", store_.dir / "def");
    EXPECT_EQ(store_.readStateFile("def").kind, PlantStore::StateFile::Kind::damaged);
    PlantState changed = sampleState("def");
    changed.cycle = 99;
    // The write is dropped without an exception: the state outside keeps its old bytes, with cycle
    // 15 and not 99.
    store_.writeState(changed);
    EXPECT_EQ(readText(dir_.path() / "def" / "pianta.json"), sampleState("def").encode());
}

TEST_F(PlantStoreTest, StaleTemporariesGoFromTheStoreThePlantsAndTheirHistories) {
    plantWithHistory("abc", 1);
    // Five minutes back leaves room on both sides: the files are dated a minute before or after
    // the lock, and both times are already past.
    const auto lockTaken = std::chrono::system_clock::now() - std::chrono::minutes(5);
    auto leave = [&](const fs::path& path, bool stale) {
        writeText(path, "interrotto");
        const auto when = std::chrono::system_clock::to_time_t(lockTaken) + (stale ? -60 : 60);
        // The first entry is the access time, which UTIME_OMIT leaves as it is. The second is the
        // modification time, which decides whether a file is stale.
        const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    const fs::path folder = *store_.folder("abc");
    // One stale temporary for each level that is swept: the store, a plant folder and its storia.
    // A leading dot and the ending .tmp mark the names.
    leave(store_.dir / ".indice.json.41-2.tmp", true);
    leave(folder / ".attuale.json.z.41-3.tmp", true);
    leave(HistoryFile::dir(folder) / ".000002-ciclo.delta.z.41-4.tmp", true);
    leave(folder / ".pianta.json.77-1.tmp", false);         // a write of the copy holding the lock
    leave(folder / "attuale.json.z.41-5.tmp", true);        // no name of the writer's
    leave(store_.dir / "Upper" / ".x.json.1-1.tmp", true);  // no plant folder
    LogCapture log;
    const auto removed = store_.removeStaleTemporaries(lockTaken);
    std::set<std::string> names;
    for (const fs::path& path : removed) names.insert(path.lexically_relative(store_.dir).string());
    EXPECT_EQ(names, (std::set<std::string>{".indice.json.41-2.tmp", "abc/.attuale.json.z.41-3.tmp",
                                            "abc/storia/.000002-ciclo.delta.z.41-4.tmp"}));
    for (const char* kept :
         {"abc/.pianta.json.77-1.tmp", "abc/attuale.json.z.41-5.tmp", "Upper/.x.json.1-1.tmp"})
        EXPECT_TRUE(fs::exists(store_.dir / kept)) << kept;
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{
                  "3 file temporanei di scritture interrotte rimossi dalla cartella delle piante"});
    EXPECT_TRUE(store_.removeStaleTemporaries(lockTaken).empty());
}

TEST_F(PlantStoreTest, RebuildingReportsADamagedSnapshotAndReadsTheHistory) {
    plantWithHistory("abc", 3);
    // The records are still sound, so the newest, at cycle 3, supplies the state, and the bad
    // snapshot costs one log line.
    file_io::writeAtomically(HistoryFile::currentURL(*store_.folder("abc")), "garbage");
    LogCapture log;
    const auto state = store_.rebuildState("abc");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->cycle, 3);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].rfind("pianta abc: attuale.json.z non leggibile (", 0), 0u) << log.lines()[0];
    EXPECT_EQ(log.lines()[1], "pianta abc: file di stato rifatto dall'ultimo stato (passo 3, giorno 3)");
}

TEST_F(PlantStoreTest, ADamagedStateThatCannotBeSetAsideIsLeftAlone) {
    plantWithHistory("abc", 1);
    writeText(*store_.stateURL("abc"), "damaged");
    blockSetAside(*store_.stateURL("abc"));
    LogCapture log;
    // The history would allow a rebuild, but writing one would destroy the damaged text, so the
    // plant is left out of the result. The single log line shows that no rebuild was reported.
    EXPECT_TRUE(store_.allStates(true).empty());
    EXPECT_EQ(readText(*store_.stateURL("abc")), "damaged");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("pianta.json rovinato, non spostato: ", 0), 0u) << log.lines()[0];
}

}  // namespace
}  // namespace verdany
