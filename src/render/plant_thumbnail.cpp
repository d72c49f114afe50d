#include "render/plant_thumbnail.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QBuffer>
#include <QImageWriter>

#include "core/growth_model.h"
#include "pots/pot_image.h"
#include "pots/pot_wear_stage.h"
#include "render/draw_state.h"
#include "render/drawn_model.h"
#include "render/plant3d_mesh.h"
#include "render/plant3d_renderer.h"
#include "render/scene_builder.h"
#include "render/srgb_context.h"
#include "render/tree_renderer.h"

namespace verdany {

namespace {

constexpr double kMargin = 8;

std::optional<QByteArray> encodedPNG(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) return std::nullopt;
    return bytes;
}

// The pot picture of the model's pot state.
PotPicture potPicture(const GrowthModel& model, int64_t seed) {
    const bool trunkStands = !model.nodes.empty() && !model.nodes.front().removed;
    return {.stage = potWearStage(model.potCrackedAt.has_value(), model.potCrackProgress(), model.potBroken),
            .trunk = trunkStands ? model.nodes.front().width : 0,
            .seed = seed,
            .broken = model.potBroken,
            .bare = model.potless};
}

}  // namespace

std::optional<QByteArray> plantThumbnailPNG(const GrowthModel& model, const LightField& light,
                                            const TreeRenderer* renderer,
                                            const std::optional<ThumbnailPot>& pot, int px,
                                            const std::optional<Rect>& screen) {
    if (px <= 0) return std::nullopt;
    const std::shared_ptr<const DrawState> state =
        makeDrawState(drawnModel(model), light, {.screen = screen});
    Rect bounds = state->bounds;
    const bool solid3D = draw3D.load() && model.species.solid;
    std::shared_ptr<const Plant3DMesh> mesh;
    if (solid3D) {
        mesh =
            std::make_shared<const Plant3DMesh>(model, &light, nullptr, false, MeshDetail{.screen = screen});
        // An empty mesh reports its base as a box of no size, which is nothing to fit.
        if (!mesh->woodIndices.empty() || !mesh->leaves.empty()) bounds = bounds.united(mesh->screenBounds());
    }
    if (pot) bounds = bounds.united(pot->kind.rect(model.base));
    // With nothing drawn and no pot there is no square to fit, and no scale to draw it at.
    if (bounds.isNull()) return std::nullopt;
    const double side = std::max(bounds.width, bounds.height) + 2 * kMargin;
    if (!std::isfinite(side)) return std::nullopt;
    const double cx = bounds.minX() + bounds.width / 2;
    const double cy = bounds.minY() + bounds.height / 2;
    const Rect square{cx - side / 2, cy - side / 2, side, side};
    const double pxPerPt = px / side;

    std::optional<QImage> plant;
    if (solid3D) {
        auto renderer3D = Plant3DRenderer::make(model.species, model.form());
        if (renderer3D == nullptr) return std::nullopt;
        renderer3D->setMesh(mesh);
        const Camera3D camera = Camera3D::screen(square, mesh->base, mesh->yaw);
        plant = renderer3D->image(camera, {side, side}, pxPerPt, 1);
    } else {
        if (renderer == nullptr) return std::nullopt;
        plant = renderer->image(buildScene(nullptr, *state), square, pxPerPt, 1, 0);
    }
    if (!plant) return std::nullopt;

    auto ctx = sRGBContext(px, px, false);
    if (!ctx) return std::nullopt;
    ctx->scale(pxPerPt, pxPerPt);
    ctx->translate(-square.x, -square.y);
    // An ivy hangs over its pot's rim; every other plant stands in its pot, which hides its foot.
    const bool potBehind = model.species.ivy().has_value();
    // The pot in a layer of its own, as in the plant window: the chips it cuts out of its rim take away
    // only the pot, never the plant behind it.
    const auto drawPot = [&] {
        ctx->beginTransparencyLayer();
        drawPotPicture(*ctx, pot->kind, model.base, potPicture(model, pot->seed));
        ctx->endTransparencyLayer();
    };
    if (pot && potBehind) drawPot();
    ctx->drawImage(QRectF(square.x, square.y, side, side), *plant);
    if (pot && !potBehind) drawPot();
    const QImage image = ctx->makeImage();
    if (image.isNull()) return std::nullopt;
    return encodedPNG(image);
}

}  // namespace verdany
