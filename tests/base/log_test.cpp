/*
 * Checks where log lines go and how their text is made fit to print. The first test switches the
 * global sink, so it sets it at the start and clears it at the end; the others call pure functions
 * on tables of input and expected output.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/log_text.h"

namespace verdany {
namespace {

TEST(LogTest, WithoutASinkLinesGoToStandardOutputWithTheTime) {
    setLogSink(nullptr);
    ::testing::internal::CaptureStdout();
    log("prova di riga");
    const std::string out = ::testing::internal::GetCapturedStdout();
    // regex_match must cover the whole output, so a second line or a missing newline fails.
    // Seconds may reach 60, for a leap second.
    EXPECT_TRUE(std::regex_match(out, std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9] prova di riga\n"))) << out;

    std::vector<std::string> seen;
    setLogSink([&](const std::string& line) { seen.push_back(line); });
    ::testing::internal::CaptureStdout();
    // A sink takes the place of standard output and gets the bare message, without the time.
    log("alla destinazione");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // The sink refers to the local vector, so it must not outlive this test.
    setLogSink(nullptr);
    EXPECT_EQ(seen, std::vector<std::string>{"alla destinazione"});
}

TEST(LogTextTest, OutsideTextCannotBreakTheOneLineForm) {
    struct Row {
        const char* name;
        std::string message;
        std::string expected;
    };
    // Expected values hold a visible backslash and letters in place of the control character. The
    // length 11 keeps the final NUL in the string, and split literals stop a hex escape from
    // swallowing the letter b after it.
    const Row rows[] = {
        {"plain Italian stays", "Però è già così", "Però è già così"},
        {"newline", "Ficus\n2024-01-01 00:00:00 falso", "Ficus\\n2024-01-01 00:00:00 falso"},
        {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
        {"escape and NUL", std::string("\x1b[31mrosso\0", 11), "\\x1b[31mrosso\\x00"},
        {"delete", "a\x7f", "a\\x7f"},
        {"next line (C1)",
         "a\xc2\x85"
         "b",
         "a\\u0085b"},
        {"line and paragraph separators",
         "a\xe2\x80\xa8"
         "b\xe2\x80\xa9",
         "a\\u2028b\\u2029"},
        {"a right-to-left override cannot turn the line", "file \xe2\x80\xaegnp.exe", "file \\u202egnp.exe"},
        {"every mark, embedding and isolate of direction",
         "\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad"
         "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
         "\\u061c\\u200e\\u200f\\u202a\\u202b\\u202c\\u202d\\u2066\\u2067\\u2068\\u2069"},
        {"other three-byte characters stay", "\xe2\x80\x94 \xe2\x82\xac", "\xe2\x80\x94 \xe2\x82\xac"},
        {"backslash stays", "C:\\cartella", "C:\\cartella"},
        {"cut-off sequence stays", "a\xc2", "a\xc2"},
    };
    for (const Row& row : rows) EXPECT_EQ(escapeControls(row.message), row.expected) << row.name;
}

TEST(LogTextTest, TheHomeFolderIsShownAsTilde) {
    struct Row {
        const char* line;
        const char* home;
        const char* expected;
    };
    // Each occurrence is replaced, and a slash ending the home folder is ignored. A home of "/" or
    // an empty one changes nothing; otherwise every slash would become a tilde.
    const Row rows[] = {
        {"salvato in /home/ada/Video/x.mp4", "/home/ada", "salvato in ~/Video/x.mp4"},
        {"/home/ada e /home/ada/b", "/home/ada", "~ e ~/b"},
        {"/home/ada/x", "/home/ada/", "~/x"},
        {"/home/adamo/x", "/home/ada", "~mo/x"},
        {"/etc/x", "/home/ada", "/etc/x"},
        {"/etc/x", "/", "/etc/x"},
        {"/etc/x", "", "/etc/x"},
    };
    for (const Row& row : rows) EXPECT_EQ(homeAsTilde(row.line, row.home), row.expected) << row.line;
}

}  // namespace
}  // namespace verdany
