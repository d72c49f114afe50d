#pragma once

#include <optional>
#include <span>

#include "core/point.h"
#include "core/rect.h"
#include "pots/pot_kind.h"

namespace verdany {

// The thresholds of moving, turning and repotting by hand. Distances "on screen" are screen points:
// model distances times the zoom.
struct HandPolicy {
    double holdDelay = 0.4;       // seconds a Move press on a solid plant lasts before it turns it
    double holdTravel = 4;        // screen points of travel that cancel a pending hold
    double liftTravel = 5;        // screen points before a lifted plant or pot leaves its place
    double turnPerPoint = 0.5;    // degrees of turning per screen point of horizontal travel
    double sideMargin = 40;       // a dragged base keeps this far from the left and right edges
    double topMargin = 120;       // and this far below the top
    double catchSides = 16;       // a catch area grows a pot rectangle left and right by this
    double catchEnds = 30;        // and above and below by this
    double glideSeconds = 0.18;   // slide back of a plant, return of a lifted pot
    double fadeSeconds = 0.35;    // a discarded whole pot fades
    double fallSeconds = 0.7;     // a broken pot falls in shards
    double fallFadeStart = 0.25;  // and fades from this time of its fall
    double fallBelow = 30;        // points a broken pot falls below the floor line
};

// Where a dragged object's base goes: `pointer` + `base` − `from`, kept on the screen (each coordinate
// raised to its lower limit, then lowered to its upper one) and rounded to whole points.
Point draggedBase(Point pointer, Point from, Point base, Size screen, const HandPolicy& policy = {});

// Whether the pointer at `now` lies at least `travel` screen points from the press at `from` (both
// model points).
bool travelled(Point from, Point now, double zoom, double travel);

// The side angle of a plant turned from `angle` by a horizontal pointer travel of `dx` model points.
double turnedAngle(double angle, double dx, double zoom, const HandPolicy& policy = {});

// How far a lifted plant or pot must be carried before it is dropped rather than put back.
double dropDistance(const PotKind& kind);

// The area in which a pot of `kind` standing on `base` catches a carried base point.
Rect catchArea(const PotKind& kind, Point base, const HandPolicy& policy = {});

// Whether a trunk of `trunk` points fits a pot of `kind`; the one measure of every fit in the garden.
bool trunkFits(const PotKind& kind, double trunk);

// One pot that may catch a carried base: its kind and where it stands.
struct CatchingPot {
    PotKind kind;
    Point base;
};

// The index of the pot that catches `point`, searched from the last (front) to the first; none.
std::optional<size_t> catchingPot(std::span<const CatchingPot> pots, Point point,
                                  const HandPolicy& policy = {});

}  // namespace verdany
