#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "garden/pour.h"

class QTimer;

namespace verdany {

class GardenView;
class Layer;

// The water and fertilizer tools in the garden view: the pour of the chosen care tool, its 60 Hz step
// while anything moves, what each plant took up during a press, and the hand-over at its end. Owned
// by the view. Main thread.
class GardenPouring {
public:
    // `content` is the view's zoomed layer, in model points, that takes the particles and puddles.
    GardenPouring(GardenView& view, std::shared_ptr<Layer> content);
    ~GardenPouring();
    GardenPouring(const GardenPouring&) = delete;
    GardenPouring& operator=(const GardenPouring&) = delete;

    // Keeps the pour in step with the chosen tool: a new one for a care tool, at once in place of the
    // other kind's; the old one left to settle when another tool is chosen.
    void updateCareTool();
    // The button went down or up with a care tool; the pointer moved or left.
    void press();
    void release();
    void placeTool();

    Pour* pour() const { return pour_.get(); }
    bool ticking() const { return timer_ != nullptr; }
    // What each plant took up or let out during the current press, by plant id.
    const std::map<int64_t, double>& poured() const { return poured_; }

    // One step of the stream; the view's timer calls it 60 times a second.
    void tickPour();

private:
    void startTicking();
    void stopTicking();
    void endPour();
    bool mayPour() const;

    GardenView& view_;
    std::shared_ptr<Layer> content_;
    std::unique_ptr<Pour> pour_;
    int cursorFrame_ = -1;  // the tilt frame the pointer shows
    QTimer* timer_ = nullptr;
    double lastTick_ = 0;
    std::map<int64_t, double> poured_;
    uint64_t seed_ = 1;
};

}  // namespace verdany
