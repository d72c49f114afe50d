#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/point.h"
#include "desktop/plant_growth.h"
#include "desktop/plant_info.h"
#include "desktop/plant_shown.h"
#include "pots/pot_kind.h"

namespace verdany {

class PlantHistory;
class PlantWindows;
class TreeRenderer;

// One plant on the desktop, owned by the desk and shared by reference with the jobs that work on it. Its
// parts say who may touch them: `growth` belongs to the work queue, `history` to the history queue, and
// `shown` with the card fields to the main thread, where every room reads `shown` and only the plant
// windows change it. The identity is fixed and may be read anywhere, and the pot from any thread through
// its lock.
class Plant {
public:
    Plant(int64_t id, std::string uid, double created, std::shared_ptr<PlantHistory> history,
          GrowthModel model, LightField light, std::shared_ptr<TreeRenderer> renderer);
    ~Plant();

    Plant(const Plant&) = delete;
    Plant& operator=(const Plant&) = delete;

    // The pot kind, read or written whole under `potLock` on any thread.
    PotKind pot() const;
    void setPot(const PotKind& kind);

    // The card information. Setting it refreshes the pot wear when the pot's look changed. Main thread.
    const PlantInfo& info() const { return info_; }
    void setInfo(const PlantInfo& info);

    // The card information of the growing model and the pot, for a screen of `screen` points with a top
    // bar `top` points tall. Work queue; changes nothing.
    PlantInfo makeInfo(Size screen, double top) const;

    // Brings the pot wear of the window up to date with `info`, the pot, the base and the turn; the
    // open garden keeps its own pot layers up to date when it is refreshed. Main thread.
    void updateWear();

    // The species name of the shown model as the user reads it, a space and the plant's number.
    std::string defaultName() const;
    // `customName`, else `defaultName`.
    std::string shownName() const;

    const int64_t id;                             // the plant's number, unique among the user's plants
    const std::string uid;                        // the name of its folder in the store
    const double created;                         // seconds since the reference date
    const std::shared_ptr<PlantHistory> history;  // history queue

    PlantGrowth growth;  // work queue
    // Main thread. What the plant's windows, renderers and clock show now; changed through the operations
    // of `PlantWindows`, which draws it.
    const PlantShown& shown = shown_;

    // Main thread.
    Point dragOffset;  // where gardening mode has dragged the plant from its base
    bool potLifted = false;
    double nextLeafFall = 0;
    bool unsaved = true;
    std::optional<std::string> customName;
    bool gift = false;

private:
    friend class PlantWindows;
    // Tests stand a plant's drawing state where a case needs it through the seam they define.
    friend struct PlantShownSeam;

    PlantShown shown_;
    mutable std::mutex potLock_;
    PotKind pot_ = PotKind::standard();
    PlantInfo info_;
};

// The text of a plant's damage and of its pot in the card's diagnostics.
std::string damageText(const GrowthModel& model);
std::string potText(const GrowthModel& model, double crackProgress);

}  // namespace verdany
