/*
 * Shows the garden and turns mouse, wheel, gesture and key events into actions of the chosen tool.
 * Events arrive in widget coordinates, are flipped to view points with y upwards, and become model
 * points through the viewport's zoom and pan. The event handlers keep shared state, such as the
 * pointer's last place, the hovered cut and the pressed button, and pass the work to the helpers
 * for cutting, pouring, carrying and the hand. Overlays and cursor are worked out again from that
 * state, so it has to be updated before they are refreshed.
 */
#include "garden/garden_view.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "core/growth_model.h"
#include "desktop/confirm_bubble.h"
#include "desktop/desk.h"
#include "desktop/lati.h"
#include "desktop/plant.h"
#include "garden/cursor_picture.h"
#include "garden/garden.h"
#include "garden/garden_cutting.h"
#include "garden/garden_drops.h"
#include "garden/garden_keys.h"
#include "garden/garden_pouring.h"
#include "garden/gardener_bubble.h"
#include "garden/gardener_ring.h"
#include "garden/hand_tool.h"
#include "platform/layer.h"
#include "platform/layer_transaction.h"
#include "pots/broken_leaks.h"
#include "pots/broken_pot.h"

namespace verdany {
namespace {

const QColor kWhiteZone = QColor::fromRgbF(1, 1, 1, 0.9);
const QColor kGreen = QColor::fromRgbF(0.35, 0.95, 0.3, 1);

// With the anchor and the bounds both starting at the origin, a later position and scale place
// model points directly: zoom and pan need no correction for the layer's size.
std::shared_ptr<Layer> zoomedLayer(Size screen) {
    std::shared_ptr<Layer> layer = Layer::make();
    layer->setAnchorPoint({0, 0});
    layer->setBounds({0, 0, screen.width, screen.height});
    return layer;
}

// A shape layer over the whole model plane with no path yet.
std::shared_ptr<Layer> overlay(Size screen, double contentsScale) {
    std::shared_ptr<Layer> layer = zoomedLayer(screen);
    layer->setContentsScale(contentsScale);
    return layer;
}

// The layer's shape with `path`, keeping its style; no shape for an empty path.
void setPath(Layer& layer, const LayerShape& style, const QPainterPath& path) {
    // An empty path takes the shape away altogether, which also keeps `applyLineWidths` from
    // restroking it.
    if (path.isEmpty()) {
        layer.setShape(std::nullopt);
        return;
    }
    LayerShape shape = style;
    shape.path = path;
    layer.setShape(std::move(shape));
}

// The tools' cursor sets, drawn once at the screen's density on first use and kept for the
// application's life.
const std::vector<QCursor>& cursorSet(CursorChoice::Picture picture, double scale) {
    using Picture = CursorChoice::Picture;
    static std::map<std::pair<Picture, double>, std::vector<QCursor>> sets;
    // The scale is part of the key, so a screen of another density gets its own set. A picture
    // without drawn cursors leaves its set empty, and the next call tries again.
    std::vector<QCursor>& set = sets[{picture, scale}];
    if (!set.empty()) return set;
    std::vector<CursorPicture> pictures;
    switch (picture) {
        case Picture::scissors:
            pictures = shearsCursors(scale);
            break;
        case Picture::saw:
            pictures = sawCursors(scale);
            break;
        case Picture::repot:
            pictures = repotCursors(scale);
            break;
        default:
            break;
    }
    for (const CursorPicture& p : pictures) set.push_back(p.cursor());
    return set;
}

QCursor qtCursor(const CursorChoice& choice, double scale) {
    using Picture = CursorChoice::Picture;
    switch (choice.picture) {
        case Picture::glove:
            // The system's open and closed hands.
            return choice.frame == 0 ? Qt::OpenHandCursor : Qt::ClosedHandCursor;
        case Picture::scissors:
        case Picture::saw:
        case Picture::repot: {
            const std::vector<QCursor>& set = cursorSet(choice.picture, scale);
            if (set.empty()) return Qt::CrossCursor;
            // The frame is held inside the set: with three cursors, frame 5 shows the last and
            // frame -1 the first.
            return set[std::min(static_cast<size_t>(std::max(choice.frame, 0)), set.size() - 1)];
        }
        case Picture::resizeLeftRight:
            return Qt::SizeHorCursor;
        case Picture::pour:  // a pour whose picture could not be drawn
        case Picture::arrow:
            return Qt::ArrowCursor;
    }
    return Qt::ArrowCursor;
}

// One path holds all the circles, so a single layer can show any number of buds. No points give an
// empty path, which `setPath` turns into no shape.
QPainterPath circles(const std::vector<Point>& points, double radius) {
    QPainterPath path;
    for (const Point& p : points) path.addEllipse(QPointF(p.x, p.y), radius, radius);
    return path;
}

}  // namespace

GardenView::GardenView(Garden* garden, Size size, double scale, double floorY, QWidget* parent)
    : QWidget(parent),
      garden(garden),
      viewport_{.screen = size},
      scale_(scale),
      floorY_(floorY),
      layers_({.repaint = [this](const QRectF& rect) { update(rect.toAlignedRect()); }}) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // The order matters from here on: the layers must exist before the helpers that receive them,
    // and the cutting helper before `applyLineWidths`, which may call it.
    buildLayers();
    cutting_ = std::make_unique<GardenCutting>(*this, GardenCutting::Layers{.highlight = highlight_,
                                                                            .marker = marker_,
                                                                            .wakeBuds = wakeBuds_,
                                                                            .newBuds = newBuds_,
                                                                            .pieces = piecesLayer_});
    pouring_ = std::make_unique<GardenPouring>(*this, content_);
    drops_ = std::make_unique<GardenDrops>(*this, ghost_);
    layoutContent();
    applyLineWidths();
    // A view without a garden still gets a hand, with the default policy.
    hand_ = std::make_unique<HandTool>(*this, garden ? garden->services().hand : HandPolicy{});
}

GardenView::~GardenView() = default;

void GardenView::buildLayers() {
    const Size screen = viewport_.screen;
    dim_ = Layer::make();
    pots_ = zoomedLayer(screen);
    plants_ = Layer::make();
    content_ = zoomedLayer(screen);
    handle_ = overlay(screen, scale_);
    ghost_ = overlay(screen, scale_);
    target_ = overlay(screen, scale_);
    zonePot_ = overlay(screen, scale_);
    zonePlant_ = overlay(screen, scale_);
    piecesLayer_ = zoomedLayer(screen);
    highlight_ = zoomedLayer(screen);
    highlight_->setOpacity(0.7);
    wakeBuds_ = overlay(screen, scale_);
    newBuds_ = overlay(screen, scale_);
    marker_ = overlay(screen, scale_);
    // The light outlines get a dark halo without offset, so that they stand out on bright ground
    // as well.
    const LayerShadow outlineShadow{.color = Qt::black, .opacity = 0.6, .radius = 1.5, .offset = {0, 0}};
    zonePot_->setShadow(outlineShadow);
    zonePlant_->setShadow(outlineShadow);
    marker_->setShadow({.color = Qt::black, .opacity = 0.7, .radius = 1.5, .offset = {0, 0}});
    // Added from back to front, so the cut marker lies over the buds, the cut pieces and the
    // zones.
    for (const auto& layer : {handle_, ghost_, target_, zonePot_, zonePlant_, piecesLayer_, highlight_,
                              wakeBuds_, newBuds_, marker_})
        content_->addSublayer(layer);
    const std::shared_ptr<Layer>& root = layers_.root();
    // The dimming lies behind everything and the overlays in front. `plants_` sits between the
    // pots and the overlays and, unlike them, is not scaled by `layoutContent`.
    for (const auto& layer : {dim_, pots_, plants_, content_}) root->addSublayer(layer);
}

void GardenView::setPointerOverPanel(bool over) {
    if (over == pointerOverPanel_) return;
    pointerOverPanel_ = over;
    updateCursor();
}

void GardenView::setZoom(double zoom, Point at) {
    // The pan that comes out may lie beyond the limits; `applyZoom` clamps it before anything is
    // placed.
    viewport_ = zoomedAt(viewport_, zoom, at);
    applyZoom();
}

void GardenView::panBy(Point by) {
    viewport_.pan = {viewport_.pan.x + by.x, viewport_.pan.y + by.y};
    applyZoom();
}

void GardenView::applyZoom() {
    // Clamping comes first, because the layers, the line widths and the hovered cut below all read
    // the viewport.
    viewport_ = clampedPan(viewport_);
    layoutContent();
    applyLineWidths();
    // A pointer at rest lies over another model point once the view has moved, so the cut under it
    // is looked up again.
    if (tool_ == Tool::scissors && lastMouse_) hover_ = cutUnder(*lastMouse_);
    if (garden) garden->viewChanged();
    updateCursor();
}

void GardenView::layoutContent() {
    const LayerTransform zoomed = LayerTransform::scale(viewport_.zoom, viewport_.zoom);
    for (const auto& layer : {content_, pots_}) {
        // A model point is drawn at pan plus zoom times the point: at zoom 2 and pan 10, x 30
        // appears at 70.
        layer->setPosition({viewport_.pan.x, viewport_.pan.y});
        layer->setTransform(zoomed);
    }
    const QRectF bounds(0, 0, viewport_.screen.width, viewport_.screen.height);
    dim_->setFrame(bounds);
    plants_->setFrame(bounds);
    // The darkness depends on the zoom, so it is set again with each layout, here without a fade.
    dim_->setBackgroundColor(dimColor());
}

QColor GardenView::dimColor() const {
    return QColor::fromRgbF(0, 0, 0, static_cast<float>(dimAlpha(viewport_.zoom, timeStopped_)));
}

// Strokes live in model points and are scaled with the content, so dividing by the zoom keeps
// their width on screen: at zoom 4 a width of 2.5 is stored as 0.625 and drawn as 2.5.
void GardenView::applyLineWidths() {
    const double z = viewport_.zoom;
    const std::vector<double> dash{6 / z, 4 / z};
    auto restroke = [](Layer& layer, double width, const std::vector<double>& pattern) {
        // A layer without a shape is passed over; whoever gives it one later divides by the zoom
        // there.
        if (!layer.shape()) return;
        LayerShape shape = *layer.shape();
        shape.lineWidth = width;
        shape.dash = pattern;
        layer.setShape(std::move(shape));
    };
    restroke(*wakeBuds_, 1 / z, {});
    restroke(*newBuds_, 1.5 / z, {});
    restroke(*marker_, 2.5 / z, {});
    restroke(*handle_, 1.5 / z, dash);
    restroke(*target_, 2.5 / z, {});
    restroke(*zonePot_, 2 / z, dash);
    restroke(*zonePlant_, 2 / z, dash);
    restroke(*ghost_, 1.5 / z, {});

    const double step = sharpnessStep(z);
    // Layers are rasterized more finely in steps, not at every change of zoom, so a smooth zoom
    // does not redraw them all for each event. The line widths above have no such shortcut.
    if (step == sharpness_) return;
    sharpness_ = step;
    cutting_->applyZoom();
    for (const auto& layer : {handle_, ghost_, wakeBuds_, newBuds_, marker_, zonePot_, zonePlant_})
        layer->setContentsScale(step * scale_);
    for (const auto& layer : pots_->sublayers()) layer->setContentsScale(step * scale_);
}

// Finds what a press at model point `p` would take hold of. The desk's plants and pots are copied
// into plain geometry in desk order, so that the index found leads straight back to the plant or
// pot.
std::optional<GardenView::Grabbed> GardenView::grab(Point p) const {
    if (!garden) return std::nullopt;
    const Desk& desk = garden->desk();
    std::vector<GrabPlant> plants;
    plants.reserve(desk.plants().size());
    for (const auto& plant : desk.plants()) {
        plants.push_back({.base = plant->shown.base,
                          .potRect = plant->pot().rect(plant->shown.base),
                          .potless = plant->info().potless,
                          .trunk = trunkSegments(plant->shown.view.drawn())});
    }
    std::vector<Rect> pots;
    for (const EmptyPot& pot : desk.emptyPots()) pots.push_back(pot.kind.rect(pot.base));
    const std::optional<Grab> found = grabAt(p, plants, pots);
    if (!found) return std::nullopt;
    // An empty pot is returned by id with no plant; otherwise the plant is set and the pot id is
    // empty. Callers tell them apart by `kind`.
    if (found->kind == Grab::Kind::emptyPot)
        return Grabbed{found->kind, nullptr, desk.emptyPots()[found->index].id};
    return Grabbed{found->kind, desk.plants()[found->index], std::nullopt};
}

void GardenView::refreshZones() {
    const double z = viewport_.zoom;
    // Both outlines are cleared first, so every early return below leaves none behind.
    zonePot_->setShape(std::nullopt);
    zonePlant_->setShape(std::nullopt);
    // Nothing is offered while the hand is busy or the pointer is away or over a panel, since a
    // press would not grab what the outline promises.
    if (!garden || !grabs(tool_) || carrying() || pointerOverPanel_ || !lastMouse_ || hand_->drag()) return;
    if (garden->services().confirm.waiting()) return;
    const std::optional<Grabbed> g = grab(viewport_.toModel(*lastMouse_));
    if (!g) return;
    const LayerShape white{
        .fill = std::nullopt, .stroke = kWhiteZone, .lineWidth = 2 / z, .dash = {6 / z, 4 / z}};
    LayerShape green = white;
    green.stroke = kGreen;
    if (g->kind == Grab::Kind::emptyPot) {
        for (const EmptyPot& pot : garden->desk().emptyPots()) {
            // `Grabbed` carries the pot's id and not its place, so the pot is searched for again
            // to get its rectangle.
            if (pot.id == *g->pot)
                setPath(*zonePot_, white, roundedPath(grownBy(pot.kind.rect(pot.base), 10), 10));
        }
        return;
    }
    const Plant& plant = *g->plant;
    const Rect potRect = plant.pot().rect(plant.shown.base);
    const bool potless = plant.info().potless;
    const std::vector<TrunkSegment> segments = trunkSegments(plant.shown.view.drawn());
    const QPainterPath potZone = roundedPath(grownBy(potRect, 10), 10);
    // With the repot tool over a pot, the pot alone is outlined. This comes before the anchored
    // test, so it holds for anchored plants too.
    if (tool_ == Tool::repot && g->kind == Grab::Kind::pot) {
        setPath(*zonePot_, white, potZone);
        return;
    }
    // An anchored plant gets no outline from here on, neither for moving nor for taking out.
    if (plant.shown.view.made().isAnchored()) return;
    if (tool_ == Tool::move) {
        const std::optional<QPainterPath> zone = trunkZone(segments, potless, potRect);
        if (!zone) return;
        // Pot and trunk zones are united into one path, so that no line crosses where they
        // overlap. A plant without a pot has its trunk zone alone.
        setPath(*zonePot_, white, potless ? *zone : zone->united(potZone));
        setPath(*zonePlant_, white, *zone);
        return;
    }
    // Green marks the plant without its pot, the part the repot tool grabs by the trunk.
    if (g->kind == Grab::Kind::trunk) {
        if (const std::optional<QPainterPath> zone = plantZone(segments, potless, potRect))
            setPath(*zonePlant_, green, *zone);
    }
}

void GardenView::refreshHandle() {
    const double z = viewport_.zoom;
    handle_->setShape(std::nullopt);
    // The selection frame is for tools that do not grab, and a single plant needs none to be told
    // apart.
    if (!garden || grabs(tool_) || garden->desk().plants().size() < 2) return;
    const std::shared_ptr<Plant> selected = garden->desk().selected();
    if (!selected) return;
    Rect r = selected->pot().rect(selected->shown.base);
    // The offset of a drag in progress is added, so the frame stays around the pot while it is
    // being carried.
    r.x += selected->dragOffset.x;
    r.y += selected->dragOffset.y;
    const LayerShape style{.fill = std::nullopt,
                           .stroke = QColor::fromRgbF(1, 1, 1, 0.85),
                           .lineWidth = 1.5 / z,
                           .dash = {6 / z, 4 / z}};
    setPath(*handle_, style, roundedPath(grownBy(r, 10), 10));
}

void GardenView::refreshOverlays() {
    refreshHandle();
    refreshZones();
    refreshPreview();
}

void GardenView::refreshPreview() {
    const double z = viewport_.zoom;
    const std::optional<CutHover>& hover = hover_;
    // The hovered node is an index found earlier, and the drawing may have changed since. It is
    // checked against the nodes drawn now, for its range and for having been removed, before it is
    // used below.
    const bool shows = tool_ == Tool::scissors && hover && hover->plant && hover->node >= 0 &&
                       hover->node < static_cast<int64_t>(hover->plant->shown.view.drawn().nodes.size()) &&
                       !hover->plant->shown.view.drawn().nodes[hover->node].removed;
    // A saw line in progress has a preview of its own, which must not be hidden by the branch for
    // a missing hover.
    if (tool_ == Tool::saw && cutting_->sawing()) {
        cutting_->refreshSawPreview();
        return;
    }
    if (!shows) {
        for (const auto& layer : {highlight_, marker_, wakeBuds_, newBuds_}) layer->setHidden(true);
        return;
    }
    const GrowthModel& model = hover->plant->shown.view.drawn();
    const Node& node = model.nodes[hover->node];
    const bool protectedNode = model.isProtected(hover->node);
    GrowthModel::RegrowthPreview preview;
    cutting_->showHoverPiece();
    // A protected node keeps the empty preview, so the bud layers lose their shapes and promise no
    // regrowth.
    if (!protectedNode) preview = model.regrowthPreview(hover->node);
    setPath(*wakeBuds_, {.fill = kGreen, .stroke = QColor::fromRgbF(0.1, 0.1, 0.1, 0.8), .lineWidth = 1 / z},
            circles(preview.buds, 3.5 / z));
    setPath(*newBuds_, {.fill = std::nullopt, .stroke = kGreen, .lineWidth = 1.5 / z},
            circles(preview.newBuds, 3.5 / z));
    // The lower limit keeps a node whose start and end coincide from dividing by zero.
    const double length = std::max(std::hypot(node.pos.x - node.start.x, node.pos.y - node.start.y), 0.001);
    // The unit normal of the segment: from (0, 0) to (0, 10) it is (-1, 0), so the marker runs
    // across the branch.
    const Point n{-(node.pos.y - node.start.y) / length, (node.pos.x - node.start.x) / length};
    // Half the branch plus 6 screen points on either side: a width of 4 at zoom 2 gives 2 + 3 = 5,
    // a marker 10 model points long.
    const double d = node.width * 0.5 + 6 / z;
    const Point c = hover->point;
    QPainterPath marker(QPointF(c.x - n.x * d, c.y - n.y * d));
    marker.lineTo(c.x + n.x * d, c.y + n.y * d);
    // A protected node gets a ring around the line besides the red colour.
    if (protectedNode) marker.addEllipse(QPointF(c.x, c.y), d, d);
    setPath(*marker_,
            {.fill = std::nullopt,
             .stroke = protectedNode ? QColor(Qt::red) : QColor(Qt::white),
             .lineWidth = 2.5 / z,
             .cap = LineCap::round},
            marker);
    for (const auto& layer : {marker_, wakeBuds_, newBuds_}) layer->setHidden(false);
}

void GardenView::setTool(Tool tool) {
    tool_ = tool;
    // The old tool's hover goes before the preview is refreshed, or the scissors' marker could
    // stay on. The cursor comes last because it depends on the pour that `updateCareTool` makes or
    // drops.
    hover_.reset();
    refreshPreview();
    refreshZones();
    refreshHandle();
    updateCareTool();
    updateCursor();
}

void GardenView::setTimeStopped(bool on) {
    if (timeStopped_ == on) return;
    // Set before the fade starts, since `dimColor` reads it for the colour to fade to.
    timeStopped_ = on;
    LayerTransaction dimming({.duration = 0.25});
    dimming.set(*dim_, LayerProperty::backgroundColor, dimColor());
    dimming.commit();
}

std::optional<GardenView::CutHover> GardenView::cutUnder(Point at) const {
    // `at` is a view point; cuts are searched for in model points, and the result's `point` stays
    // in them, so it needs no update when the view is panned.
    const auto found = cutting_->findCut(viewport_.toModel(at));
    if (!found) return std::nullopt;
    return CutHover{.plant = found->first,
                    .node = found->second.node,
                    .point = found->second.point,
                    .target = found->second};
}

void GardenView::pointerAt(std::optional<Point> at) {
    lastMouse_ = at;
    if (carrying()) {
        // What the hand carries follows the pointer, and a press would take nothing else.
        drops_->updateGhost();
        // A pointer that leaves goes on instead, so that the hover and the zones are cleared even
        // with something in hand.
        if (at) return;
    }
    // Leaving clears the hover for every tool, while a move looks for a cut with the scissors
    // alone.
    if (!at || tool_ == Tool::scissors) {
        hover_ = at ? cutUnder(*at) : std::nullopt;
        refreshPreview();
    }
    if (!at || grabs(tool_)) refreshZones();
}

void GardenView::clearHover() {
    hover_.reset();
    refreshPreview();
}

void GardenView::forget(const Plant& plant) {
    // The hover holds its plant by shared pointer and would otherwise keep a forgotten plant alive
    // and marked.
    if (hover_ && hover_->plant.get() == &plant) clearHover();
}

void GardenView::updateCareTool() {
    pouring_->updateCareTool();
}

CursorChoice GardenView::toolCursor() const {
    return verdany::toolCursor({.tool = tool_,
                                .carrying = carrying(),
                                .pressing = pressing_,
                                .held = held_,
                                .pouring = pouring_->pour() != nullptr && toolCare(tool_).has_value(),
                                .drag = hand_->pointerDrag()});
}

void GardenView::updateCursor() {
    if (pointerOverPanel_) {
        // Over a panel the view gives up its cursor and the inherited one shows.
        unsetCursor();
        return;
    }
    const CursorChoice choice = toolCursor();
    if (choice.picture == CursorChoice::Picture::pour) {
        // The care tool tips over with its pour, one drawn frame per step of its tilt.
        if (const CursorPicture* picture = pouring_->pour()->cursor()) {
            setCursor(picture->cursor());
            return;
        }
    }
    setCursor(qtCursor(choice, scale_));
}

QRectF GardenView::screenRect(const Rect& model) const {
    const Rect r = viewport_.toView(model);
    // Model y grows upwards and widget y downwards, so the top edge comes from `maxY`: in a view
    // 800 high, a rectangle reaching up to 300 starts at widget y 500.
    const QPointF topLeft = mapToGlobal(QPointF(r.minX(), height() - r.maxY()));
    return {topLeft, QSizeF(r.width, r.height)};
}

// Returns the routes by which a broken pot leaks, as a function of the height it leaks from. The
// function copies what it needs from the plant, so it does not refer to the plant afterwards.
std::function<LeakRoutes(double)> GardenView::brokenLeaks(const Plant& plant) const {
    const PotKind kind = plant.pot();
    const Point base = plant.shown.base;
    if (plant.shown.view.made().solid()) {
        // A round pot leaks where it broke, turned by the plant's yaw; its broken shape is built once.
        const double yaw = plant.shown.liveYaw.value_or(plant.shown.view.made().viewAngle);
        std::shared_ptr<const BrokenLeaks>& shape = leakShapes_[plant.id];
        // The cached shape is rebuilt when it no longer fits the pot's kind. Functions handed out
        // earlier share ownership of the old shape and stay valid.
        if (!shape || !shape->same(kind, plant.id))
            shape = std::make_shared<const BrokenLeaks>(kind, plant.id);
        return [shape, base, yaw](double from) { return shape->routes(base, from, yaw); };
    }
    return [kind, base, seed = plant.id](double from) { return brokenLeakRoutes(kind, base, seed, from); };
}

void GardenView::withdrawPieces(const std::vector<int64_t>& ids) {
    cutting_->falling().withdraw(ids);
}

void GardenView::drop(const FallingPieceData& piece) {
    cutting_->falling().drop(piece);
}

void GardenView::gardenerRing(Point around, double radius, double duration) {
    std::shared_ptr<Layer> ring = verdany::gardenerRing(around, radius, duration);
    piecesLayer_->addSublayer(ring);
    // The ring is removed a tenth of a second after its animation: a duration of 0.4 s gives 500
    // ms. With the view as context, the call is dropped if the view goes first.
    QTimer::singleShot(static_cast<int>(std::ceil((duration + 0.1) * 1000)), this,
                       [ring] { ring->removeFromSuperlayer(); });
}

Point GardenView::viewPoint(QPointF widget) const {
    // Flips y, so that it grows upwards from the view's bottom edge: in a view 600 high, widget y
    // 100 becomes 500. `globalPoint` flips it back.
    return {widget.x(), height() - widget.y()};
}

QPoint GardenView::globalPoint(Point view) const {
    return mapToGlobal(QPointF(view.x, height() - view.y)).toPoint();
}

bool GardenView::overPalette(Point view) const {
    const PaletteHooks* palette = garden ? garden->palette() : nullptr;
    // Without a garden or a palette the answer is no, so callers need no test of their own.
    return palette && palette->overPalette(globalPoint(view));
}

bool GardenView::overYourPlants(Point view) const {
    const PaletteHooks* palette = garden ? garden->palette() : nullptr;
    return palette && palette->overYourPlants(globalPoint(view));
}

bool GardenView::carrying() const {
    return drops_->placing().has_value();
}

void GardenView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The translucent window starts every paint cleared; clearing here too would wipe out a shelf lowered
    // under the view while something is carried over it.
    layers_.paint(painter, event->rect());
}

void GardenView::resizeEvent(QResizeEvent* event) {
    layers_.setSize(size());
    QWidget::resizeEvent(event);
}

void GardenView::pointerMoved(Point at) {
    // Stores the pointer's place first, because the care tool and the cursor below are worked out
    // from it. The caller must have checked that there is a garden.
    pointerAt(at);
    // Something dragged or carried from a shelf goes where the pointer is; the gardener is not offered.
    if (!hand_->drag() && !carrying()) garden->gardenerBubble().update(*this, viewport_.toModel(at));
    if (toolCare(tool_)) pouring_->placeTool();
    updateCursor();
}

void GardenView::mouseMoveEvent(QMouseEvent* event) {
    if (!garden) return;
    const Point p = viewPoint(event->position());
    // A move counts as a drag when the press began here and the button is still down. Mouse
    // tracking delivers the other moves, which just hover.
    if (pressing_ && event->buttons().testFlag(Qt::LeftButton)) {
        // The saw and the care tools take the drag themselves; for the rest it goes to the hand.
        if (!toolDragged(p, event->modifiers())) pointerDragged(p);
    } else {
        pointerMoved(p);
    }
}

void GardenView::pointerDragged(Point p) {
    hand_->dragged(viewport_.toModel(p), p);
    updateCursor();
}

bool GardenView::toolPressed(Point at, Qt::KeyboardModifiers) {
    // The place is stored before the tool acts, since `press` decides by it whether water may
    // flow. The result tells the caller whether the tool took the event.
    lastMouse_ = at;
    switch (tool_) {
        case Tool::saw:
            cutting_->sawPress(at);
            return true;
        case Tool::water:
        case Tool::fertilizer:
            pouring_->press();
            return true;
        default:
            return false;
    }
}

bool GardenView::toolDragged(Point at, Qt::KeyboardModifiers modifiers) {
    lastMouse_ = at;
    switch (tool_) {
        case Tool::saw:
            cutting_->sawDrag(at, modifiers.testFlag(Qt::ShiftModifier));
            return true;
        case Tool::water:
        case Tool::fertilizer:
            // A drag onto a panel ends the pour here, with the button still down. Coming back
            // brings the tool back, but a new press is needed to pour again.
            pouring_->placeTool();
            return true;
        default:
            return false;
    }
}

bool GardenView::toolReleased(Point at, Qt::KeyboardModifiers modifiers) {
    lastMouse_ = at;
    switch (tool_) {
        case Tool::saw:
            // Shift is read again at the release, so the state of the key at that moment counts
            // for the cut.
            cutting_->sawRelease(at, modifiers.testFlag(Qt::ShiftModifier));
            return true;
        case Tool::water:
        case Tool::fertilizer:
            pouring_->release();
            return true;
        default:
            return false;
    }
}

void GardenView::mousePressEvent(QMouseEvent* event) {
    if (!garden || event->button() != Qt::LeftButton) return;
    // A press beside a waiting question answers it with no, and does nothing else.
    if (ConfirmBubble& confirm = garden->services().confirm; confirm.waiting()) {
        confirm.cancel();
        return;
    }
    lastMouse_ = viewPoint(event->position());
    // Taken once here, so that placing, grabbing and cutting all work from the same model point.
    const Point m = viewport_.toModel(*lastMouse_);
    if (const std::optional<Holding> carried = drops_->placing()) {
        // The press places what the hand carries and starts nothing else.
        drops_->put(*carried, m);
        // The garden is tested again after the drop instead of relying on the test at the top.
        if (!garden) return;
        pouring_->placeTool();
        updateCursor();
        return;
    }
    // Set after the question and the carried thing have had their turn, so that such a press never
    // starts a drag.
    pressing_ = true;
    switch (tool_) {
        case Tool::move:
        case Tool::repot:
            hand_->press(tool_, m);
            break;
        case Tool::scissors:
            pressScissors(m);
            break;
        case Tool::water:
        case Tool::fertilizer:
        case Tool::saw:
            toolPressed(*lastMouse_, event->modifiers());
            break;
    }
    updateCursor();
}

void GardenView::pressScissors(Point m) {
    const std::span<const std::shared_ptr<Plant>> plants = garden->desk().plants();
    // Plants later in the desk's order are drawn in front, so going backwards lets the front pot
    // win where two overlap.
    for (auto it = plants.rbegin(); it != plants.rend(); ++it) {
        // The pot is widened by 6 model points on each side, so a near miss selects the plant
        // instead of cutting it.
        const Rect r = grownBy((*it)->pot().rect((*it)->shown.base), 6);
        if (m.x >= r.minX() && m.x < r.maxX() && m.y >= r.minY() && m.y < r.maxY()) {
            // A press on a pot never cuts.
            garden->desk().select((*it)->id);
            return;
        }
    }
    // The blades close at once and squeeze a moment later, while the button stays down and nothing drags.
    held_ = false;
    updateCursor();
    QTimer::singleShot(50, this, [this] {
        // Within those 50 ms the button may have been released or a drag begun; then the blades
        // must not squeeze.
        if (!pressing_ || hand_->pointerDrag() != PointerState::Drag::none) return;
        held_ = true;
        updateCursor();
    });
    // Only a press that finds nothing to cut pans.
    if (!cutting_->scissorsPress(viewport_.toView(m))) hand_->startPan(viewport_.toView(m));
}

void GardenView::mouseReleaseEvent(QMouseEvent* event) {
    if (!garden || event->button() != Qt::LeftButton) return;
    const Point p = viewPoint(event->position());
    // Cleared before the release is handled, so that a squeeze still waiting on its timer finds
    // nothing pressed and the cursor opens again.
    pressing_ = false;
    held_ = false;
    // A pour ends, or a saw line cuts, before any other drag.
    if (!toolReleased(p, event->modifiers())) hand_->released(viewport_.toModel(p), p);
    if (!garden) return;
    updateCursor();
    // During a drag no zones are shown, so they are looked up again once the hand has let go.
    refreshZones();
}

void GardenView::leaveEvent(QEvent* event) {
    // Forgets the pointer first: `placeTool` then finds no place to pour from, tips the tool away
    // and ends a running pour.
    pointerAt(std::nullopt);
    pouring_->placeTool();
    QWidget::leaveEvent(event);
}

void GardenView::wheelEvent(QWheelEvent* event) {
    if (!garden) return;
    const bool precise = !event->pixelDelta().isNull();
    // Touchpads report pixels, which are used as they are. Wheels report 120 units a notch, so two
    // notches become 2, and `precise` tells the two measures apart.
    const QPointF delta = precise ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 120.0;
    const WheelStep step{.precise = precise,
                         .deltaX = delta.x(),
                         .deltaY = delta.y(),
                         .zoomKey = event->modifiers().testFlag(Qt::ControlModifier)};
    viewport_ = afterWheel(viewport_, step, viewPoint(event->position()));
    // The wheel step may leave the pan out of bounds; this clamps it and redraws what depends on
    // the view.
    applyZoom();
    event->accept();
}

bool GardenView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture && garden) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture reports a relative change, so steps multiply: 0.1 at zoom 2 gives 2.2,
            // around the point under the fingers.
            setZoom(viewport_.zoom * (1 + gesture->value()), viewPoint(gesture->position()));
            return true;
        }
        if (gesture->gestureType() == Qt::RotateNativeGesture) {
            // Counter-clockwise twists are positive; the plant turns the other way, half as far again.
            turnSelected(gesture->value() * -1.5 * std::numbers::pi / 180, false);
            return true;
        }
    }
    return QWidget::event(event);
}

// Turns the selected plant by `by` radians from its present angle. False means that there was no
// plant to turn, which lets a key press go on to the widget's default handling.
bool GardenView::turnSelected(double by, bool smooth) {
    if (!garden) return false;
    const std::shared_ptr<Plant> plant = garden->desk().selected();
    if (!plant) return false;
    Lati& turning = garden->services().turning;
    turning.set(plant, turning.angle(*plant) + by, {.smooth = smooth});
    return true;
}

void GardenView::keyPressEvent(QKeyEvent* event) {
    if (!garden) return;
    // The question never takes the keyboard; while it waits the garden's keys answer it, and only that.
    if (ConfirmBubble& confirm = garden->services().confirm; confirm.waiting()) {
        const int k = event->key();
        if (k == Qt::Key_Escape) confirm.answer(false);
        if (k == Qt::Key_Return || k == Qt::Key_Enter) confirm.answer(true);
        // Other keys are swallowed while the question waits, so no tool changes and nothing is
        // undone behind it.
        return;
    }
    using Action = GardenKey::Action;
    const GardenKey key = gardenKeyOf(event->key(), event->modifiers());
    const Garden::Services& services = garden->services();
    switch (key.action) {
        case Action::selectTool:
            // Goes through the garden and not straight to `setTool`. The tool is read without a
            // test, because `selectTool` comes with one.
            garden->select(*key.tool);
            return;
        case Action::resetZoom:
            setZoom(1, {0, 0});
            return;
        case Action::toggleLeaves:
            garden->setHideLeaves(!garden->hideLeaves());
            return;
        case Action::turnLeft:
        case Action::turnRight: {
            // A key turns the plant by 15 degrees, in radians, and smoothly, unlike a gesture,
            // whose many small steps are applied directly.
            const double step = 15 * std::numbers::pi / 180;
            if (turnSelected(key.action == Action::turnLeft ? -step : step, true)) return;
            break;
        }
        case Action::escape:
            // Escape empties a hand that carries something, and only that.
            if (drops_->cancelPlacing()) return;
            // Ending the mode destroys this view, so it waits until the key's event has returned.
            if (services.endEditing) QTimer::singleShot(0, services.endEditing);
            return;
        case Action::undo:
            if (services.undo) services.undo();
            return;
        case Action::debugPanel:
            if (services.showDebugPanel) services.showDebugPanel();
            return;
        case Action::none:
            break;
    }
    // Keys without a meaning here, and arrows with no plant selected, reach the base class, which
    // ignores them so that a parent may take them.
    QWidget::keyPressEvent(event);
}

}  // namespace verdany
