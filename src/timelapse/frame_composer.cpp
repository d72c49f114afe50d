/*
 * Draws a film's frames in two steps that read the same scene.written: advance drops what is over
 * and moves the clock, then paint draws the scene without changing it, so advance has to come
 * first for each frame. Painting uses two coordinate systems. drawPlantAndPot leaves the context
 * in desktop points, in which the falling pieces are drawn too, and restoring it returns to frame
 * pixels for tools, overlay and clock.
 */
#include "timelapse/frame_composer.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "core/growth_model.h"
#include "pots/pot_wear_stage.h"
#include "render/srgb_context.h"
#include "timelapse/film_pot.h"

namespace verdany {

namespace {

QRectF toQt(const Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

// `image` mixed toward dry brown by `amount`, keeping its coverage.
QImage browned(const QImage& image, double amount) {
    QImage out = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QPainter painter(&out);
    // SourceAtop weighs the tint by the alpha already there, so transparent pixels stay
    // transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(out.rect(), QColor::fromRgbF(0.6f, 0.48f, 0.22f, float(amount)));
    return out;
}

// The track holds 60 samples a second whatever the film's rate: at 30 fps, 15 frames after the
// start, t is 0.5 and sample 30 is shown. Past the last sample the piece lies still and fades out
// over two seconds, its brown reaching full strength after one.
void drawPiece(BitmapContext& ctx, const FallingPiece& piece, int64_t written, int64_t fps) {
    const auto count = std::ssize(piece.track.positions);
    if (count == 0) return;
    const double t = std::max(0.0, double(written - piece.start) / double(fps));
    const auto k = std::min<int64_t>(count - 1, static_cast<int64_t>(t * 60));
    const double fall = double(count) / 60;
    const double fade = t > fall ? std::min(1.0, (t - fall) * 0.5) : 0;
    const Point at = piece.track.positions[static_cast<size_t>(k)];
    ctx.save();
    ctx.translate(at.x, at.y);
    ctx.rotate(piece.track.angles[static_cast<size_t>(k)]);
    ctx.setAlpha(1 - fade);
    // The box is taken relative to the pivot because the context's origin now lies on it, so the
    // piece turns about that point.
    const QRectF rect(piece.box.x - piece.pivot.x, piece.box.y - piece.pivot.y, piece.box.width,
                      piece.box.height);
    // One picture drawn at one alpha is what a transparency layer of it would give.
    ctx.drawImage(rect, fade > 0 ? browned(piece.image, std::min(1.0, 2 * fade) * 0.6) : piece.image);
    ctx.restore();
}

}  // namespace

void FrameComposer::advanceClock(TimeLapseArt::ClockFace& face, bool growing, int64_t fps) {
    const bool fast = face.rate > 4;
    // A rate of 2 adds one hour a second; a rate of 10 adds 3, not 5.
    if (growing) face.hours += (fast ? 3 : face.rate * 0.5) / double(fps);
    using State = TimeLapseArt::ClockFace::State;
    face.state = growing ? (fast ? State::fast : State::playing) : State::paused;
}

PotPicture FrameComposer::potPicture(const GrowthModel& model, int64_t seed) {
    double trunk = 0;
    // Rounds to half points, so a width of 3.3 gives 3.5. An empty model or a removed first node
    // gives 0.
    if (!model.nodes.empty() && !model.nodes[0].removed) trunk = std::round(2 * model.nodes[0].width) / 2;
    return {.stage = potWearStage(model.potCrackedAt.has_value(), model.potCrackProgress(), model.potBroken),
            .trunk = trunk,
            .seed = seed,
            .broken = model.potBroken,
            .bare = model.potless,
            .ballInside = true};
}

Rect FrameComposer::potRect(const PotKind& kind, Point base) {
    // A pot 100 wide and 80 high gets b = 72 and a rectangle 252 wide centred on the base, from 86
    // below it to 22 above.
    const double w = kind.width, h = kind.height, b = 0.6 * w + 12;
    return {base.x - 0.5 * w - 4 - b, base.y - h - 6, w + 8 + 2 * b, h + 28};
}

void drawPlantAndPot(BitmapContext& ctx, const TimeLapseArt& art, const Framing& framing, const QImage& plant,
                     const GrowthModel& model, const PotKind& pot, std::optional<double> potAngle,
                     RoundPotCache* potCache) {
    ctx.setHighQualityImages(true);
    if (art.backdrop) ctx.drawImage(QRectF(0, 0, double(art.W), double(art.H)), *art.backdrop);
    const std::optional<double> yaw = model.solid() ? potAngle : std::nullopt;
    const auto potPicture =
        filmPotImage(pot, FrameComposer::potPicture(model, art.seed), framing.scale, yaw, potCache);
    const Rect& view = framing.view;
    // A desktop point p lands at scale × (p - view's corner): with scale 2 and minX 200, x 250
    // falls on pixel 100. The backdrop is measured in frame pixels and so must be drawn before
    // this.
    ctx.scale(framing.scale, framing.scale);
    ctx.translate(-view.minX(), -view.minY());
    const auto drawPot = [&] {
        if (potPicture) ctx.drawImage(toQt(FrameComposer::potRect(pot, model.base)), *potPicture);
    };
    const bool ivy = model.species.ivy().has_value();
    if (ivy) drawPot();
    ctx.drawImage(toQt(view), plant);
    if (!ivy) drawPot();
}

QImage FrameComposer::compose(const QImage& plant, const HistoryRecord& record, const PotKind& pot,
                              FilmScene& scene) const {
    advance(scene);
    return paint(plant, record, pot, scene);
}

void FrameComposer::advance(FilmScene& scene) const {
    const TimeLapseOptions& o = art_.o;
    const int64_t fps = o.fps;
    const int64_t written = scene.written;
    if (o.noPieces) scene.pieces.clear();
    std::erase_if(scene.pieces, [&](const FallingPiece& p) { return p.finished(written, fps); });
    // Shot times are seconds since the shot's own start. A shot without leaveAt is parked and
    // stays until it is given one.
    std::erase_if(scene.shots, [&](const ToolShot& s) {
        return s.leaveAt && *s.leaveAt + s.exitTime < double(written - s.start) / double(fps);
    });
    advanceClock(scene.face, scene.growing, fps);
}

QImage FrameComposer::paint(const QImage& plant, const HistoryRecord& record, const PotKind& pot,
                            const FilmScene& scene) const {
    const TimeLapseOptions& o = art_.o;
    const int64_t fps = o.fps;
    const int64_t written = scene.written;
    auto ctx = sRGBContext(int(art_.W), int(art_.H), false);
    if (!ctx) return plant;
    ctx->save();
    drawPlantAndPot(*ctx, art_, framing_, plant, record.model, pot, scene.potAngle, scene.pot.get());
    for (const FallingPiece& piece : scene.pieces) drawPiece(*ctx, piece, written, fps);
    // Undoes the mapping to desktop points; what follows is placed in frame pixels and would
    // otherwise be scaled and shifted.
    ctx->restore();
    for (const ToolShot& shot : scene.shots) shot.draw(*ctx, written, fps, sprites_);
    if (overlay_) ctx->drawImage(QRectF(0, 0, double(art_.W), double(art_.H)), *overlay_);
    if (o.clock) art_.drawClock(*ctx, scene.face);
    // The context owns its pixels and ends here, so the frame takes them over rather than a copy.
    return ctx->image();
}

}  // namespace verdany
