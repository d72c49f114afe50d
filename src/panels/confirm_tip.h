#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QPointer>
#include <QPushButton>

#include "core/point.h"
#include "core/rect.h"
#include "desktop/confirm_bubble.h"
#include "panels/rich_label.h"

namespace verdany {

class FloatingPanel;
class PanelStage;
struct ScreenFrames;

// The application's one yes/no question: a compact glass card with a title, an explanation and one or
// two buttons, beside the control that asked, two levels above the window that asked. It answers every
// question exactly once, whatever ends it: yes, no, a newer question (which answers the older one with
// no before it shows) or an answer from outside. It never takes the keyboard; the garden answers it with
// Return and Escape. Main thread.
class ConfirmTip : public ConfirmBubble {
public:
    explicit ConfirmTip(PanelStage* stage);
    ~ConfirmTip() override;
    ConfirmTip(const ConfirmTip&) = delete;
    ConfirmTip& operator=(const ConfirmTip&) = delete;

    void ask(const ConfirmQuestion& question, std::function<void(bool)> answer) override;
    bool waiting() const override { return static_cast<bool>(answer_); }
    void answer(bool yes) override;

    // The two buttons' actions: each answers a waiting question, and nothing else.
    void yesTapped() { answer(true); }
    void noTapped() { answer(false); }

    // The question's window, made on the first question; none before.
    FloatingPanel* panel() const { return panel_.get(); }
    QPushButton* yesButton() const { return yes_; }
    // None when the question has no cancel button.
    QPushButton* noButton() const { return no_; }
    RichLabel* label() const { return label_; }

    // The width at which a question's detail wraps: 230 points, 280 for a detail of more than 160
    // characters.
    static double labelWidth(const std::string& detail);
    // Where a tip of `size` stands beside `area` (screen points): 12 points right of it, or left of it
    // where the right would come within 4 points of the visible edge; middles level, kept 4 points inside
    // the visible frame of the screen under the area's lower left corner (the main one, else the area).
    static Rect placed(const Rect& area, Size size, const ScreenFrames& screens);

private:
    PanelStage* stage_;
    std::unique_ptr<FloatingPanel> panel_;
    std::function<void(bool)> answer_;
    QPointer<QPushButton> yes_;
    QPointer<QPushButton> no_;
    QPointer<RichLabel> label_;
};

}  // namespace verdany
