/*
 * Turns scissors presses and saw strokes into cut targets, previews them and passes them to the
 * garden's cut and saw services. Targets are searched on the models as drawn, and the indices
 * found there lead back to the desk's plants. A saw stroke runs from press through drags to
 * release, with its line in sawPath_ and the targets crossed so far in sawCuts_; both are cleared
 * before the saw service runs. Lines are kept in model points, so distances are multiplied by the
 * zoom, and widths divided by it, wherever a screen size is meant.
 */
#include "garden/garden_cutting.h"

#include <cmath>

#include <QApplication>
#include <QTimer>

#include "base/log.h"
#include "core/growth_model.h"
#include "desktop/desk.h"
#include "desktop/plant.h"
#include "garden/garden.h"
#include "garden/garden_view.h"
#include "platform/layer.h"

namespace verdany {
namespace {

const QColor kPieceStroke = QColor::fromRgbF(1, 0.55f, 0.1f, 1);

// The saw adds a point once the pointer is this far from the last one, and cuts only along a line at
// least this long, both in screen points.
constexpr double kSawStep = 3;
constexpr double kSawLeast = 4;

}  // namespace

GardenCutting::GardenCutting(GardenView& view, Layers layers)
    : view_(view),
      layers_(std::move(layers)),
      falling_({.parent = layers_.pieces, .later = [&view](double seconds, std::function<void()> then) {
                    // The delay is rounded up to whole milliseconds, so 0.0124 s becomes 13. With
                    // the view as the timer's context, Qt drops the call if the view is destroyed
                    // first.
                    QTimer::singleShot(static_cast<int>(std::ceil(seconds * 1000)), &view, std::move(then));
                }}) {}

// The list keeps the order of desk().plants(), because both searches return indices into it that
// are then used on the plants. The pointers are borrowed from the plants, so the list is built
// anew for each search and not stored.
std::vector<const GrowthModel*> GardenCutting::shownModels() const {
    std::vector<const GrowthModel*> models;
    if (!view_.garden) return models;
    for (const auto& plant : view_.garden->desk().plants()) models.push_back(&plant->shown.view.drawn());
    return models;
}

std::optional<std::pair<std::shared_ptr<Plant>, CutTarget>> GardenCutting::findCut(Point at) const {
    if (!view_.garden) return std::nullopt;
    const std::vector<const GrowthModel*> models = shownModels();
    const std::optional<PlantCut> found =
        verdany::findCut(models, at, view_.zoom(), view_.garden->hideLeaves());
    if (!found) return std::nullopt;
    return std::pair{view_.garden->desk().plants()[found->plant], found->target};
}

std::vector<PlantTargets> GardenCutting::findSawCuts(const std::vector<Point>& line) const {
    std::vector<PlantTargets> result;
    if (!view_.garden) return result;
    const std::vector<const GrowthModel*> models = shownModels();
    for (PlantCuts& cuts : verdany::findSawCuts(models, line, view_.garden->hideLeaves()))
        result.emplace_back(view_.garden->desk().plants()[cuts.plant], std::move(cuts.targets));
    return result;
}

// The press counts as used, and returns true, once any target is found, even a protected one that
// only beeps. Without a cut service the press still selects the plant.
bool GardenCutting::scissorsPress(Point view) {
    if (!view_.garden) return false;
    const auto found = findCut(view_.viewport().toModel(view));
    if (!found) return false;
    if (found->second.isProtected) {
        log("taglio impedito: tronco vicino al vaso");
        QApplication::beep();
        return true;
    }
    Garden& garden = *view_.garden;
    garden.desk().select(found->first->id);
    if (garden.services().cut) garden.services().cut(found->first, {found->second});
    view_.clearHover();
    return true;
}

void GardenCutting::sawPress(Point view) {
    // From here until release the path holds at least one point, which is what lets the drag and
    // release code call front() and back() unchecked.
    sawPath_ = std::vector<Point>{view_.viewport().toModel(view)};
    sawCuts_.clear();
}

void GardenCutting::sawDrag(Point view, bool straight) {
    if (!sawPath_) return;
    const Point p = view_.viewport().toModel(view);
    if (straight) {
        // The whole path is replaced, so freehand points drawn earlier are gone; if the stroke
        // turns freehand again, it goes on from the end of this straight line.
        sawPath_ = std::vector<Point>{sawPath_->front(), p};
    } else {
        const Point last = sawPath_->back();
        // The model distance times the zoom is the screen distance: at zoom 2, a move of 1.5 model
        // points gives 3 and is added, while 1.4 gives 2.8 and is skipped.
        if (std::hypot(p.x - last.x, p.y - last.y) * view_.zoom() >= kSawStep) sawPath_->push_back(p);
    }
    // The search covers the whole line each time, since a straight line may no longer cross plants
    // that the last one did. The result must be stored before the view refreshes its preview.
    sawCuts_ = findSawCuts(*sawPath_);
    view_.refreshPreview();
}

// Length in model points. The sum starts at the second point, so no path and a path of one point
// both give 0.
double GardenCutting::lineLength() const {
    double total = 0;
    for (size_t i = 1; sawPath_ && i < sawPath_->size(); ++i)
        total += std::hypot((*sawPath_)[i].x - (*sawPath_)[i - 1].x, (*sawPath_)[i].y - (*sawPath_)[i - 1].y);
    return total;
}

// The release point joins the line whatever its distance from the last one, so the cut reaches the
// place where the pointer was let go.
void GardenCutting::sawRelease(Point view, bool straight) {
    if (!sawPath_) return;
    const Point p = view_.viewport().toModel(view);
    if (straight)
        sawPath_ = std::vector<Point>{sawPath_->front(), p};
    else
        sawPath_->push_back(p);
    std::vector<PlantTargets> cuts;
    // A press released on the spot has length 0 and cuts nothing. At zoom 0.5 the line needs 8
    // model points to reach the 4 on screen.
    if (lineLength() * view_.zoom() >= kSawLeast) cuts = findSawCuts(*sawPath_);
    // The targets are already in the local list, so the stroke can end first: sawing() is false by
    // the time the view refreshes and the service is called.
    sawPath_.reset();
    sawCuts_.clear();
    view_.refreshPreview();
    if (cuts.empty() || !view_.garden) return;
    Garden& garden = *view_.garden;
    garden.desk().select(cuts.front().first->id);
    garden.refresh();
    if (garden.services().saw) garden.services().saw(cuts);
}

void GardenCutting::showPieces(const PieceStrokes& strokes) {
    const double z = view_.zoom();
    // The pool grows to the largest number of strokes shown so far and does not shrink; layers
    // left over are hidden below and reused later.
    while (highlightPool_.size() < strokes.size()) {
        std::shared_ptr<Layer> layer = Layer::make();
        layer->setAnchorPoint({0, 0});
        layer->setBounds(layers_.highlight->bounds());
        layer->setContentsScale(view_.scale() * view_.sharpness());
        layers_.highlight->addSublayer(layer);
        highlightPool_.push_back(std::move(layer));
    }
    size_t i = 0;
    for (const auto& [key, path] : strokes) {
        Layer& layer = *highlightPool_[i++];
        // The key adds half its value in model points and the fixed part is 3 screen points: key 8
        // at zoom 2 gives 4 + 1.5 = 5.5 model points.
        layer.setShape(LayerShape{.path = path,
                                  .fill = std::nullopt,
                                  .stroke = kPieceStroke,
                                  .lineWidth = key * 0.5 + 3 / z,
                                  .cap = LineCap::round});
        layer.setHidden(false);
    }
    for (; i < highlightPool_.size(); ++i) highlightPool_[i]->setHidden(true);
    layers_.highlight->setHidden(strokes.empty());
}

// Without a hovered plant, or with a protected target, the strokes stay empty, and showing them
// hides the outline left from before.
void GardenCutting::showHoverPiece() {
    const auto& hover = view_.hover();
    PieceStrokes strokes;
    if (view_.garden && hover && hover->plant && !hover->target.isProtected)
        addPiece(hover->plant->shown.view.drawn(), hover->target, strokes, view_.garden->hideLeaves());
    showPieces(strokes);
}

void GardenCutting::refreshSawPreview() {
    const double z = view_.zoom();
    PieceStrokes strokes;
    QPainterPath marker;
    const bool noLeaves = view_.garden && view_.garden->hideLeaves();
    for (const auto& [plant, targets] : sawCuts_) {
        for (const CutTarget& target : targets) {
            addPiece(plant->shown.view.drawn(), target, strokes, noLeaves);
            // The radius is 3 screen points at any zoom, for example 1.5 model points at zoom 2.
            marker.addEllipse(QPointF(target.point.x, target.point.y), 3 / z, 3 / z);
        }
    }
    showPieces(strokes);
    layers_.wakeBuds->setHidden(true);
    layers_.newBuds->setHidden(true);
    if (sawPath_ && !sawPath_->empty()) {
        // The line needs its own starting point, or it would run on from the last ellipse.
        marker.moveTo(sawPath_->front().x, sawPath_->front().y);
        for (const Point& p : *sawPath_) marker.lineTo(p.x, p.y);
    }
    layers_.marker->setShape(LayerShape{.path = marker,
                                        .fill = std::nullopt,
                                        .stroke = QColor(Qt::white),
                                        .lineWidth = 2.5 / z,
                                        .cap = LineCap::round,
                                        .join = LineJoin::round});
    // Right after a press the path holds a lone starting point, which Qt counts as empty, so the
    // marker stays hidden until there is a line or a cut point.
    layers_.marker->setHidden(marker.isEmpty());
}

// Brings the pooled layers to the scale that showPieces gives new ones. The stroke widths also
// depend on the zoom, but they are computed when the strokes are drawn.
void GardenCutting::applyZoom() {
    const double scale = view_.scale() * view_.sharpness();
    for (const auto& layer : highlightPool_) layer->setContentsScale(scale);
}

}  // namespace verdany
