/*
 * Turns cut targets into falling pieces, each with a picture, a shape and a floor line. The
 * constructor prepares what the pieces share, and `make` then builds one piece per call. Flat
 * pictures and shapes come from the stored drawn model, but solid pictures read the plant's live
 * model during `make`, so the calls must come before the cut.
 */
#include "garden/cut_pieces.h"

#include <optional>

#include "desktop/plant.h"
#include "render/cut_piece.h"
#include "render/draw_state.h"
#include "render/drawn_model.h"
#include "render/plant3d_mesh.h"
#include "render/scene_builder.h"
#include "render/tree_renderer.h"
#include "timelapse/falling_piece.h"

namespace verdany {
namespace {

// The box and the picture of a piece of a solid plant drawn in 3D: the flat bounds and the mesh's on
// screen together, the picture the mesh's own.
void solidPicture(FallingPieceData& piece, const Plant& plant, const CutTarget& target, Rect bounds,
                  double scale) {
    const GrowthModel& model = plant.growth.model;
    const auto mesh = std::make_shared<const Plant3DMesh>(
        solidPiece(solidModel(model), target.node, target.t), &plant.growth.light, nullptr, true);
    const Rect onScreen = mesh->screenBounds();
    // A mesh without extent on screen adds nothing to the box, and null flat bounds are replaced,
    // not united.
    if (!onScreen.isNull() && onScreen.width > 0 && onScreen.height > 0)
        bounds = bounds.isNull() ? onScreen : bounds.united(onScreen);
    // The piece keeps its null box and image, and `FallingPieces::drop` shows nothing for it.
    if (bounds.isNull()) return;
    piece.box = pieceBox(bounds);
    // The density is worked out from the box and may differ from the one asked for, so it is
    // stored with the piece for whoever shows the picture.
    piece.scale = piecePixelsPerPoint(piece.box, scale);
    if (std::optional<QImage> image = mesh->image(piece.box, piece.scale, model.species, model.form()))
        piece.image = std::move(*image);
}

}  // namespace

// The floor is the foot of the pot: a model base at y 120 over a pot 40 high gives 80. No renderer
// is made for solid plants, whose pictures come from their mesh.
CutPieces::CutPieces(const Plant& plant, Options options)
    : plant_(plant),
      options_(options),
      drawn_(drawnModel(plant.growth.model)),
      // A renderer of the work queue's own draws the pieces with the queue's GPU context.
      renderer_(options.solid ? nullptr
                              : TreeRenderer::make(plant.growth.model.species, plant.growth.model.form())),
      ground_(plant.growth.model.base.y - plant.pot().height) {}

CutPieces::~CutPieces() = default;

FallingPieceData CutPieces::make(const CutTarget& target, int64_t id) {
    FallingPieceData piece{.id = id, .point = target.point, .ground = ground_};
    const GrowthModel model = pieceModel(drawn_, target.node, target.point);
    const std::shared_ptr<const DrawState> state = makeDrawState(model, plant_.growth.light);
    // Leaves are counted even when the piece ends up without a picture.
    leaves_ += static_cast<int64_t>(state->leaves.size());
    const bool covers = !state->bounds.isNull() && state->bounds.width > 0 && state->bounds.height > 0;
    if (options_.solid) {
        // Flat bounds without area are passed as null, leaving the box to the mesh alone.
        solidPicture(piece, plant_, target, covers ? state->bounds : Rect::null(), options_.scale);
    } else if (covers) {
        piece.box = pieceBox(state->bounds);
        piece.scale = piecePixelsPerPoint(piece.box, options_.scale);
        if (renderer_) {
            if (std::optional<QImage> image =
                    renderer_->image(buildScene(nullptr, *state), piece.box, piece.scale, 1, 0))
                piece.image = std::move(*image);
        }
    }
    const PieceShape shape = pieceShape(model, target.node, target.point);
    piece.points = shape.points;
    piece.centroid = shape.centroid;
    return piece;
}

}  // namespace verdany
