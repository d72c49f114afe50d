#pragma once

#include <cstdint>
#include <string>

#include <QLocale>

#include "timelapse/time_lapse_options.h"

// The texts of the time-lapse panel that are worked out from numbers: pure functions of their values and
// the locale they are written in, so that the column, the films' results and the tests share them.
namespace verdany::panel_texts {

// The panel's number: below 10 with exactly one fraction digit in `locale` ("3,5" in Italian), from 10 up
// rounded half away from zero to a whole number ("37"). Negative values take the first form.
std::string decimal(double value, const QLocale& locale);
// The same in the user's locale.
std::string decimal(double value);

// What a plan tells the hint lines: its first and last growth cycle and its cuts. Two cycles make one
// plant day.
struct PlanSpan {
    int64_t firstCycle = 0;
    int64_t lastCycle = 0;
    int64_t cuts = 0;
};

// "%lld giorni, circa %@ al secondo": the plant days shown and the days per second of a film of
// `seconds`, less the 1.6 s held at its ends and 0.2 s a cut, never below half a second.
std::string durationHint(const PlanSpan& span, int64_t seconds, const QLocale& locale);

// The second title line: the species' shown name (empty for none), " · ", "giorno %lld → %lld" and,
// with cuts, " · " and "%lld tagli".
std::string spanLine(const std::string& speciesName, const PlanSpan& span);

// The two information lines of a film of `seconds` made with `options`: size and frame rate, codec (ProRes
// 4444 for a transparent film, else H.264), the estimated size in MB, and the signature's place.
std::string infoLine(const TimeLapseOptions& options, int64_t seconds, const QLocale& locale);

// An angle of the fixed side as the column shows it: whole degrees, the minus sign U+2212, "°".
std::string sideValue(double degrees);

}  // namespace verdany::panel_texts
