#pragma once

#include <cstdint>
#include <map>
#include <memory>

namespace verdany {

class Desk;
class DesktopScreen;
class EmptyPotWindow;
class GardenSlot;

// The windows of the desk's empty pots on the desktop, one per pot, made when a pot is first shown and
// dropped when it leaves the desk. Main thread.
class EmptyPotWindows {
public:
    EmptyPotWindows(const Desk& desk, const DesktopScreen& screen, const GardenSlot& garden);
    ~EmptyPotWindows();
    EmptyPotWindows(const EmptyPotWindows&) = delete;
    EmptyPotWindows& operator=(const EmptyPotWindows&) = delete;

    // Follows the desk: the windows of pots gone are dropped and, unless gardening mode draws the pots,
    // every pot is shown where it stands on the current screen.
    void showOnDesktop();
    // Hides every pot's window while gardening mode shows the pots itself.
    void hide();

    // The window of the pot with this id; none before it was first shown.
    EmptyPotWindow* window(int64_t id) const;
    size_t count() const { return windows_.size(); }

private:
    const Desk& desk_;
    const DesktopScreen& screen_;
    const GardenSlot& garden_;
    std::map<int64_t, std::unique_ptr<EmptyPotWindow>> windows_;
};

}  // namespace verdany
