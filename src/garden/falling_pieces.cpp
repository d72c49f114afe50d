/*
 * Shows cut-off pieces falling, drying and fading, each in its own small group of layers. `drop`
 * computes the whole fall beforehand, hands it over as animations and schedules `finish` to remove
 * the layers; `withdraw` takes pieces back at whatever stage they are. `pieces_` holds the layers
 * on show, while `highestDropped_` and `cancelled_` deal with pieces still to come. This relies on
 * pieces being dropped in rising order of id.
 */
#include "garden/falling_pieces.h"

#include <algorithm>

#include "platform/layer.h"
#include "platform/layer_transaction.h"
#include "render/cut_piece.h"

namespace verdany {
namespace {

// The brown of a piece drying on the floor.
const QColor kDried = QColor::fromRgbF(0.6f, 0.48f, 0.22f, 1);
constexpr double kFadeSeconds = 2;
constexpr double kDrySeconds = 1;
constexpr double kDriedTint = 0.6;
// A piece's layer goes this long after its fall ended, when it has faded.
constexpr double kGoneAfterFall = 2.5;

}  // namespace

FallingPieces::FallingPieces(Services services) : services_(std::move(services)) {}

FallingPieces::~FallingPieces() {
    for (auto& [id, layer] : pieces_) layer->removeFromSuperlayer();
}

void FallingPieces::drop(const FallingPieceData& piece) {
    // Recorded before the early return, so that a cancelled or pictureless piece also counts as
    // arrived and a later `withdraw` does not store its id again.
    highestDropped_ = std::max(highestDropped_, piece.id);
    // The erase runs first and uses up the cancellation.
    if (cancelled_.erase(piece.id) > 0 || piece.image.isNull() || piece.box.isNull()) return;

    // Measured from the cut point, which is the container's origin: a box at x 90 with the cut at
    // x 100 starts at -10. Turning the container thus tips the piece about its cut.
    const QRectF frame(piece.box.x - piece.point.x, piece.box.y - piece.point.y, piece.box.width,
                       piece.box.height);
    std::shared_ptr<Layer> container = Layer::make();
    container->setBounds({0, 0, 0, 0});
    container->setPosition({piece.point.x, piece.point.y});
    std::shared_ptr<Layer> picture = Layer::make();
    picture->setAnchorPoint({0, 0});
    picture->setFrame(frame);
    picture->setContents(piece.image);
    picture->setContentsScale(piece.scale);
    // A brown sheet over the picture, masked by the same image so that the colour stays within the
    // piece's outline.
    std::shared_ptr<Layer> tint = Layer::make();
    tint->setAnchorPoint({0, 0});
    tint->setFrame(frame);
    tint->setBackgroundColor(kDried);
    std::shared_ptr<Layer> mask = Layer::make();
    mask->setAnchorPoint({0, 0});
    // The mask lies in the tint's own coordinates, so it starts at 0, 0 and not at the frame's
    // origin.
    mask->setFrame({0, 0, frame.width(), frame.height()});
    mask->setContents(piece.image);
    mask->setContentsScale(piece.scale);
    tint->setMask(mask);
    container->addSublayer(picture);
    container->addSublayer(tint);

    const FallTrack track =
        simulateFall(piece.points, piece.centroid, piece.point, piece.ground, std::nullopt);
    // The track holds 60 positions a second, so 90 of them last 1.5 seconds.
    const double seconds = static_cast<double>(track.positions.size()) / 60;
    // With an empty track the piece stays at its cut point, and drying and fading start at once.
    const QPointF last = track.positions.empty()
                             ? QPointF(piece.point.x, piece.point.y)
                             : QPointF(track.positions.back().x, track.positions.back().y);
    const double lastAngle = track.angles.empty() ? 0 : track.angles.back();
    std::vector<LayerValue> positions;
    positions.reserve(track.positions.size());
    for (const Point& p : track.positions) positions.emplace_back(QPointF(p.x, p.y));
    std::vector<LayerValue> angles(track.angles.begin(), track.angles.end());
    {
        LayerTransaction transaction;
        services_.parent->addSublayer(container);
        // The final values first: the animations show the fall, then the piece stays landed and faded.
        container->setPosition(last);
        container->setRotation(lastAngle);
        container->setOpacity(0);
        tint->setOpacity(kDriedTint);
        if (!positions.empty()) {
            container->add(
                "fall",
                {.property = LayerProperty::position, .values = std::move(positions), .duration = seconds});
            container->add(
                "spin",
                {.property = LayerProperty::rotation, .values = std::move(angles), .duration = seconds});
        }
        // The backwards fill shows the starting value 1 until the fall ends. Without it the final
        // opacity of 0 set above would hide the piece while it falls.
        container->add("fade", {.property = LayerProperty::opacity,
                                .from = 1.0,
                                .to = 0.0,
                                .beginTime = seconds,
                                .duration = kFadeSeconds,
                                .fill = FillMode::backwards});
        // Filled backwards for the same reason, or the piece would be brown from the start. Drying
        // ends halfway through the fade.
        tint->add("dry", {.property = LayerProperty::opacity,
                          .from = 0.0,
                          .to = kDriedTint,
                          .beginTime = seconds,
                          .duration = kDrySeconds,
                          .fill = FillMode::backwards});
    }
    pieces_[piece.id] = container;
    // The callback may run after this object is gone; the expired pointer then keeps it from
    // touching `this`.
    std::weak_ptr<int> alive = alive_;
    // The fade ends 2 seconds after the fall, so half a second is left over: a fall of 1.5 seconds
    // is cleared away at 4.
    services_.later(seconds + kGoneAfterFall, [this, alive, id = piece.id] {
        if (!alive.expired()) finish(id);
    });
}

void FallingPieces::finish(int64_t id) {
    const auto found = pieces_.find(id);
    // Nothing is left to do if the piece was withdrawn before its time ran out.
    if (found == pieces_.end()) return;
    found->second->removeFromSuperlayer();
    pieces_.erase(found);
}

void FallingPieces::withdraw(const std::vector<int64_t>& ids) {
    for (int64_t id : ids) {
        // A piece on show goes at once. An id above the highest dropped has not arrived yet and is
        // remembered for `drop` to skip; a lower one without a layer is already over and is
        // ignored.
        if (auto found = pieces_.find(id); found != pieces_.end()) {
            found->second->removeFromSuperlayer();
            pieces_.erase(found);
        } else if (id > highestDropped_) {
            cancelled_.insert(id);
        }
    }
}

}  // namespace verdany
