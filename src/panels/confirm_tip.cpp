#include "panels/confirm_tip.h"

#include <algorithm>
#include <cmath>

#include <QPushButton>

#include "base/c_format.h"
#include "base/log.h"
#include "panels/floating_panel.h"
#include "panels/glass_box.h"
#include "panels/label_style.h"
#include "panels/rich_label.h"
#include "panels/screen_frames.h"
#include "panels/tip_label.h"
#include "panels/window_levels.h"
#include "platform/desktop_coordinates.h"

namespace verdany {
namespace {

constexpr double kInset = 10;
constexpr double kButtonGap = 6;

QPushButton* smallButton(const std::string& title, QWidget* parent) {
    auto* button = new QPushButton(QString::fromStdString(title), parent);
    button->setFont(systemFont(11));
    button->setFocusPolicy(Qt::NoFocus);
    button->adjustSize();
    return button;
}

// A rectangle given y up from the tip's lower left, in a tip `height` points tall.
QRect inTip(double x, double y, double width, double height, double tipHeight) {
    return DesktopCoordinates::inView(QRectF(x, y, width, height), tipHeight).toRect();
}

}  // namespace

ConfirmTip::ConfirmTip(PanelStage* stage) : stage_(stage) {}

ConfirmTip::~ConfirmTip() {
    // Whoever asked may be gone by now, as the application ends: the question is dropped unanswered.
    answer_ = nullptr;
}

double ConfirmTip::labelWidth(const std::string& detail) {
    // Counted in characters, not in the bytes of their encoding.
    return QString::fromStdString(detail).toUcs4().size() < 161 ? 230 : 280;
}

Rect ConfirmTip::placed(const Rect& area, Size size, const ScreenFrames& screens) {
    const Rect visible = screens.visibleFrameOrMain({area.minX(), area.minY()}).value_or(area);
    double x = area.maxX() + 12;
    if (x + size.width > visible.maxX() - 4) x = area.minX() - 12 - size.width;
    double y = area.minY() + area.height / 2 - size.height / 2;
    y = std::max(y, visible.minY() + 4);
    y = std::min(y, visible.maxY() - size.height - 4);
    return {x, y, size.width, size.height};
}

void ConfirmTip::answer(bool yes) {
    if (!answer_) return;
    // Cleared before the call, so that the answer may ask again and nothing answers twice.
    const std::function<void(bool)> reply = std::move(answer_);
    answer_ = nullptr;
    if (panel_) panel_->orderOut();
    reply(yes);
}

void ConfirmTip::ask(const ConfirmQuestion& question, std::function<void(bool)> reply) {
    answer(false);
    answer_ = std::move(reply);

    auto* glass = new GlassBox(12);
    const double maxWidth = labelWidth(question.detail);
    RichLabel* label = tipLabel(question.title, std::nullopt, question.detail, glass->content());
    label->setPreferredMaxWidth(maxWidth);
    const QSizeF fitting = label->fittingSize();
    QPushButton* no = question.cancel ? smallButton(*question.cancel, glass->content()) : nullptr;
    QPushButton* yes = smallButton(question.ok, glass->content());
    yes->setDefault(true);
    QObject::connect(yes, &QPushButton::clicked, yes, [this] { yesTapped(); });
    if (no) QObject::connect(no, &QPushButton::clicked, no, [this] { noTapped(); });

    // The geometry, y up from the tip's lower left.
    const double buttonsWidth = yes->width() + (no ? no->width() + kButtonGap : 0);
    const double content = std::ceil(std::max(std::min(maxWidth, fitting.width()), buttonsWidth));
    const double width = content + 2 * kInset;
    const double labelHeight = std::ceil(fitting.height());
    const double height = labelHeight + 8 + yes->height() + 2 * kInset;
    label->setGeometry(inTip(kInset, height - kInset - labelHeight, width - 2 * kInset, labelHeight, height));
    const double yesX = width - kInset - yes->width();
    yes->setGeometry(inTip(yesX, kInset, yes->width(), yes->height(), height));
    if (no)
        no->setGeometry(inTip(yesX - kButtonGap - no->width(), kInset, no->width(), no->height(), height));
    glass->resize(static_cast<int>(width), static_cast<int>(height));
    yes_ = yes;
    no_ = no;
    label_ = label;

    if (!panel_) panel_ = std::make_unique<FloatingPanel>(stage_, FloatingPanel::Options{});
    panel_->setLevel(question.level.value_or(paletteLevel) + confirmAbove);
    // The window goes by the question's title, so that it can be told apart from outside.
    panel_->setWindowTitle(QString::fromStdString(question.title));
    panel_->setContentView(glass);
    const Rect area = question.area ? toScreenPoints(QRectF(*question.area))
                                    : Rect{toScreenPoints(QPointF(question.near)).x,
                                           toScreenPoints(QPointF(question.near)).y, 0, 0};
    panel_->setFrame(placed(area, {width, height}, ScreenFrames::current()));
    panel_->orderFront();
    // Where the OK button stands inside the window, for whoever presses it from outside.
    const QPoint at = yes->geometry().center();
    log(cFormat("domanda: %s (%s a %d, %d nella finestra)", question.title.c_str(), question.ok.c_str(),
                at.x(), at.y()));
}

}  // namespace verdany
