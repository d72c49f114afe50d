/*
 * Checks parseDecimal against a table: one optional sign and then digits up to the end give a
 * number, anything else gives nullopt.
 */
#include <gtest/gtest.h>

#include <optional>

#include "base/decimal.h"

namespace verdany {
namespace {

TEST(DecimalTest, ReadsOnlyWholeSignedDecimalIntegers) {
    struct Row {
        const char* text;
        std::optional<int64_t> value;
    };
    // One past INT64_MAX gives nullopt and does not wrap, while INT64_MIN, whose digits alone
    // would not fit, is still read.
    const Row rows[] = {
        {"0", 0},
        {"000123", 123},
        {"+7", 7},
        {"-7", -7},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(parseDecimal(row.text), row.value) << '"' << row.text << '"';
}

}  // namespace
}  // namespace verdany
