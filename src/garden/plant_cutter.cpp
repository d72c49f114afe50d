#include "garden/plant_cutter.h"

#include <chrono>
#include <unordered_set>
#include <utility>

#include "base/c_format.h"
#include "base/elapsed.h"
#include "base/log.h"
#include "core/growth_model.h"
#include "desktop/pending_jobs.h"
#include "desktop/plant.h"
#include "desktop/plant_history.h"
#include "desktop/scene_updater.h"
#include "garden/garden_action.h"
#include "garden/garden_undo.h"
#include "garden/undo_stack.h"
#include "platform/main_thread.h"
#include "platform/serial_queue.h"
#include "render/cut_piece.h"
#include "render/draw_state.h"
#include "render/drawn_model.h"
#include "render/plant3d_mesh.h"
#include "render/scene_builder.h"
#include "render/tree_renderer.h"
#include "timelapse/falling_piece.h"

namespace verdany {
namespace {

constexpr double kCutMorph = 0.6;

// What the cut's remap takes out of the state an animation starts from: per cut node, the nodes that
// went with its piece.
using Removed = std::vector<std::pair<int64_t, std::unordered_set<int64_t>>>;

bool cuttable(const GrowthModel& model, const CutTarget& target) {
    if (target.node < 0 || target.node >= std::ssize(model.nodes)) return false;
    const Node& node = model.nodes[static_cast<size_t>(target.node)];
    return node.id == target.id && !node.removed && !model.isProtected(target.node);
}

// The box and the picture of a piece of a solid plant drawn in 3D: the flat bounds and the mesh's on
// screen together, the picture the mesh's own.
void solidPicture(FallingPieceData& piece, const Plant& plant, const CutTarget& target, Rect bounds,
                  double scale) {
    const GrowthModel& model = plant.growth.model;
    const auto mesh = std::make_shared<const Plant3DMesh>(
        solidPiece(solidModel(model), target.node, target.t), &plant.growth.light, nullptr, true);
    const Rect onScreen = mesh->screenBounds();
    if (!onScreen.isNull() && onScreen.width > 0 && onScreen.height > 0)
        bounds = bounds.isNull() ? onScreen : bounds.united(onScreen);
    if (bounds.isNull()) return;
    piece.box = pieceBox(bounds);
    piece.scale = piecePixelsPerPoint(piece.box, scale);
    if (std::optional<QImage> image = mesh->image(piece.box, piece.scale, model.species, model.form()))
        piece.image = std::move(*image);
}

// The picture and the fall of the piece `target` cuts off, from the drawn variant of the whole model;
// `leaves` counts the piece's leaves.
FallingPieceData makePiece(const Plant& plant, const GrowthModel& drawn, const CutTarget& target,
                           const TreeRenderer* renderer, bool solid, double scale, int64_t& leaves) {
    FallingPieceData piece{.point = target.point};
    const GrowthModel model = pieceModel(drawn, target.node, target.point);
    const std::shared_ptr<const DrawState> state = makeDrawState(model, plant.growth.light);
    leaves += static_cast<int64_t>(state->leaves.size());
    const bool covers = !state->bounds.isNull() && state->bounds.width > 0 && state->bounds.height > 0;
    if (solid) {
        solidPicture(piece, plant, target, covers ? state->bounds : Rect::null(), scale);
    } else if (covers) {
        piece.box = pieceBox(state->bounds);
        piece.scale = piecePixelsPerPoint(piece.box, scale);
        if (renderer) {
            if (std::optional<QImage> image =
                    renderer->image(buildScene(nullptr, *state), piece.box, piece.scale, 1, 0))
                piece.image = std::move(*image);
        }
    }
    const PieceShape shape = pieceShape(model, target.node, target.point);
    piece.points = shape.points;
    piece.centroid = shape.centroid;
    return piece;
}

}  // namespace

PlantCutter::PlantCutter(Services services) : services_(std::move(services)) {}

Passage PlantCutter::cutPassage(const Plant& plant) const {
    return undoPassage(plant.shown.clock.progress(services_.clock()), services_.jobs.count(), kCutMorph);
}

void PlantCutter::cut(const std::shared_ptr<Plant>& plant, const std::vector<CutTarget>& targets,
                      const std::string& event, CutTool tool) {
    if (targets.empty()) return;
    std::vector<int64_t> ids;
    for (size_t i = 0; i < targets.size(); ++i) ids.push_back(nextPieceID_++);
    const double scale = services_.pieceScale ? services_.pieceScale() : 1.0;
    const Passage passage = cutPassage(*plant);
    const bool solid = plant->shown.view.solid() && services_.drawnSolid && services_.drawnSolid(*plant);
    auto removed = std::make_shared<Removed>();
    auto start = std::make_shared<Shared<std::shared_ptr<const DrawState>>>();
    auto history = std::make_shared<Shared<std::vector<int64_t>>>();
    const HistoryDone written = [history](const HistoryWriter::Written& w) {
        history->value.push_back(w.seq);
    };

    SceneEdit edit{.message = event,
                   .passage = passage,
                   .remap = [removed](const std::shared_ptr<const DrawState>& state) {
                       std::shared_ptr<const DrawState> out = state;
                       for (const auto& [id, gone] : *removed) {
                           if (out) out = out->without(gone, id);
                       }
                       return out;
                   }};
    SerialQueue& work = services_.work;
    services_.scenes.modifyThen(
        plant, std::move(edit),
        [this, &work, plant, targets, ids, scale, solid, keep = passage == Passage::keep(), removed, start,
         history, written, tool]() -> std::function<void()> {
            GrowthModel& model = plant->growth.model;
            std::vector<size_t> valid;
            for (size_t i = 0; i < targets.size(); ++i) {
                if (cuttable(model, targets[i])) valid.push_back(i);
            }
            if (valid.empty()) return nullptr;
            GrowthModel::Snapshot snapshot = model.snapshot();
            recordHistory(work, plant, HistoryKind::beforeCut, std::nullopt, written);
            start->value = keep ? plant->growth.prevDrawn : plant->growth.drawn;

            const auto t0 = std::chrono::steady_clock::now();
            const GrowthModel drawn = drawnModel(model);
            // A renderer of the work queue's own draws the pieces with the queue's GPU context.
            const std::shared_ptr<TreeRenderer> renderer =
                solid ? nullptr : TreeRenderer::make(model.species, model.form());
            const double ground = model.base.y - plant->pot().height;
            std::vector<FallingPieceData> pieces;
            int64_t nodesRemoved = 0;
            int64_t leaves = 0;
            for (size_t i : valid) {
                const CutTarget& target = targets[i];
                if (model.nodes[static_cast<size_t>(target.node)].removed) continue;
                std::unordered_set<int64_t> gone;
                for (int64_t k : model.subtree(target.node))
                    gone.insert(model.nodes[static_cast<size_t>(k)].id);
                gone.erase(target.id);
                removed->emplace_back(target.id, std::move(gone));
                FallingPieceData piece =
                    makePiece(*plant, drawn, target, renderer.get(), solid, scale, leaves);
                piece.id = ids[i];
                piece.ground = ground;
                nodesRemoved += model.cut(target.node, target.t);
                pieces.push_back(std::move(piece));
            }
            const double ms = millisecondsSince(t0);
            recordHistory(work, plant, HistoryKind::afterCut, tool, written);

            return [this, plant, snapshot = std::move(snapshot), pieces = std::move(pieces), start, history,
                    nodesRemoved, leaves, ms]() mutable {
                std::vector<int64_t> pieceIDs;
                for (const FallingPieceData& piece : pieces) pieceIDs.push_back(piece.id);
                services_.stack.push({GardenAction::Cut{.plant = plant->id,
                                                        .snapshot = std::move(snapshot),
                                                        .pieces = pieceIDs,
                                                        .start = start,
                                                        .history = history}});
                if (services_.drop) {
                    for (const FallingPieceData& piece : pieces) services_.drop(piece);
                }
                const int count = static_cast<int>(pieces.size());
                log(cFormat("%s: %d tagli, tagliati %d nodi; %d pezzi con %d foglie, disegnati in %.0f ms",
                            plant->shownName().c_str(), count, static_cast<int>(nodesRemoved), count,
                            static_cast<int>(leaves), ms));
            };
        });
}

void PlantCutter::saw(const std::vector<std::pair<std::shared_ptr<Plant>, std::vector<CutTarget>>>& cuts) {
    std::vector<std::pair<std::shared_ptr<Plant>, std::vector<CutTarget>>> entries;
    for (const auto& entry : cuts) {
        if (entry.first && !entry.second.empty()) entries.push_back(entry);
    }
    if (entries.empty()) return;
    const size_t before = services_.stack.size();
    for (const auto& [plant, targets] : entries)
        cut(plant, targets, cFormat("sega: %d tagli", static_cast<int>(targets.size())), CutTool::axe);
    if (entries.size() < 2) return;
    // Queued after every cut's change, this reaches the main thread after every cut's completion.
    services_.work.async([this, before] {
        onMainThread([this, before] {
            UndoStack& stack = services_.stack;
            if (stack.size() > before) stack.group(stack.size() - before);
        });
    });
}

}  // namespace verdany
