/*
 * Runs the single utility window: open() closes what was showing, builds the body for the
 * requested kind, and show() wraps it in a new glass card and places it. The window itself is made
 * once and reused, with only its content, title and frame replaced. kind_ is set only once a body
 * exists and is cleared by close(), so it tells whether a panel is open.
 */
#include "panels/app_panels.h"

#include <cmath>

#include <QAbstractButton>
#include <QWidget>

#include "base/log.h"
#include "desktop/confirm_bubble.h"
#include "panels/app_panel_window.h"
#include "panels/credits_text.h"
#include "panels/fixed_size.h"
#include "panels/glass_box.h"
#include "panels/label_style.h"
#include "panels/panel_layout.h"
#include "panels/rich_label.h"
#include "panels/screen_frames.h"
#include "platform/desktop_coordinates.h"

namespace verdany {
namespace {

constexpr double kCreditsHeight = 420;

// A rectangle given y up from the card's lower left, in a card `height` points tall.
QRect inCard(double x, double y, double width, double height, double cardHeight) {
    return DesktopCoordinates::inView(QRectF(x, y, width, height), cardHeight).toRect();
}

}  // namespace

// settings_ reads from the member, not from the parameter that was just moved from; this needs
// services_ to stay declared before settings_.
AppPanels::AppPanels(Services services) : services_(std::move(services)), settings_(services_.settings) {}

AppPanels::~AppPanels() = default;

Rect AppPanels::placed(Size size, std::optional<Point> near, const ScreenFrames& screens) {
    const double w = size.width;
    const double h = size.height;
    if (!near) {
        const Rect visible = screens.mainVisibleFrame();
        return {std::round(visible.minX() + visible.width / 2 - w / 2),
                std::round(visible.minY() + 0.55 * visible.height - h / 2), w, h};
    }
    double x = near->x + 16;
    // With a 300-point panel, a pointer at x 500 and a visible right edge at 800, the right side
    // would end at 816, past 792, so the panel goes to 500 - 16 - 300 = 184.
    if (x + w > screens.visibleFrame(*near).maxX() - 8) x = near->x - 16 - w;
    return screens.clampedToScreen({x, near->y - h / 2, w, h});
}

void AppPanels::open(AppPanelKind kind, bool nearPointer) {
    // Read before close(), which may activate the garden window, so the panel goes by where the
    // pointer stood when it was asked for.
    const QPoint mouse = services_.pointer ? services_.pointer() : QPoint();
    close();
    QWidget* made = body(kind);
    // The previous panel is already closed here, so a kind without a body leaves none open.
    if (!made) {
        log("pannello " + title(kind) + ": non c'è ancora");
        return;
    }
    kind_ = kind;
    show(title(kind), made,
         nearPointer ? std::optional<Point>(toScreenPoints(QPointF(mouse))) : std::nullopt);
    log("pannello: " + title(kind));
}

QWidget* AppPanels::body(AppPanelKind kind) {
    switch (kind) {
        case AppPanelKind::about:
            return aboutBody(services_.about);
        case AppPanelKind::settings:
            return settings_.body();
        case AppPanelKind::credits:
            return PanelLayout::textBody(creditsText(services_.about.version), kCreditsHeight);
        case AppPanelKind::gift:
            return services_.giftBody ? services_.giftBody() : nullptr;
        case AppPanelKind::guide:
            return guide_.body(guideAnchor);
    }
    return nullptr;
}

void AppPanels::close() {
    // Comes before the early return, so a pending question is settled even when no panel is shown.
    services_.confirm.cancel();
    if (!panel_ || !panel_->shown()) {
        kind_.reset();
        return;
    }
    panel_->orderOut();
    kind_.reset();
    // Reached only when a visible panel was hidden. When open() is replacing a panel, show() takes
    // the keyboard back from the garden afterwards.
    if (QWidget* garden = services_.gardenWindow ? services_.gardenWindow() : nullptr) {
        garden->raise();
        garden->activateWindow();
    }
}

void AppPanels::show(const std::string& title, QWidget* body, std::optional<Point> near) {
    const double w = body->width();
    const double h = body->height();
    const double width = w + 40;
    // The body has 20 points below it and 48 above. For a body 300 tall the card is 368: the body
    // spans 20 to 320 and the heading 334 to 354, counted from the bottom.
    const double height = h + 68;

    auto* container = new QWidget;
    auto* glass = new GlassBox(22, container);
    glass->setGeometry(0, 0, static_cast<int>(width), static_cast<int>(height));
    QWidget* content = glass->content();
    auto* heading = new RichLabel(content);
    heading->setRuns({{.text = title,
                       .font = systemFont(15, QFont::DemiBold),
                       .color = labelColor(),
                       .newParagraph = true,
                       .alignment = Qt::AlignHCenter}});
    // The 40 points left free on both sides clear the close button, which ends at x 32, and keep
    // the title centred on the card.
    heading->setGeometry(inCard(40, height - 34, width - 80, 20, height));
    QAbstractButton* closeButton = AppPanelWindow::closeButton([this] { close(); }, content);
    closeButton->setGeometry(inCard(12, height - 34, 20, 20, height));
    body->setParent(content);
    body->setGeometry(inCard(20, 20, w, h, height));
    // setParent() hides a widget, so the body has to be shown explicitly.
    body->show();
    container->resize(static_cast<int>(width), static_cast<int>(height));

    if (!panel_) {
        panel_ = std::make_unique<AppPanelWindow>(services_.stage);
        // Capturing this is sound because the window is owned by this object and goes with it.
        panel_->onCancel = [this] { close(); };
    }
    // The window goes by the panel's title, so that it can be told apart from outside.
    panel_->setWindowTitle(QString::fromStdString(title));
    panel_->setContentView(container);
    // The frame is set before the window comes forward, so a reused window does not appear first
    // at its old place and size.
    panel_->setFrame(placed({width, height}, near, ScreenFrames::current()));
    panel_->makeKeyAndOrderFront();
}

}  // namespace verdany
