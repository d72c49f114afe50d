// The time-lapse panel's costs: one preview frame of a broadleaf grown 300 days at the size the panel
// shows it (the processor time of every thread, as the software rasterizer draws on several, and of the
// drawing thread alone), the main thread's time per refresh while the size slider is dragged, with the
// longest single refresh, and the whole default film of that plant as "Crea…" makes it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <time.h>

#include <QApplication>
#include <QElapsedTimer>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "render/texture_files.h"
#include "store/history_writer.h"
#include "timelapse-panel/film_files.h"
#include "timelapse-panel/film_job.h"
#include "timelapse-panel/options_column.h"
#include "timelapse-panel/preview_frame.h"
#include "timelapse-panel/time_lapse_mapping.h"
#include "timelapse-panel/time_lapse_panel.h"
#include "timelapse/time_lapse_preview.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

// A broadleaf's history of 300 days, a record a day, kept in the build tree as the films' benchmarks keep
// theirs.
fs::path history300() {
    const fs::path folder = fs::path(VERDANY_BENCH_DATA) / "panel-latifoglia-300";
    if (fs::exists(folder / "fatto")) return folder;
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "pianta.json")
        << R"({"id":"bench00001","number":1,"species":"latifoglia","cycle":600,"days":600})";
    HistoryWriter writer(folder);
    GrowthModel m(Species::latifoglia(), {600, 40}, 2024, 1);
    m.care.automatic = true;
    LightField light({1200, 900}, 8);
    std::fprintf(stderr, "writing the history of 300 days into %s\n", folder.c_str());
    writer.append(HistoryKind::start, m, "grande", std::nullopt, 7e8);
    for (int d = 1; d <= 300; ++d) {
        m.step(light);
        writer.append(HistoryKind::cycle, m, "grande", std::nullopt, 7e8 + d);
    }
    std::ofstream(folder / "fatto") << "";
    return folder;
}

// The frame a panel asks for while the plant is dragged: the film's options of the default choice on a
// colour, at the pixels of the 3D panel's preview (388 × 628 points at 2 pixels a point), the zoom
// moving a little at each frame so that no frame is the one before.
// The change between frames: 0 none, 1 the zoom, 2 the place. The preview's caches keep what does not
// change, so the costs differ.
void previewFrame(benchmark::State& state) {
    setTextureDir(VERDANY_TEXTURE_DIR);
    const fs::path folder = history300();
    TimeLapsePreview preview(*TimeLapsePlant::read(folder));
    preview.adopt(preview.makePlan({}));
    TimeLapseChoice choice;
    TimeLapseOptions options = time_lapse_mapping::options(choice, {}, {.solid = true});
    options.clock = true;
    const double scale = previewScale(2, {388, 628}, options.format);
    benchmark::DoNotOptimize(preview.image(options, scale));
    int64_t n = 0;
    for (auto _ : state) {
        const double step = 0.001 * double(n++ % 50);
        if (state.range(0) == 1) options.zoom = 1 + step;
        if (state.range(0) == 2) options.offset = {step, 0};
        benchmark::DoNotOptimize(preview.image(options, scale));
    }
    state.counters["scale"] = scale;
}
BENCHMARK(previewFrame)
    ->Name("BM_PreviewFrame300Days/all_threads")
    ->ArgName("change")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(previewFrame)
    ->Name("BM_PreviewFrame300Days/drawing_thread")
    ->ArgName("change")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

// The size slider dragged across its range on an open panel: every step refreshes the column, saves the
// choice and asks for a frame, and the frames that come back are shown. Timed on the main thread alone;
// "longest_ms" is the longest single step in wall time, which must stay below a display frame, and
// "longest_cpu_ms" the same in the main thread's processor time, which a loaded machine does not swell.
void refreshDuringDrag(benchmark::State& state) {
    setTextureDir(VERDANY_TEXTURE_DIR);
    const fs::path folder = history300();
    TimeLapseChoice stored;
    TimeLapsePanel panel({.loadChoice = [&] { return stored; },
                          .saveChoice = [&](const TimeLapseChoice& c) { stored = c; },
                          .screenSize =
                              [] {
                                  return std::optional<Size>(Size{1920, 1080});
                              },
                          .desktopPicture =
                              [] {
                                  return DesktopPicture{std::nullopt, "banco di prova"};
                              }});
    panel.open(*TimeLapsePlant::read(folder), "Latifoglia 1");
    QElapsedTimer wait;
    wait.start();
    while (!panel.plan() && wait.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    OptionsColumn& column = *panel.column();
    const auto threadMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    int64_t n = 0;
    double longest = 0, longestCpu = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = threadMs();
        column.zoomSlider()->setValue(400 + int(n++ * 37 % 1100));
        QCoreApplication::processEvents();
        longestCpu = std::max(longestCpu, threadMs() - cpu);
        longest = std::max(
            longest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["longest_ms"] = longest;
    state.counters["longest_cpu_ms"] = longestCpu;
    state.counters["frames_drawn"] = double(panel.framesDrawn());
    state.counters["requests"] = double(panel.latestToken());
}
BENCHMARK(refreshDuringDrag)
    ->Name("BM_RefreshDuringSliderDrag")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(400);

// The default choice's film of the 300-day broadleaf, from the plan the panel has read to the finished
// H.264 file, as the film thread makes it: wall time and the processor time of every thread, with the
// frames a second.
void wholeDefaultFilm(benchmark::State& state) {
    setTextureDir(VERDANY_TEXTURE_DIR);
    const fs::path folder = history300();
    TimeLapsePreview preview(*TimeLapsePlant::read(folder));
    preview.adopt(preview.makePlan({}));
    const TimeLapseChoice choice;
    const TimeLapseOptions options = time_lapse_mapping::options(choice, {}, {.solid = true});
    const fs::path url = fs::temp_directory_path() / "verdany-bench-default-film.mp4";
    const FilmWork work{url, options, film_files::videoOptions(options, choice.music, VERDANY_TEXTURE_DIR),
                        preview.maker(), preview.plan()};
    int64_t frames = 0;
    for (auto _ : state) {
        const film_status::Result result = makeFilm(
            work, [&](int64_t done, int64_t) { frames = done; }, [] { return false; });
        if (result.failure) state.SkipWithError("the film failed");
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.counters["frames"] = double(frames);
    state.counters["seconds"] = double(choice.seconds);
    std::error_code ignored;
    fs::remove(url, ignored);
}
BENCHMARK(wholeDefaultFilm)
    ->Name("BM_WholeDefaultFilm300Days")
    ->Unit(benchmark::kSecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace verdany

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
