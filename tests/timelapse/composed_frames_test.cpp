/*
 * Checks that ComposedFrames gives its sinks the same frames, in the same order, as composing them
 * one by one on the test's own thread. The fixture holds a scene that moves from frame to frame,
 * and inline_ turns it into the expected frames. A test steps through a local copy of that scene
 * with composer.advance, queues it with a future picture of the plant, and calls finish before it
 * compares what the sinks kept. The failure cases let a sink or a picture throw, then count the
 * frames that got through before the error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <stdexcept>

#include "core/growth_model.h"
#include "core/species.h"
#include "timelapse/composed_frames.h"

namespace verdany::test {
namespace {

// A sink that keeps its frames and throws on the frame numbered `failAt` (from 0).
class KeepingSink final : public FrameSink {
public:
    explicit KeepingSink(int failAt = -1) : failAt_(failAt) {}
    void add(const QImage& frame) override {
        // The number of frames kept so far is the number of the incoming one, so failAt 2 keeps
        // frames 0 and 1 and throws on the third. The default of -1 matches no size.
        if (std::ssize(frames) == failAt_) throw std::runtime_error("disco pieno");
        frames.push_back(frame);
    }
    void finish() override {}
    void cancel() noexcept override {}

    std::vector<QImage> frames;

private:
    int failAt_;
};

// Frames of 120 × 120 pixels with the clock running and a piece falling, so that each differs from
// the one before.
class ComposingBehind : public ::testing::Test {
protected:
    void SetUp() override {
        scene.growing = true;
        scene.face.rate = 2;
        FallingPiece piece{.image = QImage(12, 12, QImage::Format_RGBA8888_Premultiplied),
                           .box = {40, 80, 12, 12}};
        piece.image.fill(QColor(20, 160, 40));
        // Thirty positions outlast the longest film here, ten steps, so the piece is still moving
        // in the last frame. It falls 2 a step, from 90 to 32.
        for (int k = 0; k < 30; ++k) {
            piece.track.positions.push_back({46, 90 - 2.0 * k});
            piece.track.angles.push_back(0.1 * k);
        }
        // The list takes a copy, so the track has to be filled before this.
        scene.pieces = {piece};
        // A QImage made from a size alone has undefined pixels; without the fill the comparisons
        // of whole frames would mean nothing.
        plant.fill(Qt::transparent);
    }
    // The frames of `n` steps composed at once, as `FrameComposer::compose` makes them; step `still`
    // and those after it repeat the frame before them.
    std::vector<QImage> inline_(int n, int still) {
        // Work on a copy, so that the fixture's scene still stands at its start when the test runs
        // the same steps through ComposedFrames.
        FilmScene s = scene;
        std::vector<QImage> out;
        // `still` has to be at least 1, because out.back() needs a frame to repeat. With n 8 and
        // still 6, frames 6 and 7 are copies of frame 5, while s.written counts on.
        for (int i = 0; i < n; ++i, ++s.written)
            out.push_back(i >= still ? out.back() : composer.compose(plant, *record, pot, s));
        return out;
    }

    TimeLapseArt art{.o = {.fps = 10, .signature = false, .clock = true}, .W = 120, .H = 120};
    Framing framing{.view = {0, 0, 120, 120}, .scale = 1};
    ToolSprites sprites{20};
    // Built from art, framing and sprites, so it has to be declared after them: members are
    // initialised in the order of their declaration.
    const FrameComposer composer{art, framing, sprites};
    FilmScene scene;
    const PotKind pot = PotKind::standard();
    QImage plant{120, 120, QImage::Format_RGBA8888_Premultiplied};
    std::shared_ptr<const HistoryRecord> record = std::make_shared<const HistoryRecord>(
        HistoryRecord{.pot = "medio", .model = GrowthModel(Species::latifoglia(), {60, 30}, 1, 1)});
};

TEST_F(ComposingBehind, EverySinkGetsTheFramesOfInlineComposingInOrder) {
    const std::vector<QImage> expected = inline_(8, 6);
    // If the scene stood still, frames in the wrong order would compare equal and the test would
    // prove nothing.
    ASSERT_NE(expected[1], expected[2]);
    KeepingSink first, second;
    FrameSink* sinks[] = {&first, &second};
    {
        ComposedFrames composed(composer, sinks, 2);
        FilmScene s = scene;
        for (int i = 0; i < 8; ++i, ++s.written) {
            if (i >= 6) {
                composed.repeat();
                continue;
            }
            // The scene has to move on before the step is queued. The result equals that of
            // inline_ only if advance changes the scene as compose does there.
            composer.advance(s);
            composed.add({.plant = readyPicture(plant), .record = record, .pot = pot, .scene = s});
        }
        composed.finish();
    }
    EXPECT_EQ(first.frames, expected);
    EXPECT_EQ(second.frames, expected);
}

TEST_F(ComposingBehind, ASinksErrorReachesTheFilmAndStopsTheFramesAfterIt) {
    KeepingSink first, failing(2), last;
    FrameSink* sinks[] = {&first, &failing, &last};
    ComposedFrames composed(composer, sinks, 1);
    // The sink's error may come out of a later add or out of finish, depending on how far the
    // composing has got; one lambda around both accepts either.
    const auto film = [&] {
        FilmScene s = scene;
        for (int i = 0; i < 10; ++i, ++s.written) {
            composer.advance(s);
            composed.add({.plant = readyPicture(plant), .record = record, .pot = pot, .scene = s});
        }
        composed.finish();
    };
    EXPECT_THROW(film(), std::runtime_error);
    // Sinks are served in array order, frame by frame. Frame 2 reaches `first`, then `failing`
    // throws, so `last` misses it: 3, 2 and 2 frames.
    EXPECT_EQ(first.frames.size(), 3u);
    EXPECT_EQ(failing.frames.size(), 2u);
    EXPECT_EQ(last.frames.size(), 2u);
    EXPECT_THROW(composed.finish(), std::runtime_error) << "the error stays";
}

// Pictures still being drawn when their frames are queued are waited for in frame order, however late
// they come; one that could not be drawn makes no frame, and one whose drawing failed stops the film
// with that error.
TEST_F(ComposingBehind, FramesWaitForTheirPicturesInOrder) {
    const std::vector<QImage> expected = inline_(5, 5);
    std::promise<std::optional<QImage>> late[5];
    KeepingSink sink;
    FrameSink* sinks[] = {&sink};
    {
        ComposedFrames composed(composer, sinks, 6);
        FilmScene s = scene;
        // The pictures are set only after this loop, so no add may wait for one, or the test would
        // hang here.
        for (int i = 0; i < 5; ++i, ++s.written) {
            composer.advance(s);
            composed.add({.plant = late[i].get_future().share(), .record = record, .pot = pot, .scene = s});
        }
        // Set from the last to the first: the picture of frame 4 is ready while frame 0 still
        // waits for its own.
        for (int i = 4; i >= 0; --i) late[i].set_value(plant);
        composed.finish();
    }
    EXPECT_EQ(sink.frames, expected);

    struct Case {
        const char* name;
        // Settles the promise of the middle one of three frames. "not drawn" loses just that frame
        // and keeps 0 and 2; "failed" ends the film there and keeps frame 0.
        std::function<void(std::promise<std::optional<QImage>>&)> second;
        size_t frames;
        bool throws;
    };
    const Case cases[] = {
        {"not drawn", [](auto& p) { p.set_value(std::nullopt); }, 2, false},
        {"failed", [](auto& p) { p.set_exception(std::make_exception_ptr(std::runtime_error("gpu"))); }, 1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeepingSink kept;
        FrameSink* keptSinks[] = {&kept};
        ComposedFrames composed(composer, keptSinks, 4);
        FilmScene s = scene;
        for (int i = 0; i < 3; ++i, ++s.written) {
            // The promise dies at the end of each step, but its shared state lives on in the
            // queued future. It has to be settled before that, or the future would report a broken
            // promise instead.
            std::promise<std::optional<QImage>> drawn;
            if (i == 1)
                c.second(drawn);
            else
                drawn.set_value(plant);
            composer.advance(s);
            composed.add({.plant = drawn.get_future().share(), .record = record, .pot = pot, .scene = s});
        }
        if (c.throws)
            EXPECT_THROW(composed.finish(), std::runtime_error);
        else
            composed.finish();
        EXPECT_EQ(kept.frames.size(), c.frames);
    }
}

}  // namespace
}  // namespace verdany::test
