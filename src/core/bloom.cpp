/*
 * Turns bloom phases into text names and back through one table, so both directions agree; an
 * unknown name gives no phase.
 */
#include "core/bloom.h"

#include <array>
#include <utility>

namespace verdany {

namespace {

constexpr std::array<std::pair<BloomPhase, const char*>, 6> kPhases{{
    {BloomPhase::leafy, "leafy"},
    {BloomPhase::shedding, "shedding"},
    {BloomPhase::bare, "bare"},
    {BloomPhase::opening, "opening"},
    {BloomPhase::full, "full"},
    {BloomPhase::leafing, "leafing"},
}};

}  // namespace

const char* toString(BloomPhase phase) {
    for (const auto& [p, raw] : kPhases)
        if (p == phase) return raw;
    // Reached only by a value outside the table, such as a number cast to the enum.
    return "leafy";
}

std::optional<BloomPhase> bloomPhaseFromString(const std::string& raw) {
    for (const auto& [p, name] : kPhases)
        if (raw == name) return p;
    return std::nullopt;
}

}  // namespace verdany
