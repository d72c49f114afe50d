/*
 * Checks what FrameComposer draws by reading single pixels of a composed frame, and what composing
 * does to the scene. At scale 1 a point of the desktop is one pixel, so positions in the scene can
 * be probed directly. compose also tidies the scene it is given: pieces that have faded and tool
 * shots that have left are taken out of its lists, so the tests look at the scene afterwards as
 * well. The clock is checked apart from this, through advanceClock.
 */
#include <gtest/gtest.h>

#include "core/growth_model.h"
#include "core/species.h"
#include "timelapse/frame_composer.h"

namespace verdany::test {
namespace {

// Frames of 200 × 200 pixels showing the desktop's 200 × 200 points from the origin.
class Composing : public ::testing::Test {
protected:
    static QImage filled(int w, int h, QColor colour) {
        QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
        image.fill(colour);
        return image;
    }
    static HistoryRecord recordOf(const Species& species) {
        return HistoryRecord{.pot = "medio", .model = GrowthModel(species, {100, 60}, 1, 1)};
    }
    // The pixel at a point of the frame, y up.
    static QColor at(const QImage& frame, double x, double y) {
        // Image rows count from the top, so y 0 is the last row and y 160 of 200 is row 39.
        return frame.pixelColor(int(x), frame.height() - 1 - int(y));
    }
    QImage compose(const QImage& plant, const HistoryRecord& record) {
        // Made for each call, so that a test can first change `art`, as the signature's does.
        const FrameComposer composer(art, framing, sprites);
        return composer.compose(plant, record, pot, scene);
    }

    TimeLapseArt art{.o = {.fps = 10, .signature = false}, .W = 200, .H = 200};
    Framing framing{.view = {0, 0, 200, 200}, .scale = 1};
    ToolSprites sprites{20};
    FilmScene scene;
    const PotKind pot = PotKind::standard();
    const QColor green{20, 160, 40};
};

TEST_F(Composing, TheIvysPotLiesBehindItAndEveryOtherPlantsPotInFront) {
    // The plant covers the whole frame, so a pixel of the pot's body is green exactly when the
    // plant lies over the pot.
    const QImage plant = filled(200, 200, green);
    // The middle of the pot's body, below the base point.
    const double x = 100, y = 60 - pot.height / 2;
    EXPECT_EQ(at(compose(plant, recordOf(Species::edera())), x, y), green);
    EXPECT_NE(at(compose(plant, recordOf(Species::latifoglia())), x, y), green);
}

TEST_F(Composing, APieceFadesBrownAfterItsFallAndGoesTwoSecondsLater) {
    FallingPiece piece{.image = filled(20, 20, green), .box = {50, 150, 20, 20}, .pivot = {60, 150}};
    // The piece stays on its pivot without turning, so its box keeps covering the probed point
    // (60, 160).
    piece.track.positions.assign(90, Point{60, 150});
    piece.track.angles.assign(90, 0);
    const QImage bare = filled(200, 200, Qt::transparent);
    const HistoryRecord record = recordOf(Species::latifoglia());
    struct Case {
        const char* name;
        int64_t written;
        int alpha;
        bool brown;
    } cases[] = {
        {"falling, green", 10, 255, false},
        {"lying still after 1.5 s", 15, 255, false},
        {"half faded and browned at 2.5 s", 25, 128, true},
    };
    for (const Case& c : cases) {
        // Put back for each case, because compose changes the scene's pieces.
        scene.pieces = {piece};
        // At 10 frames a second, 25 frames are 2.5 s, halfway through the fade from 1.5 s to 3.5
        // s, hence an alpha of 128.
        scene.written = c.written;
        const QColor p = at(compose(bare, record), 60, 160);
        EXPECT_NEAR(p.alpha(), c.alpha, 3) << c.name;
        EXPECT_EQ(p.red() > 70, c.brown) << c.name;  // green has 20, the browned mix 100
    }
    scene.pieces = {piece};
    scene.written = 36;
    compose(bare, record);
    EXPECT_TRUE(scene.pieces.empty()) << "gone from 3.5 s on";
}

TEST_F(Composing, TheSignatureAtEightyFivePercentInTheBottomLeftCorner) {
    art.o.background = QColor(0, 0, 0);
    art.backdrop = filled(200, 200, QColor(0, 0, 0));
    // White on black makes the red value show the opacity: 255 · 0.85 is about 217. The fixture
    // leaves o.signature false, so the logo alone has to bring it into the frame.
    art.logo = filled(40, 20, Qt::white);
    const QImage frame = compose(filled(200, 200, Qt::transparent), recordOf(Species::latifoglia()));
    // Its corner at 0.045 of the smaller side.
    EXPECT_NEAR(at(frame, 9 + 20, 9 + 10).red(), 217, 2);
    // The corner lies at 0.045 · 200 = 9, so (5, 5) is outside it, and x 54 is past the right edge
    // at 49.
    EXPECT_EQ(at(frame, 5, 5).red(), 0);
    EXPECT_EQ(at(frame, 9 + 45, 9 + 10).red(), 0);
}

TEST_F(Composing, ParkedShotsStayAndFinishedOnesGo) {
    ToolShot parked;
    parked.keys = {{0, {{150, 150}, 0, 1, 1}}};
    ToolShot gone = parked;
    // Gone 0.5 s after its start, 0.2 + 0.3, while 60 frames are 6 s. The parked one has no
    // leaveAt, so no time ends it.
    gone.leaveAt = 0.2;
    gone.exitTime = 0.3;
    scene.shots = {parked, gone};
    scene.written = 60;
    compose(filled(200, 200, Qt::transparent), recordOf(Species::latifoglia()));
    ASSERT_EQ(scene.shots.size(), 1u);
    EXPECT_FALSE(scene.shots[0].leaveAt);
}

TEST(ClockRun, OnlyWhileGrowingAndThreeHoursASecondWhenFast) {
    using State = TimeLapseArt::ClockFace::State;
    struct Case {
        const char* name;
        double rate;
        bool growing;
        double hours;
        State state;
    } cases[] = {
        {"still", 2, false, 10, State::paused},
        {"half the rate", 2, true, 10 + 1.0 / 30, State::playing},
        {"fast above four", 8, true, 10 + 3.0 / 30, State::fast},
    };
    for (const Case& c : cases) {
        TimeLapseArt::ClockFace face{.hours = 10, .rate = c.rate};
        // One frame of 30 a second. Up to rate 4 the clock runs half the rate in hours a second,
        // so 2 adds 1/30; at 8 it is held to three hours, 3/30.
        FrameComposer::advanceClock(face, c.growing, 30);
        EXPECT_NEAR(face.hours, c.hours, 1e-12) << c.name;
        EXPECT_EQ(face.state, c.state) << c.name;
    }
}

}  // namespace
}  // namespace verdany::test
