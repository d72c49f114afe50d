#pragma once

#include <string>

#include "panels/guide_bubble.h"

namespace verdany {

class PanelStage;

// What the menu, the tray icon and the links reach in the rooms above the desktop: the first-run guide. Each
// call logs what was asked; the calls are the places where those rooms are joined to the application.
class RoomSeams {
public:
    explicit RoomSeams(PanelStage* stage) : messages_(stage) {}

    // Whether the first-run guide runs.
    bool guideRunning() const { return false; }
    // Creates the first-run guide and starts it.
    void startGuide();
    // Shows a message with an OK button in a compact speech bubble across the main screen, at 0.55 of
    // its height; `title` and `text` are already localized.
    void tell(const std::string& title, const std::string& text);
    GuideBubble& messages() { return messages_; }

private:
    GuideBubble messages_;
};

}  // namespace verdany
