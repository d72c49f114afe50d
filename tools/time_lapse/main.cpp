// Makes a film of a stored plant, as the time-lapse panel will: reads the plant's history into a plan,
// then draws and writes the film, reporting progress on standard error.
//   verdany_time_lapse <texture folder> <plant folder> <film file> [options]
// Options:
//   --codec "H.264"|HEVC|"ProRes 4444"   the video's codec (H.264; ProRes for a transparent film)
//   --quality Alta|Media|Leggera         the bit rate's quality
//   --format 9:16|16:9|1:1               the frame
//   --fps N (1 to 120), --days-per-second X (0.1 to 1000), --seconds T (a target length, 1 to 600)
//   --from DAY, --to DAY                 the range of days
//   --background RRGGBB|none             the backdrop colour; none makes a transparent film
//   --music FILE                         a track mixed into the video
//   --size WxH                           the video's size in pixels (16 to 8192), when not the frame's
//   --pictures FOLDER                    also the numbered PNG frames
//   --no-tools                           no pauses on tool events
//   --no-care                            no watering and feeding shots
//   --clock, --no-signature              the day clock; no logo signature
//   --icons N, --icon-names              N (up to 12) invented desktop icons, with their names
//   --picture FILE                       a backdrop picture
//   --side current|history|orbit|ANGLE   the side a solid plant is filmed from (ANGLE in degrees)
//   --flat                               a solid species drawn flat
//   --no-pieces                          no falling pieces after cuts
//   --zoom X (0.05 to 20), --hold-end SECONDS (up to 60)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QPainter>

#include "render/texture_files.h"
#include "timelapse/png_frames.h"
#include "timelapse/time_lapse_error.h"
#include "timelapse/time_lapse_maker.h"
#include "timelapse/video_frames.h"

namespace {

using namespace verdany;

struct Arguments {
    std::string textures;
    std::filesystem::path plant;
    std::filesystem::path film;
    TimeLapseOptions options{.background = QColor(238, 240, 232)};
    VideoOptions video;
    bool codecGiven = false;
    int width = 0, height = 0;
    std::optional<std::filesystem::path> pictures;
    int icons = 0;
};

// Invented desktop icons: coloured folders with names of every length.
std::vector<TimeLapseIcon> inventedIcons(int count) {
    static const char* const names[] = {"Documenti", "Foto delle vacanze al mare del 2026", "Progetti",
                                        "note.txt", "Musica"};
    std::vector<TimeLapseIcon> icons;
    for (int i = 0; i < count; ++i) {
        QImage image(128, 128, QImage::Format_RGBA8888_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromHsv((70 * i + 190) % 360, 120, 230));
        p.drawRoundedRect(QRectF(8, 30, 112, 80), 10, 10);
        p.drawRoundedRect(QRectF(8, 20, 48, 24), 6, 6);
        p.end();
        icons.push_back({image, names[i % 5]});
    }
    return icons;
}

constexpr const char* optionsHelp =
    "options:\n"
    "  --codec \"H.264\"|HEVC|\"ProRes 4444\"   --quality Alta|Media|Leggera   --format 9:16|16:9|1:1\n"
    "  --fps N   --days-per-second X   --seconds T   --from DAY   --to DAY   --hold-end SECONDS\n"
    "  --background RRGGBB|none   --picture FILE   --music FILE   --size WxH   --pictures FOLDER\n"
    "  --no-tools   --no-care   --clock   --no-signature   --icons N   --icon-names\n"
    "  --side current|history|orbit|ANGLE   --flat   --no-pieces   --zoom X\n";

[[noreturn]] void usage(const char* program, const std::string& problem) {
    std::fprintf(stderr, "%s\nusage: %s <texture folder> <plant folder> <film file> [options]\n%s",
                 problem.c_str(), program, optionsHelp);
    std::exit(2);
}

// The signal that asked the film to stop, 0 while none did. The frame loop asks for it between frames,
// so a stopped film cancels its sinks and leaves no temporary file behind.
volatile std::sig_atomic_t stopSignal = 0;

void stopOnSignal(int signal) {
    stopSignal = signal;
}

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = stopOnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool stopped() {
    return stopSignal != 0;
}

// The whole of `text` as a finite number within `low` and `high`, else the usage and exit: a length,
// a pace or a zoom that is no number or out of range would make a film without end or without frames.
double number(const char* program, const std::string& flag, const std::string& text, double low,
              double high) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) || value < low ||
        value > high) {
        char range[96];
        std::snprintf(range, sizeof range, " wants a number from %g to %g", low, high);
        usage(program, flag + range + ", not \"" + text + "\"");
    }
    return value;
}

// The same for a whole number.
int64_t whole(const char* program, const std::string& flag, const std::string& text, int64_t low,
              int64_t high) {
    const double value = number(program, flag, text, double(low), double(high));
    if (value != std::floor(value)) usage(program, flag + " wants a whole number, not \"" + text + "\"");
    return int64_t(value);
}

Arguments parse(int argc, char** argv) {
    if (argc < 4) usage(argv[0], "three paths are needed");
    Arguments a;
    a.textures = argv[1];
    a.plant = argv[2];
    a.film = argv[3];
    for (int i = 4; i < argc; ++i) {
        const std::string flag = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(argv[0], flag + " needs a value");
            return argv[++i];
        };
        if (flag == "--codec") {
            const auto codec = VideoOptions::codecFromString(value());
            if (!codec) usage(argv[0], "unknown codec");
            a.video.codec = *codec;
            a.codecGiven = true;
        } else if (flag == "--quality") {
            const auto quality = VideoOptions::qualityFromString(value());
            if (!quality) usage(argv[0], "unknown quality");
            a.video.quality = *quality;
        } else if (flag == "--format") {
            const auto format = TimeLapseOptions::formatFromString(value());
            if (!format) usage(argv[0], "unknown format");
            a.options.format = *format;
        } else if (flag == "--fps") {
            a.options.fps = whole(argv[0], flag, value(), 1, 120);
        } else if (flag == "--days-per-second") {
            a.options.cyclesPerSecond = number(argv[0], flag, value(), 0.1, 1000);
        } else if (flag == "--seconds") {
            a.options.targetSeconds = number(argv[0], flag, value(), 1, 600);
        } else if (flag == "--from") {
            a.options.fromCycle = whole(argv[0], flag, value(), 0, 1'000'000'000);
        } else if (flag == "--to") {
            a.options.toCycle = whole(argv[0], flag, value(), 0, 1'000'000'000);
        } else if (flag == "--background") {
            const std::string colour = value();
            if (colour == "none") {
                a.options.background.reset();
            } else {
                a.options.background = QColor(QString::fromStdString("#" + colour));
                if (!a.options.background->isValid()) usage(argv[0], "a colour is six hex digits");
            }
        } else if (flag == "--music") {
            a.video.music = value();
        } else if (flag == "--size") {
            const std::string size = value();
            const size_t x = size.find('x');
            if (x == std::string::npos) usage(argv[0], "a size is WxH");
            a.width = int(whole(argv[0], flag, size.substr(0, x), 16, 8192));
            a.height = int(whole(argv[0], flag, size.substr(x + 1), 16, 8192));
        } else if (flag == "--pictures") {
            a.pictures = value();
        } else if (flag == "--no-tools") {
            a.options.tools = false;
        } else if (flag == "--no-care") {
            a.options.careTools = false;
        } else if (flag == "--clock") {
            a.options.clock = true;
        } else if (flag == "--no-signature") {
            a.options.signature = false;
        } else if (flag == "--icons") {
            a.icons = int(whole(argv[0], flag, value(), 0, 12));
        } else if (flag == "--icon-names") {
            a.options.iconNames = true;
        } else if (flag == "--picture") {
            const QImage picture(QString::fromStdString(value()));
            if (picture.isNull()) usage(argv[0], "the picture does not read");
            a.options.picture = picture;
        } else if (flag == "--side") {
            const std::string side = value();
            if (side == "current")
                a.options.side = TimeLapseOptions::Side::current();
            else if (side == "history")
                a.options.side = TimeLapseOptions::Side::history();
            else if (side == "orbit")
                a.options.side = TimeLapseOptions::Side::orbit();
            else
                a.options.side =
                    TimeLapseOptions::Side::fixed(number(argv[0], flag, side, -360, 360) * M_PI / 180);
        } else if (flag == "--flat") {
            a.options.flat2D = true;
        } else if (flag == "--no-pieces") {
            a.options.noPieces = true;
        } else if (flag == "--zoom") {
            a.options.zoom = number(argv[0], flag, value(), 0.05, 20);
        } else if (flag == "--hold-end") {
            a.options.holdEndSeconds = number(argv[0], flag, value(), 0, 60);
        } else {
            usage(argv[0], "unknown option " + flag);
        }
    }
    a.options.icons = inventedIcons(a.icons);
    // As the panel chooses: a transparent film keeps its alpha in ProRes.
    if (!a.codecGiven && a.options.transparent()) a.video.codec = VideoOptions::Codec::prores;
    if (a.width <= 0) {
        const auto [w, h] = a.options.pixelSize();
        a.width = int(w);
        a.height = int(h);
    }
    return a;
}

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const Arguments a = parse(argc, argv);
    setTextureDir(a.textures);
    const auto plant = TimeLapsePlant::read(a.plant);
    if (!plant) {
        std::fprintf(stderr, "%s: no plant state\n", a.plant.c_str());
        return 1;
    }
    const TimeLapseMaker maker(*plant);
    catchStopSignals();
    try {
        auto start = std::chrono::steady_clock::now();
        const TimeLapsePlan plan = maker.prepare(
            a.options,
            [](int64_t done, int64_t total) {
                std::fprintf(stderr, "\rplan: %lld / %lld", (long long)done, (long long)total);
            },
            stopped);
        std::fprintf(stderr, "\nplan: %zu states, %lld days, %lld cuts, %zu pauses in %.1f s\n",
                     plan.files.size(), (long long)plan.cycles, (long long)plan.cuts, plan.pauses.size(),
                     since(start));
        VideoFrames video(a.film, a.width, a.height, int(a.options.fps), a.video, stopped);
        std::unique_ptr<PNGFrames> pictures;
        std::vector<FrameSink*> sinks{&video};
        if (a.pictures) {
            pictures = std::make_unique<PNGFrames>(*a.pictures);
            sinks.push_back(pictures.get());
        }
        start = std::chrono::steady_clock::now();
        const int64_t frames = maker.run(
            a.options, plan, sinks,
            [](int64_t done, int64_t total) {
                std::fprintf(stderr, "\rframes: %lld / %lld", (long long)done, (long long)total);
            },
            stopped);
        const double seconds = since(start);
        std::fprintf(stderr, "\n%s: %lld frames (%.1f s of film) in %.1f s, %.1f frames a second\n",
                     a.film.c_str(), (long long)frames, double(frames) / double(a.options.fps), seconds,
                     double(frames) / seconds);
        if (video.musicError()) std::fprintf(stderr, "without music: %s\n", video.musicError()->what());
    } catch (const TimeLapseError& error) {
        if (error.kind() == TimeLapseError::Kind::cancelled && stopSignal != 0) {
            std::fprintf(stderr, "\nstopped by signal %d; nothing was left behind\n", int(stopSignal));
            return 128 + int(stopSignal);
        }
        std::fprintf(stderr, "\n%s\n", error.what());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "\n%s\n", error.what());
        return 1;
    }
    return 0;
}
