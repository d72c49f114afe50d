/*
 * Keeps a bed of fallen flowers per blooming plant, and finds petals to drop. Update reads the
 * shown model and either lays new flowers at once or schedules falls after random delays. A fall
 * animates its own layer and, on landing, has lay paint the flower into the bed's ground picture.
 * Delayed jobs hold their bed weakly and check that it is still the plant's current one, so
 * replacing a bed stops them from drawing. The falling count and the ending flag together decide
 * when a bed fades.
 */
#include "desktop/flower_ground.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainter>
#include <QScreen>

#include "base/log.h"
#include "desktop/desk.h"
#include "desktop/desktop_screen.h"
#include "desktop/flower_placement.h"
#include "desktop/garden_hooks.h"
#include "desktop/leaf_path.h"
#include "desktop/plant.h"
#include "desktop/plant_windows.h"
#include "desktop/scene_updater.h"
#include "platform/desktop_coordinates.h"
#include "platform/layer.h"
#include "platform/layer_host.h"
#include "platform/layer_painting.h"
#include "platform/layer_transaction.h"
#include "platform/main_thread.h"
#include "render/prunus_pictures.h"

namespace verdany {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// A flower lies flat: squashed to this share of its height.
constexpr double kLyingSquash = 0.55;
constexpr double kFlowerOpacity = 0.92;
// Falls prefer 30 frames per second and accept 15 to 30.
constexpr FrameRateRange kFallRate{.minimum = 15, .maximum = 30, .preferred = 30};

// The turn comes before the squash, so a flower is flattened along the screen's vertical whichever
// way it is turned. The turn depends on the node alone, which lets a fall end in the same pose.
LayerTransform lying(int64_t node) {
    return LayerTransform::rotation(kTwoPi * nodeHash(node, flowerTurnSalt))
        .then(LayerTransform::scale(1, kLyingSquash));
}

// The height of the band along the bottom that holds every flower at rest: they rest at most 10 points
// up, land up to 2 points above that, and reach less than their side above their centre.
double groundHeight(double side) {
    // The 14 is the 10 and 2 points above plus 2 to spare: a side of 20 gives a band of 34.
    return std::ceil(14 + side);
}

}  // namespace

// random_ reads the seed from services_, not from the moved-from parameter; this works because
// services_ is declared first and so initialised first.
FlowerGround::FlowerGround(Services services)
    : services_(std::move(services)),
      random_(services_.seed ? RandomSource(*services_.seed) : RandomSource::fromEntropy()) {
    if (!services_.after) services_.after = onMainThreadAfter;
}

FlowerGround::~FlowerGround() = default;

TreeWindow& FlowerGround::flowerWindow() {
    const DesktopScreen& screen = services_.screen;
    const QRect frame = screen.screen() ? screen.screen()->geometry()
                                        : QRect(0, 0, static_cast<int>(screen.size().width),
                                                static_cast<int>(screen.size().height));
    if (!window_) {
        window_.reset(new TreeWindow(frame));
        window_->setWindowTitle("Verdany");
        // A window first made during gardening stays hidden until standInFront is called after the
        // garden closes.
        if (!services_.garden.open()) standInFront();
    } else if (window_->geometry() != frame) {
        window_->setGeometry(frame);
    }
    return *window_;
}

void FlowerGround::standInFront() {
    if (!window_ || services_.garden.open()) return;
    if (!window_->isVisible()) window_->showOnDesktop();
    window_->raise();
}

const FlowerGround::Bed* FlowerGround::bed(const std::string& uid) const {
    const auto found = beds_.find(uid);
    return found == beds_.end() ? nullptr : found->second.get();
}

// Compares the bed itself, not just the uid, because a later bloom may have put another bed under
// the same uid while a delayed job was waiting.
bool FlowerGround::isBedOf(const std::string& uid, const std::shared_ptr<Bed>& bed) const {
    const auto found = beds_.find(uid);
    return found != beds_.end() && found->second == bed;
}

// Flowers waiting to fall keep a pointer to this picture. It stays valid because a std::map
// doesn't move its entries on insertion and nothing here erases them.
const QImage& FlowerGround::image(int side) {
    auto found = images_.find(side);
    if (found == images_.end())
        found = images_.emplace(side, prunusFlower(3, 1, PrunusFlowerStyle::roundYellow, std::max(side, 8)))
                    .first;
    return found->second;
}

void FlowerGround::clear(const Plant& plant) {
    const auto found = beds_.find(plant.uid);
    if (found == beds_.end()) return;
    // Falling flowers are sublayers of this layer, so they leave the screen with it.
    found->second->layer->removeFromSuperlayer();
    beds_.erase(found);
}

// A bed lives through one bloom: the same start, or the end of the bloom it holds, keeps it; a new
// bloom starts a new one.
std::shared_ptr<FlowerGround::Bed> FlowerGround::bedFor(const Plant& plant, std::optional<int64_t> start) {
    if (const auto found = beds_.find(plant.uid); found != beds_.end()) {
        const std::shared_ptr<Bed>& bed = found->second;
        // A bed begun at cycle 40 is kept for start 40 or for no start; start 55 replaces it.
        if (!start || (bed->start && *bed->start == *start)) return bed;
    }
    clear(plant);
    auto bed = std::make_shared<Bed>();
    const Size size = services_.screen.size();
    bed->layer = Layer::make();
    bed->layer->setFrame({0, 0, size.width, size.height});
    bed->start = start;
    // The bed joins the window's root layer before it enters the map, and flowerWindow makes or
    // resizes the window on the way.
    flowerWindow().view->layers.root()->addSublayer(bed->layer);
    beds_[plant.uid] = bed;
    return bed;
}

void FlowerGround::update(const Plant& plant, UpdateOptions options) {
    const GrowthModel& view = plant.shown.view.made();
    if (!view.species.bloom || !view.bloom) {
        clear(plant);
        return;
    }
    const BloomState& bloom = *view.bloom;
    // Without a start the bloom is over. Unless a bed from it is still there to fade, nothing is
    // drawn.
    if (!bloom.start && (options.initial || !beds_.count(plant.uid))) {
        clear(plant);
        return;
    }
    const std::shared_ptr<Bed> bed = bedFor(plant, bloom.start);

    const double side = flowerSide(view.form());
    const double scale = services_.windows.pixelScale();
    // The picture is made at whole pixels while the layer keeps the exact side: 12.4 points at
    // scale 2 asks for 25 pixels.
    const Flower flower{
        .picture = &image(static_cast<int>(std::lround(side * scale))), .side = side, .scale = scale};
    const double spread = flowerSpread(plant.shown.clock.cycleDuration);
    const bool atOnce = placesAtOnce(options.initial, services_.garden.open() != nullptr, spread);
    bool laid = false;
    for (const ShownFlower& shown : flowersToShow(bloom.fallen, bloom.nodes.size(), bed->shown)) {
        Flower one = flower;
        one.node = shown.node;
        if (atOnce) {
            lay(*bed, one, {shown.hung.x, shown.rest});
            laid = true;
            continue;
        }
        // Counted when scheduled, not when the fall starts, so a bloom ending meanwhile waits for
        // flowers still in their delay.
        ++bed->falling;
        const double delay = random_.closed(0, spread);
        // The lifetime token is tested before any use of this, since the job may run after the
        // object is gone. A bed that was replaced needs no count kept, so the job simply returns.
        services_.after(delay, [this, alive = lifetime_.token(), weak = std::weak_ptr<Bed>(bed),
                                uid = plant.uid, one, shown] {
            const std::shared_ptr<Bed> still = weak.lock();
            if (alive.expired() || !still || !isBedOf(uid, still)) return;
            fall(still, uid, one, shown.hung, shown.rest);
        });
    }
    // The picture is handed to the layer once after the loop rather than per flower.
    if (laid) showGround(*bed);
    if (!bloom.start) {
        // The flag stays set, so if falls remain, the last landing finishes the bed.
        bed->ending = true;
        finishIfDone(plant.uid, bed);
    }
}

// Serves both the moving flower and the one painted at rest, so size, turn and opacity match when
// one takes the other's place.
std::shared_ptr<Layer> FlowerGround::flowerLayer(const Flower& flower, Point at) const {
    auto layer = Layer::make();
    layer->setBounds({0, 0, flower.side, flower.side});
    layer->setContents(*flower.picture);
    layer->setContentsScale(flower.scale);
    layer->setPosition({at.x, at.y});
    layer->setTransform(lying(flower.node));
    layer->setOpacity(kFlowerOpacity);
    return layer;
}

// The ground picture covers the band along the bottom of the screen at the flowers' pixel factor, and
// grows taller, keeping what lies in it, when a larger flower comes.
void FlowerGround::lay(Bed& bed, const Flower& flower, Point at) {
    const double width = services_.screen.size().width;
    const double height =
        std::max(groundHeight(flower.side), bed.ground ? bed.ground->bounds().height() : 0.0);
    // A screen 1440 points wide with a side of 20 at scale 2 needs 2880 by 68 pixels. The minimum
    // of 1 keeps the image valid for an empty screen size.
    const int w = std::max(1, static_cast<int>(std::ceil(width * flower.scale)));
    const int h = std::max(1, static_cast<int>(std::ceil(height * flower.scale)));
    if (bed.groundPicture.width() != w || bed.groundPicture.height() < h) {
        QImage grown(w, h, QImage::Format_ARGB32_Premultiplied);
        grown.fill(Qt::transparent);
        if (!bed.groundPicture.isNull()) {
            // Image rows run downward but the flowers rest on the bottom edge, so the old picture
            // is copied to the bottom: going from 68 to 80 rows puts it at row 12. The painter
            // ends with this block, before the image is moved.
            QPainter copy(&grown);
            copy.drawImage(0, h - bed.groundPicture.height(), bed.groundPicture);
        }
        bed.groundPicture = std::move(grown);
    }
    if (!bed.ground) {
        bed.ground = Layer::make();
        bed.ground->setAnchorPoint({0, 0});
        bed.layer->insertSublayer(bed.ground, 0);
    }
    // Worked back from whole pixels so that the frame matches the picture exactly: 34 points at
    // scale 1.25 round up to 43 pixels, shown as 34.4 points.
    const double shownHeight = bed.groundPicture.height() / flower.scale;
    bed.ground->setFrame({0, 0, bed.groundPicture.width() / flower.scale, shownHeight});
    bed.ground->setContentsScale(flower.scale);

    QPainter painter(&bed.groundPicture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // These steps map y-up points to rows from the top. With a height of 34 and scale 2, a point
    // at y 10 lands at (34 - 10) * 2, row 48. The order matters, as the shift is given in points
    // and must come before the flip.
    painter.scale(flower.scale, flower.scale);
    painter.translate(0, shownHeight);
    painter.scale(1, -1);
    // This layer is painted and discarded; it never joins the bed's layers.
    paintLayer(painter, *flowerLayer(flower, at), {});
    ++bed.lying;
}

void FlowerGround::showGround(Bed& bed) {
    if (bed.ground) bed.ground->setContents(bed.groundPicture);
}

void FlowerGround::fall(const std::shared_ptr<Bed>& bed, const std::string& uid, const Flower& flower,
                        Point from, double rest) {
    // Gardening may have opened during the delay; the flower then goes straight to rest below
    // where it hung, and still counts as a finished fall.
    if (services_.garden.open()) {
        lay(*bed, flower, {from.x, rest});
        showGround(*bed);
        finishFall(bed, uid);
        return;
    }
    const double width = services_.screen.size().width;
    // The limits keep the path one flower side away from both screen edges.
    const LeafPath path = LeafPath::make({.from = from,
                                          .ground = rest - 0.15 * flower.side,
                                          .minX = flower.side,
                                          .maxX = width - flower.side,
                                          .leafAngle = 0,
                                          .size = flower.side},
                                         random_);
    // The path may drift sideways, so its last point, not the hanging x, is where the flower is
    // later painted. An empty path falls back to the spot right below.
    const Point end = path.points.empty() ? Point{from.x, rest} : path.points.back();
    std::shared_ptr<Layer> layer = flowerLayer(flower, end);

    std::vector<LayerValue> positions;
    positions.reserve(path.points.size());
    for (const Point& p : path.points) positions.emplace_back(QPointF(p.x, p.y));
    // The flower turns toward its resting turn all the way down and flattens over the last 15 %.
    const double turn = kTwoPi * nodeHash(flower.node, flowerTurnSalt);
    const size_t m = path.angles.size();
    std::vector<LayerValue> swing;
    swing.reserve(m);
    for (size_t i = 0; i < m; ++i) {
        // Runs from 0 to 1 over the samples; the minimum of 2 avoids dividing by zero when there
        // is just one.
        const double t = static_cast<double>(i) / static_cast<double>(std::max<size_t>(m, 2) - 1);
        // The squash is 1 up to t 0.85, 0.775 at 0.925 and 0.55 at the end, which is the resting
        // value.
        const double squash = 1 - (1 - kLyingSquash) * std::max(0.0, (t - 0.85) / 0.15);
        swing.emplace_back(
            LayerTransform::rotation(path.angles[i] + turn * t).then(LayerTransform::scale(1, squash)));
    }
    bed->layer->addSublayer(layer);
    layer->add("fall", {.property = LayerProperty::position,
                        .values = std::move(positions),
                        .duration = path.duration,
                        .frameRate = kFallRate});
    layer->add("swing", {.property = LayerProperty::transform,
                         .values = std::move(swing),
                         .duration = path.duration,
                         .frameRate = kFallRate});

    services_.after(path.duration, [this, alive = lifetime_.token(), weak = std::weak_ptr<Bed>(bed), uid,
                                    layer, flower, end] {
        // Removed before the checks, so the layer goes even when its bed has been cleared or
        // replaced.
        layer->removeFromSuperlayer();
        const std::shared_ptr<Bed> still = weak.lock();
        if (alive.expired() || !still) return;
        // The flower that landed joins the picture of those at rest; its layer goes.
        if (isBedOf(uid, still)) {
            lay(*still, flower, end);
            showGround(*still);
        }
        finishFall(still, uid);
    });
}

void FlowerGround::finishFall(const std::shared_ptr<Bed>& bed, const std::string& uid) {
    // Must drop before finishIfDone, which keeps the bed while the count is above zero.
    --bed->falling;
    if (isBedOf(uid, bed)) finishIfDone(uid, bed);
}

void FlowerGround::finishIfDone(const std::string& uid, const std::shared_ptr<Bed>& bed) {
    if (!bed->ending || bed->falling > 0) return;
    // Leaving the map first lets a new bloom start its own bed during the fade. Callers must pass
    // a bed pointer they own, because a reference to the map's entry would dangle here.
    if (isBedOf(uid, bed)) beds_.erase(uid);
    {
        LayerTransaction fade({.duration = 1.5});
        fade.set(*bed->layer, LayerProperty::opacity, 0.0);
    }
    // Slightly longer than the 1.5 second fade. The job holds just the layer, so it needs neither
    // this object nor the bed.
    services_.after(1.6, [layer = bed->layer] { layer->removeFromSuperlayer(); });
    log("fiori a terra spariti (fine della fioritura)");
}

PetalDrop FlowerGround::dropPetal(const Plant& plant) {
    const GrowthModel& view = plant.shown.view.drawn();
    const BloomPhase phase = view.bloomPhase();
    if (phase != BloomPhase::bare && phase != BloomPhase::opening && phase != BloomPhase::full) return {};
    const std::vector<GrowthModel::Flower> flowers = view.flowers();
    // Reports blooming without a petal, which differs from the empty result for a plant in another
    // phase.
    if (flowers.empty() || !plant.shown.window) {
        log(plant.shownName() + ": nessun fiore da cui cada un petalo");
        return {.blooming = true};
    }
    const GrowthModel::Flower& flower = flowers[random_.index(flowers.size())];
    const Node& node = view.nodes[static_cast<size_t>(flower.node)];
    const double z = node.z.value_or(0);
    // Turns the node about the vertical line through the base to get its x as seen: base 100, node
    // 130, depth 0 and a view angle of 60 degrees give 115. Height is unaffected.
    const double x =
        view.base.x + (node.pos.x - view.base.x) * std::cos(view.viewAngle) - z * std::sin(view.viewAngle);
    const double y = node.pos.y;

    const double size = petalSize(view.form());
    const double scale = services_.windows.pixelScale();
    const int side = static_cast<int>(std::lround(3 * size * scale));
    // The box is three petal sizes wide, centred on the flower: size 4 at x 100 spans 94 to 106,
    // and at scale 2 its picture is 24 pixels.
    return {.blooming = true,
            .petal = LeafDropData{.image = prunusPetal(std::max(side, 8)),
                                  .box = {x - 1.5 * size, y - 1.5 * size, 3 * size, 3 * size},
                                  .scale = scale,
                                  .angle = 0,
                                  .size = size}};
}

void FlowerGround::bloomNow() {
    const std::shared_ptr<Plant> plant = services_.desk.selected();
    if (!plant) return;
    if (!plant->shown.view.made().species.bloom) {
        log(plant->shownName() + ": la specie non fiorisce");
        return;
    }
    // The job holds the plant by shared pointer, so the plant outlives any wait before the model
    // is changed.
    services_.scenes.modify(plant, {.message = "prova: fioritura al prossimo ciclo"},
                            [plant] { plant->growth.model.bloomSoon(1); });
}

}  // namespace verdany
