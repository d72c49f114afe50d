#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include <QImage>

#include "core/point.h"
#include "garden/tool.h"
#include "garden/tool_cursors.h"
#include "pots/leak_route.h"

namespace verdany {

class Layer;

// The tuning of what a care tool pours.
struct PourParams {
    double rate = 70;        // particles emitted per second
    double speed = 70;       // initial speed, screen points per second
    double gravity = 1100;   // downward acceleration, model points per second²
    double maxFall = 900;    // largest falling speed, model points per second
    double jitter = 0.12;    // largest deviation of a particle's direction, radians
    double fillSeconds = 6;  // seconds of absorbed pouring that fill an empty level

    static PourParams of(CareKind kind);
    // The share of a level one particle brings: a full level after `fillSeconds` of pouring.
    double amount() const { return 1 / (rate * fillSeconds); }
};

// The picture of a care tool and its pouring geometry, in the picture's points with y up: the point held
// under the pointer and turned about, the spout, the outflow's direction at no tilt and the full tilt.
struct CareToolArt {
    QImage image;  // the outlined symbol at the view's backing scale; null when it cannot be drawn
    std::optional<ToolPicture> picture;  // the symbol it is drawn from
    Size size;
    Point anchor;
    Point spout;
    double outDir = 0;
    double tilt = 0;

    // The watering drop and the fertilizer bag, drawn at `scale` pixels per point.
    static CareToolArt of(CareKind kind, double scale);
};

// The top of one pot, where falling particles are caught: its height and its left and right ends.
struct PourRim {
    double y = 0;
    double min = 0;
    double max = 0;
};

// What one step of a pour meets, plants listed as the rims are (the front plant first).
struct PourWorld {
    // The pointer in view points; none when the tool may not pour.
    std::optional<Point> pointer;
    double zoom = 1;
    Point pan;
    std::vector<PourRim> rims;
    double floor = 0;
    double width = 0;  // the screen's width
    // Per plant, the routes water entering its pot at a model x runs out along; none for a sound pot.
    std::vector<std::function<LeakRoutes(double from)>> leaks;
    // Water sent out along a plant's leak route; a particle the plant takes up, unless it refuses.
    std::function<void(size_t plant, double amount)> leaked;
    std::function<bool(size_t plant, double amount)> absorb;
};

// The stream of a care tool: particles tip out of the tilted tool, fall, are caught by pot rims, spill
// or run out of broken pots, and pile up in puddles on the floor that fade when left alone. All
// particles are drawn as one path in one shape layer; puddles are a layer each. Main thread.
class Pour {
public:
    struct Options {
        CareKind kind = CareKind::water;
        // Pixels per point of the view.
        double scale = 1;
        // The zoomed content layer, in model points, that takes the particles and the puddles.
        std::shared_ptr<Layer> parent;
        // Seconds of media time, for the puddles' idle time.
        std::function<double()> clock;
        uint64_t seed = 1;
    };
    explicit Pour(Options options);
    ~Pour();
    Pour(const Pour&) = delete;
    Pour& operator=(const Pour&) = delete;

    CareKind kind() const { return options_.kind; }
    const PourParams& params() const { return params_; }
    const CareToolArt& art() const { return art_; }

    // One simulation step of `dt` seconds.
    void tick(double dt, const PourWorld& world);
    // A particle landed at x on a floor line (none: the garden floor).
    void land(double x, std::optional<double> floor);
    // Redraws the puddles against the garden floor and starts fading the idle ones.
    void fadePuddles(double floor);
    // Takes the particle layer and every puddle away.
    void remove();

    // The cursor frame of `frames` for the current tilt.
    int cursorFrame(int frames) const;
    // The pointer's picture for the current tilt; none when the symbol could not be drawn.
    const CursorPicture* cursor() const;
    // Nothing moves any more: not pouring, upright, no particles and no puddles.
    bool settled() const;

    // The button is held with this tool; the pointer is where it cannot pour.
    bool pouring = false;
    bool away = false;
    double angle() const { return angle_; }
    size_t particleCount() const { return particles_.size(); }
    size_t puddleCount() const { return puddles_.size(); }
    const std::shared_ptr<Layer>& particleLayer() const { return particleLayer_; }

private:
    struct Particle {
        Point p;
        Point v;
        double r = 1;
        bool overflow = false;
        std::optional<LeakRoute> route;
        double along = 0;
        double hiddenTo = 0;
        double shift = 0;
        std::optional<double> ground;
    };
    struct Puddle {
        std::shared_ptr<Layer> layer;
        double x = 0;
        std::optional<double> floor;
        double width = 6;
        double last = 0;
        bool fading = false;
    };

    double uniform(double lo, double hi);
    void emitParticles(double dt, const PourWorld& world);
    // Advances a particle; false when it is gone.
    bool advance(Particle& particle, double dt, const PourWorld& world);
    bool followRoute(Particle& particle, double dt);
    void draw();

    Options options_;
    PourParams params_;
    CareToolArt art_;
    // Drawn once, when the pour is made; while pouring a frame is only chosen.
    std::optional<ToolCursors> cursors_;
    std::shared_ptr<Layer> particleLayer_;
    std::vector<Particle> particles_;
    std::vector<std::shared_ptr<Puddle>> puddles_;
    double angle_ = 0;
    double debt_ = 0;
    std::mt19937_64 random_;
};

}  // namespace verdany
