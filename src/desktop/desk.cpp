/*
 * Keeps the ordered plants, the selection, the empty pots and the next free numbers, and reports
 * changes to the first three through handlers its owner sets. A handler runs inside the changing
 * call, after the new state is in place, so it can read the desk at once.
 */
#include "desktop/desk.h"

#include <algorithm>

#include "base/c_format.h"
#include "base/log.h"
#include "desktop/plant.h"

namespace verdany {

void Desk::announce(const std::function<void()>& handler) const {
    // Calling an empty std::function throws, so a handler nobody set is skipped.
    if (handler) handler();
}

bool Desk::contains(const std::shared_ptr<Plant>& plant) const {
    return std::find(plants_.begin(), plants_.end(), plant) != plants_.end();
}

std::shared_ptr<Plant> Desk::plant(int64_t id) const {
    for (const auto& candidate : plants_) {
        if (candidate->id == id) return candidate;
    }
    return nullptr;
}

void Desk::add(std::shared_ptr<Plant> plant) {
    plants_.push_back(std::move(plant));
    announce(onPlantsChanged);
}

void Desk::remove(const Plant& plant) {
    // Matched by address, not by number, so another plant with an equal number is not taken
    // instead.
    auto it = std::find_if(plants_.begin(), plants_.end(), [&](const auto& p) { return p.get() == &plant; });
    if (it == plants_.end()) return;
    plants_.erase(it);
    announce(onPlantsChanged);
}

bool Desk::reorder(const Plant& plant, int64_t by) {
    auto it = std::find_if(plants_.begin(), plants_.end(), [&](const auto& p) { return p.get() == &plant; });
    if (it == plants_.end()) return false;
    const int64_t i = it - plants_.begin();
    const int64_t j = i + by;
    if (j < 0 || j >= static_cast<int64_t>(plants_.size())) return false;
    // The two plants trade places and those between stay put: with A, B, C and `by` 2, A goes from
    // index 0 to 2 and the order becomes C, B, A.
    std::swap(plants_[static_cast<size_t>(i)], plants_[static_cast<size_t>(j)]);
    log(cFormat("%s: %s (%lld → %lld di %lld)", plant.shownName().c_str(),
                by >= 1 ? "più avanti" : "più indietro", static_cast<long long>(i + 1),
                static_cast<long long>(j + 1), static_cast<long long>(plants_.size())));
    announce(onOrderChanged);
    return true;
}

void Desk::replaceAll(std::vector<std::shared_ptr<Plant>> plants) {
    plants_ = std::move(plants);
    announce(onPlantsChanged);
}

std::shared_ptr<Plant> Desk::selected() const {
    if (plants_.empty()) return nullptr;
    // The stored number can outlive its plant, since `remove` leaves it as it is; the first plant
    // then stands in.
    if (selectedID_) {
        if (auto chosen = plant(*selectedID_)) return chosen;
    }
    return plants_.front();
}

void Desk::select(std::optional<int64_t> id) {
    if (id == selectedID_) return;
    selectedID_ = id;
    announce(onSelectionChanged);
}

void Desk::setEmptyPots(std::vector<EmptyPot> pots) {
    emptyPots_ = std::move(pots);
    announce(onEmptyPotsChanged);
}

void Desk::setNumbering(int64_t nextID, int64_t nextPotID) {
    nextID_ = nextID;
    nextPotID_ = nextPotID;
}

}  // namespace verdany
