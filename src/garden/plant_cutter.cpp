/*
 * Cuts in two stages: a change on the work queue edits the model and makes the pieces, then the
 * completion it returns pushes the undo action, drops the pieces and logs. Ids, drawing options
 * and passage are settled before the change is queued; results travel in the completion's captures
 * and in shared boxes that the undo action also holds. saw queues one cut per plant and groups the
 * pushed actions once all of them have completed.
 */
#include "garden/plant_cutter.h"

#include <chrono>
#include <unordered_set>
#include <utility>

#include "base/c_format.h"
#include "base/elapsed.h"
#include "base/log.h"
#include "core/growth_model.h"
#include "desktop/next_scene.h"
#include "desktop/pending_jobs.h"
#include "desktop/plant.h"
#include "desktop/plant_history.h"
#include "desktop/scene_updater.h"
#include "garden/garden_action.h"
#include "garden/garden_undo.h"
#include "garden/removed_wood.h"
#include "garden/undo_stack.h"
#include "platform/main_thread.h"
#include "platform/serial_queue.h"

namespace verdany {
namespace {

constexpr double kCutMorph = 0.6;

// The index alone is not enough, since another node may stand there by the time the change runs;
// the id has to match as well. The range test comes first because the model may hold fewer nodes
// by then.
bool cuttable(const GrowthModel& model, const CutTarget& target) {
    if (target.node < 0 || target.node >= std::ssize(model.nodes)) return false;
    const Node& node = model.nodes[static_cast<size_t>(target.node)];
    return node.id == target.id && !node.removed && !model.isProtected(target.node);
}

}  // namespace

PlantCutter::PlantCutter(Services services) : services_(std::move(services)) {}

int64_t PlantCutter::reservePieceIDs(int64_t count) {
    // With 5 as the next id and a count of 3, this returns 5 and leaves 8 as the next.
    const int64_t first = nextPieceID_;
    nextPieceID_ += count;
    return first;
}

CutPieces::Options PlantCutter::pieceOptionsFor(const Plant& plant) const {
    return {.scale = services_.pieceScale ? services_.pieceScale() : 1.0,
            .solid = plant.shown.view.made().solid() && services_.drawnSolid && services_.drawnSolid(plant)};
}

Passage PlantCutter::cutPassage(const Plant& plant) const {
    return undoPassage(plant.shown.clock.progress(services_.clock()), services_.jobs.count(), kCutMorph);
}

void PlantCutter::cut(const std::shared_ptr<Plant>& plant, const std::vector<CutTarget>& targets,
                      const std::string& event, CutTool tool) {
    if (targets.empty()) return;
    // One id per target, before it is known which can still be cut. A skipped target leaves a gap:
    // with first 7 and the second of three skipped, the pieces are 7 and 9.
    const int64_t first = reservePieceIDs(std::ssize(targets));
    const CutPieces::Options pieceOptions = pieceOptionsFor(*plant);
    // Taken before the edit is queued, so the pending count cannot include this very cut.
    const Passage passage = cutPassage(*plant);
    auto removed = std::make_shared<RemovedWood>();
    auto start = std::make_shared<Shared<std::shared_ptr<const DrawState>>>();
    auto history = std::make_shared<Shared<std::vector<int64_t>>>();
    // The undo action shares this box, so a sequence number reported after the push still reaches
    // it.
    const HistoryDone written = [history](const HistoryWriter::Written& w) {
        history->value.push_back(w.seq);
    };

    // The remap gets the list of removed wood while it is still empty; the change below fills it
    // through the shared pointer.
    SceneEdit edit{.message = event, .passage = passage, .remap = withoutRemovedWood(removed)};
    SerialQueue& work = services_.work;
    services_.scenes.modifyThen(
        plant, std::move(edit),
        [this, &work, plant, targets, first, pieceOptions, keep = passage == Passage::keep(), removed, start,
         history, written, tool]() -> std::function<void()> {
            GrowthModel& model = plant->growth.model;
            std::vector<size_t> valid;
            for (size_t i = 0; i < targets.size(); ++i) {
                if (cuttable(model, targets[i])) valid.push_back(i);
            }
            // With nothing left to cut there is no history record and no completion, hence no undo
            // step.
            if (valid.empty()) return nullptr;
            // Taken before anything in the model is touched, as this is what the undo action
            // carries.
            GrowthModel::Snapshot snapshot = model.snapshot();
            recordHistory(work, plant, HistoryKind::beforeCut, std::nullopt, written);
            restoreEnds(plant->growth);
            start->value = keep ? plant->growth.prevDrawn : plant->growth.drawn;

            const auto t0 = std::chrono::steady_clock::now();
            CutPieces made(*plant, pieceOptions);
            std::vector<FallingPieceData> pieces;
            int64_t nodesRemoved = 0;
            for (size_t i : valid) {
                const CutTarget& target = targets[i];
                // Validity was checked before the first cut. A cut made earlier in this loop may
                // have taken this node with it, and then it gives no piece of its own.
                if (model.nodes[static_cast<size_t>(target.node)].removed) continue;
                std::unordered_set<int64_t> gone;
                for (int64_t k : model.subtree(target.node))
                    gone.insert(model.nodes[static_cast<size_t>(k)].id);
                // The target is held as the first of the pair, so the set keeps only the nodes
                // beyond it.
                gone.erase(target.id);
                removed->emplace_back(target.id, std::move(gone));
                // Made before the model is cut, while the wood it shows is still there.
                FallingPieceData piece = made.make(target, first + static_cast<int64_t>(i));
                nodesRemoved += model.cut(target.node, target.t);
                pieces.push_back(std::move(piece));
            }
            const int64_t leaves = made.leaves();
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
    // Null plants and empty target lists are left out first, so the size test below counts plants
    // that really get a cut.
    std::vector<std::pair<std::shared_ptr<Plant>, std::vector<CutTarget>>> entries;
    for (const auto& entry : cuts) {
        if (entry.first && !entry.second.empty()) entries.push_back(entry);
    }
    if (entries.empty()) return;
    // Read before any cut is queued, because the completions push onto this same stack.
    const size_t before = services_.stack.size();
    for (const auto& [plant, targets] : entries)
        cut(plant, targets, cFormat("sega: %d tagli", static_cast<int>(targets.size())), CutTool::axe);
    if (entries.size() < 2) return;
    // Queued after every cut's change, this reaches the main thread after every cut's completion.
    services_.work.async([this, before] {
        onMainThread([this, before] {
            UndoStack& stack = services_.stack;
            // Counts what was really pushed: with 4 actions before and three plants, one of which
            // had no valid target, the size is 6 and the last 2 are grouped.
            if (stack.size() > before) stack.group(stack.size() - before);
        });
    });
}

}  // namespace verdany
