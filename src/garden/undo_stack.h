#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "garden/garden_action.h"

namespace verdany {

// The garden's undo stack, oldest first, without a size limit. Entries are reverted only from the top;
// a growth cycle makes all of them unusable. Main thread. Announces every change that can enable or
// disable the undo button.
class UndoStack {
public:
    std::span<const GardenAction> entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }

    void push(GardenAction action);
    // Folds the last `n` entries into one group, in their order; nothing when n < 2 or fewer are held.
    void group(size_t n);
    // Takes the last entry off; none when the stack is empty.
    std::optional<GardenAction> pop();
    // Drops the top-level entries that place or move the empty pot `pot` (groups are not searched).
    void forgetPot(int64_t pot);
    // Replaces every entry by what remains of it without the plant, dropping those that become empty.
    void dropPlant(int64_t plant);
    void clear();

    // The stack changed; the argument says whether anything is left to undo.
    std::function<void(bool canUndo)> onChanged;

private:
    void announce() const;

    std::vector<GardenAction> entries_;
};

}  // namespace verdany
