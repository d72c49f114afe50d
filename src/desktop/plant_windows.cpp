#include "desktop/plant_windows.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include <QScreen>

#include "base/c_format.h"
#include "base/log.h"
#include "desktop/desk.h"
#include "desktop/desktop_screen.h"
#include "desktop/garden_hooks.h"
#include "desktop/history_queue.h"
#include "desktop/plant.h"
#include "platform/desktop_coordinates.h"
#include "platform/desktop_window.h"
#include "platform/gpu_command_buffer.h"
#include "platform/gpu_context.h"
#include "platform/gpu_device.h"
#include "platform/gpu_readback.h"
#include "platform/gpu_texture.h"
#include "platform/layer.h"
#include "platform/main_thread.h"
#include "platform/serial_queue.h"
#include "pots/pot_image.h"
#include "render/camera3d.h"
#include "render/gpu_shared.h"
#include "render/plant3d_renderer.h"
#include "render/tree_renderer.h"
#include "store/history_writer.h"

namespace verdany {
namespace {

// Returns the heap's free pages to the system. One trim at a time: under the sanitizers' allocator the
// first trim sets up glibc's own arenas unguarded, and two at once on the work and history queues crash.
void trimHeap() {
    static std::mutex turn;
    const std::lock_guard lock(turn);
    malloc_trim(0);
}

// Plant windows grow in steps of this many points, so that they are not resized at every cycle.
constexpr double kWindowGrid = 64;
// Room around a scene's bounds that its window covers.
constexpr double kSceneMargin = 8;
// How long a window that vanished stays before it goes: a compositor draws it gone within a frame or two.
constexpr double kVanishSeconds = 0.3;
// Passages this long draw their frames minutes apart: each frame draws the 3D mesh whole, and nothing of
// a frame but its picture is kept until the next.
constexpr double kFramesApartFrom = 3600;

std::optional<Rect> intersection(const Rect& a, const Rect& b) {
    if (a.isNull() || b.isNull()) return std::nullopt;
    const double x0 = std::max(a.minX(), b.minX());
    const double y0 = std::max(a.minY(), b.minY());
    const double x1 = std::min(a.maxX(), b.maxX());
    const double y1 = std::min(a.maxY(), b.maxY());
    if (x0 > x1 || y0 > y1) return std::nullopt;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

bool contains(const Rect& outer, const Rect& inner) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

Rect grown(const Rect& r, double by) {
    if (r.isNull()) return r;
    return {r.minX() - by, r.minY() - by, r.width + 2 * by, r.height + 2 * by};
}

// The room the pot of a plant standing on `base` takes, with its wear, roots and spilled soil.
Rect potRoom(const PotKind& kind, Point base) {
    return grown(potArea(kind, base), 2);
}

QRectF toQRectF(const Rect& r) {
    return {r.minX(), r.minY(), r.maxX() - r.minX(), r.maxY() - r.minY()};
}

// Whether the plant's frames come minutes apart: it is on its way through an hour-long passage or more.
bool framesFarApart(const PlantClock& clock) {
    return clock.runs() && clock.cycleDuration >= kFramesApartFrom;
}

int pixels(double points, double scale) {
    return std::max(1, static_cast<int>(std::lround(points * scale)));
}

// What falls in a window that another one replaces goes on falling in that one, where it was on screen:
// its layers move under one that keeps the old window's points. Such holders left empty are dropped.
void handOverLayers(TreeView& from, const Rect& fromRect, TreeView& to, const Rect& toRect) {
    const std::span<const std::shared_ptr<Layer>> all = from.layers.root()->sublayers();
    std::vector<std::shared_ptr<Layer>> falling;
    for (const std::shared_ptr<Layer>& layer : all)
        if (!layer->sublayers().empty() || !layer->contents().isNull()) falling.push_back(layer);
    if (falling.empty()) return;
    std::shared_ptr<Layer> holder = Layer::make();
    holder->setAnchorPoint({0, 0});
    holder->setFrame(QRectF(fromRect.minX() - toRect.minX(), fromRect.minY() - toRect.minY(), fromRect.width,
                            fromRect.height));
    for (std::shared_ptr<Layer>& layer : falling) holder->addSublayer(std::move(layer));
    to.layers.root()->addSublayer(std::move(holder));
}

// Whether the GPU has finished `commands`, their handlers run.
bool gpuDone(GpuCommandBuffer& commands) {
    commands.context().poll();
    return commands.isCompleted();
}

// A flat frame of the plant at `progress` of its passage, at the slow step that holds it.
TreeRenderer::Frame flatFrame(const Plant& plant, const PlantWindows::FrameView& frame,
                              const DrawingOptions& options, double t, double progress) {
    std::optional<double> slow;
    if (options.slowPerCycle > 0) slow = std::floor(progress * options.slowPerCycle) / options.slowPerCycle;
    return {.view = frame.view,
            .pxPerPt = frame.scale,
            .progress = progress,
            .slowProgress = slow,
            .slowSteps = options.slowPerCycle,
            .now = t,
            .ground = plant.shown.base.y - plant.pot().height};
}

}  // namespace

PlantWindows::PlantWindows(Desk& desk, const DesktopScreen& screen, GardenSlot& garden, SerialQueue& work,
                           Settings& settings, std::function<double()> clock)
    : desk_(desk),
      screen_(screen),
      garden_(garden),
      work_(work),
      settings_(settings),
      clock_(std::move(clock)),
      options_(DrawingOptions::fromSettings(settings)),
      reader_(std::make_unique<SerialQueue>("verdany.fotogrammi")) {}

PlantWindows::~PlantWindows() {
    reader_.reset();
}

void PlantWindows::install(Plant& plant, SceneData scene) {
    PlantShown& shown = shownOf(plant);
    shown.startKept = true;
    if (shown.renderer) {
        if (active3D(plant)) {
            shown.renderer->unload();
        } else if (shown.ahead) {
            std::swap(shown.renderer, shown.ahead);
        } else {
            shown.renderer->load(scene);
        }
    }
    shown.ahead.reset();
    std::vector<WoodInst>().swap(scene.wood);
    std::vector<LeafInst>().swap(scene.leaves);
    shownOf(plant).scene = std::move(scene);

    const Rect need =
        grown(plant.shown.scene.bounds, kSceneMargin).united(potRoom(plant.pot(), plant.shown.base));
    if (!intersection(need, screen_.rect())) {
        log(plant.shownName() + ": fuori dallo schermo");
        return;
    }
    growWindow(plant, need);
    if (GardenHooks* garden = garden_.open()) {
        garden->layout(plant, true);
        garden->draw(plant);
    } else {
        layoutLayers(plant);
        drawFrame(plant);
    }
}

void PlantWindows::loadAhead(Plant& plant, const SceneData& scene) {
    PlantShown& shown = shownOf(plant);
    shown.ahead.reset();
    if (!shown.renderer || active3D(plant)) return;
    shown.ahead = shown.renderer->twin();
    shown.ahead->load(scene);
}

PlantShown& PlantWindows::shownOf(Plant& plant) {
    return plant.shown_;
}

void PlantWindows::showModel(Plant& plant, ShownModel view) {
    PlantShown& shown = shownOf(plant);
    shown.view = std::move(view);
    shown.base = shown.view.made().base;
    if (shown.view.made().solid()) plant.updateWear();
}

void PlantWindows::setClock(Plant& plant, const PlantClock& clock) {
    shownOf(plant).clock = clock;
}

void PlantWindows::giveUpStart(Plant& plant) {
    shownOf(plant).startKept = false;
}

void PlantWindows::setLiveYaw(Plant& plant, std::optional<double> yaw) {
    shownOf(plant).liveYaw = yaw;
}

void PlantWindows::drewAt(Plant& plant, double progress) {
    shownOf(plant).clock.lastProgress = progress;
}

void PlantWindows::remeasure(Plant& plant) {
    shownOf(plant).viewRect = Rect::null();
}

void PlantWindows::takeDown(Plant& plant) {
    PlantShown& shown = shownOf(plant);
    if (shown.window) {
        shown.window->hide();
        shown.window.reset();
    }
    shown.viewRect = Rect::null();
}

bool PlantWindows::growWindow(Plant& plant, const Rect& need) {
    const Rect screenRect = screen_.rect();
    const std::optional<Rect> t = intersection(need, screenRect);
    if (!t) return false;
    if (!plant.shown.viewRect.isNull() && contains(plant.shown.viewRect, *t)) return false;
    const Rect u = plant.shown.viewRect.isNull() ? *t : plant.shown.viewRect.united(*t);
    const double x0 = std::floor(u.minX() / kWindowGrid) * kWindowGrid;
    const double y0 = std::floor(u.minY() / kWindowGrid) * kWindowGrid;
    const double x1 = std::ceil(u.maxX() / kWindowGrid) * kWindowGrid;
    const double y1 = std::ceil(u.maxY() / kWindowGrid) * kWindowGrid;
    shownOf(plant).viewRect = *intersection(Rect{x0, y0, x1 - x0, y1 - y0}, screenRect);

    log(cFormat("%s: finestra %.0f×%.0f pt", plant.shownName().c_str(), plant.shown.viewRect.width,
                plant.shown.viewRect.height));
    return true;
}

void PlantWindows::layoutLayers(Plant& plant) {
    // A window of another size gets its layers with its first picture.
    if (!plant.shown.window || plant.shown.viewRect.isNull() ||
        plant.shown.windowRect != plant.shown.viewRect)
        return;
    plant.updateWear();
}

void PlantWindows::orderWindows() {
    // Later plants stand in front of earlier ones; the fallen flowers' window goes in front of all. A
    // window on its way out stays just under the one that replaces it.
    // A hidden window shows a picture from before it was hidden, with a pot that may have moved since
    // (the garden moves and turns plants while their windows are away): it comes back with the frame
    // on its way, and one on its way out does not come back at all.
    for (const auto& plant : desk_.plants()) {
        for (TreeWindow* window : {plant->shown.retiring.get(), plant->shown.window.get()}) {
            if (!window) continue;
            if (!window->isVisible()) {
                if (window == plant->shown.retiring.get() || plant->shown.frameInFlight) continue;
                window->showOnDesktop();
            }
            window->raise();
        }
    }
    if (onWindowsOrdered) onWindowsOrdered();
}

// A frame goes to the window as a picture: the renderers draw into an offscreen target on the main
// thread's context, the reader thread waits for the GPU and reads the picture back, and the main thread
// shows it as the window's plant layer, under or over the pot layer. The window itself stays an ordinary
// translucent Qt window.
void PlantWindows::drawFrame(Plant& plant) {
    if (plant.shown.viewRect.isNull()) return;
    if (plant.shown.frameInFlight) {
        shownOf(plant).frameWanted = true;
        return;
    }
    const FrameView frame{plant.shown.viewRect, pixelScale()};
    if (drawStillFirst(plant, frame)) return;
    const std::optional<EncodedFrame> encoded = encodeFrame(plant, frame, shownOf(plant).frameTarget);
    std::shared_ptr<GpuReadback> readback =
        encoded ? GpuReadback::after(*encoded->commands, plant.shown.frameTarget) : nullptr;
    if (!readback) {
        log(plant.shownName() + ": fotogramma saltato, nessuna immagine disponibile");
        return;
    }
    shownOf(plant).frameInFlight = true;
    shownOf(plant).clock.lastProgress = encoded->progress;
    drewSinceRelease_ = true;
    reader_->async([this, alive = lifetime_.token(), id = plant.id, readback, frame] {
        QImage picture = readback->read();
        onMainThread([this, alive, id, frame, picture = std::move(picture)]() mutable {
            if (alive.expired()) return;
            show(id, std::move(picture), frame);
        });
    });
    drawAhead(plant, frame);
}

bool PlantWindows::drawStillFirst(Plant& plant, const FrameView& frame) {
    PlantShown& shown = shownOf(plant);
    // The next scene's pictures are drawn for the frames that follow its installation.
    if (shown.stills && !shown.ahead) {
        if (!gpuDone(*shown.stills)) {
            drawWhenStillsDrawn(plant);
            return true;
        }
        shown.stills.reset();
    }
    if (!shown.renderer || active3D(plant)) return false;
    const int w = pixels(frame.view.width, frame.scale);
    const int h = pixels(frame.view.height, frame.scale);
    const double t = clock_();
    const TreeRenderer::Frame flat = flatFrame(plant, frame, options_, t, shown.clock.progress(t));
    if (!shown.renderer->needsStill(w, h, flat)) return false;
    GpuShared* shared = GpuShared::shared();
    std::shared_ptr<GpuCommandBuffer> commands = shared ? shared->makeCommandBuffer() : nullptr;
    if (!commands || !shown.renderer->drawAhead(*commands, w, h, flat)) return false;
    commands->commit();
    shown.stills = std::move(commands);
    drawWhenStillsDrawn(plant);
    return true;
}

void PlantWindows::drawWhenStillsDrawn(Plant& plant) {
    if (std::exchange(shownOf(plant).frameAfterStills, true)) return;
    // The GPU tells of finished work only when asked.
    constexpr double kPollSeconds = 0.004;
    onMainThreadAfter(kPollSeconds, [this, alive = lifetime_.token(), id = plant.id] {
        if (alive.expired()) return;
        const std::shared_ptr<Plant> plant = desk_.plant(id);
        if (!plant) return;
        shownOf(*plant).frameAfterStills = false;
        if (plant->shown.stills && !gpuDone(*plant->shown.stills)) {
            drawWhenStillsDrawn(*plant);
            return;
        }
        shownOf(*plant).stills.reset();
        draw(*plant);
    });
}

void PlantWindows::drawAhead(Plant& plant, const FrameView& frame) {
    if (!plant.shown.ahead || active3D(plant)) return;
    GpuShared* shared = GpuShared::shared();
    std::shared_ptr<GpuCommandBuffer> commands = shared ? shared->makeCommandBuffer() : nullptr;
    if (!commands) return;
    // Its own commands, committed after the frame's, so that the frame's picture waits for none of it;
    // the first frame of the scene waits for the last of them.
    const bool drew = plant.shown.ahead->drawAhead(*commands, pixels(frame.view.width, frame.scale),
                                                   pixels(frame.view.height, frame.scale),
                                                   flatFrame(plant, frame, options_, clock_(), 0));
    commands->commit();
    if (drew) shownOf(plant).stills = std::move(commands);
}

std::optional<PlantWindows::EncodedFrame> PlantWindows::encodeFrame(
    Plant& plant, const FrameView& frame, std::shared_ptr<GpuTexture>& target) const {
    GpuShared* shared = GpuShared::shared();
    std::shared_ptr<GpuCommandBuffer> commands = shared ? shared->makeCommandBuffer() : nullptr;
    if (!commands) return std::nullopt;
    const int w = pixels(frame.view.width, frame.scale);
    const int h = pixels(frame.view.height, frame.scale);
    if (!target || target->width() != w || target->height() != h) {
        GpuTextureDesc desc;
        desc.width = w;
        desc.height = h;
        desc.renderTarget = true;
        target = GpuTexture::make(desc);
        if (!target) return std::nullopt;
    }

    const double t = clock_();
    EncodedFrame encoded{.commands = commands, .progress = plant.shown.clock.progress(t)};
    const double p = encoded.progress;
    if (active3D(plant)) {
        const Plant3DMesh& mesh = *plant.shown.renderer3->mesh();
        const Camera3D camera =
            Camera3D::screen(frame.view, mesh.base, plant.shown.liveYaw.value_or(mesh.yaw));
        plant.shown.renderer3->setWholeFrames(framesFarApart(plant.shown.clock));
        plant.shown.renderer3->encode(*commands, *target, camera, frame.scale, p);
        encoded.drawn = true;
    } else if (plant.shown.renderer) {
        plant.shown.renderer->encode(*commands, *target, flatFrame(plant, frame, options_, t, p));
        encoded.drawn = true;
    }
    commands->commit();
    return encoded;
}

int64_t PlantWindows::framesInFlight() const {
    int64_t n = 0;
    for (const auto& plant : desk_.plants()) n += plant->shown.frameInFlight ? 1 : 0;
    return n;
}

void PlantWindows::show(int64_t plantID, QImage picture, const FrameView& frame) {
    const std::shared_ptr<Plant> plant = desk_.plant(plantID);
    if (!plant) return;
    shownOf(*plant).frameInFlight = false;
    if (picture.isNull()) {
        log(plant->shownName() + ": fotogramma saltato, nessuna immagine disponibile");
    } else {
        picture.setDevicePixelRatio(frame.scale);
        showInWindow(*plant, std::move(picture), frame);
        ++framesShown_;
    }
    if (std::exchange(shownOf(*plant).frameWanted, false)) {
        draw(*plant);
        return;
    }
    restAfterPassage(*plant);
    releaseWhenAtRest();
}

void PlantWindows::restAfterPassage(Plant& plant) {
    PlantShown& shown = shownOf(plant);
    const double p = shown.clock.progress(clock_());
    if (!framesFarApart(shown.clock) && (p < 1 || p != shown.clock.lastProgress)) return;
    // The frames of a plant at rest, if any come, draw the whole mesh into targets made again for them;
    // so do those that come minutes apart.
    if (shown.renderer3) shown.renderer3->letPassageGo();
    shown.frameTarget.reset();
}

bool PlantWindows::atRest(const Plant& plant, double now) const {
    const PlantShown& shown = plant.shown;
    // A plant without a view draws no frames.
    if (shown.viewRect.isNull()) return true;
    if (shown.frameInFlight || shown.frameWanted || shown.stills || shown.frameAfterStills) return false;
    // One whose frames come minutes apart rests between them.
    if (framesFarApart(shown.clock)) return true;
    const double p = shown.clock.progress(now);
    return p == shown.clock.lastProgress && !(shown.clock.runs() && p < 1);
}

void PlantWindows::releaseWhenAtRest() {
    // The open garden draws on the same context at its own times.
    if (!drewSinceRelease_ || garden_.open()) return;
    const double t = clock_();
    for (const auto& plant : desk_.plants())
        if (!atRest(*plant, t)) return;
    drewSinceRelease_ = false;
    // The software rasterizer keeps the last frames' binned triangles until this context draws again,
    // which a plant at rest may not do for hours.
    if (GpuDevice* device = GpuDevice::shared()) device->releaseDrawnScenes();
    // What the driver and the renderers freed goes back to the system only with the heap's free pages.
    work_.async(trimHeap);
    ++releases_;
}

void PlantWindows::showInWindow(Plant& plant, QImage picture, const FrameView& frame) {
    PlantShown& shown = shownOf(plant);
    const Rect whole{0, 0, frame.view.width, frame.view.height};
    if (shown.window && shown.windowRect == frame.view) {
        TreeView& view = *shown.window->view;
        view.plantLayer.contents = std::move(picture);
        view.plantLayer.frame = whole;
        view.update();
        if (!shown.window->isVisible() && !garden_.open()) orderWindows();
        return;
    }

    // A window of the frame's size, with its picture and its pot before it is first shown. One that it
    // replaces stays on screen, under it, until it has painted.
    const QRect origin = screen_.screen() ? screen_.screen()->geometry()
                                          : QRect(0, 0, static_cast<int>(screen_.size().width),
                                                  static_cast<int>(screen_.size().height));
    TreeWindowPtr next(new TreeWindow(DesktopCoordinates(origin).windowFrame(toQRectF(frame.view))));
    next->setWindowTitle(QString::fromStdString(plant.shownName()));
    // A climbing plant grows over its pot; every other plant stands behind it.
    next->view->potBelow = shown.view.made().species.habit.as<IvyHabit>() != nullptr;
    next->view->plantLayer = {std::move(picture), whole};
    next->view->pot.frame = whole;
    if (shown.window) {
        handOverLayers(*shown.window->view, shown.windowRect, *next->view, frame.view);
        // A window still waiting to leave is not needed any more: the one it stood in for goes now.
        dismiss(std::move(shown.retiring));
        shown.retiring = std::move(shown.window);
        next->view->onFirstPicture = [this, alive = lifetime_.token(), id = plant.id] {
            if (alive.expired()) return;
            if (const std::shared_ptr<Plant> grown = desk_.plant(id)) retire(*grown);
        };
    }
    shown.window = std::move(next);
    shown.windowRect = frame.view;
    plant.updateWear();
    if (!garden_.open()) orderWindows();
}

void PlantWindows::retire(Plant& plant) {
    if (!plant.shown.retiring) return;
    // The new window's picture has been handed to the display; once the server has it, the old window
    // may go without leaving a gap.
    DesktopWindow::syncWithServer();
    dismiss(std::move(shownOf(plant).retiring));
}

void PlantWindows::dismiss(TreeWindowPtr window) {
    if (!window) return;
    window->vanish();
    DesktopWindow::syncWithServer();
    TreeWindow* going = window.get();
    vanishing_.push_back(std::move(window));
    onMainThreadAfter(kVanishSeconds, [this, alive = lifetime_.token(), going] {
        if (alive.expired()) return;
        std::erase_if(vanishing_, [going](const TreeWindowPtr& w) { return w.get() == going; });
    });
}

double PlantWindows::pixelScale() const {
    return screen_.pixelScale(options_.sharp);
}

bool PlantWindows::active3D(const Plant& plant) const {
    return options_.use3D && plant.shown.renderer3 && plant.shown.renderer3->mesh();
}

bool PlantWindows::leavesHidden() const {
    const GardenHooks* garden = garden_.open();
    return options_.hideLeaves || (garden && garden->hideLeaves());
}

void PlantWindows::setMesh3(Plant& plant, std::shared_ptr<const Plant3DMesh> mesh, bool newRenderer,
                            const Plant3DRenderer::MeshBuffers* uploaded) {
    if (!mesh) {
        shownOf(plant).renderer3.reset();
        return;
    }
    if (!plant.shown.renderer3 || newRenderer) {
        shownOf(plant).renderer3 =
            Plant3DRenderer::make(plant.shown.view.made().species, plant.shown.view.made().form());
        if (!plant.shown.renderer3) return;
        plant.shown.renderer3->setVisualShade(options_.visualShade);
    }
    plant.shown.renderer3->skipLeaves = leavesHidden();
    // Nothing on the desktop reads a mesh's vertices back, and a big plant's run to a hundred
    // megabytes: they stay in the GPU buffers alone.
    if (uploaded) {
        plant.shown.renderer3->adoptMesh(*uploaded, *mesh);
    } else {
        plant.shown.renderer3->uploadMesh(*mesh);
    }
}

double PlantWindows::partPixel(const Plant& plant, bool newRenderer) const {
    if (newRenderer || !plant.shown.renderer3) return Plant3DRenderer::firstPartPixel;
    return plant.shown.renderer3->partPixel();
}

PlantWindows::MeshAhead PlantWindows::meshAhead(const Plant& plant) const {
    const PlantShown& shown = plant.shown;
    if (!shown.renderer3) return {};
    MeshAhead ahead{shown.renderer3->twin(), std::nullopt};
    // The garden frames the plant otherwise, and a window still to be measured has no sight yet.
    if (active3D(plant) && !garden_.open() && !shown.viewRect.isNull()) {
        const double scale = pixelScale();
        ahead.sight = Plant3DRenderer::Sight{shown.viewRect, pixels(shown.viewRect.width, scale),
                                             pixels(shown.viewRect.height, scale), scale, shown.liveYaw};
    }
    return ahead;
}

void PlantWindows::adoptRenderer(Plant& plant, std::shared_ptr<TreeRenderer> renderer) {
    shownOf(plant).renderer = std::move(renderer);
    shownOf(plant).ahead.reset();
    if (!plant.shown.renderer) return;
    plant.shown.renderer->skipWood = options_.hideWood;
    plant.shown.renderer->skipLeaves = leavesHidden();
}

void PlantWindows::releaseFreedMemory(bool writingBuffers) {
    // Meshes uploaded on the work queue and replaced since are freed only once its own context lets
    // them go.
    work_.async([] {
        if (GpuDevice* device = GpuDevice::shared()) device->releaseBuffersDeletedElsewhere();
        trimHeap();
    });
    // A cycle's history records are written on their own queue while its scenes are installed; what
    // their writing frees goes back once they are written.
    historyQueue().async([writingBuffers] {
        if (writingBuffers) HistoryWriter::letBuffersGo();
        trimHeap();
    });
}

void PlantWindows::draw(Plant& plant) {
    if (GardenHooks* garden = garden_.open()) {
        garden->draw(plant);
    } else {
        drawFrame(plant);
    }
}

void PlantWindows::redrawAll() {
    for (const auto& plant : desk_.plants()) draw(*plant);
}

void PlantWindows::setRender(std::optional<bool> wood, std::optional<bool> leaves) {
    if (wood) options_.hideWood = *wood;
    if (leaves) options_.hideLeaves = *leaves;
    const bool noLeaves = leavesHidden();
    for (const auto& plant : desk_.plants()) {
        if (plant->shown.renderer) {
            plant->shown.renderer->skipWood = options_.hideWood;
            plant->shown.renderer->skipLeaves = noLeaves;
            plant->shown.renderer->dropCache();
        }
        if (plant->shown.ahead) {
            plant->shown.ahead->skipWood = options_.hideWood;
            plant->shown.ahead->skipLeaves = noLeaves;
            plant->shown.ahead->dropCache();
        }
        if (plant->shown.renderer3) plant->shown.renderer3->skipLeaves = noLeaves;
    }
    redrawAll();
}

void PlantWindows::setUse3D(bool on) {
    options_.use3D = on;
    draw3D = on;
    if (!on) return;
    for (const auto& plant : desk_.plants()) {
        const PlantShown& shown = plant->shown;
        if (shown.renderer && shown.renderer3 && shown.renderer3->mesh()) {
            shown.renderer->unload();
            shownOf(*plant).ahead.reset();
        }
    }
}

double PlantWindows::solidShade() const {
    return GrowthModel::solidShade.load();
}

void PlantWindows::setSolidShade(double shade) {
    GrowthModel::solidShade = shade;
}

void PlantWindows::setDepthShade(double shade) {
    options_.depthShade = shade;
}

void PlantWindows::setVisualShade(double shade) {
    options_.visualShade = shade;
    for (const auto& plant : desk_.plants())
        if (plant->shown.renderer3) plant->shown.renderer3->setVisualShade(shade);
}

void PlantWindows::setSlowSteps(double steps) {
    options_.slowPerCycle = steps;
    settings_.set(Prefs::slowSteps, steps);
    log(cFormat("ritmo lento: %.0f passi per ciclo", steps));
    redrawAll();
}

void PlantWindows::setFps(double fps) {
    settings_.set(Prefs::maxFps, fps);
    setPacing(options_.sharp, fps);
    // "Without a cap" is what people and tests read in the log, although 0 stands for the standard cap.
    log(fps > 0 ? cFormat("al massimo %.0f aggiornamenti al secondo", fps) : "aggiornamenti senza tetto");
    if (onFpsChanged) onFpsChanged();
}

void PlantWindows::setRetina(bool on) {
    settings_.set(Prefs::retina, on);
    setPacing(on, options_.maxFps);
    for (const auto& plant : desk_.plants()) layoutLayers(*plant);
    if (GardenHooks* open = garden_.open()) open->layoutAll();
    redrawAll();
    if (onRetinaChanged) onRetinaChanged();
}

void PlantWindows::setPacing(bool sharp, double maxFps) {
    options_.sharp = sharp;
    options_.maxFps = maxFps;
}

}  // namespace verdany
