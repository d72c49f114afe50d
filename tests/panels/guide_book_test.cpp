// The guide book: its chapters and sections with their ids and titles, the ids the interface names,
// and the English table that holds every text of it.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "panels/guide_book.h"
#include "panels/icon_help.h"
#include "platform/localization.h"

namespace verdany {
namespace {

// Holds the guide book against a handwritten table of chapters, section ids and titles, in order.
// A default Localization yields the Italian book that the table spells out, and a second book
// built from the English table in the source tree is compared with it position by position. Lookup
// by id is tested for every section and for near misses, and the shared icon help must point at
// ids that exist. A deliberate change to the book's chapters, ids or titles therefore needs the
// same change in the table.
struct ExpectedChapter {
    std::string title;
    std::vector<std::pair<std::string, std::string>> sections;  // id, title
};

// The book's contents as the interface has promised them: ids never change, since hover help and the
// first-run guide open the book by them.
const std::vector<ExpectedChapter> kContents{
    {"Cos'è Verdany",
     {{"verdany-scrivania", "Piante sulla Scrivania"},
      {"verdany-barra-menu", "L'icona nella barra dei menu"},
      {"verdany-quando-crescono", "Quando crescono"},
      {"verdany-foglie", "Foglie che cadono e che ingialliscono"}}},
    {"Il giardinaggio",
     {{"giardinaggio-aprire", "Aprire e chiudere"},
      {"giardinaggio-palette", "La palette"},
      {"giardinaggio-finestrelle", "Le finestrelle"},
      {"giardinaggio-annulla", "Annulla"},
      {"giardinaggio-foglie", "Nascondi foglie"},
      {"giardinaggio-zoom", "Zoom"},
      {"giardinaggio-girare", "Girare la pianta"}}},
    {"Gli attrezzi",
     {{"attrezzi-sposta", "Sposta (1)"},
      {"attrezzi-acqua", "Acqua (2)"},
      {"attrezzi-concime", "Concime (3)"},
      {"attrezzi-forbici", "Forbici (4)"},
      {"attrezzi-accetta", "Accetta (5)"},
      {"attrezzi-rinvasa", "Rinvasa (6)"}}},
    {"Cura e salute",
     {{"cura-barre", "Le barre della scheda"},
      {"cura-sete", "Quando la pianta ha sete"},
      {"cura-concime", "A cosa serve il concime"},
      {"cura-morte", "Se la pianta muore"},
      {"cura-giardiniere", "Il giardiniere"},
      {"cura-gentile", "Modalità Gentile"},
      {"cura-automatica", "Cura automatica"}}},
    {"Vasi e radici",
     {{"vasi-tipi", "I vasi"},
      {"vasi-scrivania", "Mettere un vaso sulla Scrivania"},
      {"vasi-radici", "Le radici riempiono il vaso"},
      {"vasi-crepa", "Il vaso si crepa e si rompe"},
      {"vasi-rinvaso", "Rinvasare"}}},
    {"Le piante",
     {{"piante-nuove", "Piantare una pianta nuova"},
      {"piante-specie", "Le specie"},
      {"piante-cerchi", "I cerchi delle schede"},
      {"piante-prunus", "Il Prunus e la fioritura"},
      {"piante-schede", "Le schede delle piante"},
      {"piante-ordine", "Davanti e dietro"},
      {"piante-da-parte", "Le tue piante: metterle da parte"},
      {"piante-insieme", "Più piante insieme"}}},
    {"Tempo e velocità",
     {{"tempo-ciclo", "Il giorno"},
      {"tempo-velocita", "Le velocità"},
      {"tempo-turbo", "Il Turbo: cos'è"},
      {"tempo-turbo-quando", "Quando si può usare"},
      {"tempo-turbo-conferma", "La domanda di conferma"},
      {"tempo-turbo-durante", "Durante e dopo il Turbo"},
      {"tempo-turbo-piante", "Turbo con più piante"},
      {"tempo-fermo", "Il segno del tempo fermo"},
      {"tempo-primo-germoglio", "Il primo germoglio"}}},
    {"Luce e icone",
     {{"luce-ombra-icone", "Le icone fanno ombra"},
      {"luce-permesso-finder", "Il permesso del Finder"},
      {"luce-attivare-spegnere", "Attivarla o spegnerla più tardi"}}},
    {"Time-lapse, foto e condivisione",
     {{"timelapse-aprire", "Aprire il time-lapse"},
      {"timelapse-formato-durata", "Formato e durata"},
      {"timelapse-sfondo-attrezzi", "Attrezzi, sfondo e icone"},
      {"timelapse-posizione", "Posizione e dimensione"},
      {"timelapse-lato", "Da che lato guardarla"},
      {"timelapse-musica", "Musica"},
      {"timelapse-crea", "Creare il video"},
      {"timelapse-foto", "Fare una foto"},
      {"timelapse-condividi", "Condividi dalla scheda"},
      {"timelapse-firma", "La firma di Verdany"}}},
    {"Regalare una pianta",
     {{"regalo-account", "Serve un account"},
      {"regalo-regala", "Regalare"},
      {"regalo-cosa-parte", "Cosa parte"},
      {"regalo-ricevere", "Chi la riceve"},
      {"regalo-copie", "Se ne hai una copia"}}},
    {"Impostazioni e aiuto",
     {{"aiuto-dove", "Dove si trovano"},
      {"impostazioni-accesso", "Apri Verdany all'accesso"},
      {"impostazioni-luce", "Luce dalle icone"},
      {"impostazioni-lingua", "Lingua"},
      {"aiuto-segnalare", "Segnalare un problema"},
      {"impostazioni-elimina-dati", "Elimina tutti i dati e disinstallazione"},
      {"aiuto-aggiornamenti", "Aggiornamenti"},
      {"aiuto-guida-faq", "Guida e crediti"}}},
};

// Reads the table from the source tree through a path fixed at build time, so the result does not
// depend on the directory the tests run in.
Localization english() {
    std::string problem;
    Localization texts = Localization::load(
        std::filesystem::path(VERDANY_SOURCE_DIR) / "resources" / "localization", "en", &problem);
    // This check is not fatal: a loading problem is reported with its text, and the test that
    // asked for the table still goes on with whatever was returned.
    EXPECT_EQ(problem, "");
    return texts;
}

TEST(GuideBookTest, ChaptersAndSectionsInTheirOrderWithTheirIdsAndTitles) {
    // A Localization without a loaded table leaves the texts in Italian, the language of the
    // expected titles.
    const std::vector<GuideChapter> book = GuideBook::chapters(Localization());
    // Must stop the test on a mismatch, because the loop indexes kContents with the book's own
    // positions and a longer book would read past its end. The section count below is asserted for
    // the same reason.
    ASSERT_EQ(book.size(), kContents.size());
    size_t sections = 0;
    for (size_t c = 0; c < book.size(); ++c) {
        SCOPED_TRACE(kContents[c].title);
        EXPECT_EQ(book[c].title, kContents[c].title);
        EXPECT_FALSE(book[c].intro.empty());
        ASSERT_EQ(book[c].sections.size(), kContents[c].sections.size());
        for (size_t s = 0; s < book[c].sections.size(); ++s) {
            EXPECT_EQ(book[c].sections[s].id, kContents[c].sections[s].first);
            EXPECT_EQ(book[c].sections[s].title, kContents[c].sections[s].second);
            // The table holds no body texts, so for them it is enough that they are not empty; the
            // id is printed to locate a gap.
            EXPECT_FALSE(book[c].sections[s].text.empty()) << book[c].sections[s].id;
        }
        sections += book[c].sections.size();
    }
    // The comparisons above would still pass if a section were removed from both the book and the
    // table. The literal total catches that: 4 + 7 + 6 + 7 + 5 + 8 + 9 + 3 + 10 + 5 + 8 = 72.
    EXPECT_EQ(sections, 72u);
}

TEST(GuideBookTest, IdsAreUniqueAndFoundWhereTheyStand) {
    const std::vector<GuideChapter> book = GuideBook::chapters(Localization());
    // Shared by all chapters, because an id must be unique in the whole book: find() receives an
    // id without its chapter.
    std::set<std::string> seen;
    for (size_t c = 0; c < book.size(); ++c) {
        for (size_t s = 0; s < book[c].sections.size(); ++s) {
            const std::string& id = book[c].sections[s].id;
            // insert() returns false in second when the id is already in the set, which makes the
            // duplicate itself fail.
            EXPECT_TRUE(seen.insert(id).second) << id << " twice";
            // Places count from zero: "giardinaggio-palette" is the second section of the second
            // chapter, so it is found at chapter 1, section 1.
            EXPECT_EQ(GuideBook::find(book, id), (GuideBook::Place{.chapter = c, .section = s})) << id;
        }
    }
    // An unknown id gives nullopt instead of a default place, so a caller can tell it from the
    // first section, which is chapter 0, section 0.
    EXPECT_EQ(GuideBook::find(book, ""), std::nullopt);
    EXPECT_EQ(GuideBook::find(book, "Tempo-Turbo"), std::nullopt) << "ids are compared exactly";
    // Differs from an existing id by one trailing blank, so ids are not trimmed before they are
    // compared. "tempo-turbo" is also the beginning of "tempo-turbo-quando" and others, which is
    // why a prefix match would not do.
    EXPECT_EQ(GuideBook::find(book, "tempo-turbo "), std::nullopt);
}

TEST(GuideBookTest, TheSharedHelpOfTheCardsNamesSectionsOfTheBook) {
    const std::vector<GuideChapter> book = GuideBook::chapters(Localization());
    for (const IconHelp& help : {IconHelp::timeLapse(), IconHelp::share()}) {
        // Stops here when the help names no section, because the next line dereferences the value.
        ASSERT_TRUE(help.guide) << help.title;
        EXPECT_TRUE(GuideBook::find(book, *help.guide)) << *help.guide;
    }
}

TEST(GuideBookTest, EveryTextHasItsEnglishAndIdsStayAsTheyAre) {
    const Localization texts = english();
    const std::vector<GuideChapter> italian = GuideBook::chapters(Localization());
    const std::vector<GuideChapter> book = GuideBook::chapters(texts);
    // Texts are looked up by their Italian wording, so a change to that wording needs the same
    // change in the table's key.
    EXPECT_EQ(texts.text("‹ Indice"), "‹ Index") << "the chapter pages' link back";
    ASSERT_EQ(book.size(), italian.size());
    for (size_t c = 0; c < book.size(); ++c) {
        // These checks ask for a difference from the Italian, not for a particular translation:
        // they find a text that was left as it is, not one that is badly translated.
        EXPECT_NE(book[c].title, italian[c].title);
        EXPECT_NE(book[c].intro, italian[c].intro) << italian[c].intro;
        for (size_t s = 0; s < book[c].sections.size(); ++s) {
            const GuideSection& it = italian[c].sections[s];
            const GuideSection& en = book[c].sections[s];
            // Ids must not pass through the translation, or links into the book would work in one
            // language and fail in another.
            EXPECT_EQ(en.id, it.id);
            // "Zoom" is one word in both languages.
            if (it.title != "Zoom") {
                EXPECT_NE(en.title, it.title) << it.id;
            }
            // The exception for "Zoom" covers its title alone; the text of that section has to
            // differ like the others.
            EXPECT_NE(en.text, it.text) << it.id;
        }
    }
}

}  // namespace
}  // namespace verdany
