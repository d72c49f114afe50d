#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace verdany {

// The codec of the difference between two JSON trees, used for the model member of history records.
// Arrays whose elements all carry a distinct integer "id" are diffed by id, other arrays by index.
// Rounded numbers are kept as the double nearest to their decimal value, which the JSON writer prints
// as a text that reads back as that same double. Unsigned 64-bit integers stay exact throughout.
struct HistoryDelta {
    // Damaged history data; `description` is the text shown in log lines.
    class Corrupt : public std::runtime_error {
    public:
        explicit Corrupt(const std::string& description) : std::runtime_error(description) {}
        std::string description() const { return what(); }
    };

    // Deltas nested deeper than this are refused by `apply`, so that hostile files cannot exhaust the
    // stack; `diff` and `rounded` stop descending there. Growth models nest a handful of levels.
    static constexpr int maxDepth = 256;

    HistoryDelta() = delete;

    // The delta that turns `old` into `now`, or nothing when the two are equal.
    static std::optional<nlohmann::json> diff(const nlohmann::json& old, const nlohmann::json& now);

    // The tree `delta` makes of `base` (nothing: no base). Throws `Corrupt`.
    static nlohmann::json apply(std::optional<nlohmann::json> base, const nlohmann::json& delta);

    // `tree` with every floating number cut to three decimals, or four significant digits below 1.
    static nlohmann::json rounded(nlohmann::json tree);
    // The double nearest to one floating number so cut; zero, infinities, NaN and magnitudes from about
    // 9e12 come back unchanged. A non-zero number that this makes zero is the integer 0 in `rounded`;
    // no finite number does, since the cut always keeps at least three digits.
    static double roundedNumber(double x);

    // Equality of two leaves: numbers by exact value whatever their kind, booleans never equal numbers.
    static bool same(const nlohmann::json& a, const nlohmann::json& b);
};

}  // namespace verdany
