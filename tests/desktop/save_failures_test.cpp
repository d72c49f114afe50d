/*
 * Feeds a SaveFailures file names and error codes by hand and watches what it reports back. Files
 * enter through failed() and leave through written() or forget(); the two callbacks, the count and
 * the first failure are compared after each stretch of calls, so the order of the calls is part of
 * the test. A second test checks the Italian sentence that saveProblemText() gives for an error
 * code.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "desktop/save_failures.h"

namespace verdany {
namespace {

std::error_code full() {
    return std::make_error_code(std::errc::no_space_on_device);
}

// A time of trouble opens with the first failure and closes when the last failing file is written;
// only those two moments are announced, whatever comes between.
TEST(SaveFailuresTest, OnlyTheStartAndTheEndOfATimeOfTroubleAreAnnounced) {
    SaveFailures failures;
    std::vector<bool> announced;
    int writtenAgain = 0;
    // The callback asks failing() while it runs, so the state must already be updated by then:
    // true at the start, false at the end.
    failures.onChanged = [&] { announced.push_back(failures.failing()); };
    failures.onWrittenAgain = [&] { ++writtenAgain; };
    failures.written("abcdefghjk/storia");
    EXPECT_TRUE(announced.empty()) << "a write while nothing failed changes nothing";
    EXPECT_EQ(writtenAgain, 0);

    // Four failures of three files: the repeated storia counts once, so count() is 3, and first()
    // stays with the earliest.
    failures.failed("abcdefghjk/storia", full());
    failures.failed("abcdefghjk/storia", full());
    failures.failed("bcdefghjkm/pianta.json", std::make_error_code(std::errc::read_only_file_system));
    failures.failed("indice.json", full());
    EXPECT_EQ(announced, std::vector<bool>{true});
    EXPECT_EQ(failures.count(), 3);
    ASSERT_TRUE(failures.first());
    EXPECT_EQ(failures.first()->file, "abcdefghjk/storia");
    EXPECT_EQ(failures.first()->error, std::errc::no_space_on_device);

    failures.written("abcdefghjk/storia");
    failures.written("indice.json");
    EXPECT_EQ(announced, std::vector<bool>{true}) << "one file still fails";
    EXPECT_EQ(writtenAgain, 2) << "each file written again while others fail says there may be room";
    // A plant that left the desktop while its writes failed is written no more.
    failures.forget([](const std::string& file) { return file.starts_with("bcdefghjkm/"); });
    // pianta.json was the last file failing, so forgetting it closes the trouble just as a write
    // would.
    EXPECT_EQ(announced, (std::vector<bool>{true, false}));
    EXPECT_FALSE(failures.failing());
    EXPECT_FALSE(failures.first());

    failures.failed("indice.json", std::make_error_code(std::errc::permission_denied));
    EXPECT_EQ(announced, (std::vector<bool>{true, false, true})) << "a new time of trouble";
    EXPECT_EQ(failures.first()->file, "indice.json");
}

TEST(SaveFailuresTest, TheUserIsToldWhyByTheErrorOfTheWrite) {
    struct Row {
        const char* name;
        std::error_code error;
        std::string text;
    };
    // std::errc has no name for EDQUOT, so that row builds its code from the errno value. The last
    // row asks the library for its message, whose wording differs between systems.
    const Row rows[] = {
        {"a full disk", full(), "Il disco è pieno."},
        {"a full quota", std::error_code(EDQUOT, std::generic_category()), "Il disco è pieno."},
        {"a read-only file system", std::make_error_code(std::errc::read_only_file_system),
         "La cartella delle piante è di sola lettura."},
        {"a folder that may not be written", std::make_error_code(std::errc::permission_denied),
         "Verdany non ha il permesso di scrivere nella cartella delle piante."},
        {"anything else in the system's words", std::make_error_code(std::errc::io_error),
         "Scrittura non riuscita: " + std::make_error_code(std::errc::io_error).message() + "."},
    };
    for (const Row& row : rows) EXPECT_EQ(saveProblemText(row.error), row.text) << row.name;
}

}  // namespace
}  // namespace verdany
