#pragma once

#include <functional>

class QWidget;

namespace verdany {

// The small menu of a plant card's share button: "Foto" shares a picture of the plant as it is today,
// "Video…" opens the time-lapse panel. It pops up just under the button's bottom-left corner and lives
// until it is closed.
class ShareMenu {
public:
    static void show(QWidget* anchor, std::function<void()> photo, std::function<void()> video);
};

}  // namespace verdany
