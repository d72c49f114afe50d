#include "garden/undo_stack.h"

#include <algorithm>
#include <iterator>

namespace verdany {

void UndoStack::push(GardenAction action) {
    entries_.push_back(std::move(action));
    announce();
}

void UndoStack::group(size_t n) {
    if (n < 2 || entries_.size() < n) return;
    const auto first = entries_.end() - static_cast<std::ptrdiff_t>(n);
    GardenAction::Group folded{{std::make_move_iterator(first), std::make_move_iterator(entries_.end())}};
    // The group is assigned into the place of its first member rather than pushed as a new action:
    // moving a whole action makes GCC 12 warn, falsely, that an unpot's empty pot may be uninitialized.
    entries_.erase(first + 1, entries_.end());
    entries_.back().value = std::move(folded);
}

std::optional<GardenAction> UndoStack::pop() {
    if (entries_.empty()) return std::nullopt;
    GardenAction last = std::move(entries_.back());
    entries_.pop_back();
    announce();
    return last;
}

void UndoStack::forgetPot(int64_t pot) {
    std::erase_if(entries_, [pot](const GardenAction& action) {
        if (const auto* place = std::get_if<GardenAction::PlacePot>(&action.value)) return place->pot == pot;
        if (const auto* move = std::get_if<GardenAction::MovePot>(&action.value)) return move->pot == pot;
        return false;
    });
    announce();
}

void UndoStack::dropPlant(int64_t plant) {
    std::vector<GardenAction> kept;
    for (const GardenAction& action : entries_) {
        if (std::optional<GardenAction> rest = action.without(plant)) kept.push_back(std::move(*rest));
    }
    entries_ = std::move(kept);
    announce();
}

void UndoStack::clear() {
    entries_.clear();
    announce();
}

void UndoStack::announce() const {
    if (onChanged) onChanged(!entries_.empty());
}

}  // namespace verdany
