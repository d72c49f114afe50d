#pragma once

#include <string>
#include <system_error>

#include "panels/guide_bubble.h"

namespace verdany {

class PanelStage;
class SaveFailures;

// The speech bubble that tells the user, once for each time the plants cannot be saved, that they
// cannot and why; it goes away by itself once everything is written again. Main thread.
class SaveWarning {
public:
    explicit SaveWarning(PanelStage* stage) : bubble_(stage) {}

    // The bubble's title and text for a write that failed with `error`, localized.
    struct Text {
        std::string title;
        std::string text;
    };
    static Text text(std::error_code error);

    // Follows the failures after they changed: shows the bubble when a time of trouble starts, hides
    // it when the time ends.
    void update(const SaveFailures& failures);

    bool told() const { return told_; }
    GuideBubble& bubble() { return bubble_; }

private:
    GuideBubble bubble_;
    bool told_ = false;
};

}  // namespace verdany
