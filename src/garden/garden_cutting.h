#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/point.h"
#include "garden/cut_search.h"
#include "garden/cut_target.h"
#include "garden/falling_pieces.h"

namespace verdany {

class GardenView;
class Layer;
class Plant;

// A plant and where to cut it.
using PlantTargets = std::pair<std::shared_ptr<Plant>, std::vector<CutTarget>>;

// The scissors and the saw in the garden view: what they would cut under the pointer or along the
// saw line, the outline of the pieces that would fall, the gestures that cut, and the falling pieces.
// Owned by the view. Main thread.
class GardenCutting {
public:
    // The view's layers this draws into, all in model points.
    struct Layers {
        std::shared_ptr<Layer> highlight;
        std::shared_ptr<Layer> marker;
        std::shared_ptr<Layer> wakeBuds;
        std::shared_ptr<Layer> newBuds;
        std::shared_ptr<Layer> pieces;
    };
    GardenCutting(GardenView& view, Layers layers);

    // The scissors' target at a model point, on the plants as shown.
    std::optional<std::pair<std::shared_ptr<Plant>, CutTarget>> findCut(Point at) const;
    // Every plant a model polyline crosses with its targets, the front plant first.
    std::vector<PlantTargets> findSawCuts(const std::vector<Point>& line) const;

    // The scissors pressed at a view point. A press on nothing returns false, so that the view may pan
    // instead.
    bool scissorsPress(Point view);
    // The saw: the line starts, follows the pointer (Shift: straight from its start), and cuts.
    void sawPress(Point view);
    void sawDrag(Point view, bool straight);
    void sawRelease(Point view, bool straight);
    bool sawing() const { return sawPath_.has_value(); }

    // The outline of pieces in the highlight layer; none for no strokes.
    void showPieces(const PieceStrokes& strokes);
    // The pieces of every plant the saw line crosses now, and the line with its cut points.
    void refreshSawPreview();
    // The scissors' piece outline, when there is a target that may be cut.
    void showHoverPiece();
    // Called as the zoom changes: the preview's strokes keep their screen width.
    void applyZoom();

    FallingPieces& falling() { return falling_; }

private:
    std::vector<const class GrowthModel*> shownModels() const;
    double lineLength() const;

    GardenView& view_;
    Layers layers_;
    std::vector<std::shared_ptr<Layer>> highlightPool_;
    std::optional<std::vector<Point>> sawPath_;
    std::vector<PlantTargets> sawCuts_;
    FallingPieces falling_;
};

}  // namespace verdany
