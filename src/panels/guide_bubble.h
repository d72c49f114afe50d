#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QPushButton>

#include "core/point.h"
#include "core/rect.h"
#include "panels/rich_label.h"

namespace verdany {

class FloatingPanel;
class PanelStage;
struct ScreenFrames;

// The speech bubble: a glass panel at the bubbles' level with a title, a text and a row of buttons, each
// with its own action. The first-run guide, the gift notes, the support export's messages, the update
// messages and the palette's turbo question each keep a bubble of their own. Every showing rebuilds the
// content in the same panel; callers hide the bubble with `hide()`, usually from a button's action, as
// a press on a button does not hide it by itself. Texts are shown as given. Main thread.
class GuideBubble {
public:
    struct Button {
        std::string title;
        std::function<void()> action;
    };

    // Where a bubble stands, in screen points, before it is kept on the screen.
    struct Place {
        enum class Kind { screen, beside, leftOf, center, pointer };
        Kind kind = Kind::pointer;
        // `screen`: the height on the main screen's visible frame, as a fraction from its bottom.
        double fraction = 0;
        // `beside`, `leftOf`, `center`: the rectangle the bubble stands by.
        Rect rect;

        // Centred across the main screen, its middle at `fraction` of the visible height.
        static Place screen(double fraction) { return {.kind = Kind::screen, .fraction = fraction}; }
        // 16 points right of `rect`, or left of it where the right would leave the screen; middles level.
        static Place beside(const Rect& rect) { return {.kind = Kind::beside, .rect = rect}; }
        // 12 points left of `rect`, tops level.
        static Place leftOf(const Rect& rect) { return {.kind = Kind::leftOf, .rect = rect}; }
        static Place center(const Rect& rect) { return {.kind = Kind::center, .rect = rect}; }
        // Beside the pointer.
        static Place pointer() { return {.kind = Kind::pointer}; }
    };

    // The bubble's look; compact wins over wide.
    struct Style {
        bool wide = false;
        bool compact = false;
    };
    // The measures of a style, in points.
    struct Measures {
        double textWidth;
        double titleSize;
        double textSize;
        double cornerRadius;
        static Measures of(Style style);
    };

    explicit GuideBubble(PanelStage* stage);
    ~GuideBubble();
    GuideBubble(const GuideBubble&) = delete;
    GuideBubble& operator=(const GuideBubble&) = delete;

    // Shows the bubble with `title`, `text` and `buttons` (possibly none) at `at`, in place of whatever
    // it showed before, in front without taking the keyboard.
    void show(const std::string& title, const std::string& text, std::vector<Button> buttons, Place at,
              Style style);
    // Orders the bubble's panel out; nothing before it first showed.
    void hide();
    // A press on the button with tag `tag`: runs its action when the tag is one of the buttons now shown.
    void tapped(size_t tag);

    bool shown() const;
    // The panel, made on the first showing; none before.
    FloatingPanel* panel() const { return panel_.get(); }
    const std::vector<std::function<void()>>& actions() const { return actions_; }
    // The buttons now shown, the first first, and the label.
    std::vector<QPushButton*> buttons() const;
    RichLabel* label() const { return label_; }

    // The frame of a bubble of `size` at `at` before it is kept on the screen; `mouse` is the pointer.
    static Rect placed(const Place& at, Size size, const ScreenFrames& screens, Point mouse);

private:
    PanelStage* stage_;
    std::unique_ptr<FloatingPanel> panel_;
    std::vector<std::function<void()>> actions_;
    std::vector<QPointer<QPushButton>> buttons_;
    QPointer<RichLabel> label_;
};

}  // namespace verdany
