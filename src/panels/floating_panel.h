#pragma once

#include <QWidget>

#include "core/rect.h"

namespace verdany {

class PanelStage;

// A floating panel window: frameless, translucent (the glass view it holds gives the look), kept above
// other windows, left out of the taskbar, and never the application's main window. It stands at a level
// and is ordered front and out through its stage; one on no stage stands by itself. Its frame is given
// in screen points (y up). Main thread.
class FloatingPanel : public QWidget {
public:
    struct Options {
        int level = 0;
        // Whether it may take the keyboard (a utility panel); a bubble or a tip never does.
        bool takesKeys = false;
        // Whether every press goes through it to what lies below.
        bool ignoresMouse = false;
    };
    FloatingPanel(PanelStage* stage, Options options);
    ~FloatingPanel() override;
    FloatingPanel(const FloatingPanel&) = delete;
    FloatingPanel& operator=(const FloatingPanel&) = delete;

    int level() const { return level_; }
    // A new level takes effect when the panel is next ordered front.
    void setLevel(int level) { level_ = level; }
    bool takesKeys() const { return takesKeys_; }
    bool ignoresMouse() const { return ignoresMouse_; }
    // Changing it while the panel shows hides it; order it front again.
    void setIgnoresMouse(bool ignores);

    // The view that fills the panel; the panel owns it and deletes the one before.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return content_; }

    // The frame in screen points; setting it moves and resizes the window at once.
    void setFrame(const Rect& frame);
    Rect frame() const;

    // Shows the panel in front of its level without taking the keyboard.
    void orderFront();
    // Shows it in front of its level and gives it the keyboard.
    void makeKeyAndOrderFront();
    void orderOut();
    bool shown() const { return isVisible(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyFlags();

    PanelStage* stage_;
    int level_;
    bool takesKeys_;
    bool ignoresMouse_;
    QWidget* content_ = nullptr;
};

}  // namespace verdany
