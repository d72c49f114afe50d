#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/stored_reader.h"

namespace verdany {
namespace {

double libraryReal(const std::string& text) {
    double x = 0;
    std::from_chars(text.data(), text.data() + text.size(), x);
    return x;
}

double storedReal(const std::string& text) {
    StoredReader reader(text);
    const double x = reader.real();
    reader.finish();
    return x;
}

// Reals read to the very bits the library reads, on both sides of every limit of the short way: digits
// past 2^53, past 19 of them, and powers of ten past those a double holds.
TEST(StoredReaderTest, RealsReadToTheLibrarysBits) {
    std::vector<std::string> texts{"0.0",
                                   "-0.0",
                                   "0.1",
                                   "0.3",
                                   "0.04429",
                                   "-2.846",
                                   "425.296",
                                   "1.5707963267948966",
                                   "73.28581182504153",
                                   "9007199254740992.0",
                                   "9007199254740993.0",
                                   "9007199254740995.0",
                                   "1234567890123456789.0",
                                   "12345678901234567890.5",
                                   "0.00000000000000000001234",
                                   "1e22",
                                   "1e23",
                                   "1.5e-22",
                                   "3e-23",
                                   "123.456e-3",
                                   "1E5",
                                   "1e+5",
                                   "-2.5e-22",
                                   "5e-324",
                                   "2.2250738585072014e-308",
                                   "1.7976931348623157e308"};
    std::mt19937_64 random(11);
    for (int i = 0; i < 2000; ++i) {
        const double x = std::bit_cast<double>(random() & 0xBFFFFFFFFFFFFFFFull);  // finite, not huge
        const double scaled = std::ldexp(x - std::trunc(x), static_cast<int>(random() % 40) - 20);
        for (const char* format : {"%.17g", "%.4g", "%.6f"}) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, format, scaled);
            std::string text = buffer;
            if (text.find_first_of(".e") == std::string::npos) text += ".0";
            texts.push_back(text);
        }
    }
    for (const std::string& text : texts) {
        EXPECT_EQ(std::bit_cast<uint64_t>(storedReal(text)), std::bit_cast<uint64_t>(libraryReal(text)))
            << text;
    }
}

TEST(StoredReaderTest, IntegersReadWithinTheirTypesAndTheRestIsUnusual) {
    struct Row {
        const char* text;
        int64_t value;
    };
    const Row rows[] = {{"0", 0},
                        {"-7", -7},
                        {"999999999999999999", 999999999999999999},
                        {"1000000000000000000", 1000000000000000000},
                        {"9223372036854775807", INT64_MAX},
                        {"-9223372036854775808", INT64_MIN}};
    for (const Row& row : rows) {
        StoredReader reader(row.text);
        EXPECT_EQ(reader.integer(), row.value) << row.text;
    }
    for (const char* text : {"-0", "9223372036854775808", "-9223372036854775809", "1.0", "1e3", "01"}) {
        StoredReader reader(text);
        EXPECT_THROW(
            {
                reader.integer();
                reader.finish();
            },
            StoredReader::Unusual)
            << text;
    }
    StoredReader largest("18446744073709551615");
    EXPECT_EQ(largest.unsignedInteger(), UINT64_MAX);
    StoredReader past("18446744073709551616");
    EXPECT_THROW(past.unsignedInteger(), StoredReader::Unusual);
}

// A literal is taken whole or not at all, and never read past the end of the text: each text lies in a
// buffer of its own length, where the sanitizer sees a byte read beyond it.
TEST(StoredReaderTest, ALiteralIsTakenOnlyWholeAndWithinTheText) {
    const struct {
        const char* name;
        const char* text;
        bool taken;
    } cases[] = {
        {"the literal and more", R"({"=":1.5})", true},
        {"the literal alone", R"({"=":)", true},
        {"cut short", R"({"=)", false},
        {"nothing", "", false},
        {"a space inside", R"({"=" :1.5})", false},
        {"another key", R"({"o":{}})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t size = std::strlen(c.text);
        const std::unique_ptr<char[]> bytes(new char[size]);
        std::memcpy(bytes.get(), c.text, size);
        StoredReader reader(std::string_view(bytes.get(), size));
        EXPECT_EQ(reader.take(R"({"=":)"), c.taken);
        EXPECT_EQ(reader.offset(), c.taken ? 5u : 0u);
    }
}

}  // namespace
}  // namespace verdany
