#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QPoint>

#include "core/point.h"
#include "core/rect.h"
#include "desktop/lifetime.h"
#include "garden/cut_target.h"

namespace verdany {

class ConfirmBubble;
class Desk;
class Plant;
class PlantCutter;
class SceneUpdater;
class SerialQueue;

// The gardener, who revives a dead plant in five seconds: after 0.6 s the dead wood is cut back to a
// stump and falls as pieces, after 3.3 s a new shoot grows from it, after 5 s the work ends and every
// plant is saved. While it works on a plant, that plant may not leave the desktop (`busy`), and its work
// cannot be undone: the undo stack forgets the plant. Main thread; the edits run on the work queue in
// order, so the shoot always finds the stump the pruning left.
class Gardener {
public:
    struct Services {
        Desk& desk;
        SceneUpdater& scenes;
        SerialQueue& work;
        ConfirmBubble& confirm;
        // Reserves the pieces' ids, draws the pieces as a cut does and says how a cut plant moves on.
        PlantCutter& cutter;
        // Whether gardening mode is on: the gardener is called only from the garden.
        std::function<bool()> gardening;
        // Drops every undo entry of the plant: its dead wood never comes back.
        std::function<void(int64_t plant)> forgetUndo;
        // Runs a job on the main thread some seconds from now.
        std::function<void(double seconds, std::function<void()> job)> later;
        std::function<void()> saveAll;
        // The point on the screen (Qt's global coordinates) a question about a model rectangle stands
        // near; none: the pointer's.
        std::function<QPoint(const Rect& model)> near;
        // Shows the ring of tools turning round a model point for `duration` seconds in the open garden.
        std::function<void(Point around, double radius, double duration)> ring;
        // Lets a piece of the pruned wood fall in the open garden.
        std::function<void(const FallingPieceData& piece)> drop;
        // Hides the gardener's bubble of the open garden.
        std::function<void()> hideBubble;
    };
    explicit Gardener(Services services);

    // The seconds of the work's steps after its start.
    static constexpr double pruneAt = 0.6;
    static constexpr double shootAt = 3.3;
    static constexpr double doneAt = 5;
    // The most pieces one pruning shows falling; the ids of a pruning are reserved as one block.
    static constexpr int64_t pieceBlock = 64;

    // Whether the gardener is working on plant `id`.
    bool busy(int64_t id) const { return busy_.contains(id); }
    // Asks, then revives the plant; a plant in a broken pot or without one is only explained.
    void callGardener(int64_t id);
    // The timed work on a dead plant that is not already being revived.
    void runGardener(const std::shared_ptr<Plant>& plant);

    // Where resting the pointer offers the gardener for a plant, in model points: its pot and every
    // internode's end as shown, with 8 points around them.
    static Rect zone(const Plant& plant);
    // The radius of the ring of tools round a plant in a pot `potWidth` points wide.
    static double ringRadius(double potWidth);

private:
    // The plant, when it is still this one on the desktop; the steps skip a plant that left.
    std::shared_ptr<Plant> stillHere(const std::weak_ptr<Plant>& plant, int64_t id, const char* step) const;
    void prune(const std::shared_ptr<Plant>& plant, const std::shared_ptr<std::optional<int64_t>>& stump);
    void shoot(const std::shared_ptr<Plant>& plant, const std::shared_ptr<std::optional<int64_t>>& stump);
    QPoint near(const Plant& plant) const;

    Services services_;
    std::set<int64_t> busy_;
    Lifetime lifetime_;
};

}  // namespace verdany
