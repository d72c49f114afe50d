/*
 * Shows a floating bubble with a title, a text and a row of buttons, and runs a button's action
 * when it is clicked. Each show builds the content anew, measures it, works out a frame from the
 * requested place, clamps that frame to the screen and hands both to a panel that is made once and
 * reused. Layout and placement are reckoned with y up, and child rectangles are converted just
 * before they are set. The lists of actions and buttons are filled in step, so a button's index is
 * also the index of its action.
 */
#include "panels/guide_bubble.h"

#include <algorithm>
#include <cmath>

#include <QCursor>
#include <QPushButton>

#include "base/c_format.h"
#include "base/log.h"
#include "panels/floating_panel.h"
#include "panels/glass_box.h"
#include "panels/label_style.h"
#include "panels/rich_label.h"
#include "panels/screen_frames.h"
#include "panels/window_levels.h"
#include "platform/desktop_coordinates.h"

namespace verdany {
namespace {

constexpr double kInset = 20;
constexpr double kButtonGap = 8;

// A rectangle given y up from the bubble's lower left, in a bubble `height` points tall.
QRect inBubble(double x, double y, double width, double height, double bubbleHeight) {
    // The height needed for the flip is the whole bubble's, not the child's; toRect then rounds to
    // whole pixels.
    return DesktopCoordinates::inView(QRectF(x, y, width, height), bubbleHeight).toRect();
}

}  // namespace

// Compact is tested first, so it wins when a style is both compact and wide.
GuideBubble::Measures GuideBubble::Measures::of(Style style) {
    if (style.compact) return {.textWidth = 340, .titleSize = 15, .textSize = 12, .cornerRadius = 22};
    if (style.wide) return {.textWidth = 480, .titleSize = 21, .textSize = 15, .cornerRadius = 20};
    return {.textWidth = 380, .titleSize = 18, .textSize = 15, .cornerRadius = 20};
}

GuideBubble::GuideBubble(PanelStage* stage) : stage_(stage) {}

GuideBubble::~GuideBubble() = default;

// Gives the frame before clamping, so the result may still reach past a screen edge; show()
// corrects that afterwards.
Rect GuideBubble::placed(const Place& at, Size size, const ScreenFrames& screens, Point mouse) {
    const double w = size.width;
    const double h = size.height;
    const auto beside = [&](const Rect& r) {
        const Rect visible = screens.visibleFrame({r.minX() + r.width / 2, r.minY() + r.height / 2});
        double x = r.maxX() + 16;
        // Flips to the left when the right side lacks room, keeping 8 points free. With w 420, a
        // target from 900 to 1010 and a visible edge at 1440, x starts at 1026; 1446 passes 1432,
        // so x becomes 900 - 16 - 420 = 464.
        if (x + w > visible.maxX() - 8) x = r.minX() - 16 - w;
        return Rect{x, r.minY() + r.height / 2 - h / 2, w, h};
    };
    switch (at.kind) {
        case Place::Kind::screen: {
            const Rect visible = screens.mainVisibleFrame();
            // The fraction places the bubble's centre, counted from the bottom: 0.5 is the middle
            // of the visible frame, 0 its lower edge.
            return {visible.minX() + visible.width / 2 - w / 2,
                    visible.minY() + at.fraction * visible.height - h / 2, w, h};
        }
        case Place::Kind::beside:
            return beside(at.rect);
        case Place::Kind::leftOf:
            // Aligns the top edges, since y runs up and maxY is the top of the target.
            return {at.rect.minX() - 12 - w, at.rect.maxY() - h, w, h};
        case Place::Kind::center:
            return {at.rect.minX() + at.rect.width / 2 - w / 2, at.rect.minY() + at.rect.height / 2 - h / 2,
                    w, h};
        case Place::Kind::pointer:
            // The pointer counts as an empty rectangle, so the bubble stands 16 points to one
            // side, centred on it vertically.
            return beside({mouse.x, mouse.y, 0, 0});
    }
    return {0, 0, w, h};
}

void GuideBubble::show(const std::string& title, const std::string& text, std::vector<Button> buttons,
                       Place at, Style style) {
    const Measures m = Measures::of(style);

    // The label: the title, then the text on a paragraph of its own.
    auto* glass = new GlassBox(m.cornerRadius);
    auto* label = new RichLabel(glass->content());
    label->setRuns({{.text = title, .font = systemFont(m.titleSize, QFont::DemiBold), .color = labelColor()},
                    {.text = text,
                     .font = systemFont(m.textSize),
                     .color = labelColor(0.8),
                     .newParagraph = true,
                     .spacingBefore = 6,
                     .spacingAfter = 6,
                     .lineSpacing = 2}});
    label->setPreferredMaxWidth(m.textWidth);
    // Rounded up so that a fractional text height does not cut the last line.
    const double labelHeight = std::ceil(label->textHeight(m.textWidth));

    // The buttons, the first the default one and large unless the bubble is compact.
    actions_.clear();
    buttons_.clear();
    double tallest = 0;
    for (size_t tag = 0; tag < buttons.size(); ++tag) {
        auto* button = new QPushButton(QString::fromStdString(buttons[tag].title), glass->content());
        const bool large = tag == 0 && !style.compact;
        button->setFont(systemFont(large ? 15 : 13));
        button->setFocusPolicy(Qt::NoFocus);
        if (tag == 0) button->setDefault(true);
        button->adjustSize();
        // Has to follow adjustSize, which would set the size back to the hint.
        if (large) button->resize(button->width() + 8, button->height() + 6);
        // The tag is captured by value, and the button as context ends the connection when the
        // button is destroyed.
        QObject::connect(button, &QPushButton::clicked, button, [this, tag] { tapped(tag); });
        tallest = std::max(tallest, static_cast<double>(button->height()));
        actions_.push_back(std::move(buttons[tag].action));
        buttons_.emplace_back(button);
    }

    // The geometry, y up from the bubble's lower left.
    const double width = m.textWidth + 2 * kInset;
    // The 14 is the gap between text and buttons. A label of 60 and a tallest button of 32 give 60
    // + 40 + 46 = 146: the label's lower edge is at 66 and the button row's top at 52.
    const double height = labelHeight + 2 * kInset + (buttons_.empty() ? 0 : tallest + 14);
    label->setGeometry(inBubble(kInset, height - kInset - labelHeight, m.textWidth, labelHeight, height));
    double right = width - kInset;
    // Laid out from the right edge leftwards, so the first button is the rightmost; lower ones are
    // centred on the tallest. The parameter of the same name hides the method, hence this->.
    for (QPushButton* button : this->buttons()) {
        const double w = button->width();
        const double h = button->height();
        button->setGeometry(inBubble(right - w, kInset + (tallest - h) / 2, w, h, height));
        right -= w + kButtonGap;
    }
    glass->resize(static_cast<int>(width), static_cast<int>(std::ceil(height)));
    label_ = label;

    if (!panel_)
        panel_ = std::make_unique<FloatingPanel>(stage_, FloatingPanel::Options{.level = bubbleLevel});
    panel_->setWindowTitle(QString::fromStdString(title));
    panel_->setContentView(glass);
    const ScreenFrames screens = ScreenFrames::current();
    // The height is rounded up as for the glass, so that panel and content agree.
    const Rect frame = screens.clampedToScreen(
        placed(at, {width, std::ceil(height)}, screens, toScreenPoints(QPointF(QCursor::pos()))));
    panel_->setFrame(frame);
    panel_->orderFront();
    if (buttons_.empty()) {
        log("fumetto: " + title);
    } else {
        // Where the first button stands inside the window, for whoever presses it from outside.
        const QPoint centre = buttons_.front()->geometry().center();
        log(cFormat("fumetto: %s (%s a %d, %d nella finestra)", title.c_str(),
                    buttons_.front()->text().toStdString().c_str(), centre.x(), centre.y()));
        // And the others, on lines of their own, so that the line above stays the bubble's.
        for (size_t i = 1; i < buttons_.size(); ++i) {
            const QPoint at = buttons_[i]->geometry().center();
            log(cFormat("pulsante del fumetto %s: %s a %d, %d nella finestra", title.c_str(),
                        buttons_[i]->text().toStdString().c_str(), at.x(), at.y()));
        }
    }
}

void GuideBubble::hide() {
    if (panel_) panel_->orderOut();
}

void GuideBubble::tapped(size_t tag) {
    // Ignores a tag beyond the current list, which may have become shorter since the button was
    // made.
    if (tag >= actions_.size()) return;
    // The action may show the bubble anew, which replaces the list it is held in.
    const std::function<void()> action = actions_[tag];
    // A button without an action is allowed and does nothing; the bubble stays up unless the
    // action hides it.
    if (action) action();
}

// False also before the first show, when there is no panel yet.
bool GuideBubble::shown() const {
    return panel_ && panel_->shown();
}

std::vector<QPushButton*> GuideBubble::buttons() const {
    std::vector<QPushButton*> list;
    // Buttons already destroyed are left out, so a position in this list matches a tag only while
    // all of them live.
    for (const QPointer<QPushButton>& b : buttons_)
        if (b) list.push_back(b);
    return list;
}

}  // namespace verdany
