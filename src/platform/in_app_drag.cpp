/*
 * Runs a drag inside the application by filtering events instead of using the platform's drag.
 * `start` installs the filters and shows the picture; pointer moves then pass through `move` to
 * `track`, which finds the target under the pointer and tells targets about entry, updates and
 * exit. Both `release` and `cancel` settle with the current target first and then go through
 * `finish`, which undoes what `start` set up and reports to the source last.
 */
#include "platform/in_app_drag.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace verdany {

namespace {

// The picture that follows the pointer: it never takes the mouse, so the widget under it is found.
class DragPicture : public QWidget {
public:
    explicit DragPicture(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    QPixmap pixmap;
    bool shown = true;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!shown || pixmap.isNull()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Scaled into the frame keeping its proportions, centred.
        const QSizeF size =
            pixmap.deviceIndependentSize().scaled(QSizeF(width(), height()), Qt::KeepAspectRatio);
        // A 200 by 100 pixmap in a 110 by 110 widget becomes 110 by 55 and starts 27.5 down.
        const QRectF frame((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                           size.height());
        painter.drawPixmap(frame, pixmap, QRectF(pixmap.rect()));
    }
};

}  // namespace

// An absent type gives nullopt, which differs from a type carried with an empty string.
std::optional<std::string> DragInfo::string(const std::string& type) const {
    if (!strings) return std::nullopt;
    const auto found = strings->find(type);
    if (found == strings->end()) return std::nullopt;
    return found->second;
}

InAppDrag::InAppDrag() = default;

InAppDrag::~InAppDrag() {
    if (active_) cancel();
}

// Registering a widget again replaces its entry and moves it to the end of the list, where
// `targetAt` looks first.
void InAppDrag::addTarget(QWidget* widget, DropTarget* target) {
    removeTarget(widget);
    targets_.push_back({widget, target});
}

// Also sweeps out entries whose widgets have been destroyed, since their QPointer has become null.
void InAppDrag::removeTarget(QWidget* widget) {
    std::erase_if(targets_, [widget](const Target& t) { return t.widget.isNull() || t.widget == widget; });
}

void InAppDrag::start(Start start) {
    if (active_) cancel();
    // Without a source nothing starts and the sequence number stays, but a drag that was running
    // has already been cancelled.
    if (!start.from) return;
    active_ = true;
    ++sequence_;
    strings_ = std::move(start.strings);
    events_ = std::move(start.events);
    from_ = start.from;
    pixmap_ = std::move(start.picture);
    pictureSize_ = start.pictureSize;
    pictureShown_ = true;
    over_ = nullptr;
    accepted_ = false;

    // The picture is a child of the source's window, so it is placed in that window's coordinates
    // and cannot show outside it.
    auto picture = std::make_unique<DragPicture>(start.from->window());
    picture->pixmap = pixmap_;
    picture->resize(pictureSize_);
    picture_ = std::move(picture);
    placePicture(start.global);
    picture_->show();
    picture_->raise();

    start.from->installEventFilter(this);
    // A source destroyed in mid drag can send no release, so its end cancels the drag.
    fromGone_ = QObject::connect(start.from, &QObject::destroyed, this, [this] { cancel(); });
    // The filter on the application catches Escape whichever widget has the keyboard focus.
    qApp->installEventFilter(this);
    // Runs one step at once, so a target already under the starting point is entered before the
    // pointer moves.
    move(start.global);
}

// Only painting is switched off: the widget stays in place and keeps following the pointer. The
// next `start` shows the picture again.
void InAppDrag::showPicture(bool shown) {
    pictureShown_ = shown;
    if (auto* picture = static_cast<DragPicture*>(picture_.get())) {
        picture->shown = shown;
        picture->update();
    }
}

QWidget* InAppDrag::pictureWidget() const {
    return picture_.get();
}

DropTarget* InAppDrag::targetAt(QPoint global) const {
    // Searched from the last registered to the first. Where one target lies inside another, the
    // inner one gets the point only if it was registered later.
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
        QWidget* widget = it->widget;
        if (!widget || !widget->isVisible()) continue;
        if (!widget->rect().contains(widget->mapFromGlobal(global))) continue;
        // The topmost widget of the window at that point must be the target or lie inside it: a panel
        // standing over the target takes the point.
        QWidget* window = widget->window();
        const QWidget* hit = window->childAt(window->mapFromGlobal(global));
        // No child at the point means the bare window is there, and the window may itself be a
        // target.
        if (!hit) hit = window;
        while (hit && hit != widget) hit = hit->parentWidget();
        if (hit == widget) return it->target;
    }
    return nullptr;
}

void InAppDrag::placePicture(QPoint global) {
    if (!picture_) return;
    const QPoint inWindow = picture_->parentWidget()->mapFromGlobal(global);
    // For a 110 by 110 picture and the pointer at (300, 200) in the window, the corner goes to
    // (245, 145).
    picture_->move(inWindow - QPoint(pictureSize_.width() / 2, pictureSize_.height() / 2));
    picture_->raise();
}

void InAppDrag::track(QPoint global) {
    // A target destroyed while the drag was over it hears nothing more.
    if (over_ && std::none_of(targets_.begin(), targets_.end(),
                              [this](const Target& t) { return t.widget && t.target == over_; }))
        over_ = nullptr;
    placePicture(global);
    const DragInfo info{.sequence = sequence_, .strings = &strings_, .global = global};
    // Targets are compared, not widgets: two widgets registered with one DropTarget count as a
    // single place, and moving between them gives an update. On a change the old target hears its
    // exit before the new one hears its entry.
    DropTarget* under = targetAt(global);
    if (under != over_) {
        if (over_) over_->dragExited(info);
        over_ = under;
        accepted_ = over_ && over_->dragEntered(info);
    } else if (over_) {
        accepted_ = over_->dragUpdated(info);
    }
}

void InAppDrag::move(QPoint global) {
    if (!active_) return;
    track(global);
    if (events_.movedTo) events_.movedTo(global);
}

void InAppDrag::release(QPoint global) {
    if (!active_) return;
    // The release point may differ from the last move, so the target is looked up again; one
    // reached only now is entered before it gets the drop.
    track(global);
    const DragInfo info{.sequence = sequence_, .strings = &strings_, .global = global};
    bool dropped = false;
    // A target that would take the drop gets it; one that would not hears that the drag left it.
    if (over_ && accepted_)
        dropped = over_->dropPerformed(info);
    else if (over_)
        over_->dragExited(info);
    over_ = nullptr;
    finish(global, dropped);
}

void InAppDrag::cancel() {
    if (!active_) return;
    // No pointer position comes with a cancel, so the picture's centre stands in for it. QRect
    // rounds down: the picture at (245, 145) gives (299, 199) for a pointer at (300, 200). It must
    // be read before `finish` deletes the picture.
    const QPoint global = picture_ && picture_->parentWidget()
                              ? picture_->parentWidget()->mapToGlobal(picture_->geometry().center())
                              : QPoint();
    if (over_) {
        const DragInfo info{.sequence = sequence_, .strings = &strings_, .global = global};
        over_->dragExited(info);
        over_ = nullptr;
    }
    finish(global, false);
}

void InAppDrag::finish(QPoint global, bool dropped) {
    active_ = false;
    // When the source is being destroyed, `from_` is already null here, as QPointers are cleared
    // before `destroyed` is emitted.
    if (from_) from_->removeEventFilter(this);
    QObject::disconnect(fromGone_);
    qApp->removeEventFilter(this);
    picture_.reset();
    // Moved to a local, and called last, so that `ended` may start a new drag: `start` would
    // otherwise overwrite the function while it runs.
    DragSourceEvents events = std::move(events_);
    events_ = {};
    if (events.ended) events.ended(global, dropped);
}

bool InAppDrag::eventFilter(QObject* watched, QEvent* event) {
    if (!active_) return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    // Moves and releases count only when sent to the source. Returning true keeps them from the
    // source widget itself, so it does not act on them during the drag.
    if (watched != from_) return false;
    switch (event->type()) {
        case QEvent::MouseMove:
            move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            release(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        default:
            return false;
    }
}

}  // namespace verdany
