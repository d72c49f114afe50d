#pragma once

#include <cstdint>
#include <optional>

#include <QColor>
#include <QImage>

#include "core/rect.h"
#include "timelapse/framing.h"
#include "timelapse/time_lapse_options.h"

namespace verdany {

// Mean relative luminance 0…1 of a picture, measured on an 8 × 8 reduction; 1 when it cannot be.
double luminance(const QImage& image);
// Relative luminance 0…1 of a colour in sRGB; 1 when it has no such reading.
double luminance(const QColor& color);

// The rectangle centred on `rect` in which a picture of `image` covers it entirely at its proportions.
Rect aspectFill(Size image, const Rect& rect);

// Whether the decorations of a film of `options` are light on a dark backdrop: the picture's
// luminance when there is one, else the colour's; a transparent film counts as light.
bool darkBackdrop(const TimeLapseOptions& options);

// The backdrop of a W × H frame: the colour, then the picture aspect-filled over the frame or, for a
// desktop picture of a known screen, over the screen in the plant's coordinates so that it stays
// aligned with the plant's place. None for a transparent film or when no canvas can be made.
std::optional<QImage> backdropImage(const TimeLapseOptions& options, int64_t w, int64_t h,
                                    const Framing& framing);

// What a backdrop picture depends on; an equal key means a kept picture can be reused.
struct BackdropKey {
    int64_t w = 0;
    int64_t h = 0;
    std::optional<QColor> color;
    std::optional<qint64> picture;  // the picture's identity
    std::optional<Size> screen;
    Rect base;
    Shift shift;

    static BackdropKey of(const TimeLapseOptions& options, int64_t w, int64_t h, const Framing& framing);
    friend bool operator==(const BackdropKey&, const BackdropKey&) = default;
};

}  // namespace verdany
