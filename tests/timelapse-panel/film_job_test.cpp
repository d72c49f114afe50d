/*
 * Checks the way from film settings to a finished file: progress and closing texts, proposed file
 * names, the user's folders, the wording of errors, and real films made by makeFilm. The pure
 * functions run over small tables of cases. The fixture gives makeFilm a plant with a short
 * history, and its tests read the film_status::Result that comes back, in which failure and
 * cancelling arrive as data. The folder test changes the process environment and puts it back
 * before its first check.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "render/texture_files.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "timelapse-panel/film_files.h"
#include "timelapse-panel/film_job.h"
#include "timelapse-panel/film_status.h"
#include "timelapse-panel/shown_error.h"
#include "timelapse/history_fixture.h"
#include "timelapse/media_probe.h"
#include "timelapse/time_lapse_error.h"

namespace verdany::test {
namespace {

namespace fs = std::filesystem;
using film_status::Status;
using Codec = VideoOptions::Codec;

// The estimate needs more than ten frames done: seconds per frame so far times the frames left,
// rounded up. At 11 of 100 in 5.5 s that is 0.5 × 89 = 44.5, shown as 45; 20 of 80 in 12 s gives
// 0.6 × 60 = 36.
TEST(FilmStatus, ProgressShowsTheEstimateFromTheEleventhFrame) {
    const std::string lead =
        "Le piante sulla Scrivania continuano a crescere. Puoi chiudere questo pannello: il video si finisce "
        "lo stesso.\n";
    struct Case {
        const char* name;
        int64_t done, total;
        double elapsed;
        std::optional<film_status::Progress> shown;
    };
    const Case cases[] = {
        {"no frames in all changes nothing", 0, 0, 3, std::nullopt},
        {"ten frames have no estimate yet", 10, 100, 5,
         film_status::Progress{0.1, lead + "10 di 100 fotogrammi"}},
        {"the eleventh has one", 11, 100, 5.5,
         film_status::Progress{0.11, lead + "11 di 100 fotogrammi · ancora circa 45 secondi"}},
        {"twelve seconds for 20 of 80", 20, 80, 12,
         film_status::Progress{0.25, lead + "20 di 80 fotogrammi · ancora circa 36 secondi"}},
        {"a count past the total waits no longer", 90, 80, 12,
         film_status::Progress{90.0 / 80, lead + "90 di 80 fotogrammi · ancora circa 0 secondi"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(film_status::progress(c.done, c.total, c.elapsed), c.shown) << c.name;
    // Rounded up: 10 s for 11 of 12 leaves 0.9 s, which is one second.
    EXPECT_EQ(film_status::remainingSeconds(10, 11, 12), 1);
}

TEST(FilmStatus, TheThreeEndsOfAFilm) {
    // The log rounds 12.345 and 41.26 to one decimal, while the panel's text shows 12 MB. The 15
    // seconds in that text are the chosen length, not the 41.26 of the log.
    const film_status::Facts facts{.fileName = "Felce-time-lapse.mp4",
                                   .seconds = 41.26,
                                   .megabytes = 12.345,
                                   .chosenSeconds = 15,
                                   .format = "16:9"};
    const std::string ready =
        "15 secondi, 1920 × 1080 · 12 MB\nDa qui puoi aprirlo, mandarlo all'iPhone con "
        "AirDrop o caricarlo sui social.";
    struct Case {
        const char* name;
        film_status::Result result;
        std::optional<Status> status;
        std::vector<std::string> log;
        std::string text;
        bool bringBack;
    };
    // A Failure holds the cancelled flag, the words for the user and the words for the log, in
    // that order: "nessuna storia" reaches only the log line, the longer sentence only the text.
    const Case cases[] = {
        {"finished",
         {.frames = 450},
         Status::done,
         {"time-lapse: fatto Felce-time-lapse.mp4, 450 fotogrammi, 12.3 MB in 41.3 s"},
         ready,
         true},
        {"finished without its music",
         {.frames = 450, .musicError = "traccia illeggibile"},
         Status::done,
         {"time-lapse: fatto Felce-time-lapse.mp4, 450 fotogrammi, 12.3 MB in 41.3 s",
          "time-lapse: senza musica (traccia illeggibile)"},
         ready + "\nLa musica non si è potuta aggiungere: il video è muto.",
         true},
        {"cancelled",
         {.failure = film_status::Result::Failure{true, "Annullato.", "Annullato."}},
         std::nullopt,
         {"time-lapse: annullato"},
         "",
         false},
        {"failed",
         {.failure =
              film_status::Result::Failure{false, "La pianta non ha ancora una storia.", "nessuna storia"}},
         Status::failed,
         {"time-lapse: non riuscito (nessuna storia)"},
         "La pianta non ha ancora una storia.",
         true},
    };
    for (const Case& c : cases) {
        const film_status::End end = film_status::end(c.result, facts, QLocale::c());
        EXPECT_EQ(end.status, c.status) << c.name;
        EXPECT_EQ(end.log, c.log) << c.name;
        EXPECT_EQ(end.text, c.text) << c.name;
        EXPECT_EQ(end.bringBack, c.bringBack) << c.name;
    }
    // The frame's size comes from the chosen format, and small files keep a decimal.
    film_status::Facts square = facts;
    square.format = "1:1";
    square.megabytes = 3.46;
    const std::string text = film_status::end({.frames = 1}, square, QLocale::c()).text;
    // Searching from position 0 makes this a prefix check, so the advice after the line break is
    // not compared.
    EXPECT_EQ(text.rfind("15 secondi, 1080 × 1080 · 3.5 MB\n", 0), 0u) << text;
}

// Slash, backslash, colon and control characters become one dash each, so "\r\t" gives two. Dots,
// accents and the emoji stay.
TEST(FilmFiles, HostileNamesStayOneFileName) {
    struct Case {
        std::string name;
        std::string file;
    };
    // The row with a zero byte states its length, 8; built from the bare literal, the string would
    // end after "nul".
    const Case cases[] = {
        {"Felce", "Felce"},
        {"a/b:c\\d", "a-b-c-d"},
        {"../../.ssh/authorized_keys", "..-..-.ssh-authorized_keys"},
        {std::string("nul\0here", 8), "nul-here"},
        {"riga\nnuova\r\tfine\x7f", "riga-nuova--fine-"},
        {"\x1b[31mrosso", "-[31mrosso"},
        {"Pianta è già 🌱", "Pianta è già 🌱"},
    };
    for (const Case& c : cases) EXPECT_EQ(film_files::fileName(c.name), c.file) << c.name;
}

TEST(FilmFiles, ProposalsForEachCodec) {
    // The suffix is added after the plant's name has had its separators replaced. The codec picks
    // extension and type together: H.264 and HEVC give .mp4, ProRes gives .mov.
    EXPECT_EQ(film_files::film("Felce a/b", Codec::h264),
              (film_files::Proposal{"Felce a-b-time-lapse.mp4", "video/mp4"}));
    EXPECT_EQ(film_files::film("Felce", Codec::hevc),
              (film_files::Proposal{"Felce-time-lapse.mp4", "video/mp4"}));
    EXPECT_EQ(film_files::film("Felce", Codec::prores),
              (film_files::Proposal{"Felce-time-lapse.mov", "video/quicktime"}));
    EXPECT_EQ(film_files::photo("Felce:2"), (film_files::Proposal{"Felce-2-foto.png", "image/png"}));
    EXPECT_EQ(film_files::history("a/b"), (film_files::Proposal{"a-b-dati-storia.json", "application/json"}));

    // Transparent films are ProRes, any backdrop H.264; the track comes from the texture folder.
    const VideoOptions clear = film_files::videoOptions({}, std::nullopt, "/tex");
    EXPECT_EQ(clear.codec, Codec::prores);
    EXPECT_EQ(clear.quality, VideoOptions::Quality::high);
    EXPECT_FALSE(clear.music);
    const VideoOptions coloured =
        film_files::videoOptions({.background = QColor(Qt::white)}, "Serra.m4a", "/tex");
    EXPECT_EQ(coloured.codec, Codec::h264);
    EXPECT_EQ(coloured.music, fs::path("/tex/musica/Serra.m4a"));
}

// The XDG user folders as the session names them, in a home of the test's own.
TEST(FilmFiles, TheApplicationsFolderInsideTheUsersFolders) {
    TempDir home;
    // Filmati and Immagini are not created here, so the is_directory checks below show that
    // verdanyFolder makes missing folders itself.
    fs::create_directories(home / ".config");
    std::ofstream(home / ".config" / "user-dirs.dirs")
        << "XDG_VIDEOS_DIR=\"$HOME/Filmati\"\nXDG_PICTURES_DIR=\"$HOME/Immagini\"\n";
    // Copied, because setenv may invalidate the storage getenv points to. oldConfig serves later
    // only to tell whether the variable was set.
    const std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    const char* oldConfig = getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = oldConfig ? oldConfig : "";
    setenv("HOME", home.path().c_str(), 1);
    // If this stayed set, the lookup would go there and miss the user-dirs.dirs written above;
    // unset, it falls back to $HOME/.config.
    unsetenv("XDG_CONFIG_HOME");
    const fs::path videos = film_files::verdanyFolder(UserFolder::videos);
    const fs::path pictures = film_files::verdanyFolder(UserFolder::pictures);
    setenv("HOME", oldHome.c_str(), 1);
    if (oldConfig) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    EXPECT_EQ(videos, home.path() / "Filmati" / "Verdany");
    EXPECT_EQ(pictures, home.path() / "Immagini" / "Verdany");
    EXPECT_TRUE(fs::is_directory(videos));
    EXPECT_TRUE(fs::is_directory(pictures));
}

TEST(ShownError, EachFailureInTheUsersWords) {
    struct Case {
        TimeLapseError error;
        std::string shown;
    };
    // Only the write error carries a detail, which follows a fixed prefix; the other kinds map to
    // one fixed sentence each.
    const Case cases[] = {
        {TimeLapseError::write("/x/film.mp4: disco pieno"),
         "Non riesco a scrivere: /x/film.mp4: disco pieno"},
        {TimeLapseError::noHistory(), "La pianta non ha ancora una storia."},
        {TimeLapseError::noStates(), "Nessuno stato nel tratto scelto."},
        {TimeLapseError::noRenderer(), "Metal non disponibile."},
        {TimeLapseError::cancelled(), "Annullato."},
    };
    for (const Case& c : cases) EXPECT_EQ(shownError(c.error), c.shown) << c.error.what();
    EXPECT_EQ(shownError(std::runtime_error("qualcos'altro")), "qualcos'altro");
}

// A broadleaf's few days of history, filmed small and quickly.
class FilmOfAPlant : public ::testing::Test {
protected:
    void SetUp() override {
        qtApp();
        setTextureDir(VERDANY_TEXTURE_DIR);
        // The history gets three records, a start and two cycles, with growth before each so that
        // the film has changing states to show.
        grown.grow(6);
        plant.append(grown.model, HistoryKind::start);
        for (int d = 0; d < 2; ++d) {
            grown.grow(1);
            plant.append(grown.model, HistoryKind::cycle);
        }
    }

    // Each call builds a new maker from the plant. Five frames a second and a target of one second
    // keep the real encoding short.
    FilmWork work(const fs::path& url) const {
        return {url,
                {.format = TimeLapseOptions::Format::square,
                 .fps = 5,
                 .targetSeconds = 1,
                 .background = QColor(235, 240, 230)},
                {},
                TimeLapseMaker(plant.plant()),
                std::nullopt};
    }

    // A missing or empty file gives an empty string: inserting nothing only sets the stream's fail
    // bit, and the text is returned all the same.
    static std::string contents(const fs::path& file) {
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        return text.str();
    }

    GrowingPlant grown;
    PlantFolder plant;
};

TEST_F(FilmOfAPlant, AFinishedFilmReplacesTheOlderFile) {
    const fs::path url = plant.temp() / "film.mp4";
    std::ofstream(url) << "yesterday";
    int64_t last = 0;
    // The callback keeps the last count, which must end at result.frames or the shown progress
    // would stop short of the film.
    const film_status::Result result = makeFilm(
        work(url), [&](int64_t done, int64_t) { last = done; }, [] { return false; });
    ASSERT_FALSE(result.failure) << result.failure->description;
    EXPECT_GT(result.frames, 0);
    EXPECT_EQ(last, result.frames);
    // Read from the written file itself. The fallbacks "" and 0 make an absent field fail its
    // comparison; the frame count is a string in the probe's output, hence to_string.
    const nlohmann::json v = stream(streams(url), "video");
    EXPECT_EQ(v.value("codec_name", ""), "h264");
    EXPECT_EQ(v.value("width", 0), 1080);
    EXPECT_EQ(v.value("nb_read_frames", ""), std::to_string(result.frames));
}

TEST_F(FilmOfAPlant, ACancelLeavesNoFileAndKeepsTheOlderOne) {
    const fs::path url = plant.temp() / "film.mp4";
    std::ofstream(url) << "yesterday";
    int asked = 0;
    // Answers yes from the fourth question on, so the cancel comes after three noes and not before
    // any work.
    const film_status::Result result = makeFilm(work(url), {}, [&] { return ++asked > 3; });
    ASSERT_TRUE(result.failure);
    EXPECT_TRUE(result.failure->cancelled);
    EXPECT_EQ(result.failure->shown, "Annullato.");
    // A cancelled film must not touch url: the older file keeps its text until a finished film
    // replaces it.
    EXPECT_EQ(contents(url), "yesterday");
    // Nothing else was left beside it, not even a hidden temporary file.
    std::vector<fs::path> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(plant.temp()))
        if (entry.path() != url && entry.path() != plant.folder()) left.push_back(entry.path());
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(FilmOfAPlant, FailuresAreTheResultsNeverThrown) {
    // A folder that cannot hold the film.
    const fs::path blocked = plant.temp() / "file";
    // A plain file in the place of a folder blocks any path below it, whatever rights the test's
    // user has.
    std::ofstream(blocked) << "not a folder";
    const film_status::Result unwritable = makeFilm(work(blocked / "film.mp4"), {}, {});
    ASSERT_TRUE(unwritable.failure);
    EXPECT_FALSE(unwritable.failure->cancelled);
    EXPECT_EQ(unwritable.failure->shown.rfind("Non riesco a scrivere: ", 0), 0u) << unwritable.failure->shown;

    // A plant without history.
    PlantFolder empty;
    FilmWork none = work(empty.temp() / "film.mp4");
    // work() has filled in the fixture's plant; swapping the maker keeps the other settings, so
    // the empty history is what sets this run apart.
    none.maker = TimeLapseMaker(empty.plant());
    const film_status::Result noHistory = makeFilm(none, {}, {});
    ASSERT_TRUE(noHistory.failure);
    EXPECT_EQ(noHistory.failure->shown, "La pianta non ha ancora una storia.");
    EXPECT_FALSE(fs::exists(empty.temp() / "film.mp4"));
}

}  // namespace
}  // namespace verdany::test
