#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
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

// Every length of key around the short ones the form is full of, with each byte the form refuses at each
// place, and a quote that ends a key early. Each text lies in a buffer of its own length, where the
// sanitizer sees a byte read beyond it.
TEST(StoredReaderTest, KeysOfEveryLengthReadAsTheFormAllows) {
    auto read = [](const std::string& text) -> std::optional<std::string> {
        const std::unique_ptr<char[]> bytes(new char[text.size()]);
        std::memcpy(bytes.get(), text.data(), text.size());
        StoredReader reader(std::string_view(bytes.get(), text.size()));
        try {
            const std::string key(reader.readKey());
            EXPECT_EQ(reader.offset(), key.size() + 3);
            return key;
        } catch (const StoredReader::Unusual&) {
            return std::nullopt;
        }
    };
    const struct {
        const char* name;
        char byte;
    } refused[] = {{"a control character", '\x1f'}, {"a zero byte", '\0'},
                   {"a backslash", '\\'},           {"DEL", '\x7f'},
                   {"a byte from 0x80", '\x80'},    {"the byte 0xff", '\xff'}};
    for (size_t length = 0; length <= 19; ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        std::string key;
        for (size_t i = 0; i < length; ++i) key += static_cast<char>(' ' + 1 + (i * 7) % 90);
        // Keys of the form hold no quote: a printable one other than a backslash or a quote.
        for (char& c : key)
            if (c == '"' || c == '\\') c = 'q';
        EXPECT_EQ(read("\"" + key + "\":"), key);
        EXPECT_EQ(read("\"" + key + "\":1.5,\"next\":2"), key);
        EXPECT_EQ(read("\"" + key), std::nullopt) << "no closing quote";
        EXPECT_EQ(read("\"" + key + "\""), std::nullopt) << "no colon";
        for (size_t at = 0; at < length; ++at) {
            for (const auto& r : refused) {
                std::string bad = key;
                bad[at] = r.byte;
                EXPECT_EQ(read("\"" + bad + "\":1.5,\"next\":2"), std::nullopt) << r.name << " at " << at;
            }
            // A quote inside ends the key there.
            std::string cut = key;
            cut[at] = '"';
            cut.insert(at + 1, ":");
            EXPECT_EQ(read("\"" + cut + "\":"), key.substr(0, at));
        }
    }
}

// A decimal key is the text the JSON writer gives an integer, and nothing else.
TEST(StoredReaderTest, DecimalKeysAreTheWritersIntegersAlone) {
    const struct {
        const char* text;
        std::optional<int64_t> value;
    } cases[] = {
        {"0", 0},
        {"7", 7},
        {"10", 10},
        {"205334", 205334},
        {"999999999999999999", 999999999999999999},
        {"1000000000000000000", 1000000000000000000},
        {"9223372036854775807", INT64_MAX},
        {"-1", -1},
        {"-9223372036854775808", INT64_MIN},
        {"", std::nullopt},
        {"-0", std::nullopt},
        {"01", std::nullopt},
        {"00", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1a", std::nullopt},
        {"1.0", std::nullopt},
        {"-", std::nullopt},
        {"9223372036854775808", std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<int64_t> read;
        try {
            read = StoredReader::decimalKey(c.text);
        } catch (const StoredReader::Unusual&) {
        }
        EXPECT_EQ(read, c.value) << "\"" << c.text << "\"";
    }
}

}  // namespace
}  // namespace verdany
