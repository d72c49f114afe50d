#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QWidget>

#include "palette/palette_speed.h"

namespace verdany {

class GlassBox;
class IconButton;
class InfoTip;

// The small glass panel beside the palette that picks one of the palette's speeds or the turbo. The
// pause button only explains that a tool holds time. It never takes the keyboard.
class SpeedPicker : public QWidget {
public:
    struct Options {
        int64_t current = 0;
        bool stopped = false;
        TurboState turbo;
        double now = 0;
        std::function<void(const PaletteSpeed&)> pick;
        std::function<void()> turbo_;
        InfoTip* tips = nullptr;
    };
    // A panel floating in `parent` (the garden window), placed by the palette.
    SpeedPicker(QWidget* parent, Options options);

    // Marks the chosen button and refreshes the turbo button.
    void showState(int64_t current, bool stopped, const TurboState& turbo, double now);
    static constexpr double height = 62;
    static double width() { return (static_cast<double>(PaletteSpeed::all().size()) + 2) * 54 + 12; }

    IconButton* pauseButton() const { return pause_; }
    IconButton* turboButton() const { return turboButton_; }
    const std::vector<IconButton*>& buttons() const { return buttons_; }

private:
    GlassBox* back_;
    std::vector<IconButton*> buttons_;
    IconButton* turboButton_ = nullptr;
    IconButton* pause_ = nullptr;
    TurboState turbo_;
    double now_ = 0;
};

}  // namespace verdany
