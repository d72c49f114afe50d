/*
 * Runs the film maker over a small recorded history and checks the frames, events, log line and
 * progress that come out. The FilmedPlant fixture grows and cuts a plant while saving its states;
 * a test then calls prepare for a plan, may alter that plan, and passes it to run with an array of
 * sinks. Recording sinks note the order of finish and cancel, digest sinks compare films pixel by
 * pixel, and a real video sink is probed on disk. The fixture is rebuilt for each test, so states
 * added in one don't reach another.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include <QCryptographicHash>

#include "base/log.h"
#include "history_fixture.h"
#include "media_probe.h"
#include "render/texture_files.h"
#include "timelapse/frame_times.h"
#include "timelapse/time_lapse_error.h"
#include "timelapse/time_lapse_maker.h"
#include "timelapse/time_lapse_preview.h"
#include "timelapse/video_frames.h"

namespace verdany::test {
namespace {

namespace fs = std::filesystem;

// A sink that writes down what it is told.
class RecordingSink final : public FrameSink {
public:
    // The hook runs inside finish, which lets a test look at the disk at that moment or throw to
    // play a sink that fails at the end.
    explicit RecordingSink(std::function<void()> onFinish = {}) : onFinish_(std::move(onFinish)) {}
    void add(const QImage& frame) override {
        ++frames;
        size = frame.size();
    }
    void finish() override {
        // Noted before the hook runs, so a hook that throws still leaves "finish" in the list.
        events.push_back("finish");
        if (onFinish_) onFinish_();
    }
    void cancel() noexcept override { events.push_back("cancel"); }

    int frames = 0;
    QSize size;
    std::vector<std::string> events;

private:
    std::function<void()> onFinish_;
};

// A sink that keeps a digest of every frame's pixels; `count` may be read on any thread.
class DigestSink final : public FrameSink {
public:
    void add(const QImage& frame) override {
        // A digest takes 32 bytes, where a 1080×1080 frame at four bytes a pixel takes about 4.7
        // MB, so whole films can be kept and compared.
        digests.push_back(QCryptographicHash::hash(QByteArrayView(frame.constBits(), frame.sizeInBytes()),
                                                   QCryptographicHash::Sha256));
        // Raised after the digest is stored: whoever reads a count of 3 knows that at least three
        // digests are in the list.
        ++count;
    }
    void finish() override {}
    void cancel() noexcept override { cancelled = true; }

    std::vector<QByteArray> digests;
    std::atomic<int64_t> count = 0;
    bool cancelled = false;
};

// A broadleaf's first days as the application records them: a start, a day at a time, a cut with the
// shears and two more days.
class FilmedPlant : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before anything is drawn, since the solid pictures of the plant take their textures
        // from this folder.
        setTextureDir(VERDANY_TEXTURE_DIR);
        p.grow(10);
        folder.append(p.model, HistoryKind::start);
        for (int d = 0; d < 3; ++d) {
            p.grow(1);
            folder.append(p.model, HistoryKind::cycle);
        }
        folder.append(p.model, HistoryKind::beforeCut);
        // Goes back from the newest node and stops at the first cut that reports more than 0,
        // passing over protected nodes and those whose subtree has fewer than two nodes. The index
        // is signed because the loop ends by reaching -1.
        for (int64_t i = std::ssize(p.model.nodes) - 1; i >= 0; --i) {
            if (p.model.isProtected(i) || p.model.subtree(i).size() < 2) continue;
            if (p.model.cut(i, 0.5) > 0) break;
        }
        // The states before and after the cut are saved with no growth between them, so the two
        // differ by the cut alone. That pair is what the plan counts as one cut with one pause.
        folder.append(p.model, HistoryKind::afterCut, "medio", CutTool::shears);
        for (int d = 0; d < 2; ++d) {
            p.grow(1);
            folder.append(p.model, HistoryKind::cycle);
        }
    }

    GrowingPlant p;
    PlantFolder folder;
    // Five frames a second keep the film short.
    const TimeLapseOptions options{
        .format = TimeLapseOptions::Format::square, .fps = 5, .background = QColor(235, 240, 230)};
};

TEST_F(FilmedPlant, AFilmOfItsHistoryWithMusic) {
    const TimeLapseMaker maker(folder.plant());
    const TimeLapsePlan plan = maker.prepare(options, {}, {});
    // One start, three days, the two states around the cut and two more days: 1 + 3 + 2 + 2 = 8.
    EXPECT_EQ(plan.files.size(), 8u);
    EXPECT_EQ(plan.cuts, 1);
    ASSERT_EQ(plan.pauses.size(), 1u);

    const fs::path url = folder.temp() / "film.mp4";
    VideoFrames video(url, 270, 270, int(options.fps), {.music = fs::path(VERDANY_MUSIC_DIR) / "Serra.m4a"});
    // Sinks finish in the order of the array, so by the time this hook runs the video must already
    // stand at its final path.
    RecordingSink after([&] { EXPECT_TRUE(fs::exists(url)) << "the video finishes first"; });
    FrameSink* sinks[] = {&video, &after};
    std::vector<std::pair<int64_t, int64_t>> progress;
    const int64_t frames = maker.run(
        options, plan, sinks, [&](int64_t done, int64_t total) { progress.emplace_back(done, total); }, {});

    // The film is as long as its timing said beforehand.
    const FrameTimes times = frameTimes(options, plan);
    // Both sides are worked out from the same options and plan; a difference would mean that the
    // drawing loop and the timing no longer agree.
    EXPECT_EQ(frames, times.total);
    EXPECT_EQ(after.frames, frames);
    // Sinks receive the full 1080×1080 of the square format; the video sink brings it down to its
    // own 270×270.
    EXPECT_EQ(after.size, QSize(1080, 1080));
    EXPECT_EQ(after.events, (std::vector<std::string>{"finish"}));
    ASSERT_FALSE(progress.empty());
    // The last report must have both numbers equal, or a progress bar would stop short of its end.
    EXPECT_EQ(progress.back(), (std::pair{frames, frames}));
    EXPECT_FALSE(video.musicError());

    const nlohmann::json probed = streams(url);
    const nlohmann::json v = stream(probed, "video");
    EXPECT_EQ(v.value("codec_name", ""), "h264");
    EXPECT_EQ(v.value("nb_read_frames", ""), std::to_string(frames));
    EXPECT_EQ(v.value("width", 0), 270);
    const nlohmann::json a = stream(probed, "audio");
    EXPECT_EQ(a.value("codec_name", ""), "aac");
    EXPECT_EQ(a.value("channels", 0), 2);
    // The tolerance of 0.2 s is one frame at 5 fps, which leaves room for the sound track ending
    // slightly off the last picture.
    EXPECT_NEAR(std::stod(probed["format"].value("duration", "0")), double(frames) / 5, 0.2);
}

TEST_F(FilmedPlant, ALaterSinkFailingKeepsTheFinishedVideo) {
    const TimeLapseMaker maker(folder.plant());
    TimeLapsePlan plan = maker.prepare(options, {}, {});
    // Two states give a short film, which is enough because the failure comes at the finish, after
    // the last frame.
    plan.files.resize(2);
    const fs::path url = folder.temp() / "film.mp4";
    VideoFrames video(url, 96, 96, int(options.fps), {});
    RecordingSink failing([] { throw TimeLapseError::write("disco pieno"); });
    FrameSink* sinks[] = {&video, &failing};
    EXPECT_THROW(maker.run(options, plan, sinks, {}, {}), TimeLapseError);
    // The sink whose finish threw is still told to cancel, so it can clear away what it had begun.
    EXPECT_EQ(failing.events, (std::vector<std::string>{"finish", "cancel"}));
    // The video finished before its neighbour failed, and its file holds as many frames as it was
    // given.
    EXPECT_EQ(stream(streams(url), "video").value("nb_read_frames", ""), std::to_string(video.count()));
}

TEST_F(FilmedPlant, CancellingWhileReadingCancelsEverySink) {
    const TimeLapseMaker maker(folder.plant());
    const fs::path url = folder.temp() / "film.mp4";
    // An older film stands at the target path, to show that a cancelled run leaves it as it was.
    std::ofstream(url) << "yesterday";
    VideoFrames video(url, 96, 96, int(options.fps), {});
    RecordingSink other;
    FrameSink* sinks[] = {&video, &other};
    try {
        // With no plan given, run has to read the history itself. The callback says yes from the
        // first time it is asked, so the run ends before a frame reaches a sink.
        maker.run(options, std::nullopt, sinks, {}, [] { return true; });
        ADD_FAILURE() << "not cancelled";
    } catch (const TimeLapseError& error) {
        EXPECT_EQ(error.kind(), TimeLapseError::Kind::cancelled);
    }
    EXPECT_EQ(other.events, (std::vector<std::string>{"cancel"}));
    EXPECT_EQ(other.frames, 0);
    std::stringstream text;
    text << std::ifstream(url).rdbuf();
    EXPECT_EQ(text.str(), "yesterday");
}

TEST_F(FilmedPlant, EveryDecorationAndWateringKeepTheFilmsLength) {
    // A watering between two days: its shot comes while time runs on and adds no frame.
    p.grow(1);
    // The event carries the current cycle, which ties the watering to the day saved on the next
    // line.
    p.model.events.push_back({.cycle = p.model.cycle, .kind = EventKind::water()});
    folder.append(p.model, HistoryKind::cycle);
    TimeLapseOptions decorated = options;
    decorated.clock = true;
    decorated.iconNames = true;
    QImage icon(32, 32, QImage::Format_RGBA8888_Premultiplied);
    icon.fill(Qt::blue);
    decorated.icons = {{icon, "Documenti"}};
    const TimeLapseMaker maker(folder.plant());
    const TimeLapsePlan plan = maker.prepare(decorated, {}, {});
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    RecordingSink sink;
    FrameSink* sinks[] = {&sink};
    const int64_t frames = maker.run(decorated, plan, sinks, {}, {});
    // The log sink holds a reference to the local lines, so it is taken out before they go out of
    // scope.
    setLogSink({});
    EXPECT_EQ(frames, frameTimes(decorated, plan).total);
    EXPECT_EQ(sink.frames, frames);
    ASSERT_EQ(lines.size(), 1u);
    // Looking backwards from position 0 finds the text only at the very start, so this is a prefix
    // check. What follows "3D: " is left out of the comparison. The 9 states are the fixture's
    // eight plus the watering day.
    EXPECT_EQ(lines[0].rfind(
                  "time-lapse di Latifoglia del Nord 3: 9 stati, 1 tagli, " + std::to_string(frames) +
                      " fotogrammi 1080×1080 a 5 fps; attrezzi a tempo fermo: 1 di 1 (durata 100 %); 3D: ",
                  0),
              0u)
        << lines[0];
}

// States read and built ahead on a thread of their own make the very frames of states made one by one
// on the drawing thread, through the cut and its falling pieces, flat and solid; a film cancelled while
// states wait ahead stops as soon as it is asked to.
TEST_F(FilmedPlant, StatesMadeAheadMakeTheSameFilm) {
    struct Case {
        const char* name;
        bool flat;
    };
    for (const Case& c : {Case{"solid", false}, Case{"flat", true}}) {
        SCOPED_TRACE(c.name);
        TimeLapseOptions o = options;
        o.flat2D = c.flat;
        // Makes one whole film with its own maker and sink and returns the digests. INT64_MAX as
        // the limit means that the film is never cancelled, and the digests gathered so far are
        // returned even when it is.
        const auto film = [&](size_t ahead, int64_t cancelAfter) {
            const TimeLapseMaker maker(folder.plant(), {.statesAhead = ahead});
            const TimeLapsePlan plan = maker.prepare(o, {}, {});
            DigestSink sink;
            FrameSink* sinks[] = {&sink};
            try {
                // The callback may be asked on another thread than the one filling the sink, which
                // is why it reads the atomic count and not the size of the list.
                maker.run(o, plan, sinks, {}, [&] { return sink.count >= cancelAfter; });
            } catch (const TimeLapseError& error) {
                EXPECT_EQ(error.kind(), TimeLapseError::Kind::cancelled);
                EXPECT_TRUE(sink.cancelled);
            }
            return sink.digests;
        };
        const std::vector<QByteArray> inline_ = film(0, INT64_MAX);
        // The full film must be well over three frames long, or the cancelled one below could
        // reach the end before it stopped.
        ASSERT_GT(inline_.size(), 10u);
        EXPECT_EQ(film(2, INT64_MAX), inline_);
        // Frames already queued for the sink may still reach it.
        const std::vector<QByteArray> cancelled = film(2, 3);
        // Cancelling starts at a count of 3, so at least three frames are there; the rest of the
        // check is that they are the first frames of the full film, with none skipped or swapped.
        ASSERT_GE(cancelled.size(), 3u);
        ASSERT_LT(cancelled.size(), inline_.size());
        EXPECT_TRUE(std::equal(cancelled.begin(), cancelled.end(), inline_.begin()));
    }
}

// Plant pictures drawn on several threads at once reach the sink as the very frames drawn one by one on
// the film's thread, in order: through the cut pause and its falling pieces, an orbit drawn
// anew every frame and the end hold; a film cancelled while pictures are being drawn stops with the
// frames it wrote being the first ones.
TEST_F(FilmedPlant, PicturesDrawnAtOnceMakeTheSameFilm) {
    struct Case {
        const char* name;
        bool flat;
        bool orbit;
    };
    for (const Case& c :
         {Case{"solid", false, false}, Case{"flat", true, false}, Case{"orbit", false, true}}) {
        SCOPED_TRACE(c.name);
        TimeLapseOptions o = options;
        o.flat2D = c.flat;
        o.holdEndSeconds = 1;
        // An orbit turns the view from frame to frame, so a picture can't be used again and each
        // has its own place in the order.
        if (c.orbit) o.side = TimeLapseOptions::Side::orbit();
        const auto film = [&](size_t pictures, int64_t cancelAfter) {
            const TimeLapseMaker maker(folder.plant(), {.picturesAtOnce = pictures});
            const TimeLapsePlan plan = maker.prepare(o, {}, {});
            DigestSink sink;
            FrameSink* sinks[] = {&sink};
            try {
                // The returned count is compared only when the film runs to its end, because a
                // cancelled run throws and never returns one.
                const int64_t frames =
                    maker.run(o, plan, sinks, {}, [&] { return sink.count >= cancelAfter; });
                EXPECT_EQ(frames, std::ssize(sink.digests));
            } catch (const TimeLapseError& error) {
                EXPECT_EQ(error.kind(), TimeLapseError::Kind::cancelled);
                EXPECT_TRUE(sink.cancelled);
            }
            return sink.digests;
        };
        const std::vector<QByteArray> alone = film(0, INT64_MAX);
        ASSERT_GT(alone.size(), 10u);
        // Pictures drawn at once may be ready in another order than they were begun; equal lists
        // show that they were put back in order before reaching the sink.
        EXPECT_EQ(film(3, INT64_MAX), alone);
        const std::vector<QByteArray> cancelled = film(3, 3);
        ASSERT_GE(cancelled.size(), 3u);
        ASSERT_LT(cancelled.size(), alone.size());
        EXPECT_TRUE(std::equal(cancelled.begin(), cancelled.end(), alone.begin()));
    }
}

TEST_F(FilmedPlant, AnEmptyPlanWritesNothingAndSaysSo) {
    const TimeLapseMaker maker(folder.plant());
    TimeLapsePlan plan = maker.prepare(options, {}, {});
    // Only the files are removed. The plan still says one cut, which is why the log line below
    // reads 0 states and 1 cut.
    plan.files.clear();
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    RecordingSink sink;
    FrameSink* sinks[] = {&sink};
    std::vector<std::pair<int64_t, int64_t>> progress;
    const int64_t frames = maker.run(
        options, plan, sinks, [&](int64_t done, int64_t total) { progress.emplace_back(done, total); }, {});
    setLogSink({});
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(sink.frames, 0);
    // One report of 0 out of 0 is still made, so whoever shows the progress hears that the run is
    // over.
    EXPECT_EQ(progress, (std::vector<std::pair<int64_t, int64_t>>{{0, 0}}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(": 0 stati, 1 tagli, 0 fotogrammi"), std::string::npos) << lines[0];
}

TEST_F(FilmedPlant, PreviewsAtTheirSizesAndACancelledPreviewStaysCancelled) {
    TimeLapsePreview preview(folder.plant());
    using Format = TimeLapseOptions::Format;
    for (const auto& [format, size] :
         {std::pair{Format::vertical, QSize(270, 480)}, std::pair{Format::horizontal, QSize(480, 270)},
          std::pair{Format::square, QSize(270, 270)}}) {
        TimeLapseOptions o = options;
        o.format = format;
        o.clock = true;
        // The scale applies to the film's full size: a vertical film of 1080×1920 at 0.25 gives
        // 270×480.
        EXPECT_EQ(preview.image(o, 0.25).size(), size);
    }
    // The backdrop's colour shows at the top left corner, away from the plant.
    TimeLapseOptions flat = options;
    flat.flat2D = true;
    EXPECT_EQ(preview.image(flat, 0.25).pixelColor(2, 2), QColor(235, 240, 230));
    preview.adopt(preview.makePlan({}));
    // A scale of 0.001 would leave about one pixel of 1080, so the size is held at a minimum of
    // 16×16.
    EXPECT_EQ(preview.image(options, 0.001).size(), QSize(16, 16));
    preview.cancel();
    // The second attempt shows that the cancelled state stays after the first exception and isn't
    // used up by it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            preview.makePlan({});
            ADD_FAILURE() << "not cancelled";
        } catch (const TimeLapseError& error) {
            EXPECT_EQ(error.kind(), TimeLapseError::Kind::cancelled);
        }
    }
}

}  // namespace
}  // namespace verdany::test
