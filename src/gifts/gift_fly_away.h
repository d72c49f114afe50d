#pragma once

#include <functional>
#include <string>

#include "desktop/lifetime.h"

namespace verdany {

class Desk;
class GardeningMode;
class PlantRemoval;
class PlantWindows;

// A plant the service accepted leaves for good: it rises, shrinks to 15 % and fades over 1.1 s, then
// leaves the desktop and its folder is deleted. While gardening the plant's layers in the garden do
// so; on the desktop its window rises and fades, as a window cannot be shrunk with what it shows. A
// plant given from the shelf of plants set aside has nothing to animate: its folder goes at once.
// Nothing of it can be undone. Main thread.
class GiftFlyAway {
public:
    struct Services {
        Desk& desk;
        PlantRemoval& removal;
        GardeningMode& gardening;
        // The open garden's shelf of plants set aside shows the store anew.
        std::function<void()> reloadShelf;
    };
    explicit GiftFlyAway(Services services) : services_(std::move(services)) {}

    static constexpr double seconds = 1.1;

    void flyAway(const std::string& uid);

private:
    Services services_;
    Lifetime lifetime_;
};

}  // namespace verdany
