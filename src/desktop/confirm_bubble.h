#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QPoint>
#include <QRect>

namespace verdany {

// One yes/no question: its texts, already localized, and where on the screen (Qt's global coordinates)
// the bubble stands: beside the control or area that asks when one is given, else beside the point.
struct ConfirmQuestion {
    std::string title;
    std::string detail;
    std::string ok;
    std::optional<std::string> cancel;
    QPoint near;
    std::optional<QRect> area;
    // The window level of the window that asks; none for the palette's, where most questions come from.
    std::optional<int> level;
};

// The application's one yes/no bubble, through which every deletion goes. Desktop life asks; the
// application gives it the bubble it shows.
class ConfirmBubble {
public:
    virtual ~ConfirmBubble() = default;

    // Shows the question and calls `answer` once on the main thread: true for OK, false otherwise. A
    // question still waiting is answered with no first.
    virtual void ask(const ConfirmQuestion& question, std::function<void(bool)> answer) = 0;
    // Whether a question is waiting for its answer.
    virtual bool waiting() const = 0;
    // Answers the waiting question from outside (the garden's Return and Escape) and takes the bubble
    // away; nothing when none waits.
    virtual void answer(bool yes) = 0;
    // Answers the waiting question with no and takes the bubble away; nothing when none waits.
    void cancel() { answer(false); }
};

}  // namespace verdany
