#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QPoint>

namespace verdany {

// One yes/no question: its texts, already localized, and the point on the screen (Qt's global
// coordinates) the bubble stands near.
struct ConfirmQuestion {
    std::string title;
    std::string detail;
    std::string ok;
    std::optional<std::string> cancel;
    QPoint near;
};

// The application's one yes/no bubble, through which every deletion goes. Desktop life asks; the
// application gives it the bubble it shows.
class ConfirmBubble {
public:
    virtual ~ConfirmBubble() = default;

    // Shows the question and calls `answer` once on the main thread: true for OK, false otherwise.
    virtual void ask(const ConfirmQuestion& question, std::function<void(bool)> answer) = 0;
    // Whether a question is waiting for its answer.
    virtual bool waiting() const = 0;
    // Answers the waiting question with no and takes the bubble away; nothing when none waits.
    virtual void cancel() = 0;
};

}  // namespace verdany
