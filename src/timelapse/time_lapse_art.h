#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QImage>

#include "platform/bitmap_context.h"
#include "timelapse/shift.h"
#include "timelapse/time_lapse_options.h"

namespace verdany {

// The decorations of one film or preview around the plant: backdrop, icon column, signature and
// clock, light or dark after the backdrop. Drawn into W × H frame pixels, y up.
struct TimeLapseArt {
    // What the clock shows.
    struct ClockFace {
        enum class State { paused, playing, fast };

        int64_t cycle = 0;  // the plant's day counter of the state shown
        double hours = 0;   // the time on the face
        State state = State::paused;
        double rate = 0;  // growth cycles per second of film; 0 or less shows no rate
    };

    TimeLapseOptions o;
    int64_t seed = 1;  // the plant's number; seeds the pot's wear
    int64_t W = 0;
    int64_t H = 0;
    Shift shift;  // where the screen's origin lies in the plant's coordinates
    std::optional<QImage> backdrop;
    bool dark = false;  // the backdrop is dark, so decorations are light
    std::optional<QImage> logo;
    // FIXME: the cache of the turning round pot joins here once pots are drawn round.

    // The column of invented desktop icons in the top right corner, with their names when asked.
    void drawIconColumn(BitmapContext& ctx) const;
    // The signature in the bottom left corner at alpha 0.85, glowing on a transparent film.
    void drawLogo(BitmapContext& ctx) const;
    // The icon column and the signature, which stay the same in every frame, drawn once into a
    // transparent frame; none when there are neither.
    std::optional<QImage> overlay() const;
    // The clock in the bottom right corner, level with the signature: face, hands, the state symbol
    // and the day with the film's rate.
    void drawClock(BitmapContext& ctx, const ClockFace& face) const;

    // The shown day of a day counter: half of it, rounded toward zero.
    static int64_t day(int64_t cycle) { return cycle / 2; }
    // The second line of the clock, "1 s = …" in minutes, hours or `dayUnit`; none when the rate is 0
    // or less. The hours read the rate × 4 and the days the rate / 2, as the face has always said.
    static std::optional<std::string> rateText(double rate, const std::string& dayUnit);
};

}  // namespace verdany
