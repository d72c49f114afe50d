#pragma once

#include <string>

#include "panels/guide_bubble.h"

namespace verdany {

class PanelStage;

// The application's messages: a bubble with an OK button that the update check and the gift notes tell
// the user in.
class RoomSeams {
public:
    explicit RoomSeams(PanelStage* stage) : messages_(stage) {}

    // Shows a message with an OK button in a compact speech bubble across the main screen, at 0.55 of
    // its height; `title` and `text` are already localized.
    void tell(const std::string& title, const std::string& text);
    GuideBubble& messages() { return messages_; }

private:
    GuideBubble messages_;
};

}  // namespace verdany
