/*
 * Pins the delta format between two JSON trees and the rules for making and applying it. A delta
 * either replaces a value ("="), edits an object ("o" with removals in "-"), or edits an array by
 * element id ("ids", "c", "+") or by index ("a", "n"). Rows written as JSON text go through
 * HistoryDelta::diff and then apply, which must rebuild the new tree; hand-written deltas then
 * cover what diff would not produce, including broken ones. Leaf equality, rounding and the
 * nesting limit are tested separately.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "store/history_delta.h"

namespace verdany {
namespace {

using nlohmann::json;

// Expected trees are written as text and compared as trees, so the order of keys in a row does not
// matter.
json parse(const char* text) {
    return json::parse(text);
}

// In index form "n" is the new length and "a" holds changes by position: [1,2,3] to [1,5] gives
// {"a":{"1":{"=":5}},"n":2}, where index 0 is unchanged and index 2 falls away by the length
// alone.
TEST(HistoryDeltaTest, DiffGivesTheSmallestDeltaAndApplyRebuildsTheNewTree) {
    struct Row {
        const char* name;
        const char* old;
        const char* now;
        const char* delta;  // "null": no change
    };
    // Each pair in "ids" is a run of a first id and a count. Moving 2 and 3 behind 9 gives
    // [[4,3],[9,1],[2,2]], that is 4, 5, 6, then 9, then 2, 3. Ids absent from the old array take
    // their element from "+", changed ones are edited through "c", and an id in no run is deleted.
    // The id form needs an integer id, unique in its array, on each element; otherwise the index
    // form is used.
    const Row rows[] = {
        {"equal trees", R"({"a":[1,{"b":"x"}],"c":null})", R"({"a":[1,{"b":"x"}],"c":null})", "null"},
        {"removed key", R"({"a":1,"b":2})", R"({"a":1})", R"({"o":{},"-":["b"]})"},
        {"removed keys ascending", R"({"z":1,"b":1,"a":1,"k":0})", R"({"k":0})",
         R"({"o":{},"-":["a","b","z"]})"},
        {"added key", R"({"a":1})", R"({"a":1,"b":[2]})", R"({"o":{"b":{"=":[2]}}})"},
        {"object becomes array", R"({"k":{"x":1}})", R"({"k":[1]})", R"({"o":{"k":{"=":[1]}}})"},
        {"integer equals float", R"({"v":1})", R"({"v":1.0})", "null"},
        {"boolean is no number", R"({"v":true})", R"({"v":1})", R"({"o":{"v":{"=":1}}})"},
        {"number changes", R"({"v":1.5})", R"({"v":2.5})", R"({"o":{"v":{"=":2.5}}})"},
        {"string changes", R"({"s":"a"})", R"({"s":"b"})", R"({"o":{"s":{"=":"b"}}})"},
        {"top-level leaf", "3", "\"3\"", R"({"=":"3"})"},
        {"element appended by id", R"([{"id":1},{"id":2},{"id":3}])",
         R"([{"id":1},{"id":2},{"id":3},{"id":4,"w":0.5}])", R"({"ids":[[1,4]],"+":[{"id":4,"w":0.5}]})"},
        {"element deleted by id", R"([{"id":1},{"id":2},{"id":3}])", R"([{"id":1},{"id":3}])",
         R"({"ids":[[1,1],[3,1]]})"},
        {"all elements deleted", R"([{"id":1},{"id":2}])", "[]", R"({"ids":[]})"},
        {"elements into an empty array", "[]", R"([{"id":8}])", R"({"ids":[[8,1]],"+":[{"id":8}]})"},
        {"element changed by id", R"([{"id":1,"v":1},{"id":2,"v":1}])", R"([{"id":1,"v":1},{"id":2,"v":5}])",
         R"({"ids":[[1,2]],"c":{"2":{"o":{"v":{"=":5}}}}})"},
        {"reordering is runs alone", R"([{"id":2},{"id":3},{"id":4},{"id":5},{"id":6},{"id":9}])",
         R"([{"id":4},{"id":5},{"id":6},{"id":9},{"id":2},{"id":3}])", R"({"ids":[[4,3],[9,1],[2,2]]})"},
        {"element without id falls back to index", R"([{"id":1},{"x":1}])", R"([{"id":1},{"x":2}])",
         R"({"a":{"1":{"o":{"x":{"=":2}}}},"n":2})"},
        {"shared id falls back to index", R"([{"id":1,"v":0},{"id":1,"v":0}])",
         R"([{"id":1,"v":0},{"id":1,"v":3}])", R"({"a":{"1":{"o":{"v":{"=":3}}}},"n":2})"},
        {"float id is no id", R"([{"id":3.0}])", R"([{"id":3.0},{"id":4.0}])",
         R"({"a":{"1":{"=":{"id":4.0}}},"n":2})"},
        {"boolean id is no id", R"([{"id":true}])", R"([{"id":false}])",
         R"({"a":{"0":{"o":{"id":{"=":false}}}},"n":1})"},
        {"two empty arrays", R"({"l":[]})", R"({"l":[]})", "null"},
        {"index form shrinking", "[1,2,3]", "[1,5]", R"({"a":{"1":{"=":5}},"n":2})"},
        {"index form growing", "[1]", "[1,2]", R"({"a":{"1":{"=":2}},"n":2})"},
        {"unsigned above 2^63 exactly", R"({"s":18446744073709551615})", R"({"s":18446744073709551614})",
         R"({"o":{"s":{"=":18446744073709551614}}})"},
        {"unsigned against its nearest double", R"({"s":18446744073709551615})",
         R"({"s":1.8446744073709552e19})", R"({"o":{"s":{"=":1.8446744073709552e19}}})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const json old = parse(row.old), now = parse(row.now), expected = parse(row.delta);
        const auto delta = HistoryDelta::diff(old, now);
        // Equal trees give no delta at all, not an empty one. The dump of the missing delta is
        // evaluated only if the expectation fails, when there is one to print.
        if (expected.is_null()) {
            EXPECT_FALSE(delta) << delta->dump();
            continue;
        }
        ASSERT_TRUE(delta);
        EXPECT_EQ(*delta, expected) << delta->dump();
        const json rebuilt = HistoryDelta::apply(old, *delta);
        // The library's equality compares an unsigned integer with a float as doubles, so it takes
        // 18446744073709551615 and 1.8446744073709552e19 as equal. That is why the number kind is
        // checked separately below.
        EXPECT_EQ(rebuilt, now) << rebuilt.dump();
        // The exact kind of an unsigned value survives, not just a value close to it.
        if (now.is_object() && now.contains("s")) {
            EXPECT_EQ(rebuilt["s"].is_number_unsigned(), now["s"].is_number_unsigned());
        }
    }
}

TEST(HistoryDeltaTest, SameComparesLeavesByExactValue) {
    const json max = std::numeric_limits<uint64_t>::max();
    EXPECT_TRUE(HistoryDelta::same(json(1), json(1.0)));
    EXPECT_TRUE(HistoryDelta::same(json(-3), json(-3.0)));
    EXPECT_TRUE(HistoryDelta::same(json(uint64_t{5}), json(int64_t{5})));
    EXPECT_TRUE(HistoryDelta::same(json(nullptr), json(nullptr)));
    EXPECT_TRUE(HistoryDelta::same(json(false), json(false)));
    EXPECT_FALSE(HistoryDelta::same(json(true), json(1)));
    EXPECT_FALSE(HistoryDelta::same(json(0), json(false)));
    // 2^64 is the double nearest to 2^64 - 1, so a comparison made after converting to double
    // would wrongly find them the same.
    EXPECT_FALSE(HistoryDelta::same(max, json(0x1.0p64)));
    // Converted to unsigned, -1 would become exactly this maximum, so signs have to be compared
    // before values.
    EXPECT_FALSE(HistoryDelta::same(json(int64_t{-1}), max));
    // NaN differs even from itself, as in ordinary floating-point comparison.
    EXPECT_FALSE(HistoryDelta::same(json(std::nan("")), json(std::nan(""))));
    EXPECT_FALSE(HistoryDelta::same(json("1"), json(1)));
    EXPECT_FALSE(HistoryDelta::same(json(nullptr), json(0)));
}

TEST(HistoryDeltaTest, EmptyObjectDeltaKeepsTheBase) {
    const json base = parse(R"({"a":[1,2],"b":{"c":true}})");
    EXPECT_EQ(HistoryDelta::apply(base, parse(R"({"o":{}})")), base);
    // Without a base, an object delta starts from an empty object and an index delta from an empty
    // array. A base of JSON null is something else: it is a value of the wrong type, refused with
    // "oggetto atteso" in the table of faults.
    EXPECT_EQ(HistoryDelta::apply(std::nullopt, parse(R"({"o":{}})")), json::object());
    EXPECT_EQ(HistoryDelta::apply(std::nullopt, parse(R"({"a":{"0":{"=":7}},"n":1})")), parse("[7]"));
}

TEST(HistoryDeltaTest, ApplyByIdTakesBaseElementsByTheirLastIdAndDropsThoseWithout) {
    const json base = parse(R"([{"id":1,"v":"first"},{"x":0},{"id":1,"v":"second"},{"id":2}])");
    // The run names ids 1 and 2. Id 1 occurs twice in the base and the later element wins, giving
    // "second"; the element without an id cannot be named by a run, so it disappears.
    EXPECT_EQ(HistoryDelta::apply(base, parse(R"({"ids":[[1,2]]})")),
              parse(R"([{"id":1,"v":"second"},{"id":2}])"));
    // A run may name an element twice; each use starts from the base element.
    EXPECT_EQ(HistoryDelta::apply(base, parse(R"({"ids":[[2,1],[2,1]],"c":{"2":{"o":{"k":{"=":1}}}}})")),
              parse(R"([{"id":2,"k":1},{"id":2,"k":1}])"));
    // Keys listed for removal that are absent, and a removal list of another type, are ignored.
    EXPECT_EQ(HistoryDelta::apply(parse(R"({"a":1})"), parse(R"({"o":{},"-":["zz"]})")), parse(R"({"a":1})"));
    EXPECT_EQ(HistoryDelta::apply(parse(R"({"a":1})"), parse(R"({"o":{},"-":"a"})")), parse(R"({"a":1})"));
}

// The id rows bound the runs by the elements at hand: with one base element, [[1,2]] asks for two
// and is an invalid run, but once "+" brings a second element the total fits and the fault becomes
// the missing id 2. The run starting at 9223372036854775807 is refused because its end, one past
// the start, does not fit in a signed 64-bit integer.
TEST(HistoryDeltaTest, ApplyReportsEveryFaultWithItsText) {
    struct Row {
        const char* base;  // "nothing" for no base
        const char* delta;
        const char* text;
    };
    // For the index form, a base of one element and one change can reach length 2 at most, so 3 is
    // refused outright. Length 2 passes that bound, but a change at index 0 adds nothing, and the
    // array ends up one element short. Indices must be plain digits: " 1" is refused although
    // common number parsers skip the blank.
    const Row rows[] = {
        {"{}", "[]", "cambiamento non valido"},
        {"{}", "5", "cambiamento non valido"},
        {"{}", "{}", "cambiamento sconosciuto"},
        {"{}", R"({"o":5})", "cambiamento sconosciuto"},
        {"[]", R"({"a":{},"n":1.5})", "cambiamento sconosciuto"},
        {"[]", R"({"a":[],"n":0})", "cambiamento sconosciuto"},
        {"[]", R"({"ids":[[1,"x"]]})", "cambiamento sconosciuto"},
        {"[]", R"({"ids":{}})", "cambiamento sconosciuto"},
        {"[1]", R"({"o":{}})", "oggetto atteso"},
        {"null", R"({"o":{}})", "oggetto atteso"},
        {"{}", R"({"a":{},"n":0})", "array atteso"},
        {"5", R"({"ids":[]})", "array atteso"},
        {"[]", R"({"a":{},"n":-1})", "lunghezza -1 non valida"},
        {"[1]", R"({"a":{"0":{"=":1}},"n":3})", "lunghezza 3 non valida"},
        {"[0]", R"({"a":{"x":{"=":1}},"n":1})", "indice x fuori dall'array"},
        {"[0]", R"({"a":{"1":{"=":1}},"n":1})", "indice 1 fuori dall'array"},
        {"[0,1]", R"({"a":{"-1":{"=":1}},"n":2})", "indice -1 fuori dall'array"},
        {"[0,1]", R"({"a":{" 1":{"=":1}},"n":2})", "indice  1 fuori dall'array"},
        {"[1]", R"({"a":{"0":{"=":5}},"n":2})", "array di 1 elementi invece di 2"},
        {"[]", R"({"ids":[[5]]})", "tratto di id non valido"},
        {"[{\"id\":1}]", R"({"ids":[[1,-1]]})", "tratto di id non valido"},
        {"[{\"id\":1}]", R"({"ids":[[1,2]]})", "tratto di id non valido"},
        {"[{\"id\":1},{\"id\":2}]", R"({"ids":[[1,1],[2,1],[1,1]]})", "tratto di id non valido"},
        {"[{\"id\":9223372036854775807}]", R"({"ids":[[9223372036854775807,1]]})", "tratto di id non valido"},
        {"[{\"id\":1}]", R"({"ids":[[1,2]],"+":[{"id":3}]})", "elemento 2 mancante"},
        {"[]", R"({"ids":[[4,1]],"+":["id"]})", "elemento 4 mancante"},
        {"[{\"id\":1}]", R"({"ids":[[1,1]],"+":[{"id":2}]})", "elementi nuovi in più"},
        {"{\"k\":[]}", R"({"o":{"k":{"o":{}}}})", "oggetto atteso"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.base) + " <- " + row.delta);
        const std::optional<json> base =
            std::string(row.base) == "nothing" ? std::nullopt : std::optional<json>(parse(row.base));
        try {
            HistoryDelta::apply(base, parse(row.delta));
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const HistoryDelta::Corrupt& error) {
            EXPECT_EQ(error.description(), row.text);
        }
    }
}

TEST(HistoryDeltaTest, RoundingKeepsThreeDecimalsOrFourSignificantDigits) {
    struct Row {
        double value;
        const char* text;  // as the JSON writer prints the result
    };
    // From 1 upwards three decimals are kept, below 1 four significant digits: 123.45678 gives
    // 123.457, 0.012345678 gives 0.01235. 0.99996 rounds up across that border to 1.0. Multiplied
    // by 1000, 8.9e12 stays below 2^53, about 9.007e15, and 9.5e12 goes above it, where doubles no
    // longer hold every integer.
    const Row rows[] = {
        {123.45678, "123.457"},
        {0.012345678, "0.01235"},
        {-2.5, "-2.5"},
        {0.99996, "1.0"},
        {-0.000123456, "-0.0001235"},
        {1.0 / 3.0, "0.3333"},
        {10.0 / 3.0, "3.333"},
        {2.0, "2.0"},
        {1.23456789e-30, "1.235e-30"},
        {9.5e12, "9500000000000.0"},
        {8.9e12 + 0.12345, "8900000000000.123"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        // Comparing the printed text shows stray digits that a comparison with a tolerance would
        // hide, and that a whole float still prints with ".0" and so reads back as a float.
        EXPECT_EQ(HistoryDelta::rounded(json(row.value)).dump(), row.text);
    }
    // The numbers that are no floats, and the floats rounding leaves alone.
    const json untouched = parse(R"([0,-7,18446744073709551615,true,"1.23456",null])");
    EXPECT_EQ(HistoryDelta::rounded(untouched), untouched);
    // The equality above would also accept a nearby double here, so the kind is checked by itself.
    EXPECT_TRUE(HistoryDelta::rounded(untouched)[2].is_number_unsigned());
    for (double special :
         {0.0, -0.0, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        const json r = HistoryDelta::rounded(json(special));
        ASSERT_TRUE(r.is_number_float());
        EXPECT_EQ(r.get<double>(), special);
        // 0.0 and -0.0 compare equal; only the sign bit tells whether the sign survived.
        EXPECT_EQ(std::signbit(r.get<double>()), std::signbit(special));
    }
    EXPECT_TRUE(std::isnan(HistoryDelta::rounded(json(std::nan(""))).get<double>()));
    // Inside objects and arrays, and idempotent, so that a tree read back rounds to itself.
    const json tree = parse(R"({"a":[1.23456,{"b":0.000987654}],"c":4.4444444})");
    const json once = HistoryDelta::rounded(tree);
    EXPECT_EQ(once, parse(R"({"a":[1.235,{"b":0.0009877}],"c":4.444})"));
    // Goes through text on purpose, because a rounded value has to survive printing and parsing
    // before it is rounded again.
    EXPECT_EQ(HistoryDelta::rounded(json::parse(once.dump())), once);
}

TEST(HistoryDeltaTest, DeepTreesStayWithinTheNestingLimit) {
    auto nested = [](int depth, const json& leaf) {
        json tree = leaf;
        // A pair that begins with a string is read by the library as key and value, so each turn
        // wraps the tree in one more object: nested(2, 5) is {"k":{"k":5}}.
        for (int i = 0; i < depth; ++i) tree = json{{"k", std::move(tree)}};
        return tree;
    };
    // Past the limit diff replaces whole subtrees, and what it makes still applies.
    const json old = nested(400, 1.0), now = nested(400, 2.0);
    const auto delta = HistoryDelta::diff(old, now);
    ASSERT_TRUE(delta);
    EXPECT_EQ(HistoryDelta::apply(old, *delta), now);

    // Each turn adds one level of object delta around the innermost replacement, ending one level
    // past maxDepth. Applied to no base, each level starts from an empty object, so no type
    // mismatch can be reported before the depth is.
    json deepDelta = json{{"=", 1}};
    for (int i = 0; i < HistoryDelta::maxDepth + 1; ++i)
        deepDelta = json{{"o", json{{"k", std::move(deepDelta)}}}};
    try {
        HistoryDelta::apply(std::nullopt, deepDelta);
        ADD_FAILURE() << "no error";
    } catch (const HistoryDelta::Corrupt& error) {
        EXPECT_EQ(error.description(), "cambiamento troppo annidato");
    }
    // Below the limit the leaf would become 1.235; this deep it is left as it was, and the call
    // does not throw.
    const json rounded = HistoryDelta::rounded(nested(400, 1.23456));
    EXPECT_EQ(rounded, nested(400, 1.23456));
}

}  // namespace
}  // namespace verdany
