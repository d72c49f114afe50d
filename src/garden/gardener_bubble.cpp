/*
 * Offers the gardener in a small panel beside a dead plant under the pointer. Pointer moves reach
 * update, which finds the plant, stores its zone on the screen and calls show; show builds the
 * panel at first use, places it and starts the timer. From then on tick passes the pointer to
 * watch, which hides the panel when the pointer has left or the plant no longer qualifies. update
 * does not hide anything itself, so the running timer is what ends an offer. Placement is worked
 * out with y pointing up and turned back to Qt's coordinates.
 */
#include "garden/gardener_bubble.h"

#include <algorithm>
#include <cmath>

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "base/c_format.h"
#include "base/log.h"
#include "desktop/confirm_bubble.h"
#include "desktop/desk.h"
#include "desktop/plant.h"
#include "garden/garden.h"
#include "garden/garden_view.h"
#include "garden/garden_window.h"
#include "garden/gardener.h"
#include "panels/glass_box.h"
#include "panels/symbol_image.h"
#include "platform/desktop_coordinates.h"
#include "platform/localization.h"

namespace verdany {
namespace {

constexpr double kCornerRadius = 12;
constexpr int kInset = 8;
// The pointer may stray this far off the bubble before the bubble goes.
constexpr double kStray = 6;
constexpr double kSymbolSize = 12;

QRectF toQRectF(const Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

Rect fromQRectF(const QRectF& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

// Inside the rectangle with its far edges left out, as the pointer tests of the garden count.
bool inside(const QRectF& r, QPoint p) {
    return !r.isEmpty() && p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

bool inside(const Rect& r, Point p) {
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

// The gardener's symbol inked in the button's text colour.
QIcon symbolIcon(const QColor& ink, double pixelRatio) {
    QImage image = symbolImage("leaf.arrow.triangle.circlepath", kSymbolSize, pixelRatio);
    if (image.isNull()) return {};
    QPainter p(&image);
    // SourceIn keeps the symbol's transparency and replaces its colour with the ink.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), ink);
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace

GardenerBubble::GardenerBubble(Garden& garden) : garden_(garden) {
    timer_.setInterval(static_cast<int>(std::lround(watchSeconds * 1000)));
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

GardenerBubble::~GardenerBubble() {
    timer_.stop();
    // The panel is a child of the garden window. If the window has already deleted it, the
    // QPointer is null and nothing is deleted twice.
    if (panel_) delete panel_.data();
}

void GardenerBubble::update(const GardenView& view, Point at) {
    if (!view.garden) return;
    const Garden::Services& services = garden_.services();
    if (services.confirm.waiting()) return;
    const auto plants = garden_.desk().plants();
    // Walked from the back, so where two zones overlap the plant later in the desk's list gets the
    // bubble.
    for (auto it = plants.rbegin(); it != plants.rend(); ++it) {
        const std::shared_ptr<Plant>& plant = *it;
        if (!plant->info().dead || (services.gardenerBusy && services.gardenerBusy(plant->id))) continue;
        const Rect zone = Gardener::zone(*plant);
        if (!inside(zone, at)) continue;
        zone_ = view.screenRect(zone);
        // The zone above is refreshed on every such move, as zooming or scrolling shifts it, but a
        // bubble already up for this plant is not placed again.
        if (visible() && plant_.lock() == plant) return;
        show(plant, view.screenRect(plant->pot().rect(plant->shown.base)));
        return;
    }
}

void GardenerBubble::build() {
    panel_ = new GlassBox(kCornerRadius, &garden_.window());
    button_ = new QPushButton(QString::fromStdString(localized("Chiama il giardiniere")), panel_->content());
    QFont font = button_->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    button_->setFont(font);
    const double ratio = garden_.window().devicePixelRatioF();
    button_->setIcon(symbolIcon(button_->palette().color(QPalette::ButtonText), ratio));
    // Slightly wider than high: 12 × 1.2 is 14.4, cut to 14, by 12.
    button_->setIconSize(QSize(static_cast<int>(kSymbolSize * 1.2), static_cast<int>(kSymbolSize)));
    button_->setCursor(Qt::ArrowCursor);
    button_->adjustSize();
    button_->move(kInset, kInset);
    QObject::connect(button_, &QPushButton::clicked, [this] { tapped(); });
    // The panel takes its size from the button, so this has to follow adjustSize: a button of 160
    // by 24 gives a panel of 176 by 40.
    panel_->resize(button_->width() + 2 * kInset, button_->height() + 2 * kInset);
    panel_->hide();
}

Rect GardenerBubble::place(const Rect& near, Size size, const Rect& visible) {
    double x = near.maxX() + 10;
    // With `near` from 800 to 900, a width of 180 and a visible edge at 1000, the right side would
    // end at 1090, past 996, so x becomes 800 − 10 − 180 = 610.
    if (x + size.width > visible.maxX() - 4) x = near.minX() - 10 - size.width;
    // The outer min applies the top limit last, so it wins when the visible frame is too low for
    // both. With a height of 40, `near` topping at 790 and a frame from 0 to 800, 770 is lowered
    // to 756.
    const double y = std::min(visible.maxY() - size.height - 4,
                              std::max(near.maxY() - size.height / 2, visible.minY() + 4));
    return {x, y, size.width, size.height};
}

void GardenerBubble::show(const std::shared_ptr<Plant>& plant, const QRectF& near) {
    plant_ = plant;
    if (!panel_) build();
    // The screen under the rectangle's lower left corner, else the main one, else the rectangle.
    QScreen* screen = QGuiApplication::screenAt(near.bottomLeft().toPoint());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect frame = screen ? screen->geometry() : near.toAlignedRect();
    const QRectF usable = screen ? QRectF(screen->availableGeometry()) : near;
    const DesktopCoordinates coordinates(frame);
    const Rect placed = place(fromQRectF(coordinates.fromQt(near)),
                              {static_cast<double>(panel_->width()), static_cast<double>(panel_->height())},
                              fromQRectF(coordinates.fromQt(usable)));
    const QRect global = coordinates.windowFrame(toQRectF(placed));
    QWidget& window = garden_.window();
    // The panel is a child widget, so its global position has to be turned into the window's own
    // coordinates.
    panel_->setGeometry(QRect(window.mapFromGlobal(global.topLeft()), global.size()));
    panel_->show();
    panel_->raise();
    timer_.start();
    log(cFormat("bolla del giardiniere: %d, %d, %d×%d", global.x(), global.y(), global.width(),
                global.height()));
}

void GardenerBubble::tick() {
    watch(QCursor::pos());
}

void GardenerBubble::watch(QPoint pointer) {
    const std::shared_ptr<Plant> plant = plant_.lock();
    // A plant revived or taken away during the offer ends it at the next step, wherever the
    // pointer is.
    if (!visible() || !plant || !garden_.desk().contains(plant) || !plant->info().dead) {
        hide();
        return;
    }
    const QRectF near = frame().adjusted(-kStray, -kStray, kStray, kStray);
    // Either area is enough, so the pointer can rest on the plant or on the button.
    if (inside(near, pointer) || inside(zone_, pointer)) return;
    // The bubble stays while the user answers a question.
    if (garden_.services().confirm.waiting()) return;
    hide();
}

void GardenerBubble::tapped() {
    const std::shared_ptr<Plant> plant = plant_.lock();
    if (!plant) return;
    // hide resets plant_, which is why the plant was locked into a local first.
    hide();
    if (garden_.services().callGardener) garden_.services().callGardener(plant->id);
}

void GardenerBubble::hide() {
    timer_.stop();
    plant_.reset();
    if (panel_) panel_->hide();
}

bool GardenerBubble::visible() const {
    // isHidden asks about the panel itself, so it does not count as hidden merely because the
    // garden window is not showing.
    return panel_ && !panel_->isHidden();
}

std::shared_ptr<Plant> GardenerBubble::plant() const {
    return plant_.lock();
}

QRectF GardenerBubble::frame() const {
    if (!panel_) return {};
    return {QPointF(panel_->mapToGlobal(QPoint(0, 0))), QSizeF(panel_->size())};
}

}  // namespace verdany
