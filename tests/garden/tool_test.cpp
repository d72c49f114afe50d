/*
 * Checks the Tool enum against one table that states each tool's raw value, key, name and traits,
 * then feeds the two lookups, toolFromRaw and toolOf, input that must match no tool.
 */
#include <gtest/gtest.h>

#include "garden/tool.h"

namespace verdany {
namespace {

struct ToolRow {
    const char* name;
    Tool tool;
    int raw;
    const char* key;
    const char* italian;
    bool stops;
    std::optional<CareKind> care;
    bool grabsPlants;
};

// Key order and raw order differ: scissors has raw value 0 but key "4". A new tool needs its own
// row, since the loop over this table checks nothing else.
const ToolRow kTools[] = {
    {"scissors", Tool::scissors, 0, "4", "Forbici", true, std::nullopt, false},
    {"move", Tool::move, 1, "1", "Sposta", false, std::nullopt, true},
    {"water", Tool::water, 2, "2", "Annaffiatoio", false, CareKind::water, false},
    {"fertilizer", Tool::fertilizer, 3, "3", "Concime", false, CareKind::fertilizer, false},
    {"saw", Tool::saw, 4, "5", "Accetta", true, std::nullopt, false},
    {"repot", Tool::repot, 5, "6", "Rinvasa", true, std::nullopt, true},
};

TEST(Tool, EachToolHasItsKeyNameAndTraits) {
    for (const ToolRow& row : kTools) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(static_cast<int>(row.tool), row.raw);
        EXPECT_EQ(toolFromRaw(row.raw), row.tool);
        EXPECT_EQ(toolKey(row.tool), row.key);
        EXPECT_EQ(toolName(row.tool), row.italian);
        EXPECT_EQ(stopsTime(row.tool), row.stops);
        EXPECT_EQ(toolCare(row.tool), row.care);
        EXPECT_EQ(grabs(row.tool), row.grabsPlants);
        EXPECT_EQ(toolOf(std::string(row.key)), row.tool);
    }
}

TEST(Tool, AllToolsRunInRawOrder) {
    for (size_t k = 0; k < allTools.size(); ++k) EXPECT_EQ(static_cast<size_t>(allTools[k]), k);
}

TEST(Tool, OnlyAnExactKeyChoosesATool) {
    const struct {
        const char* name;
        // "0" is the raw value of scissors but no tool's key, so it catches a lookup that mixes up
        // the two.
        std::optional<std::string> key;
    } cases[] = {{"no key", std::nullopt}, {"empty", ""},   {"zero", "0"},    {"seven", "7"},
                 {"two digits", "11"},     {"letter", "a"}, {"padded", " 1"}, {"raw value", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toolOf(c.key), std::nullopt);
    }
}

TEST(Tool, RawValuesOutsideTheSixAreNoTool) {
    // The raw values run from 0 to 5, so -1 and 6 are the nearest misses on either side.
    for (int raw : {-1, 6, 100}) EXPECT_EQ(toolFromRaw(raw), std::nullopt) << raw;
}

}  // namespace
}  // namespace verdany
