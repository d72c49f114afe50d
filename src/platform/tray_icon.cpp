/*
 * Paints the tree glyph in code and wraps one QSystemTrayIcon that shows it. The constructor and
 * setBadge both take their picture from treeGlyph, which calls drawTree once per size, and badge_
 * remembers which form is showing. A click travels from Qt's signal through a lambda to click_,
 * which is looked up at that moment, so the action may be set or replaced at any time.
 */
#include "platform/tray_icon.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace verdany {
namespace {

QPixmap drawTree(int side, bool dot) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are on a 32 by 32 grid; a side of 16 halves them, pen width included.
    painter.scale(side / 32.0, side / 32.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x7a, 0x4e, 0x2d));
    painter.drawRoundedRect(QRectF(14, 17, 4, 13), 1.5, 1.5);
    painter.setBrush(QColor(0x3f, 0x9b, 0x3a));
    QPainterPath crown;
    // Under the default odd-even rule the overlaps of the three ellipses would become holes in the
    // crown.
    crown.setFillRule(Qt::WindingFill);
    crown.addEllipse(QRectF(5, 7, 13, 12));
    crown.addEllipse(QRectF(14, 6, 13, 13));
    crown.addEllipse(QRectF(9, 1, 14, 13));
    painter.drawPath(crown.simplified());
    painter.setBrush(QColor(0x5c, 0xb8, 0x4f));
    painter.drawEllipse(QRectF(12, 3, 7, 5));
    if (dot) {
        // The system orange of the menu-bar item's dot, ringed so that it reads on a crown or a dark bar.
        painter.setPen(QPen(QColor(255, 255, 255, 230), 1.5));
        painter.setBrush(QColor(0xff, 0x95, 0x00));
        painter.drawEllipse(QRectF(20.5, 0.75, 10.5, 10.5));
    }
    return pixmap;
}

}  // namespace

bool TrayIcon::hostAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

std::unique_ptr<TrayIcon> TrayIcon::create() {
    return std::unique_ptr<TrayIcon>(new TrayIcon());
}

QIcon TrayIcon::treeGlyph(bool dot) {
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64, 96, 192}) icon.addPixmap(drawTree(side, dot));
    return icon;
}

TrayIcon::TrayIcon() : icon_(std::make_unique<QSystemTrayIcon>(treeGlyph())) {
    // The lambda holds `this`, which stays valid because the class cannot be copied or moved and
    // the connection ends with icon_, which it owns.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger && click_) click_();
                     });
}

// Defined here, where QSystemTrayIcon is a complete type, as the unique_ptr must be able to delete
// it.
TrayIcon::~TrayIcon() = default;

void TrayIcon::show() {
    icon_->show();
}

void TrayIcon::setToolTip(const std::string& text) {
    icon_->setToolTip(QString::fromStdString(text));
}

void TrayIcon::setBadge(bool dot) {
    // An unchanged badge costs nothing; otherwise eight pixmaps are painted again.
    if (dot == badge_) return;
    badge_ = dot;
    icon_->setIcon(treeGlyph(dot));
}

void TrayIcon::setMenu(QMenu* menu) {
    icon_->setContextMenu(menu);
}

void TrayIcon::onClick(std::function<void()> action) {
    click_ = std::move(action);
}

}  // namespace verdany
