#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "core/point.h"
#include "core/rect.h"
#include "panels/icon_help.h"
#include "panels/rich_label.h"

namespace verdany {

class FloatingPanel;
class HelpView;
class PanelStage;
struct ScreenFrames;

// The hover help of the icons: when the pointer rests on a help view, a small glass tip shows beside it
// with the control's name, its key and a sentence, and, where the guide has a section on it, a "Guida ›"
// link to that section. The application keeps one; help views reach it through their owners. The tip
// watches the pointer every 0.05 seconds while it is over a help view, counting the seconds in ticks,
// so that the rules read in seconds and run the same however late a tick comes. Main thread.
class InfoTip {
public:
    struct Services {
        PanelStage* stage = nullptr;
        // Seconds on any steady clock, and the pointer in Qt's global coordinates.
        std::function<double()> clock;
        std::function<QPoint()> pointer;
        // The user's hover-help switch; none counts as on.
        std::function<bool()> helpOn;
        // Opens the guide at the section with this id.
        std::function<void(const std::string& section)> openGuide;
    };
    static constexpr double tickSeconds = 0.05;

    explicit InfoTip(Services services);
    ~InfoTip();
    InfoTip(const InfoTip&) = delete;
    InfoTip& operator=(const InfoTip&) = delete;

    // The pointer entered `view`: it becomes the owner and the watch starts over.
    void enter(HelpView& view);
    // The pointer left `view`. A shown tip with a guide link stays, as the pointer may be on its way to
    // the link; the watch decides.
    void exit(HelpView& view);
    // Takes the tip away at once and ends the watch (a press on an icon, a gardening action).
    void hide();
    // One step of the watch.
    void tick();
    // Shows `help` beside `owner` (screen points), one level above `level`.
    void show(const IconHelp& help, const Rect& owner, int level);
    // The "Guida ›" link: the tip goes and the guide opens at the owner's section.
    void guideTapped();

    bool shown() const;
    bool watching() const { return timer_.isActive(); }
    HelpView* owner() const;
    // The tip's window, made on the first showing; none before.
    FloatingPanel* panel() const { return panel_.get(); }
    QPushButton* guideButton() const { return guide_; }
    RichLabel* label() const { return label_; }

    // Where a tip of `size` stands beside `owner` (screen points): 8 points to its left, or to its right
    // where the left would come within 4 points of the visible edge; middles level, kept 4 points inside
    // the visible frame of the screen under the owner's lower left corner (the main one, else the owner).
    static Rect placed(const Rect& owner, Size size, const ScreenFrames& screens);
    // The level of the window `view` stands in: a floating panel's own, else the palette's.
    static int levelOf(const QWidget& view);

private:
    void stop();
    double now() const;
    Point pointer() const;

    Services services_;
    std::unique_ptr<FloatingPanel> panel_;
    QTimer timer_;
    HelpView* owner_ = nullptr;
    QPointer<QWidget> ownerWidget_;
    Point last_;
    double still_ = 0;
    double outside_ = 0;
    double hiddenAt_;
    QPointer<QPushButton> guide_;
    QPointer<RichLabel> label_;
};

}  // namespace verdany
