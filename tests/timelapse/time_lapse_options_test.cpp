/*
 * Pins down the film options' defaults, the frame counts worked out from them, the table of
 * formats, the JSON form of Side and the texts of the film's errors. The options are a plain
 * aggregate, so a case names only the fields it changes and the others keep the defaults checked
 * first. Side goes through encode and decode in both directions, and malformed JSON must end in a
 * DecodingError instead of falling back to some default side.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "core/decoding_error.h"
#include "timelapse/time_lapse_error.h"
#include "timelapse/time_lapse_options.h"

namespace verdany::test {
namespace {

using Format = TimeLapseOptions::Format;
using Side = TimeLapseOptions::Side;

TEST(TimeLapseOptions, DefaultsGiveTheDefaultPacing) {
    const TimeLapseOptions o;
    EXPECT_EQ(o.format, Format::vertical);
    EXPECT_EQ(o.fps, 30);
    // At 30 frames a second, 12 frames a cycle mean 2.5 cycles a second, and the counts of 6, 12
    // and 36 frames last 0.2, 0.4 and 1.2 seconds.
    EXPECT_EQ(o.framesPerCycle(), 12);
    EXPECT_EQ(o.framesPerCut(), 6);
    EXPECT_EQ(o.holdStart(), 12);
    EXPECT_EQ(o.holdEnd(), 36);
    // With neither a colour nor a picture set, the film keeps its transparency.
    EXPECT_TRUE(o.transparent());
    EXPECT_TRUE(o.still && o.tools && o.careTools && o.signature);
    EXPECT_EQ(o.side, Side::current());
    EXPECT_EQ(o.dayUnit, "giorni");
    EXPECT_EQ(o.dayWord, "Giorno");
}

TEST(TimeLapseOptions, DerivedCountsAtTheirBounds) {
    struct Case {
        const char* name;
        TimeLapseOptions options;
        int64_t perCycle, perCut, holdStart, holdEnd;
    };
    // Frames per cycle are fps divided by cyclesPerSecond, so the lower bound of 0.01 gives 30 /
    // 0.01 = 3000 and keeps zero out of the division. The cut and the opening hold never fall
    // below one frame, while the end hold may be 0. Each row but the last moves a single count
    // away from 12, 6, 12, 36.
    const Case cases[] = {
        {"no days per second counts as 0.01", {.cyclesPerSecond = 0}, 3000, 6, 12, 36},
        {"negative days per second too", {.cyclesPerSecond = -3}, 3000, 6, 12, 36},
        {"four days a second rounds 7.5 up", {.cyclesPerSecond = 4}, 8, 6, 12, 36},
        {"no cut time still gives a frame", {.cutSeconds = 0}, 12, 1, 12, 36},
        {"no opening still still gives a frame", {.holdStartSeconds = 0}, 12, 6, 1, 36},
        {"the end hold may be empty", {.holdEndSeconds = 0}, 12, 6, 12, 0},
        {"sixty frames a second", {.fps = 60}, 24, 12, 24, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.options.framesPerCycle(), c.perCycle);
        EXPECT_EQ(c.options.framesPerCut(), c.perCut);
        EXPECT_EQ(c.options.holdStart(), c.holdStart);
        EXPECT_EQ(c.options.holdEnd(), c.holdEnd);
    }
}

TEST(TimeLapseOptions, FormatsTheirRawValuesAndSizes) {
    // The loop below indexes three entries, so a wrong size has to stop the test here. The order
    // of allFormats is checked too, since it must match the expected list.
    ASSERT_EQ(TimeLapseOptions::allFormats.size(), 3u);
    const std::pair<const char*, TimeLapseOptions::PixelSize> expected[] = {
        {"9:16", {1080, 1920}}, {"16:9", {1920, 1080}}, {"1:1", {1080, 1080}}};
    for (size_t i = 0; i < 3; ++i) {
        const Format f = TimeLapseOptions::allFormats[i];
        EXPECT_STREQ(TimeLapseOptions::rawValue(f), expected[i].first);
        EXPECT_EQ(TimeLapseOptions::size(f), expected[i].second);
        EXPECT_EQ(TimeLapseOptions::formatFromString(expected[i].first), f);
    }
    // Near misses, such as a trailing blank or one more part, show that the whole text must match.
    for (const char* other : {"", "9:16 ", "16/9", "1:1:1", "4:3"})
        EXPECT_FALSE(TimeLapseOptions::formatFromString(other)) << other;
}

TEST(TimeLapseOptions, BackdropMakesTheFilmOpaque) {
    // Either a colour or a picture is enough alone. The picture's pixels are not filled in, so the
    // answer may rest only on its being there.
    EXPECT_FALSE((TimeLapseOptions{.background = QColor(10, 20, 30)}).transparent());
    EXPECT_FALSE(
        (TimeLapseOptions{.picture = QImage(4, 4, QImage::Format_RGBA8888_Premultiplied)}).transparent());
}

TEST(TimeLapseSide, CodedFormKeepsItsShape) {
    // The dumped text is compared exactly: one key naming the case, and under it an object that is
    // empty unless the case carries an angle.
    EXPECT_EQ(Side::current().encode().dump(), R"({"current":{}})");
    EXPECT_EQ(Side::history().encode().dump(), R"({"history":{}})");
    EXPECT_EQ(Side::orbit().encode().dump(), R"({"orbit":{}})");
    EXPECT_EQ(Side::fixed(1.5).encode().dump(), R"({"fixed":{"_0":1.5}})");
    for (const Side side : {Side::current(), Side::history(), Side::orbit(), Side::fixed(-0.25)})
        EXPECT_EQ(Side::decode(side.encode()), side);
    // Decoding a text written by hand catches a mistake that encode and decode would share and
    // that the round trip above would hide.
    EXPECT_EQ(Side::decode(nlohmann::json::parse(R"({"fixed":{"_0":1.5}})")), Side::fixed(1.5));
}

TEST(TimeLapseSide, EqualityComparesAnglesOnlyWhenFixed) {
    EXPECT_EQ(Side::fixed(0.5), Side::fixed(0.5));
    EXPECT_NE(Side::fixed(0.5), Side::fixed(0.6));
    EXPECT_NE(Side::fixed(0), Side::current());
    // An angle left over in a side that is not fixed must not make it differ.
    EXPECT_EQ((Side{Side::Kind::orbit, 3}), Side::orbit());
}

TEST(TimeLapseSide, AnythingButOneKnownKeyIsATypeMismatch) {
    const char* refused[] = {
        R"({})",                          // no key
        R"({"current":{}, "orbit":{}})",  // two keys
        R"({"sideways":{}})",             // a key of no case
        R"([{"current":{}}])",            // not an object
        R"("current")",                   // a bare text
        R"({"current":1})",               // the case's value not an object
        R"({"fixed":{"_0":"1.5"}})",      // an angle that is no number
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        try {
            // The texts are valid JSON, so parsing succeeds and the error has to come from decode.
            Side::decode(nlohmann::json::parse(text));
            // Reached only if decode returned; the failure is recorded and the loop goes on to the
            // other texts.
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
        }
    }
    // A missing angle is kept out of the list because only the error's type is required here, not
    // its kind.
    EXPECT_THROW(Side::decode(nlohmann::json::parse(R"({"fixed":{}})")), DecodingError);
}

TEST(TimeLapseError, TextsAreTheUsersTexts) {
    // what() joins a fixed prefix and the detail, while detail() gives back the argument alone.
    EXPECT_STREQ(TimeLapseError::write("/tmp/a.mp4: disco pieno").what(),
                 "Non riesco a scrivere: /tmp/a.mp4: disco pieno");
    EXPECT_EQ(TimeLapseError::write("x").detail(), "x");
    EXPECT_EQ(TimeLapseError::noHistory().description(), "La pianta non ha ancora una storia.");
    EXPECT_EQ(TimeLapseError::noStates().description(), "Nessuno stato nel tratto scelto.");
    EXPECT_EQ(TimeLapseError::noRenderer().description(), "OpenGL non disponibile.");
    EXPECT_EQ(TimeLapseError::cancelled().description(), "Annullato.");
    // The kind lets a caller tell a cancelled film from a failed one without comparing texts.
    EXPECT_EQ(TimeLapseError::cancelled().kind(), TimeLapseError::Kind::cancelled);
}

}  // namespace
}  // namespace verdany::test
