#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QPoint>

#include "core/point.h"
#include "core/rect.h"
#include "panels/about_body.h"
#include "panels/app_panel_kind.h"
#include "panels/guide_panel.h"
#include "panels/settings_panel.h"

class QWidget;

namespace verdany {

class AppPanelWindow;
class ConfirmBubble;
class PanelStage;
struct ScreenFrames;

// The one utility panel window and what it shows: about, settings, credits, gift and guide, one at a
// time. Opening a panel closes the one before (a question it asked is answered no), builds the new
// body on a glass card with a centred title and a round close button, places the window beside the
// pointer or centred on the screen, and gives it the keyboard. The application keeps one; the menu,
// the palette, the hover tips and the gift buttons open panels through it. Main thread.
class AppPanels {
public:
    struct Services {
        PanelStage* stage = nullptr;
        ConfirmBubble& confirm;
        // The garden's window while gardening mode is on, else none: a panel that closes gives the
        // keyboard back to it.
        std::function<QWidget*()> gardenWindow;
        // The pointer in Qt's global coordinates.
        std::function<QPoint()> pointer;
        AboutFacts about;
        SettingsPanel::Services settings;
        // The gift panel's body for the plant chosen before it opens; the gift room builds it.
        std::function<QWidget*()> giftBody;
    };

    explicit AppPanels(Services services);
    ~AppPanels();
    AppPanels(const AppPanels&) = delete;
    AppPanels& operator=(const AppPanels&) = delete;

    // Opens the panel of `kind` in place of any other, beside the pointer or, without `nearPointer`,
    // centred on the main screen; logs "pannello: <title>".
    void open(AppPanelKind kind, bool nearPointer);
    // Closes the panel that is open and answers a pending question no; the garden, when it is open,
    // takes the keyboard again.
    void close();

    // The kind shown; none while no panel is open.
    std::optional<AppPanelKind> kind() const { return kind_; }
    // The window, made on the first opening; none before.
    AppPanelWindow* panel() const { return panel_.get(); }
    SettingsPanel& settings() { return settings_; }
    GuidePanel& guide() { return guide_; }
    // The guide-book section the next guide panel opens at; whoever opens the guide sets or clears it.
    std::optional<std::string> guideAnchor;

    // Where a panel of `size` stands (screen points): `near` a point, 16 points right of it, or left of
    // it where the right edge would come within 8 points of the visible frame's, middles level, kept on
    // the screen; without one, centred across the main screen with its middle at 55 % of the visible
    // height.
    static Rect placed(Size size, std::optional<Point> near, const ScreenFrames& screens);

private:
    // The body of `kind`; none for a kind whose body does not exist yet.
    QWidget* body(AppPanelKind kind);
    // Puts `body` on the glass card under `title` and shows the window, beside `near` when given.
    void show(const std::string& title, QWidget* body, std::optional<Point> near);

    Services services_;
    SettingsPanel settings_;
    GuidePanel guide_;
    std::unique_ptr<AppPanelWindow> panel_;
    std::optional<AppPanelKind> kind_;
};

}  // namespace verdany
