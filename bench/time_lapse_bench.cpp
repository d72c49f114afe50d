// The time-lapse maker: the encode path alone (frames already drawn, scaled, converted to BT.709 and
// encoded), reading a plant's whole history into a plan, and whole films at 1080 × 1920: the frames
// drawn and composed without encoding, composition alone, and everything into an H.264 video. CPU time is the
// whole process's, since the encoder works on threads of its own; wall time is reported beside it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include <QGuiApplication>
#include <QPainter>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "render/texture_files.h"
#include "store/history_codec.h"
#include "store/history_writer.h"
#include "timelapse/frame_composer.h"
#include "timelapse/framing.h"
#include "timelapse/time_lapse_maker.h"
#include "timelapse/verdany_logo.h"
#include "timelapse/video_frames.h"

namespace verdany::bench {
namespace {

namespace fs = std::filesystem;

// A frame as a film shows a plant: a pale backdrop, a pot, a trunk and some thousands of leaves that
// move a little from frame to frame, so that the encoder sees real detail and real motion.
std::vector<QImage> drawnFrames(int width, int height, int count) {
    std::vector<QImage> frames;
    std::mt19937 random(7);
    struct Leaf {
        double x, y, size, angle;
        QColor colour;
    };
    std::vector<Leaf> leaves;
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 3000; ++i) {
        const double r = std::sqrt(unit(random)) * 0.32 * width, a = unit(random) * 2 * M_PI;
        leaves.push_back({width / 2 + r * std::cos(a), height * 0.45 + r * std::sin(a) * 1.2,
                          8 + 14 * unit(random), unit(random) * 180,
                          QColor::fromHsv(90 + int(40 * unit(random)), 150 + int(80 * unit(random)),
                                          70 + int(110 * unit(random)))});
    }
    for (int n = 0; n < count; ++n) {
        QImage frame(width, height, QImage::Format_RGBA8888_Premultiplied);
        frame.fill(QColor(238, 240, 232));
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(QRectF(width * 0.4, height * 0.78, width * 0.2, height * 0.1), QColor(190, 100, 60));
        p.fillRect(QRectF(width * 0.49, height * 0.5, width * 0.02, height * 0.28), QColor(90, 70, 50));
        for (const Leaf& leaf : leaves) {
            p.save();
            p.translate(leaf.x + 3 * std::sin(n * 0.3 + leaf.y), leaf.y + 2 * std::cos(n * 0.2 + leaf.x));
            p.rotate(leaf.angle + n);
            p.setBrush(leaf.colour);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(-leaf.size, -leaf.size / 2.5, 2 * leaf.size, leaf.size / 1.25));
            p.restore();
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

void encode(benchmark::State& state, VideoOptions::Codec codec) {
    constexpr int kW = 1080, kH = 1920, kFrames = 60;
    static const std::vector<QImage> frames = drawnFrames(kW, kH, 12);
    const fs::path url = fs::temp_directory_path() / "verdany-bench-film.mp4";
    for (auto _ : state) {
        VideoFrames video(url, kW, kH, 30, {.codec = codec});
        for (int n = 0; n < kFrames; ++n) video.add(frames[size_t(n) % frames.size()]);
        video.finish();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    std::error_code ignored;
    fs::remove(url, ignored);
}

// Frames a second of the encode path at 1080 × 1920, 30 fps, high quality: items per second.
void BM_EncodeVerticalH264(benchmark::State& state) {
    encode(state, VideoOptions::Codec::h264);
}
BENCHMARK(BM_EncodeVerticalH264)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_EncodeVerticalHEVC(benchmark::State& state) {
    encode(state, VideoOptions::Codec::hevc);
}
BENCHMARK(BM_EncodeVerticalHEVC)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_EncodeVerticalProRes(benchmark::State& state) {
    encode(state, VideoOptions::Codec::prores);
}
BENCHMARK(BM_EncodeVerticalProRes)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A broadleaf's history of `days` days, a record a day, as the application writes it. Made once in
// the build tree and kept, since writing a long history takes long.
fs::path historyOf(int days) {
    const fs::path folder = fs::path(VERDANY_BENCH_DATA) / ("latifoglia-" + std::to_string(days));
    if (fs::exists(folder / "fatto")) return folder;
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "pianta.json")
        << R"({"id":"bench00000","number":1,"species":"latifoglia","cycle":0})";
    HistoryWriter writer(folder);
    GrowthModel m(Species::latifoglia(), {600, 40}, 2024, 1);
    m.care.automatic = true;
    LightField light({1200, 900}, 8);
    std::fprintf(stderr, "writing the history of %d days into %s\n", days, folder.c_str());
    writer.append(HistoryKind::start, m, "grande", std::nullopt, 7e8);
    for (int d = 1; d <= days; ++d) {
        m.step(light);
        writer.append(HistoryKind::cycle, m, "grande", std::nullopt, 7e8 + d);
    }
    std::ofstream(folder / "fatto") << "";
    return folder;
}

void plan(benchmark::State& state, int days) {
    const fs::path folder = historyOf(days);
    const TimeLapseMaker maker(*TimeLapsePlant::read(folder));
    int64_t records = 0;
    for (auto _ : state) {
        const TimeLapsePlan plan = maker.prepare({}, {}, {});
        records = std::ssize(plan.files);
        benchmark::DoNotOptimize(plan.box);
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["records"] = double(records);
}

// Reading the history of a plant grown 60 days into a plan; items are records.
void BM_PlanOf60Days(benchmark::State& state) {
    plan(state, 60);
}
BENCHMARK(BM_PlanOf60Days)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The same for a plant grown 300 days, as long as the films people make most.
void BM_PlanOf300Days(benchmark::State& state) {
    plan(state, 300);
}
BENCHMARK(BM_PlanOf300Days)->Unit(benchmark::kSecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1);

// The same for a plant grown 1000 days (some 29,000 internodes at the end).
void BM_PlanOf1000Days(benchmark::State& state) {
    plan(state, 1000);
}
BENCHMARK(BM_PlanOf1000Days)->Unit(benchmark::kSecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1);

// Text and the signature need the application's font database; the GPU renderers need the textures.
void filmReady() {
    static QGuiApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_timelapse";
        static char* argv[] = {name, nullptr};
        setTextureDir(VERDANY_TEXTURE_DIR);
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

// A sink that only counts, so that a film's drawing and composition are measured alone.
class CountingSink final : public FrameSink {
public:
    void add(const QImage& frame) override { benchmark::DoNotOptimize(frame.constBits()); }
    void finish() override {}
    void cancel() noexcept override {}
};

// A second and a half of film of the 60-day broadleaf at 30 fps with clock, icons and signature; `flat` draws
// the solid species flat.
TimeLapseOptions filmOptions(bool flat) {
    TimeLapseOptions options{.targetSeconds = 1.5,
                             .holdEndSeconds = 0,
                             .clock = true,
                             .background = QColor(238, 240, 232),
                             .flat2D = flat};
    QImage icon(128, 128, QImage::Format_RGBA8888_Premultiplied);
    icon.fill(QColor(120, 160, 220));
    options.icons = {{icon, "Documenti"}, {icon, "Foto"}, {icon, "Progetti"}};
    options.iconNames = true;
    return options;
}

void film(benchmark::State& state, bool flat, bool encoded) {
    filmReady();
    const fs::path folder = historyOf(60);
    const TimeLapseMaker maker(*TimeLapsePlant::read(folder));
    const TimeLapseOptions options = filmOptions(flat);
    const TimeLapsePlan plan = maker.prepare(options, {}, {});
    const fs::path url = fs::temp_directory_path() / "verdany-bench-whole-film.mp4";
    int64_t frames = 0;
    for (auto _ : state) {
        CountingSink counting;
        std::optional<VideoFrames> video;
        if (encoded) video.emplace(url, 1080, 1920, 30, VideoOptions{});
        FrameSink* sink = encoded ? static_cast<FrameSink*>(&*video) : &counting;
        frames = maker.run(options, plan, std::span<FrameSink* const>(&sink, 1), {}, {});
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.counters["frames"] = double(frames);
    std::error_code ignored;
    fs::remove(url, ignored);
}

// Frames a second of a whole film drawn (software GL) and composed, not encoded: items per second.
void BM_FilmFrames3D(benchmark::State& state) {
    film(state, false, false);
}
BENCHMARK(BM_FilmFrames3D)->Unit(benchmark::kSecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1);

void BM_FilmFramesFlat(benchmark::State& state) {
    film(state, true, false);
}
BENCHMARK(BM_FilmFramesFlat)->Unit(benchmark::kSecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1);

// The same film drawn, composed and encoded into H.264.
void BM_FilmToH264(benchmark::State& state) {
    film(state, false, true);
}
BENCHMARK(BM_FilmToH264)->Unit(benchmark::kSecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1);

// Composition alone of a 1080 × 1920 frame: backdrop, pot, plant, icons, signature and clock.
void BM_ComposeFrame(benchmark::State& state) {
    filmReady();
    const TimeLapseOptions options = filmOptions(false);
    const fs::path folder = historyOf(60);
    const TimeLapseMaker maker(*TimeLapsePlant::read(folder));
    const TimeLapsePlan plan = maker.prepare(options, {}, {});
    const Framing framed = framing(options, plan);
    TimeLapseArt art{.o = options,
                     .seed = 1,
                     .W = 1080,
                     .H = 1920,
                     .shift = framed.shift,
                     .backdrop = drawnFrames(1080, 1920, 1)[0],
                     .logo = VerdanyLogo::image(184, false)};
    ToolSprites sprites(40);
    const FrameComposer composer(art, framed, sprites);
    const QImage plant = drawnFrames(int(std::round(framed.view.width * framed.scale)),
                                     int(std::round(framed.view.height * framed.scale)), 1)[0];
    FilmScene scene;
    scene.growing = true;
    for (auto _ : state) {
        QImage frame = composer.compose(plant, *plan.last, PotKind::standard(), scene);
        benchmark::DoNotOptimize(frame.constBits());
        ++scene.written;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComposeFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
}  // namespace verdany::bench
