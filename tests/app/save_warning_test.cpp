// The save's summary and the bubble that tells the user the plants cannot be saved.

#include <gtest/gtest.h>

#include "app/plant_saver.h"
#include "app/save_warning.h"

namespace verdany {
namespace {

TEST(SaveSummaryTest, TheSummaryCountsWhatWasNotWritten) {
    const std::error_code full = std::make_error_code(std::errc::no_space_on_device);
    struct Row {
        const char* name;
        int64_t recorded;
        SaveShortfall shortfall;
        std::string line;
    };
    // The saved count is `recorded` less the failed records, while the unsaved count is `plants`:
    // in the second row 3 - 2 gives 1 saved beside 3 not saved, so the two need not add up to 3. A
    // failed index takes nothing from the saved count.
    const Row rows[] = {
        {"all written", 3, {}, "3 piante salvate in 0.25 s (2 cambiate, 1.5 MB)"},
        {"records and states failed",
         3,
         {.records = 2, .plants = 3, .error = full},
         "1 piante salvate in 0.25 s (2 cambiate, 1.5 MB); 3 non salvate (" + full.message() + ")"},
        {"only the index failed",
         3,
         {.index = true, .error = full},
         "3 piante salvate in 0.25 s (2 cambiate, 1.5 MB); indice non scritto (" + full.message() + ")"},
        {"both",
         1,
         {.records = 1, .plants = 1, .index = true, .error = full},
         "0 piante salvate in 0.25 s (2 cambiate, 1.5 MB); 1 non salvate, indice non scritto (" +
             full.message() + ")"},
    };
    // 1572864 bytes are 1.5 times 1048576, hence the 1.5 MB in each line.
    for (const Row& row : rows)
        EXPECT_EQ(saveSummary(row.recorded, 0.25, 2, 1572864, row.shortfall), row.line) << row.name;
}

TEST(SaveWarningTest, TheBubbleSaysThatThePlantsCannotBeSavedAndWhy) {
    const SaveWarning::Text shown = SaveWarning::text(std::make_error_code(std::errc::no_space_on_device));
    EXPECT_EQ(shown.title, "Le piante non si possono salvare");
    // Position 0 asks only that the text begins this way; what follows the opening is left open.
    EXPECT_EQ(shown.text.find("Il disco è pieno. Verdany riprova da sola"), 0u) << shown.text;
}

}  // namespace
}  // namespace verdany
