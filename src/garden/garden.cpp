/*
 * Runs the gardening mode: begin() lists the other apps' windows, gives the plants their layers
 * and shows the window, and end() takes that down again. Between the two, desktop life and the
 * palette call in, and the work splits in layout and drawing: layout() clips a plant to the screen
 * and notes which model rectangle its layers cover, then draw() renders that rectangle on the GPU
 * and reads it back as a picture. The drawn rectangle, scale and progress stay in the plant's
 * GardenPlantLayers, so that a pan can reuse the pixels and a zoom can stretch them until a timer
 * runs out. The order therefore matters: a plant must be laid out before it can be drawn. Empty
 * pots have simpler layers of their own, kept by pot id, whose pictures are made once.
 */
#include "garden/garden.h"

#include <chrono>
#include <cmath>
#include <vector>

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "base/elapsed.h"
#include "base/log.h"
#include "core/ivy_habit.h"
#include "desktop/confirm_bubble.h"
#include "desktop/desk.h"
#include "desktop/desktop_screen.h"
#include "desktop/empty_pot_picture.h"
#include "desktop/plant.h"
#include "desktop/plant_time.h"
#include "desktop/plant_windows.h"
#include "garden/garden_drops.h"
#include "garden/garden_plant_layers.h"
#include "garden/garden_pouring.h"
#include "garden/garden_view.h"
#include "garden/garden_window.h"
#include "garden/gardener_bubble.h"
#include "garden/uncovered_parts.h"
#include "panels/panel_stage.h"
#include "platform/gpu_texture.h"
#include "platform/layer.h"
#include "platform/settings.h"
#include "platform/showing_desktop.h"
#include "pots/pot_image.h"
#include "pots/pot_wear_stage.h"

namespace verdany {
namespace {

// Without a real screen behind it the frame starts at the origin, and a fractional size is cut
// down to whole numbers.
QRect screenFrame(const DesktopScreen& screen) {
    if (screen.screen()) return screen.screen()->geometry();
    return {0, 0, static_cast<int>(screen.size().width), static_cast<int>(screen.size().height)};
}

double backingScale(const DesktopScreen& screen) {
    return screen.screen() ? screen.screen()->devicePixelRatio() : 1.0;
}

// The floor line: how far the screen's usable area starts above its bottom (a panel along the bottom).
double floorHeight(const DesktopScreen& screen) {
    if (!screen.screen()) return 0;
    const QRect frame = screen.screen()->geometry();
    const QRect usable = screen.screen()->availableGeometry();
    // QRect's bottom is top + height - 1 on both sides, so the missing 1 cancels out: a frame 1080
    // high and a usable area 1040 high, both from 0, give 1079 - 1039 = 40.
    return static_cast<double>(frame.bottom() - usable.bottom());
}

bool climbs(const Plant& plant) {
    return plant.shown.view.made().species.habit.as<IvyHabit>() != nullptr;
}

// How long the zoom stays unchanged before the plants are drawn at it: longer than the gaps between the
// notches of a wheel turned on, or the steps of a pinch.
constexpr int kZoomSettleMs = 150;

// Rectangles that only touch have no intersection: spans 0 to 10 and 10 to 20 give x0 = x1 = 10,
// hence none.
std::optional<Rect> intersected(const Rect& a, const Rect& b) {
    const double x0 = std::max(a.minX(), b.minX());
    const double y0 = std::max(a.minY(), b.minY());
    const double x1 = std::min(a.maxX(), b.maxX());
    const double y1 = std::min(a.maxY(), b.maxY());
    if (!(x0 < x1) || !(y0 < y1)) return std::nullopt;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// The members are built in the order the header declares them, so the settings, the drags and the
// window exist by the time the bubble is given *this.
Garden::Garden(Services services)
    : services_(std::move(services)),
      window_(std::make_unique<GardenWindow>(this, screenFrame(services_.screen), services_.screen.size(),
                                             backingScale(services_.screen), floorHeight(services_.screen))),
      gardenerBubble_(std::make_unique<GardenerBubble>(*this)),
      hideLeaves_(services_.settings.get(gardenHideLeaves)) {
    drags_.addTarget(window_->view, &window_->view->drops());
    // A single-shot timer started again while it runs begins its wait anew, so each zoom change
    // puts the redraw off by the full 150 ms.
    zoomSettle_.setSingleShot(true);
    zoomSettle_.setInterval(kZoomSettleMs);
    QObject::connect(&zoomSettle_, &QTimer::timeout, window_.get(), [this] { zoomSettled(); });
}

Garden::~Garden() {
    // A drag still over the view hears that it left while the view is there to hear it.
    drags_.cancel();
    // The members are destroyed after this body, the window among them, so the view must lose its
    // pointer to the garden first or it could call into a half-destroyed one.
    window_->view->garden = nullptr;
}

GardenView& Garden::view() {
    return *window_->view;
}

double Garden::zoom() const {
    return window_->view->zoom();
}

double Garden::pixelScale() const {
    return services_.windows.pixelScale();
}

GardenPlantLayers* Garden::layers(const Plant& plant) const {
    const auto found = plantLayers_.find(&plant);
    return found == plantLayers_.end() ? nullptr : found->second.get();
}

// The pointer leads into the map itself: it holds until this pot's entry is erased, whatever
// happens to the other entries.
const std::shared_ptr<Layer>* Garden::potLayer(int64_t id) const {
    const auto found = potLayers_.find(id);
    return found == potLayers_.end() ? nullptr : &found->second;
}

void Garden::begin() {
    // Taken before anything is hidden, since the list is what end() hands back to be restored.
    appsToRestore_ = ShowingDesktop::visibleOtherWindows();
    hideOtherAppsWhenActive();
    for (const auto& plant : services_.desk.plants())
        plantLayers_[plant.get()] = std::make_unique<GardenPlantLayers>(climbs(*plant));
    layoutAll();
    window_->showInFront();
    if (services_.stage) services_.stage->setCover(window_.get());

    GardenView& v = view();
    v.setTool(Tool::move);
    log(std::string("giardinaggio: attrezzo ") + std::string(toolName(v.tool())));
    // Both the maker and what it returns may be empty; every later use of the palette checks for
    // that.
    if (services_.makePalette) {
        palette_ = services_.makePalette(*this);
        if (palette_) palette_->open();
    }
    if (QWindow* handle = window_->windowHandle()) {
        clickMonitor_ = std::make_unique<EventMonitor>(
            handle,
            std::vector<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonDblClick,
                                      QEvent::MouseButtonRelease},
            [this](QEvent& event) {
                const auto& mouse = static_cast<const QMouseEvent&>(event);
                if (mouse.button() != Qt::LeftButton) return;
                // A double click is passed on as a press, as closeShelfOnClick() tells only
                // presses from releases.
                const QEvent::Type type = event.type() == QEvent::MouseButtonRelease
                                              ? QEvent::MouseButtonRelease
                                              : QEvent::MouseButtonPress;
                closeShelfOnClick(type, mouse.globalPosition().toPoint());
            });
        // Every move of the pointer over the window, dragging or not, wherever it lands.
        pointerMonitor_ = std::make_unique<EventMonitor>(handle, std::vector<QEvent::Type>{QEvent::MouseMove},
                                                         [this](QEvent&) { updatePointer(); });
    }
    showTimeStopped(stopsTime(v.tool()));
    // The empty pots get their layers here: refresh() adds each pot of the desk that potLayers_
    // lacks.
    refresh();
    // Every renderer takes the garden's leaf hiding and draws its first frame into the garden.
    services_.windows.setRender(std::nullopt, std::nullopt);
}

void Garden::end() {
    // A question still open belongs to the garden being left, so it is withdrawn before anything
    // it could act on goes.
    if (services_.confirm.waiting()) services_.confirm.cancel();
    gardenerBubble_->hide();
    zoomSettle_.stop();
    clickMonitor_.reset();
    pointerMonitor_.reset();
    clickStart_.reset();
    if (palette_) {
        palette_->close();
        palette_.reset();
    }
    if (services_.stage) services_.stage->setCover(nullptr);
    window_->hide();
    // The view's layer tree shares ownership of these containers, so they are taken out of it
    // before the map lets go of them.
    for (auto& [plant, layers] : plantLayers_) layers->container->removeFromSuperlayer();
    plantLayers_.clear();
    for (auto& [id, layer] : potLayers_) layer->removeFromSuperlayer();
    potLayers_.clear();
    // Set only when the request to show the desktop succeeded, so windows that were never hidden
    // are not restored; clearing it keeps a second end() from asking again.
    if (othersHidden_) {
        ShowingDesktop::request(false);
        ShowingDesktop::restore(appsToRestore_);
        othersHidden_ = false;
    }
    appsToRestore_.clear();
}

// The window manager hides the others once the garden window is active: when the application becomes
// active, shortly after the window asked to be activated, or after a second at the latest.
void Garden::hideOtherAppsWhenActive() {
    // Three triggers race to hideStep() and the first wins: activation at 50 ms hides at 150 ms, a
    // window found active at 200 ms hides at 300 ms, and otherwise the timeout hides at 1000 ms.
    // The window as context ends the connections with it, and the token stops a callback once the
    // garden's lifetime is over.
    std::weak_ptr<const void> alive = lifetime_.token();
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, window_.get(),
                     [this, alive](Qt::ApplicationState state) {
                         if (state != Qt::ApplicationActive) return;
                         QTimer::singleShot(100, window_.get(), [this, alive] {
                             if (!alive.expired()) hideStep("dopo attivazione");
                         });
                     });
    QTimer::singleShot(200, window_.get(), [this, alive] {
        if (alive.expired()) return;
        window_->activateWindow();
        if (window_->isActiveWindow()) {
            QTimer::singleShot(100, window_.get(), [this, alive] {
                if (!alive.expired()) hideStep("già attiva");
            });
        }
    });
    QTimer::singleShot(1000, window_.get(), [this, alive] {
        if (!alive.expired()) hideStep("timeout");
    });
}

void Garden::hideStep(const char* reason) {
    // Later triggers end here, and so does one that fires after end() has hidden the window.
    if (hideDone_ || !window_->isVisible()) return;
    // Set before the support check, so that an unsupported window manager is logged once and not
    // tried again at the next trigger.
    hideDone_ = true;
    std::string why;
    if (!ShowingDesktop::supported(&why)) {
        log(std::string("altre app non nascoste (") + reason + "): " + why);
        return;
    }
    othersHidden_ = ShowingDesktop::request(true);
    // A window manager that shows the desktop hides the garden too; it comes back in front.
    // Mapped anew, it is the one window the window manager shows over the desktop.
    QTimer::singleShot(150, window_.get(), [this] {
        window_->hide();
        window_->showInFront();
    });
    log(std::string("nascondo le altre app (") + reason + "), " + std::to_string(appsToRestore_.size()) +
        " da ripristinare");
}

// Replaces the whole list of plant containers, in the order of the desk's plants. Layers made by
// layout() join the view's tree only through this call.
void Garden::restack() {
    std::vector<std::shared_ptr<Layer>> containers;
    for (const auto& plant : services_.desk.plants()) {
        if (GardenPlantLayers* l = layers(*plant)) containers.push_back(l->container);
    }
    view().plantsLayer()->setSublayers(std::move(containers));
}

// Pass `transaction` as true for a plant laid out alone; layoutAll() passes false and restacks
// once after the last plant. Nothing is rendered here apart from the pot, so a changed modelRect
// needs a draw() or drawUncovered() to follow.
void Garden::layout(Plant& plant, bool transaction) {
    const Rect viewRect = plant.shown.viewRect;
    if (viewRect.isNull()) return;
    // The lookup adds an empty slot for an unknown plant, which the next line fills; layers()
    // would otherwise hand out null for a plant that has an entry.
    std::unique_ptr<GardenPlantLayers>& slot = plantLayers_[&plant];
    if (!slot) slot = std::make_unique<GardenPlantLayers>(climbs(plant));
    GardenPlantLayers& l = *slot;
    const GardenView& v = view();
    const double z = v.zoom();
    const Point pan = v.pan();
    const double s = pixelScale();
    const Size screen = v.screenSize();
    // Only the part on the screen gets layers and pixels, so a plant zoomed far beyond the screen
    // costs no more than a screenful.
    const std::optional<Rect> shown =
        intersected(v.viewport().toView(viewRect), {0, 0, screen.width, screen.height});
    if (!shown || shown->width < 1 || shown->height < 1) {
        l.container->setHidden(true);
    } else {
        // Edges are rounded outward to whole device pixels, so that picture pixels fall on screen
        // pixels. With s = 2, a span from 10.3 to 20.2 becomes floor(20.6) / 2 = 10 to ceil(40.4)
        // / 2 = 20.5, which is 21 pixels.
        const double x0 = std::floor(s * shown->minX()) / s;
        const double y0 = std::floor(s * shown->minY()) / s;
        const Rect k{x0, y0, std::ceil(s * shown->maxX()) / s - x0, std::ceil(s * shown->maxY()) / s - y0};
        l.container->setHidden(k.width < 1 || k.height < 1);
        if (!l.container->hidden()) {
            l.container->setBounds({0, 0, k.width, k.height});
            l.container->setPosition({k.x, k.y});
            // The drag offset is in model points, hence the factor z. It moves the container alone
            // and stays out of modelRect, so dragging needs no new picture.
            l.container->setTransform(
                LayerTransform::translation(z * plant.dragOffset.x, z * plant.dragOffset.y));
            l.frame->setContentsScale(s);
            // Undoes the view's mapping, view = pan + z * model: with a pan of 100 and z = 2, a
            // left edge at 300 is model x 100. draw() renders just this rectangle.
            l.modelRect = {(k.x - pan.x) / z, (k.y - pan.y) / z, k.width / z, k.height / z};
            // A picture drawn at another zoom is stretched over what it shows until the zoom settles.
            const Rect& d = l.drawnRect;
            if (!d.isNull() && l.drawnScale != s * z) {
                // Maps the old picture's model rectangle through the new zoom and pan, then makes
                // it relative to the container: d.x = 10 and width 50 at z = 2, with pan and k.x
                // at 0, give x 20 and width 100.
                l.frame->setFrame({pan.x + z * d.x - k.x, pan.y + z * d.y - k.y, z * d.width, z * d.height});
            } else {
                l.frame->setFrame({0, 0, k.width, k.height});
            }
            // With modelRect as its bounds and the zoom as its transform, the pot layer takes its
            // picture's frame directly in model points, which is how updatePot() sets it.
            l.pot->setBounds({l.modelRect.x, l.modelRect.y, l.modelRect.width, l.modelRect.height});
            l.pot->setPosition({0, 0});
            l.pot->setTransform(LayerTransform::scale(z, z));
            l.pot->setContentsScale(v.scale() * v.sharpness());
            updatePot(plant, l);
        }
    }
    if (transaction) restack();
}

void Garden::updatePot(const Plant& plant, GardenPlantLayers& l) {
    const PlantInfo& info = plant.info();
    // A solid plant's pot turns with it: round, at the angle shown live or else the model's.
    std::optional<double> yaw;
    if (plant.shown.view.made().solid())
        yaw = plant.shown.liveYaw.value_or(plant.shown.view.made().viewAngle);
    // update() tells whether it drew a new picture. The frame below is set either way, but the
    // contents are replaced only after a new drawing or when the layer has none yet.
    const bool drew = l.wear.update(plant.pot(), plant.shown.base,
                                    {.stage = potWearStage(info.potCracked, info.potCrack, info.potBroken),
                                     .trunk = info.trunk,
                                     .seed = plant.id,
                                     .scale = view().scale() * view().sharpness(),
                                     .broken = info.potBroken,
                                     .bare = info.potless || plant.potLifted,
                                     .yaw = yaw});
    const Rect& f = l.wear.frame();
    l.potPicture->setFrame({f.x, f.y, f.width, f.height});
    if (drew || l.potPicture->contents().isNull()) {
        l.potPicture->setContents(l.wear.contents());
        l.potPicture->setContentsScale(l.wear.contents().devicePixelRatio());
    }
}

void Garden::refreshPot(const Plant& plant) {
    GardenPlantLayers* l = layers(plant);
    // A plant not laid out yet has no model rectangle; its first visible layout() calls
    // updatePot() itself.
    if (l && !l->modelRect.isNull()) updatePot(plant, *l);
}

void Garden::layoutAll() {
    for (const auto& plant : services_.desk.plants()) layout(*plant, false);
    restack();
    GardenView& v = view();
    v.refreshOverlays();
    v.drops().updateGhost();
}

// A pot added again replaces its old layer. The picture is made once, at the view's scale of this
// moment, and layout() only moves it afterwards.
void Garden::add(const EmptyPot& pot) {
    if (auto found = potLayers_.find(pot.id); found != potLayers_.end())
        found->second->removeFromSuperlayer();
    GardenView& v = view();
    const double scale = v.scale() * v.sharpness();
    // Two nested layers: the outer one carries the drag translation, the inner one holds the
    // picture and its frame in model points.
    std::shared_ptr<Layer> layer = Layer::make();
    layer->setAnchorPoint({0, 0});
    layer->setContentsScale(scale);
    std::shared_ptr<Layer> picture = Layer::make();
    picture->setAnchorPoint({0, 0});
    picture->setContentsScale(scale);
    if (std::optional<QImage> image = emptyPotPicture(pot.kind, scale))
        picture->setContents(std::move(*image));
    layer->addSublayer(picture);
    v.potsLayer()->addSublayer(layer);
    // Stored even when no picture could be made, and before the layout, which finds the layer
    // through this map.
    potLayers_[pot.id] = layer;
    layout(pot);
}

void Garden::layout(const EmptyPot& pot) {
    const auto found = potLayers_.find(pot.id);
    if (found == potLayers_.end()) return;
    const Layer& layer = *found->second;
    const Rect area = potArea(pot.kind, pot.base);
    if (!layer.sublayers().empty())
        layer.sublayers().front()->setFrame({area.x, area.y, area.width, area.height});
    found->second->setTransform(LayerTransform::translation(pot.dragOffset.x, pot.dragOffset.y));
    view().refreshOverlays();
}

// The undo entries are dropped first and in any case, even for a plant that has no garden layers.
void Garden::remove(Plant& plant) {
    if (services_.forgetPlant) services_.forgetPlant(plant.id);
    const auto found = plantLayers_.find(&plant);
    if (found == plantLayers_.end()) return;
    found->second->container->removeFromSuperlayer();
    plantLayers_.erase(found);
    GardenView& v = view();
    v.forget(plant);
    v.refreshOverlays();
}

void Garden::refresh() {
    const Desk& desk = services_.desk;
    // Layers of plants and pots that left the desktop go; pots that came get theirs.
    std::vector<const Plant*> gone;
    // The plants are gathered first and erased afterwards, because erasing inside this loop would
    // invalidate its iterator.
    for (const auto& [plant, layers] : plantLayers_) {
        const auto plants = desk.plants();
        if (std::none_of(plants.begin(), plants.end(), [p = plant](const auto& q) { return q.get() == p; }))
            gone.push_back(plant);
    }
    for (const Plant* plant : gone) {
        plantLayers_.at(plant)->container->removeFromSuperlayer();
        plantLayers_.erase(plant);
        view().forget(*plant);
    }
    for (auto it = potLayers_.begin(); it != potLayers_.end();) {
        const auto pots = desk.emptyPots();
        if (std::none_of(pots.begin(), pots.end(),
                         [id = it->first](const EmptyPot& p) { return p.id == id; })) {
            it->second->removeFromSuperlayer();
            // erase() returns the entry after the erased one, so the loop steps forward itself
            // only when it keeps a pot.
            it = potLayers_.erase(it);
        } else {
            ++it;
        }
    }
    for (const EmptyPot& pot : desk.emptyPots()) {
        if (!potLayers_.contains(pot.id)) {
            add(pot);
        } else {
            layout(pot);
        }
    }
    // An edit or a cycle may have changed a pot's look; the wear redraws only what changed.
    for (const auto& plant : desk.plants()) {
        GardenPlantLayers* l = layers(*plant);
        if (l && !l->modelRect.isNull()) updatePot(*plant, *l);
    }
    refreshPalette();
    GardenView& v = view();
    v.refreshOverlays();
    v.drops().updateGhost();
}

void Garden::refreshPalette() {
    if (palette_) palette_->refresh();
}

void Garden::clearUndo() {
    if (services_.clearUndo) services_.clearUndo();
    refresh();
}

// Every plant is laid out first, since both ways of drawing below read the new modelRect.
void Garden::viewChanged() {
    layoutAll();
    // While the zoom moves the pictures only follow it; they are drawn at the zoom it settles at.
    if (view().zoom() != viewZoom_) {
        viewZoom_ = view().zoom();
        zoomSettle_.start();
    }
    // A pan during the wait draws nothing either: zoomSettled() draws the plants whole at the
    // place they have by then.
    if (zoomSettle_.isActive()) return;
    for (const auto& plant : services_.desk.plants()) {
        if (!drawUncovered(*plant)) draw(*plant);
    }
}

void Garden::zoomSettled() {
    for (const auto& plant : services_.desk.plants()) draw(*plant);
}

// Renders the laid-out part of the plant whole. A missing layer, a hidden container or a failed
// render leaves drawnRect null, which makes the next drawUncovered() refuse and ask for a whole
// drawing again.
void Garden::draw(Plant& plant) {
    GardenPlantLayers* l = layers(plant);
    if (!l) return;
    // Whatever asks for the whole plant changed what it shows, so nothing drawn before is kept.
    l->drawnRect = Rect::null();
    if (l->container->hidden() || l->modelRect.isNull()) return;
    const auto t0 = std::chrono::steady_clock::now();
    // A turning plant's round pot follows its live angle frame by frame.
    if (plant.shown.liveYaw) updatePot(plant, *l);
    const double s = pixelScale();
    // Device pixels per model point: a pixel scale of 2 at zoom 1.5 draws 3 pixels for each point.
    const double pxPerPt = s * view().zoom();
    std::optional<std::pair<QImage, double>> drawn = drawPart(plant, l->modelRect, pxPerPt, l->target);
    if (!drawn) return;
    auto& [picture, progress] = *drawn;
    picture.setDevicePixelRatio(s);
    l->frame->setContents(std::move(picture));
    // Drawn at the zoom of the view, the picture covers the plant's part of it again, no longer
    // where the layout stretched the one drawn at the zoom before.
    l->frame->setFrame(l->container->bounds());
    // These three values describe the picture now shown: layout() stretches by the first two, and
    // drawUncovered() compares all three before it reuses pixels.
    l->drawnRect = l->modelRect;
    l->drawnScale = pxPerPt;
    l->drawnProgress = progress;
    services_.windows.drewAt(plant, progress);
    countDraw(t0);
}

std::optional<std::pair<QImage, double>> Garden::drawPart(Plant& plant, const Rect& part, double pxPerPt,
                                                          std::shared_ptr<GpuTexture>& target) {
    // The target goes in by reference and is read after the call, so a texture that encodeFrame()
    // puts there is the one read back and kept by the caller.
    const std::optional<PlantWindows::EncodedFrame> encoded =
        services_.windows.encodeFrame(plant, {part, pxPerPt}, target);
    if (!encoded || !encoded->drawn) return std::nullopt;
    QImage picture = target->readImage();
    if (picture.isNull()) return std::nullopt;
    return std::pair{std::move(picture), encoded->progress};
}

// Builds the new picture from the old one, shifted, plus small renders of the strips the pan laid
// open. The shown picture and its records change only at the end, so returning false at any point
// leaves them whole for draw() to replace.
bool Garden::drawUncovered(Plant& plant) {
    GardenPlantLayers* l = layers(plant);
    if (!l || l->container->hidden() || l->modelRect.isNull() || l->drawnRect.isNull()) return false;
    const double s = pixelScale();
    const double pxPerPt = s * view().zoom();
    const QImage& before = l->frame->contents();
    // A plant that grows or turns meanwhile is drawn whole, so that its parts show one moment.
    if (pxPerPt != l->drawnScale || before.isNull() || before.depth() != 32 || plant.shown.liveYaw ||
        plant.shown.clock.progress(services_.clock()) != l->drawnProgress)
        return false;
    // Where the picture drawn before lands in the new one, in whole pixels (rows run down from the top).
    const double dx = (l->drawnRect.minX() - l->modelRect.minX()) * pxPerPt;
    // Measured from the top edges because model y runs up while rows run down. At 2 pixels per
    // point, a model rectangle that moves from x 0..100 to 10..110 gives dx = -20, and a top edge
    // that rises from 100 to 105 gives dy = 10, so 20 columns at the right and 10 rows at the top
    // are uncovered.
    const double dy = (l->modelRect.maxY() - l->drawnRect.maxY()) * pxPerPt;
    // Pixels can be moved only by whole steps: an offset of -20.0004 passes as -20, while 0.5
    // would need resampling and sends the plant to a whole drawing.
    if (std::abs(dx - std::round(dx)) > 1e-3 || std::abs(dy - std::round(dy)) > 1e-3) return false;
    const QSize size(std::max(1, static_cast<int>(std::lround(l->modelRect.width * pxPerPt))),
                     std::max(1, static_cast<int>(std::lround(l->modelRect.height * pxPerPt))));
    const QPoint at(static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy)));
    const std::vector<QRect> parts = uncoveredParts(size, QRect(at, before.size()));
    // Summed in 64 bits to be compared with half the picture's area: of 20,000 pixels, 10,000
    // uncovered are still drawn in pieces.
    int64_t uncovered = 0;
    for (const QRect& part : parts) uncovered += int64_t{part.width()} * part.height();
    // Past half the picture, one pass over the whole costs less than the pieces.
    if (2 * uncovered > int64_t{size.width()} * size.height()) return false;

    const auto t0 = std::chrono::steady_clock::now();
    // The new picture takes the old one's format, and each rendered piece must have it too, since
    // the pixels are copied between them without conversion.
    QImage picture(size, before.format());
    if (picture.isNull()) return false;
    copyPixels(before, picture, at);
    for (const QRect& part : parts) {
        // Turns a pixel strip back into model points, with y counted down from the top edge: 10
        // rows from row 0 at 2 pixels per point under a maxY of 105 are the model strip from 100
        // to 105.
        const Rect area{l->modelRect.minX() + part.left() / pxPerPt,
                        l->modelRect.maxY() - (part.top() + part.height()) / pxPerPt, part.width() / pxPerPt,
                        part.height() / pxPerPt};
        std::optional<std::pair<QImage, double>> drawn = drawPart(plant, area, pxPerPt, l->uncoveredTarget);
        if (!drawn || drawn->first.format() != picture.format()) return false;
        copyPixels(drawn->first, picture, part.topLeft());
    }
    picture.setDevicePixelRatio(s);
    l->frame->setContents(std::move(picture));
    // The scale and the progress need no update, as the checks above returned unless both equalled
    // the recorded ones.
    l->drawnRect = l->modelRect;
    countDraw(t0);
    return true;
}

// Called only when a picture has reached its layer, so failed attempts count neither in the total
// nor in the mean. A pan drawn in several strips counts as one draw.
void Garden::countDraw(std::chrono::steady_clock::time_point start) {
    lastDrawMs_ = millisecondsSince(start);
    drawMsTotal_ += lastDrawMs_;
    ++draws_;
}

void Garden::select(Tool tool) {
    view().setTool(tool);
    services_.time.holdTime(stopsTime(tool));
    showTimeStopped(stopsTime(tool));
    if (palette_) palette_->showTool(tool);
}

void Garden::startPlacing(Holding holding) {
    // Read before the holding is moved into the drops, as the log line below still needs it.
    const std::string text = holding.handText();
    GardenView& v = view();
    v.drops().startPlacing(std::move(holding));
    // The call usually comes from a shelf, so the garden window and its view take the keyboard
    // focus back.
    window_->activateWindow();
    v.setFocus();
    v.drops().updateGhost();
    log("in mano: " + text);
}

void Garden::showTimeStopped(bool on) {
    view().setTimeStopped(on);
    if (palette_) palette_->showTimeStopped(on);
}

void Garden::setUndoEnabled(bool on) {
    // Kept here as well, so that undoEnabled() answers without a palette.
    undoEnabled_ = on;
    if (palette_) palette_->setUndoEnabled(on);
}

void Garden::setHideLeaves(bool on) {
    // Set before setRender(), which makes the renderers take the value over; the overlays are
    // refreshed after that.
    hideLeaves_ = on;
    services_.settings.set(gardenHideLeaves, on);
    if (palette_) palette_->showHideLeaves(on);
    services_.windows.setRender(std::nullopt, std::nullopt);
    view().refreshOverlays();
}

// The garden window stays where it is: the palette lowers its shelf instead, and false brings the
// shelf back.
void Garden::raiseOverPanels(bool raise) {
    if (palette_) palette_->lowerShelf(raise);
}

// childAt() gives null where no child widget lies, which counts as garden, as do the view and the
// widgets inside it. Any other child of the window is a panel.
bool Garden::onGarden(QPoint global) const {
    const GardenView* v = window_->view;
    const QWidget* hit = window_->childAt(window_->mapFromGlobal(global));
    return !hit || hit == v || v->isAncestorOf(hit);
}

// A press on the garden only notes its place, and the release decides, so a drag leaves the shelf
// open. A press on the palette acts at once.
void Garden::closeShelfOnClick(QEvent::Type type, QPoint global) {
    if (!palette_ || !palette_->shelfOpen()) {
        // With no shelf open, a remembered press is dropped, so that its release cannot close a
        // shelf opened in between.
        clickStart_.reset();
        return;
    }
    if (type == QEvent::MouseButtonRelease) {
        if (!clickStart_) return;
        const QPoint moved = global - *clickStart_;
        clickStart_.reset();
        // The straight distance counts: a move by (2, 3) is about 3.6 and closes the shelf, while
        // (0, 4) is exactly 4 and does not.
        if (std::hypot(moved.x(), moved.y()) < 4) palette_->closeShelf();
        return;
    }
    // A press off the garden clears the start, and its release then does nothing.
    clickStart_ = onGarden(global) ? std::optional<QPoint>(global) : std::nullopt;
    // The shelf buttons toggle their shelf themselves.
    if (!clickStart_ && palette_->onPalette(global) && !palette_->isShelfButton(global))
        palette_->closeShelf();
}

void Garden::updatePointer() {
    // The position is read from the cursor and not from an event, so the method can be called at
    // any time, with or without a mouse move.
    const QPoint pointer = QCursor::pos();
    // Set before the tool is placed and the cursor updated, so that both work with the panel state
    // of this position.
    view().setPointerOverPanel((palette_ && palette_->covers(pointer)) ||
                               (services_.overDebugPanel && services_.overDebugPanel(pointer)));
    view().pouring().placeTool();
    view().updateCursor();
}

}  // namespace verdany
