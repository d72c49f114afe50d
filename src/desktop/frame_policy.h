#pragma once

#include <span>

#include "desktop/plant_clock.h"

namespace verdany {

// What the frame timer knows of one plant: its passage's clock, how far its parts move in the passage
// (points) and whether its 3D renderer draws it.
struct FramePlant {
    PlantClock clock;
    double maxMove = 0;
    bool drawn3D = false;
};

// How frames are paced: the cap on frames per passage second (0 is the default cap of 30), pixels per
// point, the garden's zoom (1 outside gardening mode) and the slow steps per cycle.
struct FramePolicy {
    double maxFps = 0;
    double pixelScale = 1;
    double zoom = 1;
    double slowPerCycle = 12;
};

// Whether plant time could start a growth cycle now, and until when a restart holds it back.
struct CycleOutlook {
    bool canStart = false;
    double holdUntil = 0;
};

// The frames a plant's passage is drawn in: one per pixel of its largest move, at least 20, at most the
// cap for every second of the passage.
double frameBudget(const FramePlant& plant, const FramePolicy& policy);

// The time at which the frame timer wakes when planned at `now`: the next frame some running plant is
// due, never past one of a flat plant's slow steps; a still plant's last state within 5 s; the end of a
// restart's hold, or a quarter second once every plant has finished and a cycle could start; otherwise
// at most a minute ahead.
double frameWake(std::span<const FramePlant> plants, const FramePolicy& policy, const CycleOutlook& cycle,
                 double now);

// Whether a tick at `now` draws the plant: its progress changed, and unless it crossed a slow step of
// its flat wood it moved by at least three quarters of a budget frame.
bool frameDue(const FramePlant& plant, const FramePolicy& policy, double now);

}  // namespace verdany
