#pragma once

#include <optional>

#include <QImage>

#include "core/rect.h"
#include "pots/pot_image.h"
#include "pots/pot_kind.h"
#include "store/history_record.h"
#include "timelapse/film_scene.h"
#include "timelapse/framing.h"
#include "timelapse/time_lapse_art.h"
#include "timelapse/tool_sprites.h"

namespace verdany {

// Makes the frames of one film in their fixed drawing order: backdrop, the pot behind an ivy or in
// front of every other plant, falling pieces browning as they fade, the tools at work, the icon
// column, the signature and the clock.
class FrameComposer {
public:
    FrameComposer(const TimeLapseArt& art, const Framing& framing, ToolSprites& sprites)
        : art_(art), framing_(framing), sprites_(sprites), overlay_(art.overlay()) {}

    // The frame of `plant` (the framing's view drawn by the renderer) showing `record` in `pot`. Drops
    // the pieces and shots that are done and runs the clock while the scene grows. Never fails: without
    // a canvas the plant picture is the frame.
    QImage compose(const QImage& plant, const HistoryRecord& record, const PotKind& pot,
                   FilmScene& scene) const;
    // The two halves of `compose`: the scene made ready for its next frame, in frame order, then that
    // frame drawn from the scene as it was made ready, which may happen later and on another thread as
    // long as frames are drawn one at a time and in order (the sprites and the pot are made once).
    void advance(FilmScene& scene) const;
    QImage paint(const QImage& plant, const HistoryRecord& record, const PotKind& pot,
                 const FilmScene& scene) const;

    // The clock's run for one frame: 3 hours a second when fast (above 4 cycles a second), else half
    // the rate; only while growing.
    static void advanceClock(TimeLapseArt::ClockFace& face, bool growing, int64_t fps);
    // What the pot picture of `model` shows for a film of plant number `seed`.
    static PotPicture potPicture(const GrowthModel& model, int64_t seed);
    // The rectangle the pot picture covers for a pot of `kind` on `base`.
    static Rect potRect(const PotKind& kind, Point base);

private:
    const TimeLapseArt& art_;
    const Framing& framing_;
    ToolSprites& sprites_;
    std::optional<QImage> overlay_;  // icons and signature, the same in every frame
};

// Draws a backdrop, the plant and its pot into `ctx` (frame pixels of `art`, y up), the pot behind an
// ivy and over every other plant, in desktop points mapped by `framing`; leaves the context in desktop
// points for what follows them.
void drawPlantAndPot(BitmapContext& ctx, const TimeLapseArt& art, const Framing& framing, const QImage& plant,
                     const GrowthModel& model, const PotKind& pot, std::optional<double> potAngle,
                     RoundPotCache* potCache = nullptr);

}  // namespace verdany
