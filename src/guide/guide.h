#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/point.h"
#include "core/rect.h"
#include "desktop/icon_source_choice.h"
#include "desktop/lifetime.h"
#include "panels/guide_bubble.h"
#include "platform/login_item.h"

namespace verdany {

class Desk;
class DesktopScreen;
class Garden;
class GardeningMode;
class Palette;
class PanelStage;
class Plant;
class PlantTime;
class SceneUpdater;
class Settings;
struct PotKind;
struct Species;

// The first-run guide: one speech bubble at a time it leads a new user through gardening mode (a pot
// placed, a sprout planted into it, watered and moved, the garden closed), then asks whether the plants
// take light from the desktop icons and whether the program opens at login. A tick every quarter second
// watches the desk and the garden and moves on when the user has done what the bubble asks; every bubble
// of the tour can skip it, and however it ends a first plant stands on the desktop with its fast start.
// The application holds at most one guide and forgets it when `finished` runs. Main thread.
class Guide {
public:
    // The steps in their order; their names appear in the log.
    enum class Step { welcome, pot, species, sprout, water, move, finish, permission, login, done };

    struct Services {
        Desk& desk;
        const DesktopScreen& screen;
        GardeningMode& gardening;
        PlantTime& time;
        SceneUpdater& scenes;
        // Where the icon light, the fast start and the speed are kept.
        Settings& settings;
        // Where the guide's bubble stands among the floating panels.
        PanelStage* stage = nullptr;
        // Seconds since the reference date.
        std::function<double()> clock;
        // A new plant of the species in a pot of the kind at a base point, put on the desk with its first
        // record; none when it could not be made.
        std::function<std::shared_ptr<Plant>(const Species&, Point base, const PotKind&)> addPlant;
        // The file manager that draws this session's desktop icons, as the icon light would read them.
        std::function<IconSourceChoice()> iconDesktop;
        // The autostart entry that opening at login writes.
        LoginItem::Place login;
        // The guide ended: its owner forgets it (not at once: the call may come from the guide's own
        // bubble).
        std::function<void()> finished;
        // Runs `job` once `seconds` from now, and `tick` every `seconds` until the returned token is
        // dropped; none: timers of the main loop.
        std::function<void(double seconds, std::function<void()> job)> later;
        std::function<std::shared_ptr<void>(double seconds, std::function<void()> tick)> repeat;
    };

    explicit Guide(Services services);
    ~Guide();
    Guide(const Guide&) = delete;
    Guide& operator=(const Guide&) = delete;

    // Begins the guide: notes the pots and plants already there, sets the natural speed, shows the
    // welcome and starts the tick.
    void start();
    // Enters a step and does its work.
    void go(Step step);
    // The tick's work: what the user has done moves the guide on.
    void tick();
    // Ends the tour early with a first plant on the desktop, then asks the two questions; during the
    // questions it ends the guide.
    void skip();
    // Ends the guide: no tick, no bubble; the owner forgets it.
    void finish();

    Step step() const { return step_; }
    // Whether the tick runs: from `start` until `finish`.
    bool ticking() const { return timer_ != nullptr; }
    double waited() const { return waited_; }
    // The first plant planted during the guide.
    const std::shared_ptr<Plant>& plant() const { return plant_; }
    const std::set<int64_t>& potsAtStart() const { return potsAtStart_; }
    const std::set<int64_t>& plantsAtStart() const { return plantsAtStart_; }
    GuideBubble& bubble() { return bubble_; }

    // The case name of a step, as the log shows it.
    static std::string name(Step step);
    // The text of the light question, naming the desktop whose icons would be read, or saying that none
    // was found.
    static std::string lightText(const IconSourceChoice& desktop);

private:
    // The stages of the steps, and the two questions.
    void enterPot();
    void enterSpecies();
    void enterWater();
    void enterMove();
    void enterFinish();
    void askPermission();
    void askLogin();
    void tickPot(Garden& garden);
    void tickSpecies(Garden& garden);
    void tickSprout(Garden& garden);

    // The first plant appeared in the garden: it gets its water and fast start, and the tour goes on.
    void firstSprout(const std::shared_ptr<Plant>& plant, Garden& garden);
    // Gives the first plant water `water`, turns its automatic care off and starts the fast start.
    void planted(const std::shared_ptr<Plant>& plant, double water);
    // The first plant of a skipped tour: the one planted meanwhile, back in a pot, or a new one.
    void plantOnSkip();

    // A rectangle of the application screen's own coordinates in screen points.
    Rect screenRect(const Rect& rect) const;
    // Where the bubbles of the water and move steps stand: by the first plant's pot.
    Rect potRect(const Plant& plant) const;
    // The first plant on the desk or empty pot that was not there when the guide started.
    std::shared_ptr<Plant> newPlant() const;
    std::optional<int64_t> newestNewPot() const;
    bool anyNewPot() const;
    Garden* garden() const;
    Palette* palette() const;
    bool speciesShelfOpen() const;
    void openSpeciesShelf();
    // Empties the garden's hand without placing what it held.
    static void emptyHand(Garden& garden);
    // The hand takes a new small plastic pot.
    static void takePot(Garden& garden);
    void show(const std::string& title, const std::string& text, std::vector<GuideBubble::Button> buttons,
              GuideBubble::Place at, GuideBubble::Style style);
    GuideBubble::Button skipButton();
    // Runs `body` when the guide still exists.
    std::function<void()> whileAlive(std::function<void()> body);
    void runLater(double seconds, std::function<void()> job);
    double now() const { return services_.clock(); }

    Services services_;
    Step step_ = Step::welcome;
    GuideBubble bubble_;
    std::shared_ptr<void> timer_;
    std::set<int64_t> potsAtStart_;
    std::set<int64_t> plantsAtStart_;
    std::shared_ptr<Plant> plant_;
    Point baseAtMove_;
    double waited_ = 0;
    Lifetime lifetime_;
};

}  // namespace verdany
