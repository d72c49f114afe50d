#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/lifetime.h"
#include "desktop/next_scene.h"
#include "desktop/passage.h"
#include "desktop/plant_info.h"

namespace verdany {

class Desk;
class DesktopScreen;
class PendingJobs;
class Plant;
class PlantWindows;
class SerialQueue;

// How a one-plant edit shows its result: the line it logs after the plant's name, how the plant reaches
// the new scene (none keeps the clock), a new flat renderer, a window sized afresh around both states,
// and a change to the state the animation starts from. An edit that `moves` the plant stops its frames
// at once, and the open garden keeps the plant's layers where they are, until the moved scene is in.
struct SceneEdit {
    std::optional<std::string> message;
    std::optional<Passage> passage;
    bool newRenderer = false;
    bool resize = false;
    SceneRemap remap;
    bool moves = false;
};

// Every change to one plant: the model changes and the next scene is built on the work queue, and the
// main thread installs the result. No growth cycle starts while an edit is pending.
class SceneUpdater {
public:
    struct Services {
        const Desk& desk;
        const DesktopScreen& screen;
        PlantWindows& windows;
        SerialQueue& work;
        PendingJobs& jobs;
        std::function<double()> clock;
    };
    explicit SceneUpdater(Services services);

    // The one-plant edit: `change` runs on the work queue and may return a completion that runs on the
    // main thread after the new scene is installed. Returns at once.
    void modifyThen(const std::shared_ptr<Plant>& plant, SceneEdit edit,
                    std::function<std::function<void()>()> change);
    void modify(const std::shared_ptr<Plant>& plant, SceneEdit edit, std::function<void()> change);
    // The quiet edit: the model and the card information only; no scene, no pending job, no clock change.
    void modifyQuiet(const std::shared_ptr<Plant>& plant, std::optional<std::string> message,
                     std::function<void()> change);
    // The debug panel's root test: the pot filled to `fraction` of its kind's capacity.
    static std::function<void()> setPotFill(const std::shared_ptr<Plant>& plant, double fraction);

    // Milliseconds the scene of the last edit took.
    double sceneMs() const { return sceneMs_; }

    // An edit's scene is about to be installed. A growth cycle whose scenes wait for the end of the
    // plants' passages goes in before it: the edit's scene was made after the cycle's, and would be
    // replaced by it otherwise.
    std::function<void()> beforeInstall;
    // An edit's scene was installed and its completion ran.
    std::function<void()> onEdited;
    // A quiet edit changed a plant's card.
    std::function<void()> onCardChanged;
    // An edit gave a plant a new shown model, before its clock takes the edit's passage.
    std::function<void(Plant&)> onViewChanged;

private:
    void install(const std::shared_ptr<Plant>& plant, NextScene& next, const PlantInfo& info,
                 const SceneEdit& edit);

    Services services_;
    double sceneMs_ = 0;
    Lifetime lifetime_;
};

}  // namespace verdany
