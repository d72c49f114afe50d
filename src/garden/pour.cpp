/*
 * Simulates the stream of a care tool, one time step per tick(). A step eases the tilt, emits
 * particles, advances them, draws the survivors and finally redraws the puddles. Emission works in
 * view points and converts to model points by pan and zoom; from there on y points up and
 * particles fall toward smaller y. A falling particle may be absorbed, take a leak route, spill
 * past a rim or reach a floor, where land() widens a puddle or starts one. Puddles are shared with
 * the tick through `puddles_` and leave it only when their fade completes or remove() clears them.
 */
#include "garden/pour.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QTransform>

#include "platform/layer.h"
#include "timelapse/sprite_outline.h"
#include "timelapse/tool_symbols.h"

namespace verdany {
namespace {

constexpr double kPi = std::numbers::pi;
// A puddle left alone this long fades out over the fade's seconds.
constexpr double kPuddleIdle = 0.6;
constexpr double kPuddleFade = 1.2;

QColor srgb(double r, double g, double b, double a) {
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                            static_cast<float>(a));
}

// The point at distance `along` on a route and the unit direction of the segment it lies on.
std::pair<Point, Point> pointOn(const Polyline& route, double along) {
    // Walks the segments, using up `along` on the way: with lengths 10 and 5, `along` 12 ends 2
    // into the second. Past the end, the last segment clamps it to its own length.
    for (size_t i = 1; i < route.size(); ++i) {
        const QPointF a = route[i - 1], b = route[i];
        const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
        // A repeated point gives no direction, and dividing by its length would be a division by
        // zero.
        if (len <= 0) continue;
        const Point d{(b.x() - a.x()) / len, (b.y() - a.y()) / len};
        if (along <= len || i + 1 == route.size()) {
            const double f = std::min(along, len);
            return {{a.x() + d.x * f, a.y() + d.y * f}, d};
        }
        along -= len;
    }
    // Reached when no segment was long enough to use: no points, one point, or a zero-length final
    // segment. The direction then defaults to straight down.
    const QPointF last = route.empty() ? QPointF() : route.back();
    return {{last.x(), last.y()}, {0, -1}};
}

}  // namespace

// Water keeps the header's defaults, so one particle is worth 1 / (70 * 6) = 1/420 of a level; a
// fertilizer grain is worth 1 / (40 * 6) = 1/240.
PourParams PourParams::of(CareKind kind) {
    if (kind == CareKind::water) return {};
    return {.rate = 40, .speed = 30, .gravity = 500, .maxFall = 170, .jitter = 0.2, .fillSeconds = 6};
}

CareToolArt CareToolArt::of(CareKind kind, double scale) {
    const bool water = kind == CareKind::water;
    const std::optional<ToolPicture> picture =
        ToolSymbols::symbol(water ? "drop.fill" : "bag.fill", water ? 20 : 18, ToolSymbols::Weight::semibold);
    CareToolArt art;
    if (picture) {
        art.picture = picture;
        art.size = {picture->width, picture->height};
        if (std::optional<QImage> image = outlinedImage(*picture, scale, false, 0))
            art.image = std::move(*image);
    }
    // Anchor and spout are fractions of the symbol's size. At full tilt water leaves at pi/2 + 2.3
    // = 3.87 radians, down and to the left, and fertilizer at pi/2 + 0.3 + 1.3 = 3.17, almost
    // level to the left.
    const double w = art.size.width, h = art.size.height;
    if (water) {
        art.anchor = {0.5 * w, 0.36 * h};
        art.spout = {0.5 * w, 0.95 * h};
        art.outDir = kPi / 2;
        art.tilt = 2.3;
    } else {
        art.anchor = {0.5 * w, 0.42 * h};
        art.spout = {0.25 * w, 0.86 * h};
        art.outDir = kPi / 2 + 0.3;
        art.tilt = 1.3;
    }
    return art;
}

// The initializers read `options_` and `art_`, so those members must stay declared before the ones
// built from them. Without a parent the layer stays detached, and so do the puddle layers.
Pour::Pour(Options options)
    : options_(std::move(options)),
      params_(PourParams::of(options_.kind)),
      art_(CareToolArt::of(options_.kind, options_.scale)),
      cursors_(art_.picture ? std::optional<ToolCursors>(
                                  ToolCursors(*art_.picture, art_.anchor, art_.tilt, options_.scale))
                            : std::nullopt),
      particleLayer_(Layer::make()),
      random_(options_.seed) {
    particleLayer_->setAnchorPoint({0, 0});
    if (options_.parent) particleLayer_->setBounds(options_.parent->bounds());
    particleLayer_->setContentsScale(options_.scale);
    if (options_.parent) options_.parent->addSublayer(particleLayer_);
}

Pour::~Pour() {
    remove();
}

// All randomness comes from the one seeded generator, so adding, dropping or reordering a draw
// changes every later particle of a run with the same seed.
double Pour::uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random_);
}

void Pour::tick(double dt, const PourWorld& world) {
    // Covers a share of the remaining angle: 0.15 of it at 60 ticks per second. The cap at 1 keeps
    // a step longer than 1/9 second from overshooting.
    angle_ += std::min(dt * 9, 1.0) * ((pouring ? art_.tilt : 0) - angle_);
    emitParticles(dt, world);
    std::vector<Particle> kept;
    kept.reserve(particles_.size());
    for (Particle& particle : particles_) {
        if (advance(particle, dt, world)) kept.push_back(std::move(particle));
    }
    particles_ = std::move(kept);
    draw();
    fadePuddles(world.floor);
}

void Pour::emitParticles(double dt, const PourWorld& world) {
    // Nothing flows until the tool has passed 70 % of its tilt, which for an upright tool takes 8
    // ticks at 60 per second. Dropping the debt here keeps an old fraction out of the next stream.
    if (!world.pointer || !pouring || away || !(std::abs(angle_) > 0.7 * std::abs(art_.tilt))) {
        debt_ = 0;
        return;
    }
    const bool water = options_.kind == CareKind::water;
    // The fraction of a particle left over is carried to the next tick. At 60 ticks per second
    // water adds about 1.17 each time, so six ticks give seven particles instead of six.
    debt_ += dt * params_.rate;
    // Turns the arm from anchor to spout by the current tilt, about the pointer, to find the spout
    // in view points.
    const double c = std::cos(angle_), s = std::sin(angle_);
    const Point arm{art_.spout.x - art_.anchor.x, art_.spout.y - art_.anchor.y};
    const Point spout{world.pointer->x + arm.x * c - arm.y * s, world.pointer->y + arm.x * s + arm.y * c};
    const double spread = water ? 2 : 4;
    while (debt_ >= 1) {
        debt_ -= 1;
        const double direction = angle_ + art_.outDir + uniform(-params_.jitter, params_.jitter);
        const double factor = uniform(0.8, 1.2);
        const Point offset{uniform(-spread, spread), uniform(-spread, spread)};
        Particle p;
        p.p = {(spout.x + offset.x - world.pan.x) / world.zoom,
               (spout.y + offset.y - world.pan.y) / world.zoom};
        // Dividing by the zoom keeps the speed seen on screen the same: at zoom 2, 70 screen
        // points per second become 35 model points per second.
        const double speed = params_.speed * factor / world.zoom;
        p.v = {std::cos(direction) * speed, std::sin(direction) * speed};
        p.r = water ? uniform(1.3, 2.0) : uniform(1, 1.6);
        particles_.push_back(std::move(p));
    }
}

bool Pour::followRoute(Particle& particle, double dt) {
    const Polyline& route = particle.route->pts;
    // Runs at 25 points per second at the start of the route and speeds up to 80 once 18 points
    // along.
    particle.along += dt * (std::min(particle.along / 18, 1.0) * 55 + 25);
    if (route.size() < 2 || particle.along > length(route)) {
        land(route.empty() ? particle.p.x : route.back().x(), particle.ground);
        return false;
    }
    const auto [at, d] = pointOn(route, particle.along);
    // Shifts the particle sideways, at right angles to the segment, so that particles on one route
    // do not form a single line.
    particle.p = {at.x + particle.shift * d.y, at.y - particle.shift * d.x};
    // On a route the velocity no longer moves the particle; draw() uses it to turn and stretch the
    // drop.
    particle.v = {d.x * 400, d.y * 400};
    return true;
}

bool Pour::advance(Particle& particle, double dt, const PourWorld& world) {
    if (particle.route) return followRoute(particle, dt);
    const bool water = options_.kind == CareKind::water;
    particle.v.y = std::max(particle.v.y - dt * params_.gravity, -params_.maxFall);
    if (!water) particle.v.x += dt * uniform(-40, 40);
    const double oldY = particle.p.y;
    particle.p = {particle.p.x + dt * particle.v.x, particle.p.y + dt * particle.v.y};
    if (!particle.overflow) {
        for (size_t i = 0; i < world.rims.size(); ++i) {
            const PourRim& rim = world.rims[i];
            // Tests whether this step crossed the rim's height, not whether the particle is near
            // it, because a drop at 900 points per second moves 15 points in a 1/60 second tick.
            // The first rim in list order that matches decides.
            if (!(oldY >= rim.y && rim.y > particle.p.y && rim.min < particle.p.x && particle.p.x < rim.max))
                continue;
            const double amount = params_.amount();
            if (water && i < world.leaks.size() && world.leaks[i]) {
                LeakRoutes routes = world.leaks[i](particle.p.x);
                if (!routes.empty()) {
                    // The list is known not to be empty here; otherwise `size() - 1` would wrap
                    // around to a huge index.
                    const size_t pick = std::uniform_int_distribution<size_t>(0, routes.size() - 1)(random_);
                    if (world.leaked) world.leaked(i, amount);
                    LeakRoute& route = routes[pick];
                    particle.hiddenTo = route.hiddenTo;
                    particle.along = 0;
                    particle.shift = uniform(-1.2, 1.2);
                    // Read before the route is moved into the particle below. The route's last
                    // height becomes the floor line its puddle lies on.
                    particle.ground = route.pts.empty() ? std::nullopt : std::optional(route.pts.back().y());
                    particle.r = uniform(0.7, 1.1);
                    particle.route = std::move(route);
                    return true;
                }
            }
            // Also reached by water when the leak gives no routes. A refused particle is set 3
            // points outside the nearer end of the rim with no falling speed, and `overflow` makes
            // it ignore rims from then on.
            if (world.absorb && world.absorb(i, amount)) return false;
            const bool left = particle.p.x < (rim.min + rim.max) / 2;
            particle.p = {left ? rim.min - 3 : rim.max + 3, rim.y};
            const double out = uniform(15, 40);
            particle.v = {left ? -out : out, 0};
            particle.overflow = true;
            break;
        }
    }
    if (particle.p.y <= world.floor) {
        land(particle.p.x, std::nullopt);
        return false;
    }
    // A particle more than 20 points beyond either side is dropped without leaving a puddle.
    return particle.p.x >= -20 && particle.p.x <= world.width + 20;
}

void Pour::draw() {
    const bool water = options_.kind == CareKind::water;
    QPainterPath path;
    for (const Particle& particle : particles_) {
        if (particle.route && particle.along < particle.hiddenTo) continue;
        const double r = particle.r;
        if (!water) {
            path.addEllipse(QPointF(particle.p.x, particle.p.y), r, r);
            continue;
        }
        const double speed = std::hypot(particle.v.x, particle.v.y);
        // A drop lengthens with speed: round at rest, twice its radius at 300 points per second,
        // and at most 3.5 times from 750 on.
        const double half = r + r * std::min(speed / 300, 2.5);
        QPainterPath drop;
        drop.addEllipse(QPointF(0, 0), half, r);
        QTransform turn;
        // The rotation applies to the drop first and the translation after it, so it turns about
        // its own centre; swapping the calls would swing it around the origin.
        turn.translate(particle.p.x, particle.p.y);
        turn.rotateRadians(std::atan2(particle.v.y, particle.v.x));
        path.addPath(turn.map(drop));
    }
    if (path.isEmpty()) {
        particleLayer_->setShape(std::nullopt);
        return;
    }
    particleLayer_->setShape(
        LayerShape{.path = path,
                   .fill = water ? srgb(0.55, 0.75, 0.97, 0.85) : srgb(1, 1, 1, 0.95),
                   .stroke = water ? srgb(0.25, 0.45, 0.75, 0.5) : srgb(0.5, 0.5, 0.5, 0.35),
                   .lineWidth = water ? 0.5 : 0.35});
}

void Pour::land(double x, std::optional<double> floor) {
    const bool water = options_.kind == CareKind::water;
    const double now = options_.clock ? options_.clock() : 0;
    for (const auto& puddle : puddles_) {
        // A new puddle, 6 wide, takes landings less than 15 points from its centre. A fading one
        // takes none, so a landing there starts another. Floors must be equal, which keeps a
        // leak's puddle apart from the garden floor's.
        if (puddle->fading || puddle->floor != floor || !(std::abs(puddle->x - x) < puddle->width / 2 + 12))
            continue;
        puddle->x += (x - puddle->x) * 0.05;
        if (!water)
            puddle->width = std::min(puddle->width + 0.5, 60.0);
        else if (!floor)
            puddle->width = std::min(puddle->width + 1.2, 110.0);
        else
            puddle->width = std::min(puddle->width + 0.6, 70.0);
        puddle->last = now;
        return;
    }
    auto puddle = std::make_shared<Puddle>();
    puddle->x = x;
    puddle->floor = floor;
    puddle->last = now;
    puddle->layer = Layer::make();
    puddle->layer->setAnchorPoint({0, 0});
    puddle->layer->setBounds(particleLayer_->bounds());
    puddle->layer->setContentsScale(options_.scale);
    // Placed below the particle layer so that falling drops pass in front. The layer has no shape
    // until fadePuddles() gives it one, later in the same tick.
    if (Layer* parent = particleLayer_->superlayer())
        parent->insertSublayerBelow(puddle->layer, *particleLayer_);
    puddles_.push_back(std::move(puddle));
}

void Pour::fadePuddles(double floor) {
    const bool water = options_.kind == CareKind::water;
    const double now = options_.clock ? options_.clock() : 0;
    for (const auto& puddle : puddles_) {
        if (puddle->fading) continue;
        const double line = puddle->floor.value_or(floor);
        const double w = puddle->width;
        QPainterPath path;
        if (water) {
            path.addEllipse(QRectF(puddle->x - w / 2, line - w / 12, w, w / 6));
        } else {
            const double h = w / 3.5;
            path.moveTo(puddle->x + w / 2, line);
            path.arcTo(QRectF(puddle->x - w / 2, line - h, w, 2 * h), 0, 180);
            path.closeSubpath();
        }
        puddle->layer->setShape(
            LayerShape{.path = path,
                       .fill = water ? srgb(0.55, 0.72, 0.92, 0.55) : srgb(0.97, 0.97, 0.95, 0.95),
                       .stroke = water ? srgb(0.35, 0.55, 0.8, 0.45) : srgb(0.55, 0.55, 0.52, 0.5),
                       .lineWidth = 0.7});
        // Without a clock both times are 0, so no puddle ever counts as idle.
        if (now - puddle->last <= kPuddleIdle) continue;
        puddle->fading = true;
        puddle->layer->setOpacity(0);
        // The callback holds the puddle weakly. Once remove() has cleared the list, the lock fails
        // and it returns before using `this`.
        std::weak_ptr<Puddle> weak = puddle;
        puddle->layer->add("fade", {.property = LayerProperty::opacity,
                                    .from = 1.0,
                                    .to = 0.0,
                                    .duration = kPuddleFade,
                                    .completion = [this, weak](bool) {
                                        const std::shared_ptr<Puddle> gone = weak.lock();
                                        if (!gone) return;
                                        gone->layer->removeFromSuperlayer();
                                        std::erase(puddles_, gone);
                                    }});
    }
}

void Pour::remove() {
    particleLayer_->removeFromSuperlayer();
    for (const auto& puddle : puddles_) puddle->layer->removeFromSuperlayer();
    puddles_.clear();
    particles_.clear();
}

int Pour::cursorFrame(int frames) const {
    if (frames <= 0) return 0;
    // Half of the full tilt with 9 frames gives 0.5 * 8, frame 4. Clamping keeps the index within
    // the frames.
    const double f = art_.tilt == 0 ? 0 : std::clamp(angle_ / art_.tilt, 0.0, 1.0);
    return static_cast<int>(std::round(f * (frames - 1)));
}

// The result points into this object's own frames, so it must not be kept longer than the Pour.
const CursorPicture* Pour::cursor() const {
    if (!cursors_ || cursors_->frames.empty()) return nullptr;
    const int frame = cursorFrame(static_cast<int>(cursors_->frames.size()));
    const CursorPicture& picture = cursors_->frames[static_cast<size_t>(frame)];
    return picture.image.isNull() ? nullptr : &picture;
}

bool Pour::settled() const {
    // The easing approaches upright without having to reach it exactly, hence the small tolerance.
    return !pouring && std::abs(angle_) < 0.001 && particles_.empty() && puddles_.empty();
}

}  // namespace verdany
