#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/desktop_icons.h"
#include "desktop/desktop_screen.h"
#include "desktop/lifetime.h"
#include "desktop/passage.h"
#include "desktop/shared_light.h"
#include "platform/serial_queue.h"
#include "platform/setting.h"

class QScreen;

namespace verdany {

class Desk;
class DesktopIconSource;
class GardenSlot;
class PendingJobs;
class Plant;
class PlantTime;
class SceneUpdater;
class Settings;

// The changes that reach every plant at once: the desktop icons read again, the sun or the light under
// the icons, the weights of the other plants' shade and room, the plants' share of the desktop, their
// size, and the screen itself. Each is stored, then one light pass is queued on the work queue, then one
// edit per plant, so that every new scene is built under the new light. Main thread.
class DesktopLight {
public:
    // The sun: "above" the plants (the default) or "none".
    static constexpr Setting<std::string> sunSetting{"sun", "above"};
    // The settling morph of a light change and the morph of a new size, in seconds.
    static constexpr double settleSeconds = 1.5;
    static constexpr double rescaleSeconds = 2.0;
    // A plant or empty pot is kept this far in points from the screen's right edge and from its top.
    static constexpr double rightMargin = 40;
    static constexpr double topMargin = 120;

    // The first screen of the system's list (the plants' screen) as it is now.
    struct FirstScreen {
        QScreen* screen = nullptr;
        ScreenShape shape;
    };

    struct Services {
        Desk& desk;
        DesktopScreen& screen;
        SceneUpdater& scenes;
        GardenSlot& garden;
        const PlantTime& time;
        PendingJobs& jobs;
        SerialQueue& work;
        // Where the light's settings and the plant size are kept.
        Settings& settings;
        std::function<double()> clock;
        // The time of day of a date, as the status line shows it.
        std::function<std::string(double)> clockText;
        // Whether the launch has loaded the plants.
        std::function<bool()> plantsLoaded;
        // The first screen, none without screens.
        std::function<std::optional<FirstScreen>()> firstScreen;
        // The desktop whose icons the next reading asks, made on the main thread.
        std::function<std::shared_ptr<DesktopIconSource>()> iconSource;
    };
    explicit DesktopLight(Services services);
    ~DesktopLight();

    DesktopLight(const DesktopLight&) = delete;
    DesktopLight& operator=(const DesktopLight&) = delete;

    // What the light passes need from the main thread, gathered now.
    SharedLight::Inputs lightInputs() const;
    // A plant's scale on the current screen at the stored plant size.
    double plantScale() const;

    // The light at launch: every plant's own light, then the pass over all; before the first scenes.
    void lightAtLaunch();
    // A plant just put on the desk: its own light, then the pass over all plants.
    void lightNewPlant(const std::shared_ptr<Plant>& plant);
    // A plant was taken off the desk: the pass over the plants left, which share what it leaves.
    void lightAfterRemoval();
    // How a plant settles into a changed light or care: a short morph for the first plant of a pass
    // that has finished its cycle, else the running clock kept.
    Passage settlePassage(const Plant& plant) const;

    // Reads the desktop icons again and, when their places changed, lights every plant anew. Returns at
    // once; one reading at a time.
    void readIcons();
    // `readIcons` when the icons were never read or were read more than `seconds` ago.
    void readIconsOlderThan(double seconds);
    // Lights every plant anew with fresh inputs and rebuilds every scene; `reason` is logged.
    void changedLight(const std::string& reason);
    // "above" or "none".
    void setSun(const std::string& sun);
    // The least light under an icon.
    void setIconLight(double light);
    // The weights of the other plants' shade and room and the plants' share of the desktop; an absent
    // value keeps what is stored.
    void setShared(std::optional<double> shade, std::optional<double> space, std::optional<double> quota);
    // A new plant size factor; the same as the stored one changes nothing.
    void setPlantSize(double size);
    // Every plant takes the scale of the current screen and plant size, a new light field and renderer.
    void rescalePlants(const std::string& reason);
    // Follows a change of the first screen's frame, top bar or pixel ratio: plants and empty pots pushed
    // back inside, every plant rescaled and lit anew.
    void screenChanged();

    // The last successful reading; none before the first.
    const std::optional<DesktopIcons>& icons() const { return icons_; }
    // The state of the last or current reading, for the developer panel.
    const std::string& iconStatus() const { return iconStatus_; }
    bool readingIcons() const { return readingIcons_; }

    // The icon status changed.
    std::function<void()> onIconStatusChanged;
    // Gardening mode must end before the screen's new shape is taken.
    std::function<void()> onEndGardening;
    // Empty pots were moved back onto the screen: the index is saved and they are shown again.
    std::function<void()> onEmptyPotsMoved;

private:
    void settingsEdit(const std::shared_ptr<Plant>& plant);
    void iconsRead(DesktopIcons::Result result);
    void pushInside(const std::shared_ptr<Plant>& plant);
    void pushPotsInside();
    void announce(const std::function<void()>& handler) const;

    Services services_;
    std::optional<DesktopIcons> icons_;
    std::string iconStatus_ = "Icone non lette (le piante non le vedono)";
    bool readingIcons_ = false;
    std::string lastSourceName_;
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    // Readings block on this queue, never on the work queue.
    SerialQueue iconQueue_{"verdany.icone"};
    Lifetime lifetime_;
};

}  // namespace verdany
