/*
 * Runs the hover help from a timer that stands still until a control is entered. enter() records
 * the control and starts the timer; tick() adds up the resting time in still_ until it calls
 * show(), and later decides when the tip goes. A tip without a guide link ends once the pointer
 * leaves its control, while one with a link stays under the watch of tick(). Hiding a visible tip
 * stores the time in hiddenAt_, which shortens the wait for the next one.
 */
#include "panels/info_tip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "panels/floating_panel.h"
#include "panels/glass_box.h"
#include "panels/help_view.h"
#include "panels/label_style.h"
#include "panels/screen_frames.h"
#include "panels/tip_label.h"
#include "panels/window_levels.h"
#include "platform/desktop_coordinates.h"
#include "platform/localization.h"

namespace verdany {
namespace {

constexpr double kMaxWidth = 230;
// A tip hidden this recently makes the next one come after the short wait: moving along a row of icons
// shows each next tip almost at once.
constexpr double kRecently = 0.5;
constexpr double kShortWait = 0.1;
constexpr double kWait = 0.6;
// Seconds the pointer may spend off both the control and a tip with a link before the tip goes.
constexpr double kOutside = 0.4;
// Pointer jitter that does not count as moving.
constexpr double kJitter = 2;

// The right and top edges do not count, so two rectangles that share an edge never both hold the
// same point.
bool holds(const Rect& r, Point p) {
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

Rect grownBy(const Rect& r, double d) {
    return {r.minX() - d, r.minY() - d, r.width + 2 * d, r.height + 2 * d};
}

// The view's bounds on the screen, in screen points.
Rect screenRect(const QWidget& view) {
    return toScreenPoints(QRectF(QPointF(view.mapToGlobal(QPoint(0, 0))), QSizeF(view.size())));
}

}  // namespace

// Minus infinity makes the time since the last hiding infinite, so the first tip takes the long
// wait.
InfoTip::InfoTip(Services services)
    : services_(std::move(services)), hiddenAt_(-std::numeric_limits<double>::infinity()) {
    timer_.setInterval(static_cast<int>(std::lround(tickSeconds * 1000)));
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

InfoTip::~InfoTip() {
    timer_.stop();
}

double InfoTip::now() const {
    return services_.clock ? services_.clock() : 0;
}

Point InfoTip::pointer() const {
    return toScreenPoints(QPointF(services_.pointer ? services_.pointer() : QPoint()));
}

// Qt clears ownerWidget_ when the widget is destroyed, but owner_ is a plain pointer and keeps the
// old address. Read the owner through here, so that a destroyed control counts as none.
HelpView* InfoTip::owner() const {
    return ownerWidget_ ? owner_ : nullptr;
}

bool InfoTip::shown() const {
    return panel_ && panel_->isVisible();
}

int InfoTip::levelOf(const QWidget& view) {
    if (const auto* panel = dynamic_cast<const FloatingPanel*>(view.window())) return panel->level();
    return paletteLevel;
}

void InfoTip::enter(HelpView& view) {
    // This comes before the new owner is stored, because stop() clears both owner fields. It also
    // sets hiddenAt_, which gives the new control the short wait.
    if (owner() != &view && shown()) stop();
    owner_ = &view;
    ownerWidget_ = &view.helpWidget();
    outside_ = 0;
    still_ = 0;
    last_ = pointer();
    timer_.start();
}

void InfoTip::exit(HelpView& view) {
    if (owner() != &view) return;
    if (shown() && view.help().guide) return;
    stop();
}

void InfoTip::stop() {
    timer_.stop();
    owner_ = nullptr;
    ownerWidget_ = nullptr;
    hide();
}

// stop() has already cleared the owner when it calls this. For a direct call the branch below ends
// the watch too, so the tip does not return while the pointer stays on the control; the next
// enter() starts over.
void InfoTip::hide() {
    if (owner_ || ownerWidget_) {
        timer_.stop();
        owner_ = nullptr;
        ownerWidget_ = nullptr;
    }
    // Must precede orderOut(), while shown() can still be true. A wait given up before its tip
    // appeared leaves hiddenAt_ alone.
    if (shown()) hiddenAt_ = now();
    if (panel_) panel_->orderOut();
}

void InfoTip::tick() {
    HelpView* view = owner();
    if (!view || !ownerWidget_->window() || !ownerWidget_->window()->isVisible()) {
        stop();
        return;
    }
    const Point mouse = pointer();
    const Rect ownerRect = screenRect(*ownerWidget_);
    const IconHelp& help = view->help();
    // placed() leaves 8 points between control and tip, and the tip's frame counts as 4 points
    // larger here, so the pointer crosses a strip that belongs to neither. outside_ bridges it: it
    // grows by 0.05 per tick and returns to 0 on either side.
    if (shown() && help.guide) {
        if (holds(ownerRect, mouse) || holds(grownBy(panel_->frame(), 4), mouse)) {
            outside_ = 0;
        } else {
            outside_ += tickSeconds;
            if (outside_ >= kOutside) stop();
        }
        return;
    }
    if (!holds(ownerRect, mouse)) {
        stop();
        return;
    }
    // last_ moves only when the wait restarts, so slow drift adds up: after three steps of 1 point
    // in one direction the distance is 3, above 2, and still_ starts again.
    if (std::hypot(mouse.x - last_.x, mouse.y - last_.y) > kJitter) {
        still_ = 0;
        last_ = mouse;
    } else {
        still_ += tickSeconds;
    }
    const bool helpOn = !services_.helpOn || services_.helpOn();
    // Worked out anew at each tick: with a tip hidden at 10.0 s, a pointer at rest by 10.2 s needs
    // 0.1 s, but from 10.5 s on the full 0.6 s applies.
    const double wait = now() - hiddenAt_ < kRecently ? kShortWait : kWait;
    if (!shown() && !help.title.empty() && (helpOn || view->alwaysHelp()) && still_ >= wait)
        show(help, ownerRect, levelOf(*ownerWidget_));
}

Rect InfoTip::placed(const Rect& owner, Size size, const ScreenFrames& screens) {
    const Rect visible = screens.visibleFrameOrMain({owner.minX(), owner.minY()}).value_or(owner);
    double x = owner.minX() - 8 - size.width;
    // For a tip 250 wide and a visible edge at 0, an owner at x 200 and 44 wide gives 200 - 8 -
    // 250 = -58, below 4, so the tip moves to 200 + 44 + 8 = 252.
    if (x < visible.minX() + 4) x = owner.maxX() + 8;
    double y = owner.minY() + owner.height / 2 - size.height / 2;
    y = std::max(y, visible.minY() + 4);
    // Applied last, so for a tip too tall for the screen the upper edge wins and the lower end
    // runs out of view.
    y = std::min(y, visible.maxY() - size.height - 4);
    return {x, y, size.width, size.height};
}

void InfoTip::show(const IconHelp& help, const Rect& owner, int level) {
    auto* glass = new GlassBox(12);
    const std::optional<std::string> key = help.key ? std::optional(localized(*help.key)) : std::nullopt;
    RichLabel* label = tipLabel(localized(help.title), key, localized(help.text), glass->content());
    label->setPreferredMaxWidth(kMaxWidth);
    const QSizeF fitting = label->fittingSize();
    double content = std::min(fitting.width(), kMaxWidth);
    QPushButton* link = nullptr;
    double linkBand = 0;
    if (help.guide) {
        link = new QPushButton(QString::fromStdString(localized("Guida ›")), glass->content());
        link->setFlat(true);
        link->setFocusPolicy(Qt::NoFocus);
        link->setCursor(Qt::PointingHandCursor);
        link->setFont(systemFont(11, QFont::Medium));
        const QColor ink = linkColor();
        link->setStyleSheet(
            QString("QPushButton { border: none; padding: 0 2px; background: transparent; color: "
                    "rgba(%1, %2, %3, %4); }")
                .arg(ink.red())
                .arg(ink.green())
                .arg(ink.blue())
                .arg(ink.alpha()));
        link->adjustSize();
        QObject::connect(link, &QPushButton::clicked, link, [this] { guideTapped(); });
        content = std::max(content, static_cast<double>(link->width()));
        linkBand = link->height() + 4;
    }

    // The geometry, y up from the tip's lower left.
    const double width = std::ceil(content) + 20;
    const double labelHeight = std::ceil(fitting.height());
    // A label 180 by 40 with a link 18 high gives a band of 22 and a height of 40 + 22 + 20 = 82;
    // the label then spans 32 to 72 from below, 10 points under the top.
    const double height = labelHeight + linkBand + 20;
    label->setGeometry(
        DesktopCoordinates::inView(QRectF(10, linkBand + 10, width - 20, labelHeight), height).toRect());
    if (link)
        link->setGeometry(
            DesktopCoordinates::inView(QRectF(9, 9, link->width(), link->height()), height).toRect());
    glass->resize(static_cast<int>(width), static_cast<int>(height));
    guide_ = link;
    label_ = label;

    if (!panel_) panel_ = std::make_unique<FloatingPanel>(services_.stage, FloatingPanel::Options{});
    // Only a tip with a link takes the mouse; any other lets presses through to what lies below.
    panel_->setIgnoresMouse(!link);
    panel_->setLevel(level + tipAbove);
    panel_->setContentView(glass);
    panel_->setFrame(placed(owner, {width, height}, ScreenFrames::current()));
    panel_->orderFront();
}

void InfoTip::guideTapped() {
    HelpView* view = owner();
    if (!view || !view->help().guide) return;
    // A copy, so the id stays valid whatever hiding the tip or opening the guide does to the
    // control.
    const std::string section = *view->help().guide;
    stop();
    if (services_.openGuide) services_.openGuide(section);
}

}  // namespace verdany
