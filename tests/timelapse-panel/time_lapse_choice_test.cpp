/*
 * Checks how TimeLapseChoice is written as JSON and read back, and which colours, scenes,
 * durations and music tracks it offers. The tests lean on decoded, which parses and decodes a
 * text, on roundTripped, which adds encoding before it, and on everyFieldSet, the full choice that
 * key order and older documents are compared with. Reading is lenient about missing, null and
 * unknown keys, old colour numbers and unknown sides; the other wrong values tested fail the whole
 * document. One test replaces the process-wide Localization and resets it at its end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/decoding_error.h"
#include "platform/localization.h"
#include "support/temp_dir.h"
#include "timelapse-panel/time_lapse_choice.h"

namespace verdany {
namespace {

using Choice = TimeLapseChoice;
using Json = nlohmann::json;

Choice decoded(const std::string& text) {
    // The text must be valid JSON: a syntax error throws nlohmann's own exception here, not the
    // DecodingError that decode is tested for.
    return Choice::decode(Json::parse(text));
}

// The stored text, as the settings hold it, read back.
Choice roundTripped(const Choice& choice) {
    const auto json = choice.encode();
    EXPECT_TRUE(json);
    // If encode gave nothing, the default choice comes back and no empty optional is dereferenced.
    // The round-trip test compares with choices that differ from the default, so it fails there as
    // well.
    return json ? decoded(json->dump()) : Choice{};
}

// A choice with every field away from its default.
Choice everyFieldSet() {
    // A new field needs a line here with a value away from its default, or its loss in encode or
    // decode goes unseen.
    Choice c;
    c.format = "16:9";
    c.seconds = 30;
    c.backdrop = Choice::Backdrop::picture;
    c.color = 1;
    c.desktopPicture = false;
    c.picturePath = "/home/anna/Immagini/sfondo.jpg";
    c.scene = "bosco";
    c.icons = Choice::Icons::fake;
    c.names = true;
    c.place = Choice::Place{0.25, -0.5, 1.5};
    c.side = Choice::Side::fixed;
    c.sideDegrees = 45.5;
    c.music = "Serra.m4a";
    c.clock = false;
    return c;
}

TEST(TimeLapseChoiceTest, MissingAndNullKeysReadAsTheDefaultChoice) {
    // The defaults are spelled out first, because the rows below compare with a default-built
    // choice and would follow a changed default without notice.
    const Choice fallback;
    EXPECT_EQ(fallback.format, "9:16");
    EXPECT_EQ(fallback.seconds, 15);
    EXPECT_EQ(fallback.backdrop, Choice::Backdrop::color);
    EXPECT_EQ(fallback.color, 0);
    EXPECT_TRUE(fallback.desktopPicture);
    EXPECT_FALSE(fallback.picturePath || fallback.scene || fallback.place || fallback.sideDegrees ||
                 fallback.music);
    EXPECT_EQ(fallback.icons, Choice::Icons::none);
    EXPECT_FALSE(fallback.names);
    EXPECT_EQ(fallback.side, Choice::Side::current);
    EXPECT_TRUE(fallback.clock);

    // Null counts as missing and unknown keys are skipped, so both leave the defaults in place.
    const std::pair<const char*, const char*> rows[] = {
        {"an empty object", "{}"},
        {"every key null",
         R"({"format":null,"seconds":null,"backdrop":null,"color":null,"desktopPicture":null,)"
         R"("picturePath":null,"scene":null,"icons":null,"names":null,"place":null,"side":null,)"
         R"("sideDegrees":null,"music":null,"clock":null})"},
        {"only keys of another version", R"({"speed":3,"tools":"all","fps":60})"},
    };
    for (const auto& [name, text] : rows) EXPECT_EQ(decoded(text), fallback) << name;

    Choice partial = fallback;
    partial.format = "1:1";
    partial.music = "Mattino.m4a";
    EXPECT_EQ(decoded(R"({"format":"1:1","music":"Mattino.m4a"})"), partial) << "the keys present are read";
}

TEST(TimeLapseChoiceTest, TheDefaultChoiceWritesItsNineKeysInFieldOrder) {
    // The five optional fields, picturePath, scene, place, sideDegrees and music, are left out
    // when unset and not written as null, which leaves nine of the fourteen keys.
    EXPECT_EQ(Choice{}.encode()->dump(),
              R"({"format":"9:16","seconds":15,"backdrop":"color","color":0,"desktopPicture":true,)"
              R"("icons":"none","names":false,"side":"current","clock":true})");
    std::vector<std::string> keys;
    // ordered_json keeps the order of insertion, where plain nlohmann::json would sort by name.
    // The value has a name because items() only refers to it, and a temporary could be gone while
    // the loop runs.
    const nlohmann::ordered_json full = *everyFieldSet().encode();
    for (const auto& item : full.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"format", "seconds", "backdrop", "color", "desktopPicture",
                                              "picturePath", "scene", "icons", "names", "place", "side",
                                              "sideDegrees", "music", "clock"}));
    EXPECT_EQ(full["place"].dump(), R"({"x":0.25,"y":-0.5,"zoom":1.5})");
}

TEST(TimeLapseChoiceTest, EveryFieldRoundTrips) {
    struct Row {
        const char* name;
        void (*change)(Choice&);
    };
    // The picture path checks the escaping of quotes and accents. 0.4 has no exact binary form, so
    // it must be printed with enough digits to give the same double back.
    const Row rows[] = {
        {"format", [](Choice& c) { c.format = "4:3"; }},
        {"seconds", [](Choice& c) { c.seconds = 9999; }},
        {"no backdrop", [](Choice& c) { c.backdrop = Choice::Backdrop::none; }},
        {"picture backdrop", [](Choice& c) { c.backdrop = Choice::Backdrop::picture; }},
        {"last colour", [](Choice& c) { c.color = 2; }},
        {"no desktop picture", [](Choice& c) { c.desktopPicture = false; }},
        {"picture path", [](Choice& c) { c.picturePath = "/tmp/città \"nuova\".png"; }},
        {"scene", [](Choice& c) { c.scene = "colline"; }},
        {"invented icons", [](Choice& c) { c.icons = Choice::Icons::fake; }},
        {"names", [](Choice& c) { c.names = true; }},
        {"place",
         [](Choice& c) {
             c.place = Choice::Place{-0.5, 0.5, 0.4};
         }},
        {"place with whole numbers",
         [](Choice& c) {
             // The middle at zoom 1 is still a place to encode and decode; turning it into none is
             // left to the choice rules.
             c.place = Choice::Place{0, 0, 1};
         }},
        {"history side", [](Choice& c) { c.side = Choice::Side::history; }},
        {"orbit side", [](Choice& c) { c.side = Choice::Side::orbit; }},
        {"fixed side", [](Choice& c) { c.side = Choice::Side::fixed; }},
        {"side degrees", [](Choice& c) { c.sideDegrees = -179.25; }},
        {"music", [](Choice& c) { c.music = "Mattino.m4a"; }},
        {"no clock", [](Choice& c) { c.clock = false; }},
        {"every field", [](Choice& c) { c = everyFieldSet(); }},
    };
    for (const Row& row : rows) {
        Choice choice;
        row.change(choice);
        // Guards the table itself: a change equal to the default would pass even if its field were
        // never written.
        ASSERT_NE(choice, Choice{}) << row.name;
        EXPECT_EQ(roundTripped(choice), choice) << row.name;
    }
}

// These texts list the keys by name while encode writes them in field order; both must read alike,
// so no key may depend on its position.
TEST(TimeLapseChoiceTest, DocumentsWrittenBeforeReadTheSame) {
    // Written by the application before the choice had its own room: every key, sorted by name.
    EXPECT_EQ(decoded(R"({"backdrop":"color","clock":true,"color":0,"desktopPicture":true,"format":"9:16",)"
                      R"("icons":"none","names":false,"seconds":15,"side":"current"})"),
              Choice{});
    EXPECT_EQ(decoded(R"({"backdrop":"picture","clock":false,"color":1,"desktopPicture":false,)"
                      R"("format":"16:9","icons":"fake","music":"Serra.m4a","names":true,)"
                      R"("picturePath":"/home/anna/Immagini/sfondo.jpg","place":{"x":0.25,"y":-0.5,)"
                      R"("zoom":1.5},"scene":"bosco","seconds":30,"side":"fixed","sideDegrees":45.5})"),
              everyFieldSet());
}

TEST(TimeLapseChoiceTest, AColourOfTheOlderTableIsCarriedOver) {
    // The present table has only the indexes 0 to 2, so each stored number must end on one of
    // them: 4 maps to 2, the other rows outside that range fall back to 0. A whole float such as
    // 2.0 counts as an integer.
    const std::pair<const char*, int64_t> rows[] = {
        {"0", 0}, {"1", 1}, {"2", 2}, {"2.0", 2}, {"3", 0},
        {"4", 2}, {"5", 0}, {"7", 0}, {"-1", 0},  {"9223372036854775807", 0},
    };
    for (const auto& [stored, expected] : rows)
        EXPECT_EQ(decoded(std::string(R"({"color":)") + stored + "}").color, expected) << stored;
}

TEST(TimeLapseChoiceTest, AnUnknownSideReadsAsTheCurrentOneAndKeepsTheRest) {
    // These are pieces of JSON, which is why "sideways" brings its own quotes. Wrong types fall
    // back just like an unknown word.
    for (const char* side : {R"("sideways")", "2", "true", R"({"fixed":{"_0":1}})", R"(["orbit"])"}) {
        // side stands between two fields with values away from their defaults, so the checks below
        // show that both are still read.
        const Choice c = decoded(std::string(R"({"format":"1:1","side":)") + side + R"(,"clock":false})");
        EXPECT_EQ(c.side, Choice::Side::current) << side;
        EXPECT_EQ(c.format, "1:1") << side;
        EXPECT_FALSE(c.clock) << side;
    }
}

TEST(TimeLapseChoiceTest, AWrongValueFailsTheWholeDocument) {
    // Unlike side, these fields do not fall back. 15.5 needs a check of its own, because
    // nlohmann's plain conversion to an integer would quietly make it 15.
    const std::pair<const char*, const char*> rows[] = {
        {"not an object", R"(["format","9:16"])"},
        {"unknown backdrop", R"({"backdrop":"neon"})"},
        {"backdrop in another case", R"({"backdrop":"Color"})"},
        {"backdrop as a number", R"({"backdrop":1})"},
        {"unknown icons", R"({"icons":"real"})"},
        {"place without zoom", R"({"place":{"x":0.1,"y":0.2}})"},
        {"place with a text", R"({"place":{"x":"0.1","y":0.2,"zoom":1}})"},
        {"place as a list", R"({"place":[0.1,0.2,1]})"},
        {"seconds as text", R"({"seconds":"15"})"},
        {"seconds with a fraction", R"({"seconds":15.5})"},
        {"colour as text", R"({"color":"2"})"},
        {"format as a number", R"({"format":916})"},
        {"desktop picture as a number", R"({"desktopPicture":1})"},
        {"names as text", R"({"names":"true"})"},
        {"scene as a number", R"({"scene":3})"},
        {"side degrees as text", R"({"sideDegrees":"90"})"},
        {"music as a list", R"({"music":["Serra.m4a"]})"},
        {"clock as text", R"({"clock":"yes"})"},
    };
    for (const auto& [name, text] : rows) EXPECT_THROW(decoded(text), DecodingError) << name;
}

TEST(TimeLapseChoiceTest, AChoiceThatJsonCannotHoldIsNotEncoded) {
    // JSON has no notation for NaN or infinity, and nlohmann's dump would write null, which reads
    // back as unset. encode returns nothing instead of losing the value.
    for (double odd : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        Choice angle;
        angle.sideDegrees = odd;
        EXPECT_FALSE(angle.encode());
        Choice place;
        // One such number inside the place is enough to refuse the whole choice.
        place.place = Choice::Place{0, 0, odd};
        EXPECT_FALSE(place.encode());
    }
}

TEST(TimeLapseChoiceTest, TheTablesOfferWhatTheOptionsColumnShows) {
    // Stops the test on a shorter table, since the lines below index up to 2, the highest colour
    // that decode yields in the test of older numbers.
    ASSERT_EQ(Choice::colors.size(), 3u);
    EXPECT_EQ(Choice::colors[0].name, "Carta");
    EXPECT_EQ(Choice::colors[0].r, 0.953);
    EXPECT_EQ(Choice::colors[0].g, 0.937);
    EXPECT_EQ(Choice::colors[0].b, 0.902);
    EXPECT_EQ(Choice::colors[1].name, "Salvia");
    EXPECT_EQ(Choice::colors[1].g, 0.839);
    EXPECT_EQ(Choice::colors[2].name, "Sera");
    EXPECT_EQ(Choice::colors[2].r, 0.149);
    EXPECT_EQ(Choice::colors[2].b, 0.227);
    std::vector<std::string> scenes;
    // Joining id and name checks both, and the order of the scenes, in one comparison.
    for (const auto& scene : Choice::scenes)
        scenes.push_back(std::string(scene.id) + "/" + std::string(scene.name));
    EXPECT_EQ(scenes,
              (std::vector<std::string>{"prato/Prato", "erba/Erba", "bosco/Bosco", "colline/Colline"}));
    // The default length of 15 seconds is one of the offered durations; a change to either should
    // keep them in step.
    EXPECT_EQ(std::vector<int64_t>(Choice::durations.begin(), Choice::durations.end()),
              (std::vector<int64_t>{5, 10, 15, 25}));
}

TEST(TimeLapseChoiceTest, MusicTracksAreTheM4aFilesInNameOrderWithShownNames) {
    test::TempDir folder;
    // A directory listing has no fixed order, so the names are created unsorted and the result
    // must be sorted. "A.M4A" shows that the extension's case does not matter, while "m4a" has no
    // extension and is skipped.
    for (const char* name : {"b_track.m4a", "A.M4A", "notes.txt", "a_song.m4a", "élan_vital.m4a", "m4a"})
        std::ofstream(folder / name) << "x";
    using Track = Choice::MusicTrack;
    // The shown name drops the extension, turns underscores into spaces and raises the first
    // letter. The é takes two bytes in UTF-8, so raising a single byte would not give É.
    EXPECT_EQ(Choice::musicTracks(folder.path()), (std::vector<Track>{{"A.M4A", "A"},
                                                                      {"a_song.m4a", "A song"},
                                                                      {"b_track.m4a", "B track"},
                                                                      {"élan_vital.m4a", "Élan vital"}}));
    EXPECT_TRUE(Choice::musicTracks(folder / "missing").empty());
    EXPECT_TRUE(Choice::musicTracks(folder / "notes.txt").empty()) << "a file is no folder";

    // The translation is looked up by the finished name "A song", not by the file name, and
    // replaces only the shown text.
    Localization::setCurrent(Localization(std::map<std::string, std::string>{{"A song", "A Song"}}));
    EXPECT_EQ(Choice::musicTracks(folder.path())[1], (Track{"a_song.m4a", "A Song"}));
    // The current Localization outlives this test; without the reset, later tests in the process
    // would still translate "A song".
    Localization::setCurrent(Localization());
}

TEST(TimeLapseChoiceTest, TheBuiltMusicFolderOffersTheGeneratedTracks) {
    // The comparison is exact, so a track added to the built folder has to be added here too, in
    // name order.
    EXPECT_EQ(Choice::musicTracks(VERDANY_MUSIC_DIR),
              (std::vector<Choice::MusicTrack>{{"Mattino.m4a", "Mattino"}, {"Serra.m4a", "Serra"}}));
}

}  // namespace
}  // namespace verdany
