#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QPoint>

namespace verdany {

class ConfirmBubble;
class Desk;
class Plant;
class SceneUpdater;
class SerialQueue;

// The gardener, who revives a dead plant in five seconds: after 0.6 s the dead wood is cut back to a
// stump, after 3.3 s a new shoot grows from it, after 5 s the work ends and every plant is saved. While
// it works on a plant, that plant may not leave the desktop (`busy`). Main thread; the edits run on the
// work queue in order, so the shoot always finds the stump the pruning left.
class Gardener {
public:
    struct Services {
        Desk& desk;
        SceneUpdater& scenes;
        SerialQueue& work;
        ConfirmBubble& confirm;
        // Whether gardening mode is on: the gardener is called only from the garden.
        std::function<bool()> gardening;
        // Drops every undo entry of the plant: its dead wood never comes back.
        std::function<void(int64_t plant)> forgetUndo;
        // Runs a job on the main thread some seconds from now.
        std::function<void(double seconds, std::function<void()> job)> later;
        std::function<void()> saveAll;
        std::function<QPoint()> pointer;
    };
    explicit Gardener(Services services);

    // The seconds of the work's steps after its start.
    static constexpr double pruneAt = 0.6;
    static constexpr double shootAt = 3.3;
    static constexpr double doneAt = 5;

    // Whether the gardener is working on plant `id`.
    bool busy(int64_t id) const { return busy_.contains(id); }
    // Asks, then revives the plant; a plant in a broken pot or without one is only explained.
    void callGardener(int64_t id);
    // The timed work on a dead plant that is not already being revived.
    void runGardener(const std::shared_ptr<Plant>& plant);

private:
    // The plant, when it is still this one on the desktop; the steps skip a plant that left.
    std::shared_ptr<Plant> stillHere(const std::weak_ptr<Plant>& plant, int64_t id, const char* step) const;
    void prune(const std::shared_ptr<Plant>& plant, const std::shared_ptr<std::optional<int64_t>>& stump);
    void shoot(const std::shared_ptr<Plant>& plant, const std::shared_ptr<std::optional<int64_t>>& stump);

    Services services_;
    std::set<int64_t> busy_;
};

}  // namespace verdany
