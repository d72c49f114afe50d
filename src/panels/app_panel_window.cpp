/*
 * Gives the utility panels a keyboard-taking window and draws their close button. Key presses are
 * caught by an event filter on the native window, where onKey sees them before Qt hands them to
 * the focused widget; those that no control takes arrive at keyPressEvent(), which handles
 * cancelling. The filter has to follow the native window, so watchKeys() runs at construction and
 * again at each show.
 */
#include "panels/app_panel_window.h"

#include <algorithm>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>

#include "panels/window_levels.h"
#include "platform/localization.h"

namespace verdany {
namespace {

bool isCancel(const QKeyEvent& event) {
    // The keypad flag is dropped so that Ctrl with the keypad's period cancels as well; any other
    // extra modifier, as in Shift+Escape, does not.
    const Qt::KeyboardModifiers held = event.modifiers() & ~Qt::KeypadModifier;
    if (event.key() == Qt::Key_Escape) return held == Qt::NoModifier;
    return event.key() == Qt::Key_Period && held == Qt::ControlModifier;
}

// A circle of the secondary text colour with a cross cut out of it.
class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent) : QAbstractButton(parent) {
        // Clicking the button must not take the focus from a control in the panel.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ink = palette().color(QPalette::WindowText);
        ink.setAlphaF(isDown() ? 0.8f : 0.5f);
        // The symbol's circle fills 15 of the button's points.
        const double d = std::min({15.0, static_cast<double>(width()), static_cast<double>(height())});
        const QRectF circle((width() - d) / 2, (height() - d) / 2, d, d);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(circle);
        // For the full 15-point circle the arms reach 2.7 points from the centre and the stroke is
        // 1.65 wide.
        const double arm = d * 0.18;
        const QPointF c = circle.center();
        // In this mode the strokes erase what they cover, so the pen's black is not seen, and the
        // circle must already be drawn.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(QPen(Qt::black, d * 0.11, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
        painter.drawLine(c + QPointF(-arm, arm), c + QPointF(arm, -arm));
    }
};

}  // namespace

AppPanelWindow::AppPanelWindow(PanelStage* stage)
    : FloatingPanel(stage, {.level = panelLevel, .takesKeys = true}) {
    // Asking for the id makes Qt create the native window now; without it windowHandle() could
    // still be null and there would be nothing to watch.
    winId();
    watchKeys();
}

AppPanelWindow::~AppPanelWindow() {
    if (watched_) watched_->removeEventFilter(this);
}

void AppPanelWindow::watchKeys() {
    QWindow* handle = windowHandle();
    if (handle == watched_) return;
    // The QPointer becomes null when Qt destroys the old native window, so the filter is removed
    // only from one that still exists.
    if (watched_) watched_->removeEventFilter(this);
    watched_ = handle;
    if (watched_) watched_->installEventFilter(this);
}

void AppPanelWindow::showEvent(QShowEvent* event) {
    // A change of the window's flags gives it a new native window.
    watchKeys();
    FloatingPanel::showEvent(event);
}

void AppPanelWindow::cancelOperation() {
    if (onCancel) onCancel();
}

bool AppPanelWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_ && event->type() == QEvent::KeyPress && onKey) {
        // The cast relies on the KeyPress test before it. Returning true stops the event, so
        // neither the focused control nor keyPressEvent() gets it.
        if (onKey(static_cast<const QKeyEvent&>(*event))) return true;
    }
    return FloatingPanel::eventFilter(watched, event);
}

void AppPanelWindow::keyPressEvent(QKeyEvent* event) {
    // What reaches the window itself is what no control took.
    if (isCancel(*event)) {
        cancelOperation();
        event->accept();
        return;
    }
    FloatingPanel::keyPressEvent(event);
}

QAbstractButton* AppPanelWindow::closeButton(std::function<void()> action, QWidget* parent) {
    auto* button = new CloseButton(parent);
    button->setAccessibleName(QString::fromStdString(localized("Chiudi")));
    // The button is also the connection's context, so the action is dropped along with it.
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}

}  // namespace verdany
