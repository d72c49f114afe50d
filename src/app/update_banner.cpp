/*
 * Builds a frameless banner window once and reuses it for each notice. `show` stores the three
 * callbacks, sizes the window to its text, and starts both the slide and the wait; the timer, the
 * buttons and the pointer then decide which callback runs. Callbacks only report the choice: the
 * window stays until the owner calls `hide`. `shown_` records the intent and changes at once,
 * while the window itself lingers through the fade.
 */
#include "app/update_banner.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QEasingCurve>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWidget>

#include "panels/glass_box.h"
#include "platform/desktop_coordinates.h"
#include "platform/localization.h"
#include "platform/screen_wait.h"
#include "platform/tray_icon.h"

namespace verdany {
namespace {

constexpr int kWidth = 356;
constexpr int kTextWidth = 280;
constexpr int kTextMaxHeight = 200;
constexpr int kTextMaxLines = 3;
constexpr int kScreenInset = 10;

// The banner's window: its glass background, and the pointer's coming and going.
class BannerView : public QWidget {
public:
    BannerView() : glass_(new GlassBox(20, this)) {}

    std::function<void(bool)> hover;

protected:
    void resizeEvent(QResizeEvent* event) override {
        // The glass is a plain child outside any layout, so it has to follow the window's size by
        // hand.
        glass_->setGeometry(rect());
        QWidget::resizeEvent(event);
    }
    void enterEvent(QEnterEvent*) override {
        if (hover) hover(true);
    }
    void leaveEvent(QEvent*) override {
        if (hover) hover(false);
    }

private:
    // Made first, so it stands behind every part of the banner.
    GlassBox* glass_;
};

QFont systemFont(int pixels, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QString rgba(QColor color, double alpha) {
    return QString("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(static_cast<int>(std::lround(alpha * 255)));
}

// A pill-shaped button: no border, 12-point medium title on a faint wash of the label colour.
QPushButton* pill(QWidget* parent, const std::string& key) {
    auto* button = new QPushButton(QString::fromStdString(localized(key)), parent);
    const QFont font = systemFont(12, QFont::Medium);
    button->setFont(font);
    button->setFocusPolicy(Qt::NoFocus);
    const QColor label = parent->palette().color(QPalette::WindowText);
    button->setStyleSheet(
        QString("QPushButton { border: none; border-radius: 11px; padding: 0; background: %1;"
                " color: %2; }")
            .arg(rgba(label, 0.1), rgba(label, 1)));
    // The width adds 11 on each side of the title, so a title 50 wide gives a button 72 wide. The
    // height of 22 is twice the corner radius, which makes the ends half circles. `layout` reads
    // this width back to place the buttons.
    button->resize(QFontMetrics(font).horizontalAdvance(button->text()) + 22, 22);
    return button;
}

// A rectangle given y up from the banner's lower left, inside a banner `height` points tall.
QRect place(double x, double y, double width, double height, int bannerHeight) {
    return DesktopCoordinates::inView(QRectF(x, y, width, height), bannerHeight).toRect();
}

}  // namespace

UpdateBanner::UpdateBanner(Timing timing) : timing_(timing) {
    auto* view = new BannerView;
    // `panel_` owns the window, and the window owns its labels, buttons and timer as its Qt
    // children; the raw pointers kept for them are valid only as long as it lives.
    panel_.reset(view);
    // Together with `WA_ShowWithoutActivating` below and the buttons' `NoFocus`, these flags let
    // the banner appear and be clicked without taking the keyboard from the user's current window.
    view->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus);
    view->setAttribute(Qt::WA_TranslucentBackground);
    view->setAttribute(Qt::WA_ShowWithoutActivating);
    view->setWindowTitle(QStringLiteral("Verdany"));
    view->resize(kWidth, 100);
    view->hover = [this](bool inside) { hover(inside); };

    icon_ = new QLabel(view);
    icon_->setPixmap(TrayIcon::treeGlyph().pixmap(QSize(38, 38), view->devicePixelRatioF()));
    icon_->setScaledContents(true);
    titleLabel_ = new QLabel(view);
    titleLabel_->setFont(systemFont(13, QFont::DemiBold));
    textLabel_ = new QLabel(view);
    textLabel_->setFont(systemFont(13, QFont::Normal));
    textLabel_->setWordWrap(true);
    textLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette secondary = textLabel_->palette();
    QColor text = secondary.color(QPalette::WindowText);
    // This softened colour serves twice: for the message here and for the cross of the close
    // button below.
    text.setAlphaF(0.55f);
    secondary.setColor(QPalette::WindowText, text);
    textLabel_->setPalette(secondary);

    restartButton_ = pill(view, "Riavvia");
    laterButton_ = pill(view, "Più tardi");
    QObject::connect(restartButton_, &QPushButton::clicked, view, [this] { run(onRestart_); });
    QObject::connect(laterButton_, &QPushButton::clicked, view, [this] { run(onLater_); });

    close_ = new QToolButton(view);
    close_->setText(QStringLiteral("✕"));
    close_->setToolTip(QString::fromStdString(localized("Chiudi")));
    close_->setFont(systemFont(8, QFont::Bold));
    close_->setFocusPolicy(Qt::NoFocus);
    close_->setStyleSheet(
        QString("QToolButton { border: none; border-radius: 9px; background: %1; color: %2; }")
            .arg(rgba(view->palette().color(QPalette::Window), 0.9), rgba(text, text.alphaF())));
    close_->hide();
    QObject::connect(close_, &QToolButton::clicked, view, [this] { run(onLater_); });

    hideTimer_ = new QTimer(view);
    hideTimer_->setSingleShot(true);
    // Entering the banner doesn't stop the timer; a timeout under the pointer is merely passed
    // over, and leaving starts a full new wait. With the default 12 s, a pointer that enters at 10
    // s and leaves at 20 s moves the report of being ignored to 32 s.
    QObject::connect(hideTimer_, &QTimer::timeout, view, [this] {
        if (shown_ && !hovering_ && onIgnored_) onIgnored_();
    });
}

UpdateBanner::~UpdateBanner() = default;

void UpdateBanner::show(const std::string& title, const std::string& text, std::function<void()> restart,
                        std::function<void()> later, std::function<void()> ignored) {
    onRestart_ = std::move(restart);
    onLater_ = std::move(later);
    onIgnored_ = std::move(ignored);
    titleLabel_->setText(QString::fromStdString(title));
    textLabel_->setText(QString::fromStdString(text));

    const QFontMetrics metrics(textLabel_->font());
    const int fitted =
        metrics.boundingRect(QRect(0, 0, kTextWidth, kTextMaxHeight), Qt::TextWordWrap, textLabel_->text())
            .height();
    // The text gets the height it needs, up to three lines and at most 200. With a line spacing of
    // 16, five lines would need about 80 but get 48.
    const int h = std::min({fitted, kTextMaxHeight, kTextMaxLines * metrics.lineSpacing()});
    // The 79 beyond the text is 33 above it, 10 between text and buttons, 22 for the buttons and
    // 14 below them. `layout` relies on the same sum.
    const int height = h + 79;
    panel_->resize(kWidth, height);
    layout(h);

    QScreen* screen = firstScreen();
    if (!screen) return;
    const QRect visible = screen->availableGeometry();
    // `QRect::right()` is the last column inside the rectangle, hence the + 1. On an available
    // area from 0 to 1919 the left edge lands at 1554, so the banner ends 10 short of the edge.
    const QPoint target(visible.right() + 1 - kWidth - kScreenInset, visible.top() + kScreenInset);
    const QPoint start = target + QPoint(kWidth / 2, 0);

    // The previous motion must go first, or two animations would fight over the opacity. Stopping
    // a fade midway also keeps its `finished` from hiding the window that is about to be shown
    // again.
    if (motion_) motion_->stop();
    delete motion_;
    motion_ = new QVariantAnimation(panel_.get());
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    motion_->setEasingCurve(easeOut);
    motion_->setDuration(timing_.slideMs);
    motion_->setStartValue(0.0);
    motion_->setEndValue(1.0);
    // One progress value drives both place and opacity: halfway, the banner has covered half of
    // its 178 to the left and is half opaque.
    QObject::connect(motion_, &QVariantAnimation::valueChanged, panel_.get(),
                     [this, start, target](const QVariant& v) {
                         const double t = v.toDouble();
                         panel_->move(start + (target - start) * t);
                         panel_->setWindowOpacity(t);
                     });
    shown_ = true;
    // Moved and made transparent before `show`, so that no frame appears at the old place or at
    // full opacity.
    panel_->move(start);
    panel_->setWindowOpacity(0);
    panel_->show();
    motion_->start();
    scheduleHide();
}

// Places the parts for a text `h` tall, with y counted upwards from the bottom. For `h` 48 the
// height is 127: the icon's y is 75, which puts its top 127 - 75 - 38 = 14 below the window's top,
// and the text's y is 46, which puts its top at 33. The buttons are set from the right edge
// inwards, as their widths depend on the translated titles.
void UpdateBanner::layout(int h) {
    const int height = h + 79;
    icon_->setGeometry(place(14, height - 52, 38, 38, height));
    titleLabel_->setGeometry(place(62, height - 31, kTextWidth, 17, height));
    textLabel_->setGeometry(place(62, height - 33 - h, kTextWidth, h, height));
    const int restartWidth = restartButton_->width();
    restartButton_->setGeometry(place(342 - restartWidth, 14, restartWidth, 22, height));
    const int laterWidth = laterButton_->width();
    laterButton_->setGeometry(place(342 - restartWidth - 8 - laterWidth, 14, laterWidth, 22, height));
    close_->setGeometry(place(2, height - 20, 18, 18, height));
    // The close button overlaps the icon's corner, so it has to be on top to be seen and clicked
    // whole.
    close_->raise();
}

void UpdateBanner::hide() {
    hideTimer_->stop();
    // Cleared before the fade starts, so `visible` is already false while the window is still
    // fading.
    shown_ = false;
    if (!panel_->isVisible()) return;
    if (motion_) motion_->stop();
    delete motion_;
    motion_ = new QVariantAnimation(panel_.get());
    motion_->setDuration(timing_.fadeMs);
    // Starts from the present opacity, so a banner hidden during its slide fades from there
    // without a jump to full.
    motion_->setStartValue(panel_->windowOpacity());
    motion_->setEndValue(0.0);
    QObject::connect(motion_, &QVariantAnimation::valueChanged, panel_.get(),
                     [this](const QVariant& v) { panel_->setWindowOpacity(v.toDouble()); });
    QObject::connect(motion_, &QVariantAnimation::finished, panel_.get(), [this] { panel_->hide(); });
    motion_->start();
}

bool UpdateBanner::visible() const {
    return shown_ && panel_->isVisible();
}

void UpdateBanner::hover(bool inside) {
    hovering_ = inside;
    close_->setVisible(inside);
    // The check on `visible` keeps a pointer that leaves during the fade from starting the wait
    // again.
    if (!inside && visible()) scheduleHide();
}

void UpdateBanner::scheduleHide() {
    // Starting a running timer restarts it, so there is at most one wait pending.
    hideTimer_->start(timing_.hideAfterMs);
}

void UpdateBanner::run(const std::function<void()>& action) {
    // Stopped first, so a choice just made is not followed by a report that the banner was
    // ignored.
    hideTimer_->stop();
    if (action) action();
}

}  // namespace verdany
