#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSize>

class QWidget;

namespace verdany {

// What one drag carries: one plain string under each of its types, as its source wrote them.
using DragStrings = std::map<std::string, std::string>;

// One moment of a drag as a target sees it. The sequence number is new for every drag, so a target
// can read what a drag carries once and keep it while the drag moves.
struct DragInfo {
    int64_t sequence = 0;
    const DragStrings* strings = nullptr;
    QPoint global;  // the pointer, in Qt's global coordinates

    // The string under `type`, when the drag carries one.
    std::optional<std::string> string(const std::string& type) const;
};

// A widget that takes drops. Entered and updated answer whether a drop here would be taken; exited
// follows every entry that did not end in a drop; performed answers whether something was dropped.
class DropTarget {
public:
    virtual ~DropTarget() = default;
    virtual bool dragEntered(const DragInfo& drag) = 0;
    virtual bool dragUpdated(const DragInfo& drag) = 0;
    virtual void dragExited(const DragInfo& drag) = 0;
    virtual bool dropPerformed(const DragInfo& drag) = 0;
};

// What the source of a drag hears while it runs.
struct DragSourceEvents {
    // The pointer moved, in global coordinates.
    std::function<void(QPoint global)> movedTo;
    // The drag ended where the pointer was; `dropped` when a target took it.
    std::function<void(QPoint global, bool dropped)> ended;
};

// Drag and drop between the application's own widgets. Platform drag and drop cannot change its
// picture while it runs and reaches other applications, so drags stay in here: the source widget
// keeps the pointer (the press gave it the implicit grab), a picture follows the pointer above the
// source's window, and the registered target under the pointer is told as the drag enters, moves over,
// leaves and drops. Escape cancels. Main thread.
class InAppDrag : public QObject {
public:
    InAppDrag();
    ~InAppDrag() override;
    InAppDrag(const InAppDrag&) = delete;
    InAppDrag& operator=(const InAppDrag&) = delete;

    // Registers `widget` as a drop target through `target`, until it is removed or destroyed.
    void addTarget(QWidget* widget, DropTarget* target);
    void removeTarget(QWidget* widget);

    struct Start {
        QWidget* from = nullptr;  // the widget that holds the pointer, whose moves drive the drag
        DragStrings strings;
        QPixmap picture;  // shown centred on the pointer at `pictureSize` points
        QSize pictureSize{110, 110};
        QPoint global;
        DragSourceEvents events;
    };
    // Starts a drag; a drag still running is cancelled first.
    void start(Start start);

    bool active() const { return active_; }
    // The sequence number of the running or last drag.
    int64_t sequence() const { return sequence_; }
    // Shows or hides the picture that follows the pointer, keeping its frame.
    void showPicture(bool shown);
    bool pictureShown() const { return pictureShown_; }
    // The widget that draws the picture while a drag runs.
    QWidget* pictureWidget() const;

    // What the source widget's pointer events drive; tests call them directly.
    void move(QPoint global);
    void release(QPoint global);
    void cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Target {
        QPointer<QWidget> widget;
        DropTarget* target = nullptr;
    };
    // The registered target under a global point: the topmost widget there, or one of its parents.
    DropTarget* targetAt(QPoint global) const;
    void placePicture(QPoint global);
    // Finds the target under the pointer, telling the old one it was left and the new one it was
    // entered, and keeps whether the one under the pointer would take a drop.
    void track(QPoint global);
    // Ends the running drag; `dropped` reports whether a target took it.
    void finish(QPoint global, bool dropped);

    std::vector<Target> targets_;
    bool active_ = false;
    int64_t sequence_ = 0;
    DragStrings strings_;
    DragSourceEvents events_;
    QPointer<QWidget> from_;
    std::unique_ptr<QWidget> picture_;
    QPixmap pixmap_;
    QSize pictureSize_;
    bool pictureShown_ = true;
    DropTarget* over_ = nullptr;  // the target the drag is over now
    bool accepted_ = false;       // whether that target would take a drop
    QMetaObject::Connection fromGone_;
};

}  // namespace verdany
