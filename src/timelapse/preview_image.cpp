/*
 * Draws one still of a film's last state at a reduced size. previewImage works out the framing,
 * then takes the renderer, the prepared scene and the backdrop from the caller's caches,
 * rebuilding each when its key no longer matches. It draws the plant as its own picture first and
 * then composes it over the backdrop with the pot, icons, logo and clock. The renderer must be
 * chosen before the scene is looked at, because a change of renderer discards the scene.
 */
#include "timelapse/preview_image.h"

#include <algorithm>
#include <cmath>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "render/camera3d.h"
#include "render/draw_state.h"
#include "render/drawn_model.h"
#include "render/scene_builder.h"
#include "render/srgb_context.h"
#include "timelapse/film_rounding.h"
#include "timelapse/frame_composer.h"
#include "timelapse/framing.h"
#include "timelapse/pace.h"
#include "timelapse/time_lapse_art.h"
#include "timelapse/time_lapse_error.h"
#include "timelapse/verdany_logo.h"

namespace verdany {

namespace {

int64_t side(double scale, double full) {
    return std::max<int64_t>(16, roundedFrames(scale * full));
}

// The renderer for the plan's last model, kept when its key is unchanged.
void chooseRenderer(const GrowthModel& model, bool solid, PreviewCaches& caches) {
    // The suffix keeps the flat and solid renderers of one species apart, so switching between
    // them counts as a change.
    const std::string key = model.species.id + (solid ? " 3D" : "");
    if (caches.renderer && caches.renderer->key == key) return;
    PreviewRenderer renderer{.key = key};
    if (solid)
        renderer.solid = Plant3DRenderer::make(model.species, model.form());
    else
        renderer.flat = TreeRenderer::make(model.species, model.form());
    // Thrown before the caches are touched, so a failure leaves the previous renderer and scene in
    // place.
    if (!renderer.solid && !renderer.flat) throw TimeLapseError::noRenderer();
    caches.renderer = std::move(renderer);
    // A scene holds either a mesh or flat scene data, whichever suited the old renderer, so it
    // can't outlive it.
    caches.scene.reset();
}

// The scene of the plan's last record at the framing's anchor, shaded as a film shades it.
PreviewScene buildPreviewScene(const TimeLapsePlan& plan, const Framing& framing, bool solid) {
    PreviewScene built;
    built.anchor = framing.base;
    // The plan is const, so the move to the anchor below is made on a record owned by this scene.
    built.record =
        std::make_shared<HistoryRecord>(HistoryRecord{.format = plan.last->format,
                                                      .kind = plan.last->kind,
                                                      .date = plan.last->date,
                                                      .cycle = plan.last->cycle,
                                                      .pot = plan.last->pot,
                                                      .model = GrowthModel::copying(plan.last->model),
                                                      .tool = plan.last->tool});
    GrowthModel& model = built.record->model;
    built.kind = PotKind::find(built.record->pot).value_or(PotKind::standard());
    // Shifts the whole plant so that its base lands on the anchor: a base at (100, 50) with the
    // anchor at (160, 80) moves by (60, 30). Shading comes after this, as the light is placed
    // relative to the base.
    if (framing.base) model.translate({framing.base->x - model.base.x, framing.base->y - model.base.y});
    LightField light(framing.screen, 8 * model.scale);
    light.sun = Point{model.base.x, framing.screen.height - 60};
    light.setAmbient(model.base.y, {}, 0.25, 24, 0);
    // The sun and ambient light must be set first; the finished light field then shades the mesh
    // or scene built below.
    model.castShadow(light, std::nullopt, true);
    if (solid)
        built.mesh = std::make_shared<const Plant3DMesh>(model, &light, nullptr, false);
    else
        built.scene = buildScene(nullptr, *makeDrawState(drawnModel(model), light));
    built.ground = model.base.y - built.kind.height;
    return built;
}

}  // namespace

// Horizontal at scale 0.25 gives 480 by 270. At 0.005 both sides would fall below 16 and are
// raised to it, which gives up the format's proportions.
TimeLapseOptions::PixelSize previewSize(TimeLapseOptions::Format format, double scale) {
    using Format = TimeLapseOptions::Format;
    return {side(scale, format == Format::horizontal ? 1920 : 1080),
            side(scale, format == Format::vertical ? 1920 : 1080)};
}

QImage previewImage(const TimeLapseOptions& options, const TimeLapsePlan& plan, double scale, int64_t seed,
                    PreviewCaches& caches) {
    if (!plan.last) throw TimeLapseError::noRenderer();
    const Framing framing = verdany::framing(options, plan);
    const auto [W, H] = previewSize(options.format, scale);
    const double full = options.format == TimeLapseOptions::Format::horizontal ? 1920 : 1080;
    // The ratio uses the rounded width, so the plant fits the canvas really drawn: a vertical
    // preview 540 wide gives half the framing's scale.
    const double n = framing.scale * double(W) / full;

    const GrowthModel& last = plan.last->model;
    const bool solid = last.solid() && !options.flat2D;
    chooseRenderer(last, solid, caches);
    PreviewRenderer& renderer = *caches.renderer;
    // Besides the reset in chooseRenderer, the anchor is the sole test for reuse; the record
    // itself isn't compared.
    if (!caches.scene || caches.scene->anchor != framing.base)
        caches.scene = buildPreviewScene(plan, framing, solid);
    const PreviewScene& prepared = *caches.scene;
    const GrowthModel& model = prepared.record->model;

    std::optional<QImage> plant;
    std::optional<double> yaw;
    if (renderer.solid && prepared.mesh) {
        if (renderer.solid->mesh() != prepared.mesh) renderer.solid->setMesh(prepared.mesh);
        // Set just for solid plants; a flat one passes an empty yaw on to drawPlantAndPot.
        yaw = options.side.kind == TimeLapseOptions::Side::Kind::fixed ? options.side.angle : model.viewAngle;
        plant = renderer.solid->image(Camera3D::screen(framing.view, prepared.mesh->base, *yaw),
                                      {framing.view.width, framing.view.height}, n, 1);
    } else if (renderer.flat && prepared.scene) {
        plant = renderer.flat->image(*prepared.scene, framing.view, n, 1, prepared.ground);
    }
    if (!plant) throw TimeLapseError::noRenderer();

    const Pace paced = pace(options, plan);
    // Growth days per second of film: 30 fps at 4 frames a day is 7.5. A plan without cycles has
    // perCycle 0, and the test avoids dividing by it.
    const double rate = paced.perCycle > 0 ? double(options.fps) / paced.perCycle : 0;
    const BackdropKey key = BackdropKey::of(options, W, H, framing);
    if (!caches.backdrop || !(caches.backdrop->key == key))
        caches.backdrop = PreviewBackdrop{key, backdropImage(options, W, H, framing)};

    TimeLapseArt art{.o = options,
                     .seed = seed,
                     .W = W,
                     .H = H,
                     .shift = framing.shift,
                     .backdrop = caches.backdrop->image,
                     .dark = darkBackdrop(options)};
    if (options.signature)
        art.logo =
            VerdanyLogo::image(int(roundedFrames(options.signatureSize * double(std::min(W, H)))), art.dark);

    auto ctx = sRGBContext(int(W), int(H), false);
    // Without a context to compose in, the bare plant is still returned.
    if (!ctx) return *plant;
    // The backdrop and its key use the framing at full scale; only the plant and pot need the
    // preview's.
    Framing scaled = framing;
    scaled.scale = n;
    // Saving and restoring keeps changes of drawing state made for the plant from reaching the
    // icons, logo and clock.
    ctx->save();
    drawPlantAndPot(*ctx, art, scaled, *plant, model, prepared.kind, yaw);
    ctx->restore();
    art.drawIconColumn(*ctx);
    art.drawLogo(*ctx);
    if (options.clock)
        art.drawClock(*ctx, {.cycle = plan.lastCycle,
                             .hours = 10 + 1.0 / 6,
                             .state = TimeLapseArt::ClockFace::State::paused,
                             .rate = rate});
    return ctx->makeImage();
}

}  // namespace verdany
