/*
 * Drives a whole TimeLapsePanel over a small real plant history, with its outside services
 * replaced by lambdas of the fixture. A test usually opens the panel, runs the event loop until
 * the plan or the previews have arrived, then acts through the panel's methods and reads its
 * widgets. Plans, preview frames and films finish while events are processed, so a check on their
 * result has to follow a wait. The later tests write films and photos into temporary folders, and
 * those about the save dialog also move HOME to one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <tuple>
#include <vector>

#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>

#include "panels/app_panel_window.h"

#include "render/texture_files.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "timelapse-panel/music_shelf.h"
#include "timelapse-panel/options_column.h"
#include "timelapse-panel/save_dialog.h"
#include "timelapse-panel/status_pane.h"
#include "timelapse-panel/time_lapse_panel.h"
#include "timelapse/history_fixture.h"
#include "timelapse/time_lapse_preview.h"

namespace verdany::test {
namespace {

namespace fs = std::filesystem;
using Choice = TimeLapseChoice;

// A broadleaf with a few days of history, and a panel over it whose stored choice lives in `stored`, whose
// saves are kept in `saved`, and whose texture folder has the built scenes and a music folder of its own.
class PanelOnAPlant : public ::testing::Test {
protected:
    // Qt needs its application object before any widget is made, so qtApp() comes first. The
    // history ends up with four records: a start after 6 steps of growth, then one cycle record
    // after each of 3 more.
    void SetUp() override {
        qtApp();
        setTextureDir(VERDANY_TEXTURE_DIR);
        fs::create_directories(textures.path() / "musica");
        // The scenes are shared through a link, while the music folder is real and belongs to the
        // test, so a test can rename it without touching the built textures.
        fs::create_symlink(fs::path(VERDANY_TEXTURE_DIR) / "sfondi", textures.path() / "sfondi");
        // The content does not matter here, since the tests read the track's name and not its
        // sound. The temporary stream closes at the end of the statement, so the file is complete
        // before a panel lists it.
        std::ofstream(textures.path() / "musica" / "prato_verde.m4a") << "not really music";
        grown.grow(6);
        plant.append(grown.model, HistoryKind::start);
        for (int d = 0; d < 3; ++d) {
            grown.grow(1);
            plant.append(grown.model, HistoryKind::cycle);
        }
    }

    // The lambdas capture the fixture, so the panel must not outlive it; a local unique_ptr in the
    // test body goes first. Saving appends to `saved` and leaves `stored` alone, so a test can
    // compare what was loaded with what was written.
    std::unique_ptr<TimeLapsePanel> makePanel() {
        return std::make_unique<TimeLapsePanel>(
            TimeLapsePanel::Services{.loadChoice = [this] { return stored; },
                                     .saveChoice = [this](const Choice& c) { saved.push_back(c); },
                                     .screenSize =
                                         [] {
                                             // A fixed screen size keeps the results independent
                                             // of the machine's own screen.
                                             return std::optional<Size>(Size{1512, 982});
                                         },
                                     .iconPicture =
                                         [](FakeIconKind) {
                                             QImage icon(256, 256, QImage::Format_ARGB32);
                                             // A new QImage has uninitialised pixels, so it is
                                             // filled before use.
                                             icon.fill(Qt::yellow);
                                             return std::optional(icon);
                                         },
                                     .desktopPicture =
                                         [] {
                                             // No picture, just a reason, so the panel has to do
                                             // without the desktop in these tests.
                                             return DesktopPicture{std::nullopt, "nessun desktop nei test"};
                                         },
                                     .textureDir = [this] { return textures.path(); }});
    }

    // Waits until every preview request made so far has been drawn or dropped, and the panel has seen
    // the answers.
    static bool settled(const TimeLapsePanel& panel) {
        // Tokens count the preview requests, and each one ends up drawn or skipped. With 53
        // requests, 5 drawn and 48 skipped would add up. The counts alone do not show that the
        // panel has taken in the newest answer, hence the second condition. Tests also call this
        // last, so that no preview work is pending when the panel and the plant's folder go away.
        return processEventsUntil(
            [&] {
                return panel.framesDrawn() + panel.framesSkipped() == panel.latestToken() &&
                       panel.answeredToken() == panel.latestToken();
            },
            120);
    }

    TempDir textures;
    GrowingPlant grown;
    PlantFolder plant;
    Choice stored;
    // In the order of saving: front() is the save made on opening, back() the latest.
    std::vector<Choice> saved;
};

// Opening must bring a stored choice into range and save it. Here 1000000000 seconds becomes 9999,
// x goes from 3 to 0.5 and zoom from 0.01 to 0.4, while y at 0.2 and the format are already valid
// and stay.
TEST_F(PanelOnAPlant, OpeningRewritesTheStoredChoiceWithinItsRanges) {
    stored.backdrop = Choice::Backdrop::color;
    stored.icons = Choice::Icons::fake;
    stored.seconds = 1000000000;
    stored.place = Choice::Place{3, 0.2, 0.01};
    stored.format = "16:9";
    auto panel = makePanel();
    panel->open(plant.plant(), "Latifoglia 3");
    ASSERT_FALSE(saved.empty());
    // A reference into the vector: a further save may move its elements, so it is read before
    // events are processed again.
    const Choice& first = saved.front();
    EXPECT_EQ(first.backdrop, Choice::Backdrop::picture);
    EXPECT_EQ(first.scene, "prato");
    EXPECT_EQ(first.icons, Choice::Icons::none);
    EXPECT_EQ(first.seconds, 9999);
    EXPECT_EQ(first.place, (Choice::Place{0.5, 0.2, 0.4}));
    EXPECT_EQ(first.format, "16:9");
    EXPECT_EQ(panel->tools(), TimeLapsePanel::Tools::all);
    EXPECT_TRUE(panel->shown());
    // The broadleaf is drawn in 3D: the taller window, with the side group.
    EXPECT_TRUE(panel->isSolid());
    EXPECT_EQ(panel->window()->frame().width, 820);
    EXPECT_EQ(panel->window()->frame().height, 810);
    // isVisibleTo() asks whether the widget would show if the window did, so the answer does not
    // depend on the window being on screen.
    EXPECT_TRUE(panel->column()->sideControl()->isVisibleTo(panel->window()));
    EXPECT_FALSE(panel->column()->sideSlider()->isVisibleTo(panel->window()));
    EXPECT_EQ(panel->titleLabel()->text().toStdString(), "Time-lapse di Latifoglia 3");
    ASSERT_TRUE(settled(*panel));
    EXPECT_TRUE(panel->previewImage()->hasPicture()) << panel->previewNote()->text().toStdString();
}

TEST_F(PanelOnAPlant, TheFullPlanIsReadOncePerPlantAndHistory) {
    auto panel = makePanel();
    panel->open(plant.plant(), "Latifoglia 3");
    // open() returns before the history has been read, so there is no plan yet and nothing can be
    // created.
    EXPECT_FALSE(panel->plan());
    EXPECT_FALSE(panel->createButton()->isEnabled());
    ASSERT_TRUE(
        processEventsUntil([&] { return panel->planCache().has_value() && panel->plan().has_value(); }, 120));
    ASSERT_TRUE(settled(*panel));
    EXPECT_TRUE(panel->createButton()->isEnabled());
    EXPECT_EQ(panel->planCache()->id, "abcdefghjk");
    const int64_t firstSeq = panel->planCache()->seq;
    // The cache is tied to the plant's id and the number of its last history record; a different
    // last record makes it stale.
    EXPECT_EQ(firstSeq, HistoryFile::all(plant.folder()).back().seq);
    // Closed and opened again with no new record: the cached plan at once.
    panel->close();
    EXPECT_FALSE(panel->shown());
    panel->open(plant.plant(), "Latifoglia 3");
    // Checked with no event processing in between, so the plan can have come from nowhere but the
    // cache.
    EXPECT_TRUE(panel->plan());
    ASSERT_TRUE(settled(*panel));
    EXPECT_TRUE(panel->createButton()->isEnabled());
    // One more day in the history: read again.
    grown.grow(1);
    plant.append(grown.model, HistoryKind::cycle);
    panel->close();
    panel->open(plant.plant(), "Latifoglia 3");
    // The new record made the cached plan stale, so the panel shows none until the history is read
    // again.
    EXPECT_FALSE(panel->plan());
    // The old cache entry stays in place during the new read, and the condition relies on that
    // when it reads seq without checking for a value.
    ASSERT_TRUE(
        processEventsUntil([&] { return panel->planCache()->seq != firstSeq && panel->plan(); }, 120));
    EXPECT_EQ(panel->planCache()->seq, HistoryFile::all(plant.folder()).back().seq);
    ASSERT_TRUE(settled(*panel));
}

TEST_F(PanelOnAPlant, AHistoryThatCannotBeReadShowsItsTextOverThePreview) {
    // A plant folder with no records appended, unlike the fixture's `plant`.
    PlantFolder empty;
    auto panel = makePanel();
    panel->open(empty.plant(), "Vuota");
    ASSERT_TRUE(processEventsUntil(
        [&] { return panel->previewNote()->text().toStdString() == "La pianta non ha ancora una storia."; },
        120));
    ASSERT_TRUE(settled(*panel));
    // A failed read leaves no cache entry behind.
    EXPECT_FALSE(panel->planCache());
    EXPECT_FALSE(panel->createButton()->isEnabled());
}

TEST_F(PanelOnAPlant, ABurstOfChangesDrawsFewFramesAndShowsTheLast) {
    auto panel = makePanel();
    panel->open(plant.plant(), "Latifoglia 3");
    ASSERT_TRUE(processEventsUntil([&] { return panel->plan().has_value(); }, 120));
    ASSERT_TRUE(settled(*panel));
    // Opening has already drawn some frames, so the burst is measured from here.
    const int64_t drawn = panel->framesDrawn();
    // The event loop does not run between the calls, so requests pile up and the newer ones
    // replace those still waiting. The last zoom is 0.5 + 49 * 0.02 = 1.48.
    for (int i = 0; i < 50; ++i) panel->zoomTo(0.5 + i * 0.02);
    ASSERT_TRUE(settled(*panel));
    EXPECT_EQ(panel->framesDrawn() + panel->framesSkipped(), panel->latestToken());
    EXPECT_LT(panel->framesDrawn() - drawn, 10);
    // The newest frame is the one shown.
    EXPECT_EQ(panel->shownToken(), panel->latestToken());
    // Zooming alone creates a place with no offset.
    EXPECT_EQ(panel->choice().place, (Choice::Place{0, 0, 1.48}));
}

TEST_F(PanelOnAPlant, PlacingOnThePreviewAndCentringAgain) {
    auto panel = makePanel();
    panel->open(plant.plant(), "Latifoglia 3");
    ASSERT_TRUE(settled(*panel));
    ASSERT_TRUE(panel->previewImage()->hasPicture());
    OptionsColumn& column = *panel->column();
    // Counted before the drag, to show later that moving the plant rebuilds no tiles.
    const int builds = column.detailBuilds();
    // Far more movement than the range allows, so x stops at its limit of 0.5.
    for (int i = 0; i < 20; ++i) panel->moveBy({400, 0});
    ASSERT_TRUE(panel->choice().place);
    EXPECT_EQ(panel->choice().place->x, 0.5);
    EXPECT_TRUE(column.centerButton()->isEnabled());
    // A drag makes no new backdrop tiles.
    EXPECT_EQ(column.detailBuilds(), builds);
    // At zoom 1 a centred plant is the same as an unplaced one, so the place is removed and the
    // saved form has no such key.
    column.centerTapped();
    EXPECT_EQ(panel->choice().place, std::nullopt);
    EXPECT_FALSE(column.centerButton()->isEnabled());
    EXPECT_FALSE(saved.back().encode()->contains("place"));
    // With another zoom, centring clears the offset but must keep the 1.2. The button is then off,
    // because it depends on the offset and not on the zoom.
    panel->zoomTo(1.2);
    column.centerTapped();
    EXPECT_EQ(panel->choice().place, (Choice::Place{0, 0, 1.2}));
    EXPECT_FALSE(column.centerButton()->isEnabled());
    // Arrows turn only a fixed side, and otherwise the key goes on.
    EXPECT_FALSE(panel->turnSide(15));
    // choice() gives the panel's own state, so this changes it directly, without going through the
    // controls.
    panel->choice().side = Choice::Side::fixed;
    panel->choice().sideDegrees = 175;
    EXPECT_TRUE(panel->turnSide(15));
    // Angles wrap past 180: 175 + 15 = 190, and 190 - 360 = -170. The label writes it with a true
    // minus sign, U+2212, not a hyphen.
    EXPECT_EQ(panel->choice().sideDegrees, -170);
    EXPECT_EQ(panel->column()->sideValue()->text().toStdString(), "\u2212170°");
    ASSERT_TRUE(settled(*panel));
}

// Two rules for the same field. While typing, a value out of range is ignored, since it may be
// half of a longer number; when typing ends, a number too small or too large is moved to the
// nearest limit, 3 or 9999.
TEST_F(PanelOnAPlant, TheLengthAsItIsTyped) {
    auto panel = makePanel();
    panel->open(plant.plant(), "Latifoglia 3");
    OptionsColumn& column = *panel->column();
    // Characters that are not digits are dropped, so "12a4" reads as 124. No preset has that
    // length, so none is selected.
    column.durationEdited("12a4");
    EXPECT_EQ(panel->choice().seconds, 124);
    EXPECT_EQ(column.duration()->selected(), -1);
    // 2 is too short and 10000 too long, so the 124 stays.
    column.durationEdited("2");
    column.durationEdited("10000");
    EXPECT_EQ(panel->choice().seconds, 124);
    // 25 is one of the presets, and typing it selects that segment.
    column.durationEdited("25");
    EXPECT_EQ(column.duration()->selected(), 3);
    column.durationField()->setText("2");
    column.durationTyped();
    EXPECT_EQ(panel->choice().seconds, 3);
    column.durationField()->setText("0");
    column.durationTyped();
    EXPECT_EQ(panel->choice().seconds, 3);
    column.durationField()->setText("123456");
    column.durationTyped();
    EXPECT_EQ(panel->choice().seconds, 9999);
    ASSERT_TRUE(settled(*panel));
}

TEST_F(PanelOnAPlant, AMissingTrackLeavesTheChoiceButAnUnreadableFolderKeepsIt) {
    // No such file is in the fixture's music folder.
    stored.music = "gone.m4a";
    auto panel = makePanel();
    panel->open(plant.plant(), "Latifoglia 3");
    OptionsColumn& column = *panel->column();
    EXPECT_EQ(panel->choice().music, std::nullopt);
    EXPECT_EQ(saved.front().music, "gone.m4a") << "the stored copy keeps it until the next save";
    // Must hold before the first element is read below.
    ASSERT_EQ(column.musicTracks().size(), 1u);
    EXPECT_EQ(column.musicTracks()[0].name, "Prato verde");
    // One track plus the entry at index 0, which is current when no music is chosen.
    EXPECT_EQ(column.musicPopup()->count(), 2);
    EXPECT_EQ(column.musicPopup()->currentIndex(), 0);
    EXPECT_FALSE(column.musicPlay()->isEnabled());

    MusicShelf shelf(textures.path() / "musica");
    // The time is passed in as an argument, so the test can step past the one-second limit without
    // sleeping.
    const auto start = MusicShelf::Clock::now();
    ASSERT_TRUE(shelf.tracks(start));
    fs::rename(textures.path() / "musica", textures.path() / "altrove");
    // Within a second the listing is not repeated; after it, the folder reads as unreadable.
    EXPECT_TRUE(shelf.tracks(start + std::chrono::milliseconds(500)));
    // A false result means that the folder could not be listed, which is different from a list
    // with no tracks.
    EXPECT_FALSE(shelf.tracks(start + std::chrono::seconds(2)));
    ASSERT_TRUE(settled(*panel));
}

TEST_F(PanelOnAPlant, TheOptionsGatherThePanelsStateAndItsPictures) {
    auto panel = makePanel();
    panel->open(plant.plant(), "Latifoglia 3");
    // A reference to the panel's live choice: edits below count in the next options() call, with
    // no save in between.
    Choice& c = panel->choice();
    c.icons = Choice::Icons::fake;
    c.clock = false;
    // Cuts alone: `tools` is on while `careTools` stays off.
    panel->setTools(TimeLapsePanel::Tools::cuts);
    TimeLapseOptions o = panel->options();
    EXPECT_EQ(o.icons.size(), 4u);
    EXPECT_FALSE(o.iconNames);
    EXPECT_TRUE(o.tools);
    EXPECT_FALSE(o.careTools);
    EXPECT_FALSE(o.clock);
    EXPECT_EQ(o.dayUnit, "giorni");
    EXPECT_EQ(o.dayWord, "Giorno");
    EXPECT_EQ(o.signatureSize, 0.17);
    EXPECT_TRUE(o.signature);
    panel->setTools(TimeLapsePanel::Tools::none);
    EXPECT_FALSE(panel->options().tools);
    // The desktop picture chosen but not there, and no scene or file: the first colour, so no ProRes.
    c.scene.reset();
    c.desktopPicture = true;
    c.icons = Choice::Icons::none;
    // Direct edits to the choice do not update the labels, so the panel is refreshed before the
    // info text is read.
    panel->refresh(false);
    // A background makes the film opaque, which is why the label names H.264.
    EXPECT_TRUE(panel->options().background);
    EXPECT_NE(panel->infoLabel()->text().toStdString().find("H.264 (.mp4)"), std::string::npos);
    // The developer panel is not open: no export button.
    EXPECT_FALSE(panel->exportButton()->isVisibleTo(panel->window()));
    ASSERT_TRUE(settled(*panel));
}

// A home of the test's own, so that the proposed folders are made there.
class OwnHome {
public:
    // The old value is copied into a string before setenv() runs, because the pointer from
    // getenv() may not survive the change. HOME belongs to the whole process, so two of these must
    // not overlap in different threads.
    OwnHome() : saved_(getenv("HOME") ? getenv("HOME") : "") { setenv("HOME", home_.path().c_str(), 1); }
    // The destructor body runs before the members are destroyed, so HOME is put back before the
    // temporary folder goes.
    ~OwnHome() { setenv("HOME", saved_.c_str(), 1); }
    const fs::path& path() const { return home_.path(); }

private:
    TempDir home_;
    std::string saved_;
};

// A small, quick film of the fixture's plant.
TimeLapseOptions quickFilm() {
    // Few frames and a short target keep the encoding quick, and the opaque background suits the
    // .mp4 files written below.
    return {.format = TimeLapseOptions::Format::square,
            .fps = 5,
            .targetSeconds = 1,
            .background = QColor(235, 240, 230)};
}

// The code that opens the dialog hands out no pointer, so it is looked up by object name among all
// widgets. Null means that there is none; the caller does not own what it gets.
QFileDialog* saveDialog() {
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->objectName() == "saveDialog")
            return dialog;
    return nullptr;
}

TEST_F(PanelOnAPlant, CreateProposesTheFilmInTheVideosFolder) {
    // Declared before the panel, so it is destroyed after it and HOME stays valid for the panel's
    // whole life.
    OwnHome home;
    auto panel = makePanel();
    panel->open(plant.plant(), "Felce/3");
    // Creating needs the full plan, which is read after open() has returned.
    ASSERT_TRUE(processEventsUntil([&] { return panel->plan().has_value(); }, 120));
    ASSERT_TRUE(settled(*panel));
    // A coloured backdrop gives an .mp4 and a transparent one a .mov. The slash in the plant's
    // name becomes a dash in the file name, but the dialog's title keeps it.
    for (const auto& [backdrop, file, type] :
         {std::tuple{Choice::Backdrop::color, "Felce-3-time-lapse.mp4", "video/mp4"},
          std::tuple{Choice::Backdrop::none, "Felce-3-time-lapse.mov", "video/quicktime"}}) {
        panel->choice().backdrop = backdrop;
        panel->createTapped();
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (dialog = saveDialog()) != nullptr; }, 10));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->directory().absolutePath().toStdString(),
                  (home.path() / "Videos" / "Verdany").string());
        EXPECT_EQ(dialog->mimeTypeFilters(), QStringList{type});
        ASSERT_EQ(dialog->selectedFiles().size(), 1);
        EXPECT_EQ(fs::path(dialog->selectedFiles().front().toStdString()).filename(), file);
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Il time-lapse di Felce/3");
        dialog->reject();
        // The dialog has to be gone before the next round, or saveDialog() would find the old one
        // again.
        ASSERT_TRUE(processEventsUntil([] { return saveDialog() == nullptr; }, 10));
    }
    // Cancelling the dialog starts nothing.
    EXPECT_FALSE(panel->job());
    EXPECT_FALSE(panel->status());
}

TEST(SaveDialog, AFolderThatIsNotThereOpensTheNearestOneAboveIt) {
    // This test does not use the fixture, so it has to start the Qt application itself.
    qtApp();
    OwnHome home;
    // Neither "Desktop" nor "Verdany" exists in the new home, so the dialog climbs two levels and
    // opens at the home itself.
    askSave(nullptr, home.path() / "Desktop" / "Verdany", "storia.json", "application/json", "La storia",
            [](const fs::path&) {});
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (dialog = saveDialog()) != nullptr; }, 10));
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), home.path().string());
    dialog->reject();
    ASSERT_TRUE(processEventsUntil([] { return saveDialog() == nullptr; }, 10));
}

TEST_F(PanelOnAPlant, AFilmRunsWhileThePanelIsClosedAndBringsItBackDone) {
    auto panel = makePanel();
    panel->open(plant.plant(), "Latifoglia 3");
    ASSERT_TRUE(processEventsUntil([&] { return panel->plan().has_value(); }, 120));
    const fs::path url = plant.temp() / "Latifoglia 3-time-lapse.mp4";
    // Starts the film directly, past the save dialog, with the quick options in place of the
    // panel's own.
    panel->start(url, plant.plant(), quickFilm(), {});
    StatusPane& pane = *panel->statusPane();
    EXPECT_EQ(panel->status(), TimeLapsePanel::Status::running);
    EXPECT_EQ(pane.title()->text().toStdString(), "Creo il time-lapse…");
    EXPECT_EQ(pane.path()->text().toStdString(),
              "In " + plant.temp().filename().string() + "\n" + url.filename().string());
    EXPECT_FALSE(panel->createButton()->isVisibleTo(panel->window()));
    EXPECT_FALSE(panel->photoButton()->isVisibleTo(panel->window()));
    EXPECT_FALSE(panel->optionsView()->isVisibleTo(panel->window()));
    EXPECT_TRUE(pane.cancelButton()->isVisibleTo(panel->window()));
    EXPECT_FALSE(pane.revealButton()->isVisibleTo(panel->window()));
    // Closing hides the panel but does not stop the job.
    panel->close();
    EXPECT_FALSE(panel->shown());
    // The job's end reaches the panel through the event loop; job() is null once that has
    // happened.
    ASSERT_TRUE(processEventsUntil([&] { return !panel->job(); }, 300));
    EXPECT_EQ(panel->status(), TimeLapsePanel::Status::done);
    EXPECT_TRUE(panel->shown());
    EXPECT_EQ(pane.title()->text().toStdString(), "Il time-lapse è pronto");
    EXPECT_EQ(pane.bar()->value(), 1000);
    // rfind(text, 0) == 0 means "starts with"; what follows the dot is left open. The length and
    // size are those of the panel's default choice, not of quickFilm().
    EXPECT_EQ(pane.text()->text().toStdString().rfind("15 secondi, 1080 × 1920 · ", 0), 0u)
        << pane.text()->text().toStdString();
    EXPECT_TRUE(pane.revealButton()->isVisibleTo(panel->window()));
    EXPECT_TRUE(pane.shareButton()->isVisibleTo(panel->window()));
    EXPECT_FALSE(pane.cancelButton()->isVisibleTo(panel->window()));
    EXPECT_EQ(pane.doneButton()->text().toStdString(), "Fatto");
    EXPECT_TRUE(fs::file_size(url) > 0);
    EXPECT_EQ(panel->output(), url);
    // "Fatto" closes the panel on the options.
    panel->doneTapped();
    EXPECT_FALSE(panel->status());
    EXPECT_FALSE(panel->shown());
    EXPECT_TRUE(panel->optionsView()->isVisibleTo(panel->window()));
}

TEST_F(PanelOnAPlant, ACancelGoesBackToTheOptionsAndKeepsTheOlderFile) {
    auto panel = makePanel();
    panel->open(plant.plant(), "Latifoglia 3");
    const fs::path url = plant.temp() / "film.mp4";
    // An older film at the same path, which a cancelled one must not replace.
    std::ofstream(url) << "yesterday";
    panel->start(url, plant.plant(), quickFilm(), {});
    // Cancelling is a request: the job is still there until the wait below sees it end.
    panel->cancelTapped();
    panel->close();
    ASSERT_TRUE(processEventsUntil([&] { return !panel->job(); }, 300));
    EXPECT_FALSE(panel->status());
    // A cancelled film does not bring the panel back.
    EXPECT_FALSE(panel->shown());
    EXPECT_TRUE(panel->optionsView()->isVisibleTo(panel->window()));
    std::stringstream text;
    // The temporary stream lives until the end of the statement, long enough for its whole buffer
    // to be copied.
    text << std::ifstream(url).rdbuf();
    EXPECT_EQ(text.str(), "yesterday");
}

TEST_F(PanelOnAPlant, AFailedFilmSaysWhyAndGoesBackOnTheOptions) {
    auto panel = makePanel();
    panel->open(plant.plant(), "Latifoglia 3");
    // A plain file stands where the film's folder should be, so writing below it is bound to fail,
    // whatever the user's permissions.
    std::ofstream(plant.temp() / "file") << "not a folder";
    panel->start(plant.temp() / "file" / "film.mp4", plant.plant(), quickFilm(), {});
    ASSERT_TRUE(processEventsUntil([&] { return !panel->job(); }, 300));
    StatusPane& pane = *panel->statusPane();
    EXPECT_EQ(panel->status(), TimeLapsePanel::Status::failed);
    EXPECT_EQ(pane.title()->text().toStdString(), "Il time-lapse non è riuscito");
    EXPECT_EQ(pane.text()->text().toStdString().rfind("Non riesco a scrivere: ", 0), 0u);
    EXPECT_EQ(pane.doneButton()->text().toStdString(), "Indietro");
    EXPECT_EQ(pane.doneButton()->x(), -6);
    EXPECT_FALSE(pane.path()->isVisibleTo(panel->window()));
    EXPECT_FALSE(pane.revealButton()->isVisibleTo(panel->window()));
    // After a failure this button goes back to the options and the panel stays open; after a
    // finished film it closes the panel.
    panel->doneTapped();
    EXPECT_FALSE(panel->status());
    EXPECT_TRUE(panel->shown());
}

TEST_F(PanelOnAPlant, APhotoIsTheFullFrameWithoutTheClock) {
    auto panel = makePanel();
    panel->open(plant.plant(), "Latifoglia 3");
    ASSERT_TRUE(processEventsUntil([&] { return panel->plan().has_value(); }, 120));
    ASSERT_TRUE(settled(*panel));
    TimeLapseOptions o = panel->options();
    o.clock = true;
    // A preview of the test's own on the same plant, so the photos do not disturb the panel's
    // requests.
    TimeLapsePreview preview(plant.plant());
    const fs::path withClock = plant.temp() / "con.png";
    const fs::path plain = plant.temp() / "senza.png";
    // The clock is on in these options, yet the photo must match the one written with it off.
    ASSERT_TRUE(TimeLapsePanel::writePhoto(preview, o, withClock));
    o.clock = false;
    ASSERT_TRUE(TimeLapsePanel::writePhoto(preview, o, plain));
    const QImage photo(QString::fromStdString(withClock.string()));
    EXPECT_EQ(photo.size(), QSize(1080, 1920));
    EXPECT_EQ(photo, QImage(QString::fromStdString(plain.string())));
    // The clock would have shown: the same options drawn with it differ.
    o.clock = true;
    // Images in different formats compare unequal whatever their pixels, so the frame is first
    // converted to the photo's format. The difference that remains is then in the picture itself.
    EXPECT_NE(preview.image(o, 1).convertToFormat(photo.format()), photo);
    // The folders on this path do not exist, and the failure is reported as false.
    EXPECT_FALSE(TimeLapsePanel::writePhoto(preview, o, plant.temp() / "no" / "such" / "folder.png"));
}

}  // namespace
}  // namespace verdany::test
