/*
 * Wraps a frameless Qt tool window whose showing and hiding go through a `PanelStage` when there
 * is one, and straight to Qt when there is none. The keyboard and mouse options are kept as
 * fields, and `applyFlags` turns them into window flags, both at the start and when the mouse
 * option changes. One content view fills the window and is resized with it. Frames are converted
 * between screen points and Qt's global coordinates on the way in and out.
 */
#include "panels/floating_panel.h"

#include "panels/panel_stage.h"
#include "panels/screen_frames.h"

namespace verdany {

FloatingPanel::FloatingPanel(PanelStage* stage, Options options)
    : QWidget(nullptr),
      stage_(stage),
      level_(options.level),
      takesKeys_(options.takesKeys),
      ignoresMouse_(options.ignoresMouse) {
    // Reads `takesKeys_` and `ignoresMouse_`, which the initializer list has already set.
    applyFlags();
    setAttribute(Qt::WA_TranslucentBackground);
    // Goes with the no-focus flag: showing a panel that takes no keys must not activate it and
    // draw the keyboard away from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating, !takesKeys_);
    // Closing the window hides it and leaves the object alive, so an owner that holds it by
    // `unique_ptr` does not delete it a second time.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Verdany"));
}

FloatingPanel::~FloatingPanel() {
    // Tells the stage while the panel's own members still exist. A panel with a null stage has
    // nobody to tell.
    if (stage_) stage_->forget(*this);
}

void FloatingPanel::applyFlags() {
    // `setWindowFlags` replaces the whole set, so the flags are built from the beginning each time
    // rather than added to the current ones.
    Qt::WindowFlags flags =
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint;
    if (!takesKeys_) flags |= Qt::WindowDoesNotAcceptFocus;
    if (ignoresMouse_) flags |= Qt::WindowTransparentForInput;
    setWindowFlags(flags);
}

void FloatingPanel::setIgnoresMouse(bool ignores) {
    // Without this return, setting the same value again would hide a shown panel for nothing.
    if (ignores == ignoresMouse_) return;
    ignoresMouse_ = ignores;
    // Changing window flags makes Qt hide the window anyway. Going through `orderOut` first lets
    // the stage take part in the hiding instead of being passed by.
    if (isVisible()) orderOut();
    applyFlags();
}

void FloatingPanel::setContentView(QWidget* view) {
    // Needed before the old view is discarded: setting the current view again would otherwise
    // schedule for deletion the very view that is to stay.
    if (view == content_) return;
    // Deletion waits for the event loop, so a view may replace itself from one of its own handlers
    // without being destroyed under the running call.
    if (content_) content_->deleteLater();
    // Out of sight at once, though the old view is deleted only after the current event.
    if (content_) content_->hide();
    content_ = view;
    // Null is a valid argument: the old view is gone and the panel stays empty until another is
    // set.
    if (!content_) return;
    // Makes the panel the owner through Qt's parent link. Changing the parent also hides the view,
    // which is why `show` has to follow.
    content_->setParent(this);
    content_->setGeometry(rect());
    content_->show();
}

void FloatingPanel::setFrame(const Rect& frame) {
    // The given frame has y pointing up while Qt's global coordinates have y pointing down, so it
    // must be converted and not handed over directly. `frame` makes the opposite conversion.
    setGeometry(toGlobalFrame(frame));
}

Rect FloatingPanel::frame() const {
    return toScreenPoints(QRectF(geometry()));
}

void FloatingPanel::orderFront() {
    if (stage_) {
        // The `false` asks for no keyboard, even for a panel that may take it.
        stage_->orderFront(*this, false);
        return;
    }
    show();
    raise();
}

void FloatingPanel::makeKeyAndOrderFront() {
    if (stage_) {
        // Passes on the panel's own option, so calling this on a panel that takes no keys asks for
        // the same as `orderFront`. The branch without a stage keeps the same rule by activating
        // the window under that condition.
        stage_->orderFront(*this, takesKeys_);
        return;
    }
    show();
    raise();
    if (takesKeys_) activateWindow();
}

void FloatingPanel::orderOut() {
    if (stage_) {
        stage_->orderOut(*this);
        return;
    }
    hide();
}

void FloatingPanel::resizeEvent(QResizeEvent* event) {
    // The content is in no layout, so it would keep its old size if it were not resized here.
    // There may be none yet when the first resize comes.
    if (content_) content_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

}  // namespace verdany
