/*
 * Checks how texts looked up by their Italian wording are translated, filled with arguments and
 * matched to the user's languages. Some tests read the project's own tables, so an edit to those
 * JSON files can fail them; others point the loader at temporary folders with a damaged table or
 * none. A key without a translation is shown as it stands, which is why a failed load still gives
 * readable Italian.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "platform/localization.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

// The build supplies the source folder, so the tables are found whatever directory the tests run
// in.
const std::filesystem::path kTables =
    std::filesystem::path(VERDANY_SOURCE_DIR) / "resources" / "localization";

TEST(LocalizationTest, SubstituteFillsIntegerAndTextSpecifiers) {
    struct Row {
        const char* name;
        const char* format;
        std::vector<LocalizedArg> args;
        const char* expected;
    };
    // A numbered specifier counts from 1: with ("Edera", 40), `%2$lld` takes 40 and `%1$@` takes
    // "Edera", which lets a translation change the order. A specifier with no argument to fill it
    // stays in the text, and inserted text is not searched for further specifiers.
    const Row rows[] = {
        {"plain", "nessun segnaposto", {}, "nessun segnaposto"},
        {"integer", "%lld piante", {int64_t{3}}, "3 piante"},
        {"negative", "giorno %lld", {int64_t{-12}}, "giorno -12"},
        {"text", "pianta %@", {std::string("Ficus")}, "pianta Ficus"},
        {"both in order", "%@: %lld cicli", {std::string("Edera"), int64_t{40}}, "Edera: 40 cicli"},
        {"numbered, swapped",
         "%2$lld cicli di %1$@",
         {std::string("Edera"), int64_t{40}},
         "40 cicli di Edera"},
        {"percent", "100%% verde, %lld%%", {int64_t{5}}, "100% verde, 5%"},
        {"missing argument stays", "%@ e %@", {std::string("a")}, "a e %@"},
        {"wrong kind still shown", "%lld", {std::string("tre")}, "tre"},
        {"printf specifiers are text", "%s %d %n %x", {int64_t{1}}, "%s %d %n %x"},
        {"trailing percent", "fine %", {}, "fine %"},
        {"text is not re-read", "%@", {std::string("%lld %@")}, "%lld %@"},
        {"numbered zero is text", "%0$@", {std::string("a")}, "%0$@"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Localization::substitute(row.format, row.args), row.expected) << row.name;
    }
}

TEST(LocalizationTest, ChoosesTheFirstPreferredLanguageItHasTextsFor) {
    struct Row {
        std::vector<std::string> preferred;
        const char* expected;
    };
    // The user's order decides, not the order of the tables: "de-DE" has no texts and is passed
    // over, then "it_IT.UTF-8" counts as "it" and wins over the later "en". Region, encoding and
    // letter case do not matter, and English is the answer when nothing matches.
    const Row rows[] = {
        {{"it"}, "it"},
        {{"it-IT", "en-US"}, "it"},
        {{"de-DE", "it_IT.UTF-8", "en"}, "it"},
        {{"en-GB", "it"}, "en"},
        {{"EN"}, "en"},
        {{"fr-FR"}, "en"},
        {{}, "en"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Localization::chooseLanguage(row.preferred), row.expected)
            << (row.preferred.empty() ? "(none)" : row.preferred.front());
    }
}

TEST(LocalizationTest, TheEnglishTableTranslatesAndUnknownKeysStayItalian) {
    std::string problem;
    Localization english = Localization::load(kTables, "en", &problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(english.text("Verdany è già aperta"), "Verdany is already open");
    EXPECT_EQ(english.text("una chiave che nessuno ha tradotto"), "una chiave che nessuno ha tradotto");
    Localization italian = Localization::load(kTables, "it", &problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(italian.language(), "it");
    EXPECT_EQ(italian.text("Verdany è già aperta"), "Verdany è già aperta");
}

// The Italian keys that name another platform's services are reworded for this one, in both languages.
TEST(LocalizationTest, NoShownTextNamesAnotherPlatformsServices) {
    for (const char* language : {"it", "en"}) {
        Localization table = Localization::load(kTables, language);
        for (const char* key :
             {"Mostra nel Finder", "Manda il video con Messaggi, Mail, AirDrop o un'altra app",
              "Da qui puoi aprirlo, mandarlo all'iPhone con AirDrop o caricarlo sui social."}) {
            // A key missing from a table comes back unchanged and still holds one of the names
            // below, so both tables need an entry for each of these keys.
            const std::string shown = table.text(key);
            for (const char* name : {"Finder", "AirDrop", "iPhone", "Messaggi"})
                EXPECT_EQ(shown.find(name), std::string::npos) << language << ": " << shown;
        }
    }
}

TEST(LocalizationTest, AFolderWithoutAnItalianTableShowsTheKeys) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "only-english";
    std::filesystem::create_directories(folder);
    std::string problem;
    Localization italian = Localization::load(folder, "it", &problem);
    // A missing Italian table is no problem to report, since the keys are already the Italian
    // texts; a missing English one is.
    EXPECT_EQ(problem, "");
    EXPECT_EQ(italian.text("Mostra nel Finder"), "Mostra nel Finder");
}

TEST(LocalizationTest, EveryEnglishTextKeepsThePlaceholdersOfItsKey) {
    std::ifstream in(kTables / "en.json");
    nlohmann::json table = nlohmann::json::parse(in);
    ASSERT_TRUE(table.is_object());
    // The second group holds the kind, `lld` or `@`, without the position, so a translation may
    // number its specifiers.
    const std::regex specifier(R"(%(\d+\$)?(lld|@))");
    auto kinds = [&](const std::string& text) {
        std::vector<std::string> found;
        for (std::sregex_iterator it(text.begin(), text.end(), specifier), end; it != end; ++it) {
            found.push_back((*it)[2]);
        }
        // Sorting leaves the order out of the comparison but keeps the count: "%@: %lld" and
        // "%2$lld %1$@" both give {"@", "lld"}, while a dropped or doubled specifier fails.
        std::sort(found.begin(), found.end());
        return found;
    };
    for (auto it = table.begin(); it != table.end(); ++it) {
        // Stops at a value that is not a string, as reading it as one would throw.
        ASSERT_TRUE(it.value().is_string()) << it.key();
        EXPECT_EQ(kinds(it.key()), kinds(it.value().get<std::string>())) << it.key();
    }
}

TEST(LocalizationTest, AMissingOrDamagedTableGivesTheItalianTextsAndSaysWhy) {
    test::TempDir dir;
    // The stream is a temporary and closes at the end of the statement, so the damaged table is on
    // disk before it is loaded.
    std::ofstream(dir / "en.json") << "{ not json";
    for (const auto& folder : {dir.path(), dir / "missing"}) {
        // Fresh for each folder, so the message from the damaged table cannot stand in for the one
        // the missing folder must give.
        std::string problem;
        Localization table = Localization::load(folder, "en", &problem);
        EXPECT_NE(problem, "") << folder;
        EXPECT_EQ(table.text("Esci da Verdany"), "Esci da Verdany");
    }
}

}  // namespace
}  // namespace verdany
