/*
 * Checks the rules for naming a plant, as plain functions without widgets. trimmed cleans what was
 * typed, same compares two names, taken looks for another plant that holds the name, and rename
 * brings these rules together in one result: nothing to do, a change, or a refusal with its text.
 * Plants are told apart by number, so a plant never clashes with itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "palette/plant_names.h"

namespace verdany {
namespace {

using PlantNames::Named;

TEST(PlantNames, TrimmingKeepsFortyCharactersAsAPersonCountsThem) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const std::string forty(40, 'a');
    // "e" with a combining acute accent: two code points, one character.
    const std::string accented = "e\u0301";
    // A family emoji joined by zero-width joiners: seven code points, one character.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
    std::string fortyAccents;
    // Forty accented letters are 80 code points and 120 bytes; forty families are 280 code points
    // and 1000 bytes. A cut that counted bytes or code points would shorten both, or split a
    // character in two.
    for (int i = 0; i < 40; ++i) fortyAccents += accented;
    std::string fortyFamilies;
    for (int i = 0; i < 40; ++i) fortyFamilies += family;
    const Case cases[] = {
        {"spaces and line breaks around", "  \n Ficus \t\n", "Ficus"},
        {"inner spaces stay", " Il mio  ficus ", "Il mio  ficus"},
        {"fifty letters become forty", std::string(50, 'a'), forty},
        {"exactly forty stay", forty, forty},
        {"combining accents count once", fortyAccents + accented + accented, fortyAccents},
        {"joined emoji count once", fortyFamilies + family, fortyFamilies},
        {"only spaces", "   \n  ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlantNames::trimmed(c.text), c.expected);
    }
}

// The accented and Greek pairs lie outside ASCII, so folding only A to Z would fail them.
TEST(PlantNames, NamesCompareIgnoringLetterCaseInAnyScript) {
    EXPECT_TRUE(PlantNames::same("Ficus 2", "fICUS 2"));
    EXPECT_TRUE(PlantNames::same("Élodie", "éLODIE"));
    EXPECT_TRUE(PlantNames::same("ΡΟΔΟ", "ροδο"));
    EXPECT_FALSE(PlantNames::same("Ficus 2", "Ficus 3"));
}

TEST(PlantNames, ATakenNameSaysWhere) {
    const std::vector<Named> desktop{{1, "Ficus 1"}, {2, "Basilico"}};
    // "basilico" stands in both lists with different capitals, so the spelling in the answer tells
    // which list gave it.
    const std::vector<Named> aside{{7, "Rosa"}, {8, "basilico"}};
    // The answer spells the name as its holder does, not as it was typed.
    EXPECT_EQ(PlantNames::taken("BASILICO", 1, desktop, aside), "Basilico sulla Scrivania")
        << "the desktop is asked first";
    EXPECT_EQ(PlantNames::taken("rosa", 1, desktop, aside), "Rosa fra le tue piante");
    EXPECT_EQ(PlantNames::taken("Ficus 1", 1, desktop, aside), std::nullopt) << "a plant's own name is free";
    // The plant's own number is skipped among the plants set aside too, not just on the desktop.
    EXPECT_EQ(PlantNames::taken("Rosa", 7, desktop, aside), std::nullopt);
    EXPECT_EQ(PlantNames::taken("Menta", 1, desktop, aside), std::nullopt);
}

// An expected value with changes set and no customName means that the custom name is dropped and
// the plant goes back to its default one.
TEST(PlantNames, RenameRules) {
    // Number 1 is the plant being renamed. It is in the list itself, and its own entry must not
    // count as a clash.
    const std::vector<Named> desktop{{1, "Ficus 1"}, {2, "Felce 2"}, {3, "Olivo"}};
    const std::vector<Named> aside{{9, "Rosa"}};
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> customName;
        std::string defaultName;
        PlantNames::Rename expected;
    };
    // A refusal quotes the typed text, then the holder's spelling: «olivo», then Olivo. With
    // nothing typed the default name is what gets checked and quoted, so dropping "Gigi" is
    // refused while plant 2 shows "Felce 2".
    const Case cases[] = {
        {"a free name is taken, trimmed",
         "  Gigi ",
         std::nullopt,
         "Ficus 1",
         {.changes = true, .customName = "Gigi"}},
        {"fifty characters keep forty",
         std::string(50, 'z'),
         std::nullopt,
         "Ficus 1",
         {.changes = true, .customName = std::string(40, 'z')}},
        {"the same custom name changes nothing", "Gigi", "Gigi", "Ficus 1", {}},
        {"its own default name without a custom one changes nothing", "Ficus 1", std::nullopt, "Ficus 1", {}},
        {"empty without a custom name changes nothing", "   ", std::nullopt, "Ficus 1", {}},
        {"only spaces drop the custom name", "  ", "Gigi", "Ficus 1", {.changes = true}},
        {"the default name drops the custom name", "Ficus 1", "Gigi", "Ficus 1", {.changes = true}},
        {"another desktop plant's name, in other letters",
         "olivo",
         std::nullopt,
         "Ficus 1",
         {.refusal = "Il nome «olivo» è già usato: Olivo sulla Scrivania."}},
        {"a plant set aside's name",
         "ROSA",
         "Gigi",
         "Ficus 1",
         {.refusal = "Il nome «ROSA» è già usato: Rosa fra le tue piante."}},
        {"a default name another plant shows is refused",
         "",
         "Gigi",
         "Felce 2",
         {.refusal = "Il nome «Felce 2» è già usato: Felce 2 sulla Scrivania."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlantNames::Rename r = PlantNames::rename({.text = c.text,
                                                         .customName = c.customName,
                                                         .defaultName = c.defaultName,
                                                         .number = 1,
                                                         .desktop = desktop,
                                                         .aside = aside});
        // All three fields are compared each time, so a refusal must also leave changes false and
        // give no custom name.
        EXPECT_EQ(r.refusal, c.expected.refusal);
        EXPECT_EQ(r.changes, c.expected.changes);
        EXPECT_EQ(r.customName, c.expected.customName);
    }
}

}  // namespace
}  // namespace verdany
