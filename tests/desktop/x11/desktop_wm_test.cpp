#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "desktop/desk.h"
#include "desktop/desktop_screen.h"
#include "desktop/garden_hooks.h"
#include "desktop/pending_jobs.h"
#include "desktop/plant.h"
#include "desktop/plant_history.h"
#include "desktop/plant_windows.h"
#include "desktop/prefs.h"
#include "desktop/scene_updater.h"
#include "platform/desktop_coordinates.h"
#include "platform/serial_queue.h"
#include "platform/settings.h"
#include "render/texture_files.h"
#include "render/tree_renderer.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_window_t parentOf(xcb_connection_t* c, xcb_window_t window) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    const xcb_window_t parent = tree ? tree->parent : xcb_window_t{XCB_WINDOW_NONE};
    std::free(tree);
    return parent;
}

// The window and the frames around it up to the root, innermost first.
std::vector<xcb_window_t> windowAndFrames(xcb_connection_t* c, xcb_window_t window) {
    std::vector<xcb_window_t> chain;
    const xcb_window_t root = rootOf(c);
    while (window != XCB_WINDOW_NONE && window != root && chain.size() < 16) {
        chain.push_back(window);
        window = parentOf(c, window);
    }
    return chain;
}

// How many rectangles make the window's input shape; none means it takes no pointer input.
int inputRectangles(xcb_connection_t* c, xcb_window_t window) {
    xcb_shape_get_rectangles_reply_t* reply =
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_INPUT), nullptr);
    const int n = reply ? reply->rectangles_len : -1;
    std::free(reply);
    return n;
}

bool waitFor(const std::function<bool()>& done, double seconds = 10) {
    return test::processEventsUntil(done, seconds);
}

// The session of a user: openbox, which puts every window it manages into a frame of its own, and the
// xcompmgr compositor, on the program's X display; started once and ended with the program.
class Session : public ::testing::Environment {
public:
    void SetUp() override {
        test::qtApp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        xcb_connection_t* c = connection();
        windowManager_.start("openbox", {"--sm-disable"});
        ASSERT_TRUE(windowManager_.waitForStarted()) << "openbox is installed by scripts/setup";
        const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
        ASSERT_TRUE(waitFor([&] {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                c, xcb_get_property(c, 0, rootOf(c), check, XCB_ATOM_WINDOW, 0, 1), nullptr);
            const bool running = reply && xcb_get_property_value_length(reply) > 0;
            std::free(reply);
            return running;
        })) << "openbox manages the display";
        compositor_.start("xcompmgr", {});
        ASSERT_TRUE(compositor_.waitForStarted());
        const xcb_atom_t selection = atom(c, "_NET_WM_CM_S0");
        ASSERT_TRUE(waitFor([&] {
            xcb_get_selection_owner_reply_t* reply =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
            const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
            std::free(reply);
            return owned;
        })) << "xcompmgr composites the display";
    }

    void TearDown() override {
        for (QProcess* process : {&compositor_, &windowManager_}) {
            process->terminate();
            if (!process->waitForFinished(3000)) process->kill();
        }
    }

private:
    QProcess windowManager_;
    QProcess compositor_;
};

const auto* const session = ::testing::AddGlobalTestEnvironment(new Session);

// Part of the screen as the compositor shows it, read by a connection of its own so that it can be read
// from another thread while the test's thread drives the windows.
class ScreenReader {
public:
    ScreenReader() : c_(xcb_connect(nullptr, nullptr)) {}
    ~ScreenReader() { xcb_disconnect(c_); }

    QImage read(const QRect& area) {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            c_,
            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, rootOf(c_), static_cast<int16_t>(area.x()),
                          static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                          static_cast<uint16_t>(area.height()), ~0u),
            nullptr);
        if (!reply) return {};
        const QImage wrapped(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4,
                             QImage::Format_RGB32);
        QImage copy = wrapped.copy();
        std::free(reply);
        return copy;
    }

private:
    xcb_connection_t* c_;
};

// How a captured picture of the screen differs from the reference: pixels far off it (a picture
// moved or missing), and near-white pixels where the reference has none.
struct Difference {
    int64_t farOff = 0;
    int64_t newWhite = 0;
};

Difference compare(const QImage& seen, const QImage& reference) {
    Difference d;
    if (seen.size() != reference.size()) return {seen.width() * int64_t(seen.height()), 0};
    for (int y = 0; y < seen.height(); ++y) {
        const auto* seenRow = reinterpret_cast<const QRgb*>(seen.constScanLine(y));
        const auto* referenceRow = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        for (int x = 0; x < seen.width(); ++x) {
            const QRgb a = seenRow[x];
            const QRgb b = referenceRow[x];
            const int most = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                       std::abs(qBlue(a) - qBlue(b))});
            d.farOff += most > 64;
            const bool white = qRed(a) > 235 && qGreen(a) > 235 && qBlue(a) > 235;
            const bool wasWhite = qRed(b) > 235 && qGreen(b) > 235 && qBlue(b) > 235;
            d.newWhite += white && !wasWhite;
        }
    }
    return d;
}

// Desktop life wired as the application wires it, on the X display: one broadleaf grown thirty cycles
// in its pot at (400, 170), shown still so that every frame is the same picture.
class PlantWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setTextureDir(VERDANY_TEXTURE_DIR);
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        settings.set(Prefs::speed, 0);
        screen.use(QGuiApplication::primaryScreen());
        windows = std::make_unique<PlantWindows>(desk, screen, garden, work, settings,
                                                 [] { return 800'000'000.0; });
        scenes = std::make_unique<SceneUpdater>(SceneUpdater::Services{
            .desk = desk, .screen = screen, .windows = *windows, .work = work, .jobs = jobs, .clock = [] {
                return 800'000'000.0;
            }});
        GrowthModel model(Species::latifoglia(), {400, 170}, 77, 1);
        model.care.automatic = true;
        LightField light({1280, 800}, 8);
        for (int cycle = 0; cycle < 30; ++cycle) model.step(light);
        const fs::path folder = dir_ / "pianta";
        fs::create_directories(folder);
        std::shared_ptr<TreeRenderer> renderer = TreeRenderer::make(model.species, model.form());
        ASSERT_NE(renderer, nullptr);
        plant = std::make_shared<Plant>(1, "pianta", 0.0, std::make_shared<PlantHistory>(folder),
                                        std::move(model), std::move(light), renderer);
        desk.add(plant);
        scenes->modify(plant, {.passage = Passage::reset()}, nullptr);
        ASSERT_TRUE(settle());
        ASSERT_TRUE(plant->shown.window);
        ASSERT_TRUE(waitFor([&] { return framed(*plant->shown.window); })) << "openbox frames the window";
    }

    void TearDown() override {
        work.drain();
        settle();
        desk.replaceAll({});
        scenes.reset();
        windows.reset();
        QCoreApplication::processEvents();
    }

    bool settle() {
        work.drain();
        return waitFor(
            [&] { return jobs.count() == 0 && windows->framesInFlight() == 0 && !plant->shown.retiring; });
    }

    static bool framed(QWidget& window) {
        xcb_connection_t* c = connection();
        return window.isVisible() && parentOf(c, static_cast<xcb_window_t>(window.winId())) != rootOf(c);
    }

    // Where a rectangle of desktop points lies on the screen.
    QRect onScreen(const Rect& r) const {
        return DesktopCoordinates(screen.screen()->geometry()).windowFrame({r.x, r.y, r.width, r.height});
    }

    // Lets the compositor show what was last drawn.
    static void letTheCompositorPaint() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    test::TempDir dir_;
    Settings settings{dir_ / "impostazioni.json"};
    SerialQueue work{"verdany.modello.prova"};
    PendingJobs jobs;
    Desk desk;
    DesktopScreen screen;
    GardenSlot garden;
    std::unique_ptr<PlantWindows> windows;
    std::unique_ptr<SceneUpdater> scenes;
    std::shared_ptr<Plant> plant;
};

// The screen is read again and again while the window grows up and to both sides: the plant is seen in
// its place in every reading, and no reading shows a white or empty window.
TEST_F(PlantWindowTest, AWindowThatGrowsIsNeverSeenWhiteOrShifted) {
    const Rect before = plant->shown.windowRect;
    const Rect grown{before.x - 128, before.y, before.width + 256, before.height + 128};
    const QRect area = onScreen(grown).adjusted(-8, -8, 8, 8) & screen.screen()->geometry();
    letTheCompositorPaint();
    ScreenReader reader;
    const QImage reference = reader.read(area);
    ASSERT_FALSE(reference.isNull());
    reference.save(QString::fromStdString((fs::current_path() / "plant-window-before-growing.png").string()));

    std::atomic<bool> reading{true};
    std::atomic<int> readings{0};
    std::mutex worstLock;
    Difference worst;
    QImage worstSeen;
    std::thread readerThread([&] {
        ScreenReader own;
        while (reading) {
            const QImage seen = own.read(area);
            if (seen.isNull()) continue;
            ++readings;
            const Difference d = compare(seen, reference);
            std::lock_guard<std::mutex> guard(worstLock);
            if (d.farOff + d.newWhite > worst.farOff + worst.newWhite) {
                worst = d;
                worstSeen = seen;
            }
        }
    });

    // Each step adds room on one more side: to the left, above, to the right.
    const Rect needs[] = {{before.x - 128, before.y, before.width + 128, before.height},
                          {before.x, before.y, before.width, before.height + 128},
                          {before.x, before.y, before.width + 128, before.height}};
    bool grewEach = true;
    bool readWhileGrowing = true;
    for (const Rect& need : needs) {
        const int readingsBefore = readings.load();
        grewEach = grewEach && windows->growWindow(*plant, need);
        windows->drawFrame(*plant);
        grewEach = settle() && grewEach;
        letTheCompositorPaint();
        // However slowly the screen is read, a few readings fall into every step.
        readWhileGrowing = waitFor([&] { return readings.load() >= readingsBefore + 3; }) && readWhileGrowing;
    }
    reading = false;
    readerThread.join();
    ASSERT_TRUE(grewEach) << "every step grew the window and its frame reached it";

    EXPECT_EQ(plant->shown.windowRect, grown);
    EXPECT_EQ(plant->shown.window->geometry(), onScreen(plant->shown.windowRect));
    const QImage after = reader.read(area);
    after.save(QString::fromStdString((fs::current_path() / "plant-window-after-growing.png").string()));
    const Difference end = compare(after, reference);
    EXPECT_EQ(end.farOff + end.newWhite, 0) << "the grown window shows the plant where it was";
    EXPECT_TRUE(readWhileGrowing) << "the screen was read while the window grew";
    if (!worstSeen.isNull())
        worstSeen.save(
            QString::fromStdString((fs::current_path() / "plant-window-while-growing.png").string()));
    // A reading may catch the new window over the old one for a moment, whose soft edges then show twice;
    // a window moved, empty or white would be thousands of pixels off.
    EXPECT_LT(worst.farOff, 60) << "a reading showed the plant out of its place or missing";
    EXPECT_EQ(worst.newWhite, 0) << "a reading showed a white window";
}

// A window of the desktop's own kind, as a file manager's icons are, that counts the presses it gets.
class DesktopBelow : public QWidget {
public:
    DesktopBelow() {
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        setAutoFillBackground(true);
        (void)winId();
        xcb_connection_t* c = connection();
        const xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(winId()),
                            atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &type);
        xcb_flush(c);
    }
    int presses = 0;
    QPoint last;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        last = event->globalPosition().toPoint();
    }
};

// Clicks on the plant's window, over the plant and over its clear corner, reach the desktop below it,
// also after the window has grown and been made anew.
TEST_F(PlantWindowTest, AClickOnAPlantWindowReachesTheWindowBelowIt) {
    DesktopBelow below;
    below.show();
    ASSERT_TRUE(waitFor([&] { return framed(below); }));
    // The plant window stands above the desktop in the window manager's stacking.
    windows->orderWindows();
    letTheCompositorPaint();
    xcb_connection_t* c = connection();

    auto clickAt = [&](QPoint at) {
        const int before = below.presses;
        QProcess xdotool;
        xdotool.start("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                                  "click", "1"});
        EXPECT_TRUE(xdotool.waitForFinished(5000)) << "xdotool is installed by scripts/setup";
        return waitFor([&] { return below.presses > before; }, 3);
    };
    auto expectNoInput = [&](QWidget& window) {
        const std::vector<xcb_window_t> chain = windowAndFrames(c, static_cast<xcb_window_t>(window.winId()));
        ASSERT_GE(chain.size(), 2u) << "the window sits in a frame of the window manager";
        for (xcb_window_t w : chain) EXPECT_EQ(inputRectangles(c, w), 0) << "window " << w;
    };
    auto expectPassThrough = [&](const char* when, std::vector<QWidget*> over = {}) {
        SCOPED_TRACE(when);
        TreeWindow& window = *plant->shown.window;
        expectNoInput(window);
        for (QWidget* other : over) expectNoInput(*other);
        const QRect frame = window.geometry();
        const QPoint pot = onScreen({plant->shown.base.x - 2, plant->shown.base.y - 30, 4, 4}).center();
        for (QPoint at : {pot, frame.topLeft() + QPoint(3, 3), frame.center()}) {
            ASSERT_TRUE(frame.contains(at));
            EXPECT_TRUE(clickAt(at)) << "a click at " << at.x() << ", " << at.y() << " on the plant window";
            EXPECT_EQ(below.last, at);
        }
    };
    expectPassThrough("as first shown");

    const Rect r = plant->shown.windowRect;
    ASSERT_TRUE(windows->growWindow(*plant, {r.x - 64, r.y, r.width + 128, r.height + 64}));
    windows->drawFrame(*plant);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(waitFor([&] { return framed(*plant->shown.window); }));
    letTheCompositorPaint();
    expectPassThrough("after growing");

    // The fallen flowers' window covers the whole screen in front of the plant windows.
    TreeWindowPtr ground(new TreeWindow(screen.screen()->geometry()));
    ground->showOnDesktop();
    ground->raise();
    ASSERT_TRUE(waitFor([&] { return framed(*ground); }));
    letTheCompositorPaint();
    expectPassThrough("under the fallen flowers' window", {ground.get()});
}

}  // namespace
}  // namespace verdany
