/*
 * Checks the value layer beneath the history document: printing values as text, rounding, truth
 * and number conversion, node lookup, counting and the measures of one row. Expected results
 * mostly sit in tables, and a loop compares them with what the functions return, adding the row's
 * name or value to a failure message. The counter and measures tests compare text made by the
 * printer, so a change in printing shows up there too. Text is the stricter comparison: it keeps
 * key order and tells 2 from 2.0, which comparing JSON numbers does not.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "diagnostics/storia_dati.h"

namespace verdany {
namespace {

namespace S = StoriaDati;
using JSON = nlohmann::json;
using Value = S::Value;
using Values = std::vector<Value>;

TEST(StoriaDatiWriter, WritesLayoutKeyOrderAndNesting) {
    struct Row {
        const char* name;
        Value value;
        // Without an indent the value goes on one line with ", " between items; otherwise this is
        // the number of spaces for each level.
        std::optional<int64_t> indent;
        // Levels already open around the value: with indent 2 and level 2 the item stands at 2 *
        // (2 + 1) = 6 spaces and the closing bracket at 2 * 2 = 4.
        int64_t level;
        const char* expected;
    };
    // "b" has to stay ahead of "a" here, whereas a parsed object comes out sorted, with "B" before
    // "a". The default Value prints as null.
    const S::O bThenNothing{{{"b", JSON(1)}, {"a", Value()}}};
    const Row rows[] = {
        {"ordered object, indented", bThenNothing, 1, 0, "{\n \"b\": 1,\n \"a\": null\n}"},
        {"ordered object, one line", bThenNothing, std::nullopt, 0, "{\"b\": 1, \"a\": null}"},
        {"parsed object sorts its keys", JSON::parse(R"({"b": 1, "a": 2, "B": 3})"), std::nullopt, 0,
         "{\"B\": 3, \"a\": 2, \"b\": 1}"},
        {"empties stay on their key's line",
         S::O{{{"o", S::O{}}, {"u", JSON::object()}, {"l", Values{}}, {"p", JSON::array()}}}, 1, 0,
         "{\n \"o\": {},\n \"u\": {},\n \"l\": [],\n \"p\": []\n}"},
        {"array in the outermost object", S::O{{{"a", Values{JSON(1), JSON("x")}}}}, 1, 0,
         "{\n \"a\": [\n  1,\n  \"x\"\n ]\n}"},
        {"a deeper level starts further in", Values{JSON(1)}, 2, 2, "[\n      1\n    ]"},
        {"numbers keep their kinds",
         Values{JSON(2.0), JSON(2), JSON(true), JSON(-3), JSON(std::numeric_limits<uint64_t>::max())},
         std::nullopt, 0, "[2.0, 2, true, -3, 18446744073709551615]"},
        {"parsed trees nest inside ordered ones", S::O{{{"r", JSON::parse(R"([{"z": 1, "y": [2.50]}])")}}}, 1,
         0, "{\n \"r\": [\n  {\n   \"y\": [\n    2.5\n   ],\n   \"z\": 1\n  }\n ]\n}"},
        {"nothing and null in an array", Values{Value(), JSON(nullptr)}, std::nullopt, 0, "[null, null]"},
        {"a text", JSON("già"), 1, 0, "\"già\""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(S::dump(row.value, row.indent, row.level), row.expected) << row.name;
}

// The results are compared as text because -0.0 equals 0.0 as a number and NaN equals nothing. A
// whole value keeps its ".0", and the exponent form takes over somewhere between 0.0001 and
// 0.00001, with at least two exponent digits.
TEST(StoriaDatiWriter, WritesRealsShortestWithAPointOrAnExponent) {
    struct Row {
        double value;
        const char* expected;
    };
    const Row rows[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {2.0, "2.0"},
        {12.5, "12.5"},
        {-0.25, "-0.25"},
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333333333333"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {2.5e-7, "2.5e-07"},
        {-3e-10, "-3e-10"},
        {123456789.125, "123456789.125"},
        {std::nan(""), "NaN"},
        {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
    };
    for (const Row& row : rows) EXPECT_EQ(S::real(row.value), row.expected) << row.expected;
}

TEST(StoriaDatiWriter, EscapesControlCharactersAndLeavesTheRestAsItIs) {
    EXPECT_EQ(S::string("a\tb\"c\\d\x1b"
                        "é"),
              R"("a\tb\"c\\d\u001bé")");
    // 0x1f is the last control character to be escaped, and 0x7f goes through raw. A raw literal
    // cannot spell that byte, so an ordinary literal supplies it with the closing quote.
    EXPECT_EQ(S::string("\b\f\n\r\x01\x1f\x7f"), R"("\b\f\n\r\u0001\u001f)"
                                                 "\x7f\"");
    EXPECT_EQ(S::string(""), "\"\"");
}

// The value the double really holds is what gets rounded. Scaling first would give another answer:
// 9.35 * 10 comes out as exactly 93.5 and would round to 9.4, where 9.3 is expected.
TEST(StoriaDatiValues, RoundsAsFixedPointFormattingDoes) {
    struct Row {
        double value;
        int64_t digits;
        double expected;
    };
    const Row rows[] = {
        {9.25, 1, 9.2},  // an exact tie goes to the even digit
        {9.35, 1, 9.3},  // the binary value lies just below
        {2.675, 2, 2.67}, {0.125, 2, 0.12}, {0.375, 2, 0.38},
        {-1.5, 0, -2.0},  {0.5, 0, 0.0},    {1234.56789, 4, 1234.5679},
    };
    for (const Row& row : rows) EXPECT_EQ(S::pyRound(row.value, row.digits), row.expected) << row.value;
    // NaN is unequal even to itself, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(S::pyRound(std::nan(""), 2)));

    // A value of any kind: integers stay integers, everything else becomes a rounded real.
    const JSON kept = S::pyRound(JSON(7), 2);
    EXPECT_TRUE(kept.is_number_integer());
    EXPECT_EQ(kept, 7);
    // JSON equality compares numbers by value, so the checks below would take an integer 0 for
    // 0.0; the kind has to be asked for separately.
    for (const JSON& real : {S::pyRound(S::nothing(), 3), S::pyRound(JSON(true), 2), S::pyRound(JSON("4"), 1),
                             S::pyRound(JSON(0.12345), 2)})
        EXPECT_TRUE(real.is_number_float()) << real.dump();
    EXPECT_EQ(S::pyRound(S::nothing(), 3), 0.0);
    EXPECT_EQ(S::pyRound(JSON(true), 2), 1.0);
    EXPECT_EQ(S::pyRound(JSON(0.12345), 2), 0.12);
}

// Truth follows content, so the text "0" and the array [0] are true while zeros and empty values
// are false. Booleans count as 1 or 0 in num but are not integers for isInt, and texts and
// containers give 0.
TEST(StoriaDatiValues, TruthNumbersKindsAndSameness) {
    struct Row {
        const char* name;
        JSON value;
        bool truthy;
        double num;
        bool isInt;
    };
    const Row rows[] = {
        {"nothing", S::nothing(), false, 0, false},
        {"null", JSON(nullptr), false, 0, false},
        {"the text 0", JSON("0"), true, 0, false},
        {"an empty text", JSON(""), false, 0, false},
        {"real zero", JSON(0.0), false, 0, false},
        {"integer zero", JSON(0), false, 0, true},
        {"a real", JSON(2.0), true, 2, false},
        {"an integer", JSON(-2), true, -2, true},
        {"an unsigned integer", JSON(uint64_t(5)), true, 5, true},
        {"true", JSON(true), true, 1, false},
        {"false", JSON(false), false, 0, false},
        {"an empty array", JSON::array(), false, 0, false},
        {"an array", JSON::parse("[0]"), true, 0, false},
        {"an empty object", JSON::object(), false, 0, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(S::truthy(row.value), row.truthy) << row.name;
        EXPECT_EQ(S::num(row.value), row.num) << row.name;
        EXPECT_EQ(S::isInt(row.value), row.isInt) << row.name;
    }

    // Nothing and null share truth and number in the table above, yet they are not the same value,
    // whichever comes first.
    EXPECT_FALSE(S::same(S::nothing(), JSON(nullptr)));
    EXPECT_FALSE(S::same(JSON(nullptr), S::nothing()));
    EXPECT_TRUE(S::same(S::nothing(), S::nothing()));
    EXPECT_TRUE(S::same(JSON(3), JSON(3.0)));
    // Integers and reals match by value at any depth, but a text never matches the number it
    // spells.
    EXPECT_TRUE(S::same(JSON::parse("[1, {\"a\": 2}]"), JSON::parse("[1.0, {\"a\": 2.0}]")));
    EXPECT_FALSE(S::same(JSON("3"), JSON(3)));
}

TEST(StoriaDatiValues, NodesAndTheirHeights) {
    const JSON model = JSON::parse(R"({"nodes": [{"id": 1, "pos": [4, 2.5]}, {"id": 2}]})");
    ASSERT_EQ(S::nodes(model).size(), 2u);
    EXPECT_EQ(S::y(S::nodes(model)[0]), 2.5);
    EXPECT_EQ(S::y(S::nodes(model)[1]), 0);
    // A single entry that is not an object empties the whole result, rather than being skipped.
    EXPECT_TRUE(S::nodes(JSON::parse(R"({"nodes": [{"id": 1}, 3]})")).empty());
    EXPECT_TRUE(S::nodes(JSON::parse(R"({"nodes": {"id": 1}})")).empty());
    EXPECT_TRUE(S::nodes(JSON::array()).empty());
}

TEST(StoriaDatiValues, CounterKeepsTheOrderOfFirstSight) {
    S::Counter counter;
    for (const char* kind : {"innaffia", "secco", "taglio", "secco", "innaffia", "secco"}) counter.add(kind);
    // pop returns the count and drops the key, so the second call gives 0 and the object printed
    // below has no "secco" left.
    EXPECT_EQ(counter.pop("secco"), 3);
    EXPECT_EQ(counter.pop("secco"), 0);
    EXPECT_EQ(S::dump(counter.object(), std::nullopt, 0), "{\"innaffia\": 2, \"taglio\": 1}");
}

TEST(StoriaDatiValues, MeasuresKeepIntegersAndRoundReals) {
    struct Row {
        const char* name;
        const char* model;
        int64_t cycle;
        const char* expected;  // the measures in column order
    };
    // In the last row the height is 4 - 0 from the stub and the spread 3.5 - (-2) = 5.5. The width
    // 2 comes from the removed node, so widths are read from all nodes. Only one node counts as
    // leafy at cycle 6: leafUntil must be later than the cycle, and a stub never counts. Thirst
    // 0.125 is a tie and gives 0.12.
    const Row rows[] = {
        {"no nodes", R"({"base": [0, 3]})", 0, "[0, 0, -3.0, 0.0, 0.0, 0.0, 0.0, 0, 0.0]"},
        {"integer height over an integer base",
         R"({"base": [0, 3], "nodes": [{"pos": [1, 12], "width": 1.234, "leafUntil": 9}]})", 5,
         "[1, 1, 9, 0, 1.23, 0.0, 0.0, 0, 0.0]"},
        {"a tie of the height goes to the even digit", R"({"base": [0, 3], "nodes": [{"pos": [1, 12.25]}]})",
         0, "[1, 0, 9.2, 0, 0.0, 0.0, 0.0, 0, 0.0]"},
        {"removed, stub and leafless nodes",
         R"({"base": [0, 0], "care": {"water": 0.456, "nutrients": 1, "thirst": 0.125, "automatic": true},
             "nodes": [{"pos": [0, 1], "width": 2, "removed": true, "leafUntil": 99},
                       {"pos": [-2, 4], "stub": true, "leafUntil": 99},
                       {"pos": [3.5, 2], "leafUntil": 6},
                       {"pos": [1, 3], "leafUntil": 7}]})",
         6, "[3, 1, 4, 5.5, 2, 0.46, 1, 1, 0.12]"},
    };
    for (const Row& row : rows) {
        const JSON model = JSON::parse(row.model);
        const std::span<const JSON> all = S::nodes(model);
        // These pointers and the span above both refer into the model, which has to outlive them.
        std::vector<const JSON*> living;
        for (const JSON& node : all)
            if (!S::truthy(S::member(node, "removed"))) living.push_back(&node);
        Values values;
        for (const auto& [key, value] : S::misure(model, all, living, row.cycle).pairs())
            values.push_back(value);
        EXPECT_EQ(S::dump(values, std::nullopt, 0), row.expected) << row.name;
    }
}

}  // namespace
}  // namespace verdany
