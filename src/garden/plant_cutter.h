#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/passage.h"
#include "garden/cut_pieces.h"
#include "garden/cut_target.h"
#include "store/history_kind.h"

namespace verdany {

class PendingJobs;
class Plant;
class SceneUpdater;
class SerialQueue;
class UndoStack;

// Cuts plants with the scissors and the saw: the model is cut on the work queue between a "prima" and a
// "dopo" history record, each piece drawn as a picture that falls in the garden, and one undoable action
// pushed per plant (a saw across several plants makes one undo step). Lives as long as the application,
// and so does its piece counter. Main thread.
class PlantCutter {
public:
    struct Services {
        SceneUpdater& scenes;
        const PendingJobs& jobs;
        SerialQueue& work;
        UndoStack& stack;
        std::function<double()> clock;
        // Pixels per point of the pieces' pictures.
        std::function<double()> pieceScale;
        // Whether the plant is drawn in 3D, so that its pieces are too.
        std::function<bool(const Plant&)> drawnSolid;
        // Lets a piece fall in the open garden; nothing when gardening has ended meanwhile.
        std::function<void(const FallingPieceData&)> drop;
    };
    explicit PlantCutter(Services services);

    // Cuts `plant` at its targets; `event` is the edit's log text, `tool` goes into the "dopo" record.
    // Targets whose node has changed since they were found are skipped on the work queue.
    void cut(const std::shared_ptr<Plant>& plant, const std::vector<CutTarget>& targets,
             const std::string& event, CutTool tool);
    // Cuts every plant the saw line crossed, undone together as one step.
    void saw(const std::vector<std::pair<std::shared_ptr<Plant>, std::vector<CutTarget>>>& cuts);

    // How a plant reaches its state after a cut: its running animation kept while it runs or another
    // edit is pending, else a short morph.
    Passage cutPassage(const Plant& plant) const;

    // The id the next piece gets.
    int64_t nextPieceID() const { return nextPieceID_; }
    // Reserves `count` piece ids in a row and returns the first; ids are never handed out twice.
    int64_t reservePieceIDs(int64_t count);
    // How the pieces of `plant` are drawn: at the pieces' pixel scale, and in 3D when the plant is.
    CutPieces::Options pieceOptionsFor(const Plant& plant) const;

private:
    Services services_;
    int64_t nextPieceID_ = 1;
};

}  // namespace verdany
