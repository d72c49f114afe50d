/*
 * Turns numbers worked out elsewhere into localized lines of text, with no state of its own. The
 * duration hint and the information line both pass their fractional figures through `decimal`, so
 * they follow one rounding rule and the caller's locale. Whole numbers go straight into the
 * localized formats.
 */
#include "timelapse-panel/panel_texts.h"

#include <algorithm>
#include <cmath>

#include "base/c_format.h"
#include "platform/localization.h"
#include "timelapse/video_options.h"

namespace verdany::panel_texts {

std::string decimal(double value, const QLocale& locale) {
    // The limit is tested before rounding, so 9.96 still takes this form and reads "10,0" in
    // Italian.
    if (value < 10) return locale.toString(value, 'f', 1).toStdString();
    return std::to_string(static_cast<long long>(std::round(value)));
}

std::string decimal(double value) {
    return decimal(value, QLocale());
}

std::string durationHint(const PlanSpan& span, int64_t seconds, const QLocale& locale) {
    const int64_t cycles = span.lastCycle - span.firstCycle;
    // The still frames at both ends and the cuts' pauses show no growth.
    const double growing = std::max(0.5, double(seconds) - 1.6 - 0.2 * double(span.cuts));
    // 60 cycles with 2 cuts in 20 s leave 18 s of growth: 30 days, about 1.7 a second.
    return localizedFormat("%lld giorni, circa %@ al secondo",
                           {cycles / 2, decimal(double(cycles) / 2.0 / growing, locale)});
}

std::string spanLine(const std::string& speciesName, const PlanSpan& span) {
    std::string line = speciesName + " · " +
                       localizedFormat("giorno %lld → %lld", {span.firstCycle / 2, span.lastCycle / 2});
    if (span.cuts >= 1) line += " · " + localizedFormat("%lld tagli", {span.cuts});
    return line;
}

std::string infoLine(const TimeLapseOptions& options, int64_t seconds, const QLocale& locale) {
    const TimeLapseOptions::PixelSize size = options.pixelSize();
    const bool transparent = options.transparent();
    // One flag picks both the codec estimated here and the codec named below, so the size always
    // belongs to the format shown.
    VideoOptions video;
    video.codec = transparent ? VideoOptions::Codec::prores : VideoOptions::Codec::h264;
    video.quality = VideoOptions::Quality::high;
    const double bytes = video.estimatedBytes(size.w, size.h, options.fps, double(seconds));
    return localizedFormat("%lld × %lld, %lld fotogrammi al secondo · ", {size.w, size.h, options.fps}) +
           localized(transparent ? "ProRes 4444 (.mov), sfondo trasparente" : "H.264 (.mp4)") +
           localizedFormat(" · circa %@ MB\n", {decimal(bytes / 1000000, locale)}) +
           localized("Firma Verdany in basso a sinistra");
}

std::string sideValue(double degrees) {
    std::string text = cFormat("%.0f°", degrees);
    std::string shown;
    // Going byte by byte is sound in UTF-8, since no byte of the degree sign equals '-'.
    for (char c : text) shown += c == '-' ? std::string("\u2212") : std::string(1, c);
    return shown;
}

}  // namespace verdany::panel_texts
