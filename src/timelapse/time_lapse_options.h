#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <nlohmann/json_fwd.hpp>

#include "core/point.h"
#include "timelapse/shift.h"
#include "timelapse/time_lapse_icon.h"

namespace verdany {

// Every setting of one film. Never stored: the panel keeps the user's choice in a form of its own and
// builds the options from it, starting from these defaults.
struct TimeLapseOptions {
    enum class Format { vertical, horizontal, square };

    struct PixelSize {
        int64_t w = 0;
        int64_t h = 0;
        friend bool operator==(const PixelSize&, const PixelSize&) = default;
    };

    // The side a solid plant is filmed from.
    struct Side {
        enum class Kind { fixed, current, history, orbit };

        Kind kind = Kind::current;
        double angle = 0;  // yaw in radians; read only for `fixed`

        static Side fixed(double angle) { return {Kind::fixed, angle}; }
        static Side current() { return {Kind::current, 0}; }
        static Side history() { return {Kind::history, 0}; }
        static Side orbit() { return {Kind::orbit, 0}; }

        // Two fixed sides are equal when their angles are; the other kinds carry no angle.
        friend bool operator==(const Side& a, const Side& b) {
            return a.kind == b.kind && (a.kind != Kind::fixed || a.angle == b.angle);
        }

        // {"current": {}} or {"fixed": {"_0": angle}}, as the saved choices have always coded it.
        nlohmann::json encode() const;
        // Accepts only an object with exactly one of the four case keys; anything else is a type
        // mismatch (`DecodingError`).
        static Side decode(const nlohmann::json& json);
    };

    static constexpr std::array<Format, 3> allFormats{Format::vertical, Format::horizontal, Format::square};
    // "9:16", "16:9", "1:1".
    static const char* rawValue(Format format);
    // Exactly one of the three raw values, or nothing.
    static std::optional<Format> formatFromString(const std::string& raw);
    // 1080 × 1920, 1920 × 1080 or 1080 × 1080 pixels.
    static PixelSize size(Format format);

    Format format = Format::vertical;
    int64_t fps = 30;
    double cyclesPerSecond = 2.5;  // days shown per second when no target length is set
    std::optional<double> targetSeconds;
    double cutSeconds = 0.2;
    double holdStartSeconds = 0.4;
    double holdEndSeconds = 1.2;
    bool signature = true;
    double signatureSize = 0.17;  // of the frame's smaller side
    bool clock = false;
    std::string dayUnit = "giorni";
    std::string dayWord = "Giorno";
    bool tools = true;      // tools at work, and pauses on tool events
    bool careTools = true;  // watering and feeding too, only with `tools`
    bool still = true;      // the plant held at one base point in the frame
    bool atCurrentPlace = false;
    std::optional<int64_t> fromCycle;  // first day taken from the history, inclusive
    std::optional<int64_t> toCycle;    // last day, inclusive
    std::optional<QColor> background;
    std::optional<QImage> picture;
    std::optional<Size> pictureScreen;  // the screen a desktop picture was taken from
    std::vector<TimeLapseIcon> icons;
    bool iconNames = false;
    double margin = 0.06;  // of the smaller side of the plant's box
    Shift offset;          // of the view's width and height
    double zoom = 1;       // below 0.05 counts as 0.05
    Side side = Side::current();
    double orbitSecondsPerTurn = 24;
    bool flat2D = false;  // a solid species drawn flat
    bool noPieces = false;

    // Derived counts, rounded half away from zero.
    int64_t framesPerCycle() const;  // at least 1; days per second below 0.01 count as 0.01
    int64_t framesPerCut() const;    // at least 1
    int64_t holdStart() const;       // at least 1
    int64_t holdEnd() const;         // may be 0
    // No backdrop colour and no picture: a transparent film.
    bool transparent() const { return !background && !picture; }
    PixelSize pixelSize() const { return size(format); }
};

}  // namespace verdany
