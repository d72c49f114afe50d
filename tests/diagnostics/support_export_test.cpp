/*
 * Builds the support archive from a store, log files and a downloads folder laid out in a
 * temporary place, then reads it back with libarchive. The fixture holds the paths and a fixed
 * time, and its make method runs the export with whatever they are at that moment, so a test
 * changes files or paths first and then calls it. Archives are read into a map from member path to
 * bytes, and comparing whole maps makes an unexpected member fail as surely as a missing one. Two
 * tests without the fixture check the archive's name and the summary text.
 */
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <ctime>
#include <fstream>
#include <map>

#include <unistd.h>

#include "base/atomic_file.h"
#include "diagnostics/support_export.h"
#include "store/plant_state.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;
using Members = std::map<std::string, std::string>;  // path in the archive → bytes ("/" ends a folder)

// Every member of a zip archive, read back with libarchive.
Members readZip(const fs::path& path) {
    // The map sorts the members, so their order in the archive does not matter, and a repeated
    // path would keep only its last bytes.
    Members members;
    archive* zip = archive_read_new();
    archive_read_support_format_zip(zip);
    EXPECT_EQ(archive_read_open_filename(zip, path.c_str(), 1 << 16), ARCHIVE_OK) << path;
    archive_entry* entry = nullptr;
    // Both the end of the archive and an error end this loop, so a damaged archive shows up as
    // missing members.
    while (archive_read_next_header(zip, &entry) == ARCHIVE_OK) {
        std::string bytes;
        char block[4096];
        // The read returns 0 at the end of a member and a negative number on failure; either ends
        // the loop. A folder has no data and so maps to an empty text.
        for (la_ssize_t n; (n = archive_read_data(zip, block, sizeof block)) > 0;)
            bytes.append(block, size_t(n));
        members[archive_entry_pathname(entry)] = bytes;
    }
    archive_read_free(zip);
    return members;
}

void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the caller goes on.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The id goes into the state's text independently of the folder it is written to, which lets a
// test make the two disagree.
std::string stateText(const std::string& id) {
    return PlantState{.id = id, .number = 1, .species = "latifoglia", .pot = "medio"}.encode();
}

// A store, a log folder and a Downloads folder in one temporary place.
class SupportZip : public ::testing::Test {
protected:
    SupportExport::Result make() {
        return SupportExport::makeSupportZip(sources, downloads, "informazioni", now);
    }
    std::string top() const { return SupportExport::archiveName(now) + "/"; }

    // Declared first because members are initialized in order and the paths below are built from
    // it.
    test::TempDir temp;
    SupportExport::Sources sources{.store = temp / "Verdany",
                                   .log = temp / "log" / "verdany.log",
                                   .previousLog = temp / "log" / "verdany.1.log"};
    fs::path downloads = temp / "Scaricati";
    // A constant time gives repeated calls the same archive name.
    std::chrono::system_clock::time_point now = std::chrono::system_clock::from_time_t(1709629620);

    // Only the downloads folder is made here; the store and log folders appear when a test writes
    // into them.
    void SetUp() override { fs::create_directories(downloads); }
};

TEST_F(SupportZip, HoldsTheLogsTheSummaryAndEachPlantsStateAndSnapshotOnly) {
    write(sources.log, "oggi\n");
    write(sources.previousLog, "ieri\n");
    write(sources.store / "indice.json", "{\"indice\": 1}");
    write(sources.store / "indice.prec.json", "{\"indice\": 0}");
    write(sources.store / "abcdefghjk" / "pianta.json", stateText("abcdefghjk"));
    // The length is passed because the third byte is zero and would otherwise end the text after
    // two bytes.
    write(sources.store / "abcdefghjk" / "attuale.json.z", std::string("\x01\x02\x00z", 4));
    write(sources.store / "abcdefghjk" / "miniatura.png", "png");
    write(sources.store / "abcdefghjk" / "storia" / "000001-inizio.json.z", "storia");
    // A second plant without a snapshot, whose state is a link to a file outside the store.
    write(temp / "segreto.txt", "segreto");
    write(sources.store / "bcdefghjkm" / "attuale.json.z", "z2");
    fs::create_symlink(temp / "segreto.txt", sources.store / "bcdefghjkm" / "pianta.json");
    write(sources.store / "cdefghjkmn" / "pianta.json", stateText("cdefghjkmn"));
    fs::create_symlink(temp / "segreto.txt", sources.store / "cdefghjkmn" / "attuale.json.z");
    // Folders whose names are no plant ids, or whose state names another folder, give no paths.
    write(sources.store / "Non-Un-Id" / "pianta.json", stateText("Non-Un-Id"));
    write(sources.store / "defghjkmnp" / "pianta.json", stateText("../../fuori"));
    fs::create_directory_symlink(sources.store / "abcdefghjk", sources.store / "efghjkmnpq");

    const SupportExport::Result result = make();
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.archive, downloads / (SupportExport::archiveName(now) + ".zip"));

    const std::string t = top();
    // Equality also proves what is absent: the picture, the "storia" folder, the linked file's
    // bytes, and the folders bcdefghjkm, Non-Un-Id, defghjkmnp and efghjkmnpq. A plant whose state
    // is a link is dropped even though its snapshot is a regular file, while cdefghjkmn keeps its
    // state and loses only the linked snapshot.
    EXPECT_EQ(readZip(result.archive),
              (Members{
                  {t, ""},
                  {t + "verdany.1.log", "ieri\n"},
                  {t + "verdany.log", "oggi\n"},
                  {t + "informazioni.txt", "informazioni"},
                  {t + "piante/", ""},
                  {t + "piante/indice.json", "{\"indice\": 1}"},
                  {t + "piante/indice.prec.json", "{\"indice\": 0}"},
                  {t + "piante/abcdefghjk/", ""},
                  {t + "piante/abcdefghjk/pianta.json", stateText("abcdefghjk")},
                  {t + "piante/abcdefghjk/attuale.json.z", std::string("\x01\x02\x00z", 4)},
                  {t + "piante/cdefghjkmn/", ""},
                  {t + "piante/cdefghjkmn/pianta.json", stateText("cdefghjkmn")},
              }));
}

TEST_F(SupportZip, AnEmptyStoreStillGivesTheLogAndAnEmptyPlantFolder) {
    // Neither the store nor the previous log exists in this test: the first gives an empty
    // "piante/" folder, the second is simply left out.
    write(sources.log, "oggi\n");
    ASSERT_TRUE(make().ok());
    // Two exports within a minute: the second replaces the first and leaves nothing beside it.
    write(sources.log, "più tardi\n");
    const SupportExport::Result again = make();
    ASSERT_TRUE(again.ok()) << again.error;
    EXPECT_EQ(readZip(again.archive), (Members{{top(), ""},
                                               {top() + "verdany.log", "più tardi\n"},
                                               {top() + "informazioni.txt", "informazioni"},
                                               {top() + "piante/", ""}}));
    EXPECT_EQ(std::distance(fs::directory_iterator(downloads), {}), 1);
}

TEST_F(SupportZip, AFailureIsAValueAndLeavesNoArchive) {
    // The export must report the missing folder as an error and not create it.
    downloads = temp / "manca";
    const SupportExport::Result missing = make();
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(fs::exists(downloads));

    downloads = temp / "Scaricati";
    fs::create_directories(sources.log);  // a folder where the log belongs cannot be read
    const SupportExport::Result unreadable = make();
    EXPECT_FALSE(unreadable.ok());
    EXPECT_NE(unreadable.error.find("verdany.log"), std::string::npos) << unreadable.error;
    // Not even a partly written or temporary file may remain after the failure.
    EXPECT_TRUE(fs::is_empty(downloads));
}

// The downloads folder is everyone's to write in: a link planted at the name the archive takes on its
// way, or at its own name, is never written through, and the file it points at stays as it was.
TEST_F(SupportZip, ALinkPlantedInTheDownloadsFolderIsNeverWrittenThrough) {
    write(sources.log, "oggi\n");
    const fs::path archive = downloads / (SupportExport::archiveName(now) + ".zip");
    struct Case {
        const char* name;
        fs::path planted;
    };
    const Case cases[] = {
        {"the temporary name of this process", downloads / atomicTemporaryName(archive, long(::getpid()), 0)},
        {"the archive's own name", archive},
    };
    for (const Case& c : cases) {
        const fs::path target = temp / "altrui.txt";
        write(target, "non toccare");
        // The first case leaves a real archive at the very path the second case plants its link
        // on, and creating a link fails where something already exists.
        fs::remove(c.planted);
        fs::create_symlink(target, c.planted);
        const SupportExport::Result result = make();
        ASSERT_TRUE(result.ok()) << c.name << ": " << result.error;
        std::ifstream in(target, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "non toccare") << c.name;
        // The link must have been replaced by a regular file, not followed.
        EXPECT_FALSE(fs::is_symlink(archive)) << c.name;
        EXPECT_EQ(readZip(archive).count(top() + "verdany.log"), 1u) << c.name;
        // Removes the entry itself, not the file a link points at, and so clears the way for the
        // next case.
        fs::remove(c.planted);
    }
}

// The expected name is computed through the local time zone as well, so the test holds in any
// zone. The name stops at minutes, which is why two exports within one minute share it.
TEST(SupportExport, NamesTheArchiveByLocalMinute) {
    const std::time_t seconds = 1709629620;
    std::tm local{};
    localtime_r(&seconds, &local);
    // The name takes 17 + 8 + 1 + 4 = 30 characters, and the closing zero makes 31.
    char expected[32];
    std::strftime(expected, sizeof expected, "Verdany-registro-%Y%m%d-%H%M", &local);
    EXPECT_EQ(SupportExport::archiveName(std::chrono::system_clock::from_time_t(seconds)), expected);
}

TEST(SupportExport, TheSummaryHasEightLines) {
    const SupportFacts facts{.version = "0.1.0",
                             .system = "Debian GNU/Linux 12 (bookworm), Linux 6.1.0",
                             .machine = "ThinkPad X1",
                             .screens = {{1512, 982, 2}, {1920, 1080, 1}},
                             .desktopPlants = 3,
                             .emptyPots = 1,
                             .finderIcons = false,
                             .loginItem = true,
                             .program = "/home/ada/verdany/build/verdany",
                             .home = "/home/ada",
                             .date = std::chrono::system_clock::from_time_t(1709629620)};
    // The home folder at the start of the program's path becomes "~", and the two flags turn into
    // "no" and "sì". The time is written with a zero offset, unlike the archive's name, which uses
    // local time.
    EXPECT_EQ(SupportExport::supportInfo(facts),
              "Verdany 0.1.0\n"
              "Sistema Debian GNU/Linux 12 (bookworm), Linux 6.1.0\n"
              "Computer ThinkPad X1\n"
              "Schermi: 1512 × 982 pt, scala 2; 1920 × 1080 pt, scala 1\n"
              "Piante sulla Scrivania: 3; vasi vuoti: 1\n"
              "Luce dalle icone: no; avvio al login: sì\n"
              "App in: ~/verdany/build/verdany\n"
              "Data: 2024-03-05 09:07:00 +0000");
}

}  // namespace
}  // namespace verdany
