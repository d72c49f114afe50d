/*
 * Lays out a row of icon buttons on a glass panel: pause, one button per palette speed, then
 * turbo. The constructor builds them and ends with showState(), which marks the chosen ones and
 * sets the turbo button's look. showState() also keeps the turbo state and the clock reading in
 * members that the turbo tap checks, so what that tap does depends on the latest call.
 */
#include "palette/speed_picker.h"

#include "panels/glass_box.h"
#include "panels/icon_button.h"
#include "platform/localization.h"
#include "render/drawn_icon.h"

namespace verdany {

SpeedPicker::SpeedPicker(QWidget* parent, Options options)
    : QWidget(parent), back_(new GlassBox(16, this)), turbo_(options.turbo), now_(options.now) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QString::fromStdString(localized("Velocità")));
    // width() and height are the class's own static members, which hide QWidget's, so they give
    // the intended size before any resize. Three speeds would give 5 × 54 + 12 = 282 points.
    const int w = static_cast<int>(width());
    resize(w, static_cast<int>(height));
    back_->setGeometry(0, 0, w, static_cast<int>(height));
    const double ratio = devicePixelRatioF();
    QWidget* content = back_->content();
    const auto button = [&](double x, QImage image, IconHelp help, std::string caption,
                            std::function<void()> tap) {
        auto* b = new IconButton({.image = std::move(image),
                                  .help = std::move(help),
                                  .size = {54, 50},
                                  .radius = 10,
                                  .caption = std::move(caption),
                                  .tap = std::move(tap),
                                  .tips = options.tips},
                                 content);
        // y 6 from the bottom of a 62-point panel.
        b->move(static_cast<int>(x), static_cast<int>(height - 6 - 50));
        return b;
    };
    pause_ = button(6, DrawnIcon::speedPause(24, {.pixelRatio = ratio}), pauseHelp(), "Pausa", [] {});
    const auto& speeds = PaletteSpeed::all();
    for (size_t i = 0; i < speeds.size(); ++i) {
        const PaletteSpeed& speed = speeds[i];
        // Pause holds the first 54-point slot, so the speeds start at x 60, 114 and so on. The
        // order must stay that of PaletteSpeed::all(), because showState() pairs buttons and
        // speeds by index.
        buttons_.push_back(button(
            54.0 * static_cast<double>(i + 1) + 6,
            DrawnIcon::speedTriangles({.rows = speed.rows, .cols = speed.cols}, 24, {.pixelRatio = ratio}),
            {.title = speed.name, .text = speed.info, .guide = "tempo-velocita"}, speed.shortName,
            [pick = options.pick, &speed] {
                // The speed is held by reference, so the entries of PaletteSpeed::all() must
                // outlive the button.
                if (pick) pick(speed);
            }));
    }
    turboButton_ =
        button(54.0 * static_cast<double>(speeds.size() + 1) + 6,
               DrawnIcon::speedTriangles({.rows = 1, .cols = 2, .filled = true}, 24, {.pixelRatio = ratio}),
               {.title = "Turbo", .guide = "tempo-turbo"}, "Turbo", [this, turbo = options.turbo_] {
                   // Both members are read at the tap, not when the button is made, so a turbo
                   // that cannot start by the last known state ignores the press.
                   if (turbo && turbo_.canStart(now_)) turbo();
               });
    // Has to come last: it dereferences the pause and turbo buttons and indexes one button per
    // speed.
    showState(options.current, options.stopped, options.turbo, options.now);
}

void SpeedPicker::showState(int64_t current, bool stopped, const TurboState& turbo, double now) {
    turbo_ = turbo;
    now_ = now;
    pause_->setChosen(stopped);
    const auto& speeds = PaletteSpeed::all();
    for (size_t i = 0; i < speeds.size(); ++i)
        buttons_[i]->setChosen(speedChosen(speeds[i], current, stopped, turbo));
    const TurboButtonLook look = turboButtonLook(stopped, turbo, now);
    turboButton_->setChosen(look.chosen);
    turboButton_->setAlphaValue(look.alpha);
    // The help is rebuilt whole because its text follows the turbo's state; the constructor gives
    // this button a title without text.
    IconHelp help{.title = "Turbo", .text = look.text, .guide = "tempo-turbo"};
    turboButton_->setHelp(help);
}

}  // namespace verdany
