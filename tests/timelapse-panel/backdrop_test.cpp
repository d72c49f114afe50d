/*
 * Checks how pictures for the time-lapse backdrop are read, scaled and tracked, and how a music
 * preview starts and stops. The pictures are made on the spot in a temporary folder. Loads
 * requested from BackdropPictures finish through callbacks while the Qt event loop runs, so the
 * tests look at the loading state straight after a request and then process events until a count
 * or a flag says the load is over. The fixture supplies the folder, the desktop picture and the
 * screen through callbacks that read its members.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <QImageWriter>

#include "render/texture_files.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "timelapse-panel/backdrop_pictures.h"
#include "timelapse-panel/load_picture.h"
#include "timelapse-panel/music_preview.h"

namespace verdany::test {
namespace {

namespace fs = std::filesystem;
using Choice = TimeLapseChoice;

// The file's extension picks the format, and the turn is handed to the writer while the pixels
// stay as given. Failure is reported with EXPECT because gtest's ASSERT macros need a function
// that returns void. The path comes back so that a call can be nested in a load.
fs::path writePicture(const fs::path& file, QSize size, QImageIOHandler::Transformations turn = {}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(120, 160, 90));
    QImageWriter writer(QString::fromStdString(file.string()));
    writer.setTransformation(turn);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return file;
}

TEST(LoadPicture, ThumbnailsAreUprightAndNeverLarger) {
    qtApp();
    TempDir folder;
    const auto large = loadPicture(writePicture(folder.path() / "large.jpg", {4000, 3000}), 3000);
    ASSERT_TRUE(large);
    // The longer side is brought down to the limit and the other follows: 4000 x 3000 is scaled by
    // 0.75 to 3000 x 2250.
    EXPECT_EQ(large->size(), QSize(3000, 2250));
    const auto small = loadPicture(writePicture(folder.path() / "small.png", {800, 600}), 3000);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), QSize(800, 600));
    // A photo taken standing up, with the turn in its metadata, arrives standing up.
    const auto portrait = loadPicture(
        writePicture(folder.path() / "portrait.jpg", {400, 300}, QImageIOHandler::TransformationRotate90),
        3000);
    ASSERT_TRUE(portrait);
    EXPECT_EQ(portrait->size(), QSize(300, 400));
    EXPECT_FALSE(loadPicture(folder.path() / "missing.jpg", 3000));
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the load reads it.
    std::ofstream(folder.path() / "text.jpg") << "not a picture";
    EXPECT_FALSE(loadPicture(folder.path() / "text.jpg", 3000));
}

// The pictures of a panel over a texture folder whose scenes are all there but "colline".
class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        qtApp();
        fs::create_directories(textures.path() / "sfondi");
        for (const char* id : {"prato", "erba", "bosco"})
            writePicture(textures.path() / "sfondi" / (std::string(id) + ".jpg"), {64, 48});
        // Wider than the loader's limit for the desktop, so that the loaded size shows the
        // scaling.
        desktop = writePicture(textures.path() / "scrivania.png", {7000, 100});
    }

    BackdropPictures::Services services() {
        // The callbacks capture the fixture, which outlives the BackdropPictures local to each
        // test body. They read its members when called, not when this struct is built.
        return {.textureDir = [this] { return textures.path(); },
                .desktopPicture =
                    [this] {
                        return DesktopPicture{desktop, {}};
                    },
                .hasScreen = [this] { return screen; },
                .loaded = [this](bool) { ++loads; }};
    }

    TempDir textures;
    fs::path desktop;
    bool screen = true;
    // Counts finished loads whether they succeeded or not, since the flag passed in is ignored.
    int loads = 0;
};

TEST_F(Pictures, APictureBackdropLoadsEachSceneOnceAndTheDesktop) {
    BackdropPictures pictures(services());
    Choice choice;
    pictures.picturesIfNeeded(choice);
    EXPECT_FALSE(pictures.sceneLoading("prato")) << "a colour backdrop loads nothing";
    choice.backdrop = Choice::Backdrop::picture;
    pictures.picturesIfNeeded(choice);
    // Checked before any events are processed, while the loads just requested are still pending.
    for (const Choice::Scene& scene : Choice::scenes)
        EXPECT_TRUE(pictures.sceneLoading(std::string(scene.id)));
    EXPECT_TRUE(pictures.desktopPictureLoading());
    // Asked again while they load, nothing starts twice.
    pictures.picturesIfNeeded(choice);
    // Four scenes and the desktop make five; the missing "colline" reports back like the others.
    ASSERT_TRUE(processEventsUntil([&] { return loads == 5; }));
    EXPECT_EQ(pictures.scenePictures().size(), 3u);
    EXPECT_TRUE(pictures.sceneFailed("colline"));
    ASSERT_TRUE(pictures.desktopPicture());
    // 7000 x 100 reduced to a width of 6144 gives a height of 87.8, rounded to 88.
    EXPECT_EQ(pictures.desktopPicture()->size(), QSize(6144, 88));
    // A failed scene is not tried again, and the desktop stays loaded until the next opening.
    pictures.picturesIfNeeded(choice);
    EXPECT_FALSE(pictures.sceneLoading("colline"));
    EXPECT_FALSE(pictures.desktopPictureLoading());
    const TimeLapsePictures given = pictures.pictures(Size{1512, 982});
    EXPECT_EQ(given.desktopScreen, (Size{1512, 982}));
    EXPECT_EQ(given.scenePictures.size(), 3u);
    // Drops the desktop picture but keeps the scenes already loaded.
    pictures.forgetOpening();
    EXPECT_FALSE(pictures.desktopPicture());
    EXPECT_EQ(pictures.scenePictures().size(), 3u);
}

TEST_F(Pictures, WithoutAScreenTheDesktopIsNotThereAtOnce) {
    screen = false;
    BackdropPictures pictures(services());
    Choice choice;
    choice.backdrop = Choice::Backdrop::picture;
    pictures.picturesIfNeeded(choice);
    EXPECT_TRUE(pictures.desktopPictureFailed());
    EXPECT_FALSE(pictures.desktopPictureLoading());
    // Only the four scenes report here, as the desktop failed without a load being started.
    ASSERT_TRUE(processEventsUntil([&] { return loads == 4; }));
}

TEST_F(Pictures, AChosenFileThatDoesNotReadKeepsThePictureBefore) {
    BackdropPictures pictures(services());
    // Empty until the callback runs, which tells a load still pending from one that ended in
    // false.
    std::optional<bool> loaded;
    pictures.loadFilePicture(writePicture(textures.path() / "photo.png", {40, 30}),
                             [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(processEventsUntil([&] { return loaded.has_value(); }));
    EXPECT_TRUE(*loaded);
    ASSERT_TRUE(pictures.filePicture());
    // Without this reset the next wait would end at once on the first load's result.
    loaded.reset();
    pictures.loadFilePicture(textures.path() / "missing.png", [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(processEventsUntil([&] { return loaded.has_value(); }));
    EXPECT_FALSE(*loaded);
    ASSERT_TRUE(pictures.filePicture());
    // The size is that of the first photo, which shows that the failed load left it in place.
    EXPECT_EQ(pictures.filePicture()->size(), QSize(40, 30));
}

TEST(MusicPreview, WithoutASoundCardItEndsQuietly) {
    qtApp();
    MusicPreview music;
    bool ended = false;
    const fs::path track = fs::path(VERDANY_MUSIC_DIR) / "Mattino.m4a";
    // Whether a track can start depends on the machine, so both outcomes are accepted and each has
    // its own checks.
    if (!music.play(track, [&] { ended = true; })) {
        // No output to play on: said in the log, nothing playing.
        EXPECT_FALSE(music.playing());
        return;
    }
    EXPECT_TRUE(music.playing());
    // Events are processed after the stop so that an end notice still in the queue would reach the
    // callback and set the flag.
    music.stop();
    EXPECT_FALSE(music.playing());
    // A stopped track never reports its end.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
}

}  // namespace
}  // namespace verdany::test
