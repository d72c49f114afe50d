/*
 * Draws a cut piece as one picture and works out its whole fall in advance. The flat and the solid
 * path both build a model of the piece, size its picture with pieceBox and piecePixelsPerPoint,
 * and pass its nodes through pieceShape to simulateFall. The solid path takes its picture from a
 * mesh but its fall from the plant projected flat at the same yaw. solidWithout makes the
 * counterpart, the plant that remains.
 */
#include "timelapse/falling_piece.h"

#include <cmath>
#include <vector>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "render/camera3d.h"
#include "render/draw_state.h"
#include "render/drawn_model.h"
#include "render/plant3d_mesh.h"
#include "render/plant3d_renderer.h"
#include "render/scene_builder.h"
#include "render/tree_renderer.h"

namespace verdany {

namespace {

// The fall of the nodes of `root`'s subtree in `piece` about `pivot`.
FallTrack fallOf(const GrowthModel& piece, int64_t root, Point pivot, double ground) {
    const PieceShape shape = pieceShape(piece, root, pivot);
    return simulateFall(shape.points, shape.centroid, pivot, ground, 1.0);
}

}  // namespace

Rect pieceBox(const Rect& r) {
    // Rounding outwards before adding the margin keeps the box on whole points: 10.3 to 20.6
    // becomes 8 to 23.
    const double x0 = std::floor(r.minX()) - 2, y0 = std::floor(r.minY()) - 2;
    const double x1 = std::ceil(r.maxX()) + 2, y1 = std::ceil(r.maxY()) + 2;
    return {x0, y0, x1 - x0, y1 - y0};
}

PieceShape pieceShape(const GrowthModel& piece, int64_t root, Point pivot) {
    PieceShape shape;
    double cx = 0, cy = 0, total = 0;
    for (int64_t i : piece.subtree(root)) {
        const Node& n = piece.nodes[static_cast<size_t>(i)];
        shape.points.push_back({n.pos.x - pivot.x, n.pos.y - pivot.y});
        // An internode 4 wide and 10 long weighs 40.01, placed at its midpoint. The 0.01 lets one
        // of no length still count.
        const double w = n.width * std::hypot(n.pos.x - n.start.x, n.pos.y - n.start.y) + 0.01;
        cx += ((n.start.x + n.pos.x) / 2 - pivot.x) * w;
        cy += ((n.start.y + n.pos.y) / 2 - pivot.y) * w;
        total += w;
    }
    // The cut end itself, which is the origin here; it also keeps the list from being empty.
    shape.points.push_back({0, 0});
    // With no internodes the total is 0, and this floor puts the centroid at the pivot instead of
    // dividing by zero.
    const double d = std::max(total, 0.000001);
    shape.centroid = {cx / d, cy / d};
    return shape;
}

double piecePixelsPerPoint(const Rect& box, double scale) {
    const double area = box.width * box.height;
    // A 4000 × 3000 box at scale 2 would need 48 million pixels, so it is drawn at √(24 / 12) ≈
    // 1.41 instead.
    if (scale * scale * area > maxPiecePixels) return std::sqrt(maxPiecePixels / area);
    return scale;
}

std::optional<FallingPiece> flatFallingPiece(const GrowthModel& before, const FoundCut& cut,
                                             const LightField& light, const TreeRenderer& renderer,
                                             const PieceFall& fall) {
    const GrowthModel drawn = drawnModel(before);
    // The index is checked against the drawn model, since that is the one the piece is taken from.
    if (cut.root < 0 || cut.root >= std::ssize(drawn.nodes)) return std::nullopt;
    const GrowthModel piece = pieceModel(drawn, cut.root, cut.point);
    const auto state = makeDrawState(piece, light);
    if (state->bounds.isNull() || state->bounds.width <= 0 || state->bounds.height <= 0) return std::nullopt;
    const Rect box = pieceBox(state->bounds);
    const auto image =
        renderer.image(buildScene(nullptr, *state), box, piecePixelsPerPoint(box, fall.scale), 1, 0);
    if (!image) return std::nullopt;
    return FallingPiece{*image, box, cut.point, fallOf(piece, cut.root, cut.point, fall.ground), fall.start};
}

std::optional<FallingPiece> solidFallingPiece(const GrowthModel& before, const FoundCut& cut,
                                              const LightField& light, Plant3DRenderer& renderer, double yaw,
                                              const PieceFall& fall) {
    if (cut.root < 0 || cut.root >= std::ssize(before.nodes)) return std::nullopt;
    const GrowthModel piece = solidPiece(solidModel(before), cut.root, cut.t);
    auto mesh = std::make_shared<const Plant3DMesh>(piece, &light, nullptr, true);
    const Rect bounds = mesh->screenBounds(yaw);
    if (bounds.isNull() || bounds.width <= 0 || bounds.height <= 0) return std::nullopt;
    const Rect box = pieceBox(bounds);
    renderer.setMesh(mesh);
    const auto image = renderer.image(Camera3D::screen(box, mesh->base, yaw), {box.width, box.height},
                                      piecePixelsPerPoint(box, fall.scale), 1);
    if (!image) return std::nullopt;
    // The fall is computed in the plane of the frame, so it needs node positions as seen at `yaw`.
    // The angle is set on a copy because `before` must stay as it is.
    GrowthModel turned = GrowthModel::copying(before);
    turned.viewAngle = yaw;
    const GrowthModel shown = drawnModel(turned);
    const Point base = before.base;
    const Point pivot{base.x + std::cos(yaw) * (cut.point3.x - base.x) - std::sin(yaw) * cut.point3.z,
                      cut.point3.y};
    const GrowthModel piece2 = pieceModel(shown, cut.root, pivot);
    // cut.root is used as an index into this second piece as well, so drawnModel and pieceModel
    // must keep the nodes' order.
    return FallingPiece{*image, box, pivot, fallOf(piece2, cut.root, pivot, fall.ground), fall.start};
}

GrowthModel solidWithout(const GrowthModel& model, const FoundCut& cut) {
    GrowthModel copy = GrowthModel::copying(model);
    bool stubbed = false;
    for (Node& n : copy.nodes) {
        // Nodes are marked, not erased, so the indices of the others stay valid.
        if (cut.ids.contains(n.id)) n.removed = true;
        // Only the first node with the cut's id becomes the stub; a cut without an end leaves
        // none.
        if (cut.end && !stubbed && n.id == cut.rootID) {
            stubbed = true;
            n.pos = cut.end->pos;
            n.z = cut.end->z;
            n.tip.reset();
            n.buds.clear();
            n.leafUntil = 0;
            n.stub = true;
        }
    }
    return copy;
}

}  // namespace verdany
