/*
 * Keeps a map of windows in step with the desk's empty pots. showOnDesktop drops windows first,
 * then makes or refreshes the rest from the screen's stored shape; hide keeps the windows for
 * reuse.
 */
#include "desktop/empty_pot_windows.h"

#include <set>

#include "desktop/desk.h"
#include "desktop/desktop_screen.h"
#include "desktop/empty_pot_window.h"
#include "desktop/garden_hooks.h"

namespace verdany {

EmptyPotWindows::EmptyPotWindows(const Desk& desk, const DesktopScreen& screen, const GardenSlot& garden)
    : desk_(desk), screen_(screen), garden_(garden) {}

EmptyPotWindows::~EmptyPotWindows() = default;

void EmptyPotWindows::showOnDesktop() {
    std::set<int64_t> present;
    for (const EmptyPot& pot : desk_.emptyPots()) present.insert(pot.id);
    // This runs before the gardening check, so a pot removed while gardening loses its window too.
    std::erase_if(windows_, [&](const auto& entry) { return !present.contains(entry.first); });
    if (garden_.open()) return;

    const ScreenShape& shape = screen_.shape();
    for (const EmptyPot& pot : desk_.emptyPots()) {
        // Indexing inserts a null pointer for a new id, which the next test fills.
        std::unique_ptr<EmptyPotWindow>& window = windows_[pot.id];
        if (!window) {
            window = std::make_unique<EmptyPotWindow>();
            window->setWindowTitle(QString("vaso vuoto %1").arg(pot.id));
        }
        window->showPot(pot, shape.frame, std::max(1.0, shape.pixelRatio));
    }
}

void EmptyPotWindows::hide() {
    for (auto& [id, window] : windows_) window->hide();
}

EmptyPotWindow* EmptyPotWindows::window(int64_t id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second.get();
}

}  // namespace verdany
