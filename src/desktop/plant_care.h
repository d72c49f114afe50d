#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/care.h"

namespace verdany {

class Desk;
class DesktopLight;
class SceneUpdater;
class Settings;

// The care settings of the plants on the desktop: automatic care and gentle mode for all of them, any
// care value of one or all, and a full dose of water or fertilizer for the selected plant. Main thread;
// each change runs on the work queue inside an edit of the plant.
class PlantCare {
public:
    // A change to a plant's care record in place. It may run on the work queue, so it captures values
    // only and touches nothing but the record.
    using Change = std::function<void(Care& care)>;

    struct Services {
        const Desk& desk;
        SceneUpdater& scenes;
        const DesktopLight& light;
        // Where gentle mode puts the severity aside.
        Settings& settings;
    };
    explicit PlantCare(Services services);

    // Applies `change` to every plant with a quiet edit (no new scene) and logs `message` once.
    void setCareAll(const std::string& message, Change change);
    // Applies `change` to the selected plant and rebuilds its scene; nothing without plants.
    void setCare(const std::string& message, Change change);
    // A full dose of water (true) or fertilizer for the selected plant, recorded as an event when the
    // pot could take it; nothing without plants.
    void care(bool water);
    // Automatic care on or off for every plant.
    void setAutoCare(bool on);
    // Gentle mode on (every severity 0, the largest put aside under "severitaVera") or off (every plant
    // gets the severity put aside).
    void setGentle(bool on);

    // Whether there are plants and every card says automatic care, or gentle care.
    bool autoCareOn() const;
    bool gentleOn() const;

    // The severity gentle mode puts aside when it starts: the largest of the plants', none when no
    // plant has any (the one put aside before stays).
    static std::optional<double> severityToKeep(std::span<const double> severities);

private:
    Services services_;
};

}  // namespace verdany
