#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "desktop/empty_pot.h"

namespace verdany {

class Plant;

// The plants on the desktop, back to front, with the selection, the empty pots and the numbering of
// new plants and pots. Main thread. Every change is announced, so that what follows from it (the menu,
// the stacking of windows, the garden) is wired once where the owners meet.
class Desk {
public:
    // Lowest base height in points of a plant or pot above the screen bottom.
    static constexpr double lowestBase = 10;
    // Side in points of a light-field cell before scaling.
    static constexpr double lightCell = 8;

    std::span<const std::shared_ptr<Plant>> plants() const { return plants_; }
    bool empty() const { return plants_.empty(); }
    bool contains(const std::shared_ptr<Plant>& plant) const;
    // The first plant with this number.
    std::shared_ptr<Plant> plant(int64_t id) const;

    // Puts a plant in front of the others.
    void add(std::shared_ptr<Plant> plant);
    // Takes a plant off the desk.
    void remove(const Plant& plant);
    // Moves the plant `by` places toward the front (negative: toward the back) and logs the move; false,
    // with nothing logged, when the plant is not on the desk or the new place is outside it.
    bool reorder(const Plant& plant, int64_t by);
    // Every plant at once, in this order (the launch's load).
    void replaceAll(std::vector<std::shared_ptr<Plant>> plants);

    // The plant whose number is `selectedID`, else the first plant; none without plants.
    std::shared_ptr<Plant> selected() const;
    std::optional<int64_t> selectedID() const { return selectedID_; }
    void select(std::optional<int64_t> id);

    std::span<const EmptyPot> emptyPots() const { return emptyPots_; }
    void setEmptyPots(std::vector<EmptyPot> pots);

    // The next plant number and pot id to hand out.
    int64_t nextID() const { return nextID_; }
    int64_t nextPotID() const { return nextPotID_; }
    void setNumbering(int64_t nextID, int64_t nextPotID);
    // Hands out the next plant number.
    int64_t takeID() { return nextID_++; }

    // A plant came or went (or all of them at once).
    std::function<void()> onPlantsChanged;
    // The stacking order changed.
    std::function<void()> onOrderChanged;
    std::function<void()> onSelectionChanged;
    std::function<void()> onEmptyPotsChanged;

private:
    void announce(const std::function<void()>& handler) const;

    std::vector<std::shared_ptr<Plant>> plants_;
    std::optional<int64_t> selectedID_;
    std::vector<EmptyPot> emptyPots_;
    int64_t nextID_ = 1;
    int64_t nextPotID_ = 1;
};

}  // namespace verdany
