#pragma once

#include <vector>

#include <QObject>
#include <QPointer>

class QWidget;

namespace verdany {

class FloatingPanel;

// Where the floating panels stand: in front of everything else, in the order of their levels, and over
// the window that covers the screen while gardening. The application owns one; every floating panel
// is ordered front and out through it. Main thread.
//
// Under a window manager such as Openbox a window that covers the screen while it is active stands in a
// layer above every window kept on top, so a floating window of its own would show under it. A window
// that is transient for the covering one stands above it instead, so while a cover is set every shown
// panel is made transient for it. Managers map a window on top of its layer but may ignore a request to
// raise one that is not active, so ordering a panel front maps it anew, and so are the shown panels of
// higher levels after it.
class PanelStage : public QObject {
public:
    PanelStage();
    ~PanelStage() override;
    PanelStage(const PanelStage&) = delete;
    PanelStage& operator=(const PanelStage&) = delete;

    // The window that covers the screen (the garden's while it is open), or none. The shown panels
    // stand over the new one at once, and again whenever it is shown anew.
    void setCover(QWidget* window);
    QWidget* cover() const { return cover_; }

    // Shows `panel` in front of every shown panel of its level or below and behind those above; with
    // `key`, it takes the keyboard as well.
    void orderFront(FloatingPanel& panel, bool key);
    void orderOut(FloatingPanel& panel);
    // A panel that goes away.
    void forget(FloatingPanel& panel);

    // The shown panels from the back to the front.
    std::vector<FloatingPanel*> shown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Maps the panel anew over the cover, and gives it the keyboard with `key`.
    void map(FloatingPanel& panel, bool key);
    void restackAll();
    void prune();

    QPointer<QWidget> cover_;
    std::vector<QPointer<FloatingPanel>> shown_;
};

}  // namespace verdany
