// Drags between the application's own widgets: which target hears what as the pointer crosses a
// window with a panel standing over its target, and what the source hears at the end.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QKeyEvent>
#include <QWidget>

#include "platform/in_app_drag.h"
#include "support/qt_app.h"

namespace verdany {
namespace {

// A target that writes down every call, and takes a drop when it carries "tipo".
struct Recorder : DropTarget {
    // Entries are kept in call order, so comparing the whole vector checks the order of the calls
    // as well as their number.
    std::vector<std::string> calls;
    std::vector<int64_t> sequences;
    bool dropped = true;
    // Entering and hovering give the same answer, which depends only on "tipo" being present.
    // Without it the entry is logged as "entrato -" and the target refuses.
    bool take(const DragInfo& drag) { return drag.string("tipo").has_value(); }
    bool dragEntered(const DragInfo& drag) override {
        calls.push_back("entrato " + drag.string("tipo").value_or("-"));
        sequences.push_back(drag.sequence);
        return take(drag);
    }
    bool dragUpdated(const DragInfo& drag) override {
        calls.push_back("sopra");
        sequences.push_back(drag.sequence);
        return take(drag);
    }
    void dragExited(const DragInfo&) override { calls.push_back("uscito"); }
    bool dropPerformed(const DragInfo& drag) override {
        // The dereference relies on a drop arriving only after take() has said yes. A drag without
        // "tipo" must end in dragExited instead.
        calls.push_back("lasciato " + *drag.string("tipo"));
        return dropped;
    }
};

class InAppDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.setGeometry(0, 0, 800, 600);
        target = new QWidget(&window);
        target->setGeometry(0, 0, 800, 600);
        // Created after the target, so Qt stacks it above its sibling. It covers x from 600 and y
        // up to 300, leaving the target reachable elsewhere.
        panel = new QWidget(&window);
        panel->setGeometry(600, 0, 200, 300);
        source = new QWidget(panel);
        source->setGeometry(10, 10, 100, 100);
        window.show();
        drags.addTarget(target, &recorder);
    }
    QPoint at(int x, int y) const { return window.mapToGlobal(QPoint(x, y)); }
    void start(DragStrings strings = {{"tipo", "vaso"}}) {
        // The start point (650, 50) lies in the source, which spans 610 to 710 across the window,
        // and so over the panel. No target is entered yet.
        drags.start({.from = source,
                     .strings = std::move(strings),
                     .picture = QPixmap(20, 20),
                     .global = at(650, 50),
                     .events = {.movedTo = [this](QPoint) { ++moves; },
                                .ended = [this](QPoint, bool dropped) { ended.push_back(dropped); }}});
    }

    // The application comes before any widget.
    bool app = (test::qtApp(), true);
    QWidget window;
    QWidget* target = nullptr;
    QWidget* panel = nullptr;
    QWidget* source = nullptr;
    Recorder recorder;
    // Declared after the window and the recorder, so it is destroyed before the widgets and the
    // target it was given.
    InAppDrag drags;
    int moves = 0;
    std::vector<bool> ended;
};

TEST_F(InAppDragTest, APanelOverTheTargetHidesItAndADropOnTheTargetIsTaken) {
    start();
    ASSERT_TRUE(drags.active());
    EXPECT_TRUE(recorder.calls.empty()) << "the drag starts over the panel";
    ASSERT_NE(drags.pictureWidget(), nullptr);
    // Half of 110 is 55, so the corner is at 650 - 55 = 595 and 50 - 55 = -5, in window
    // coordinates.
    EXPECT_EQ(drags.pictureWidget()->geometry(), QRect(595, -5, 110, 110)) << "centred on the pointer";

    drags.move(at(300, 200));
    drags.move(at(310, 210));
    drags.move(at(650, 100));  // back over the panel
    drags.move(at(100, 400));
    drags.release(at(100, 400));
    // The first move over the target only enters it, and the second updates it. The release at
    // (100, 400) sends one more "sopra" before the drop, even though the pointer has not moved.
    const std::vector<std::string> expected = {"entrato vaso", "sopra", "uscito",
                                               "entrato vaso", "sopra", "lasciato vaso"};
    EXPECT_EQ(recorder.calls, expected);
    EXPECT_EQ(ended, std::vector<bool>{true});
    // One call for the start and four for the moves. The release adds none.
    EXPECT_EQ(moves, 5);  // the start's own position counts
    EXPECT_FALSE(drags.active());
    EXPECT_EQ(drags.pictureWidget(), nullptr);
    for (int64_t s : recorder.sequences) EXPECT_EQ(s, drags.sequence());
}

TEST_F(InAppDragTest, WhatATargetRefusesOrLeavesIsNotDropped) {
    struct Row {
        const char* name;
        DragStrings strings;
        QPoint releaseAt;
        bool targetDrops;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {"a type the target does not read",
         {{"altro", "x"}},
         {100, 100},
         true,
         {"entrato -", "sopra", "uscito"}},
        {"released over the panel", {{"tipo", "vaso"}}, {700, 100}, true, {"entrato vaso", "uscito"}},
        {"the target answers that nothing was dropped",
         {{"tipo", "vaso"}},
         {100, 100},
         false,
         {"entrato vaso", "sopra", "lasciato vaso"}},
    };
    for (const Row& row : rows) {
        // Assigning in place keeps the recorder's address, which was registered with the drags in
        // SetUp.
        recorder = Recorder{};
        recorder.dropped = row.targetDrops;
        ended.clear();
        start(row.strings);
        drags.move(at(100, 100));
        drags.release(row.releaseAt.x() > 600 ? at(700, 100) : at(100, 100));
        EXPECT_EQ(recorder.calls, row.calls) << row.name;
        EXPECT_EQ(ended, std::vector<bool>{false}) << row.name;
    }
}

TEST_F(InAppDragTest, EscapeCancelsAndANewDragHasANewSequence) {
    start();
    const int64_t first = drags.sequence();
    drags.move(at(100, 100));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes to the target widget, not to the source or the drag object, so the drag has to
    // notice keys delivered elsewhere.
    QApplication::sendEvent(target, &escape);
    EXPECT_FALSE(drags.active());
    EXPECT_EQ(recorder.calls.back(), "uscito");
    EXPECT_EQ(ended, std::vector<bool>{false});

    start();
    EXPECT_EQ(drags.sequence(), first + 1);
    // A target that goes away while the drag is over it hears nothing more.
    drags.move(at(100, 100));
    // Counted after the new entry, so even an exit sent while the target is being destroyed would
    // show as a difference.
    const size_t heard = recorder.calls.size();
    delete target;
    // Deleting a child widget also takes it out of its parent's list, so the window won't delete
    // it again.
    target = nullptr;
    drags.move(at(120, 100));
    drags.release(at(120, 100));
    EXPECT_EQ(recorder.calls.size(), heard);
    EXPECT_EQ(ended.back(), false);
}

TEST_F(InAppDragTest, ThePictureCanBeHiddenAndTheSourceGoingCancels) {
    start();
    EXPECT_TRUE(drags.pictureShown());
    // Hiding the picture must leave the drag running: the move below still enters the target.
    drags.showPicture(false);
    EXPECT_FALSE(drags.pictureShown());
    drags.showPicture(true);
    drags.move(at(100, 100));
    delete source;
    source = nullptr;
    // No events are processed between the deletion and this check, so the cancel must happen
    // during the deletion itself.
    EXPECT_FALSE(drags.active());
    EXPECT_EQ(ended, std::vector<bool>{false});
    EXPECT_EQ(recorder.calls.back(), "uscito");
}

}  // namespace
}  // namespace verdany
