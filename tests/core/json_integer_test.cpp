#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/json_integer.h"

namespace verdany {
namespace {

// Stored text as the parser reads it: an integer without a sign is unsigned, one with a fraction or an
// exponent is a real.
TEST(JsonIntegerTest, ReadsWholeNumbersThatFitASigned64BitValue) {
    struct Row {
        const char* text;
        std::optional<int64_t> integer;
        std::optional<int64_t> whole;
    };
    const Row rows[] = {
        {"40", 40, 40},
        {"-40", -40, -40},
        {"9223372036854775807", INT64_MAX, INT64_MAX},
        {"-9223372036854775808", INT64_MIN, INT64_MIN},
        {"9223372036854775808", std::nullopt, std::nullopt},
        {"18446744073709551615", std::nullopt, std::nullopt},
        {"40.0", std::nullopt, 40},
        {"4e1", std::nullopt, 40},
        {"-0.0", std::nullopt, 0},
        {"40.5", std::nullopt, std::nullopt},
        {"-9223372036854775808.0", std::nullopt, INT64_MIN},
        {"9223372036854775808.0", std::nullopt, std::nullopt},
        {"1e300", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
        {"\"40\"", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"[40]", std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        const nlohmann::json value = nlohmann::json::parse(row.text);
        EXPECT_EQ(jsonInteger(value), row.integer) << row.text;
        EXPECT_EQ(jsonWholeNumber(value), row.whole) << row.text;
    }
    // Reals that no text gives.
    EXPECT_EQ(jsonWholeNumber(nlohmann::json(INFINITY)), std::nullopt);
    EXPECT_EQ(jsonWholeNumber(nlohmann::json(NAN)), std::nullopt);
}

}  // namespace
}  // namespace verdany
