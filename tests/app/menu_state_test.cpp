/*
 * Checks the menu as a value: MenuState::of turns a set of facts and a Localization into title,
 * tool tip, update dot and rows, without showing a menu. The expected rows come from two tables,
 * one for a start without a ready update and one with it, and each case points to the table it
 * needs. A second test runs the same function with an English table to see which texts are looked
 * up.
 */
#include <gtest/gtest.h>

#include "app/menu_state.h"

namespace verdany {
namespace {

using C = MenuCommand;

// The rows as (command, title, shortcut), every one enabled.
struct Row {
    C command;
    const char* title;
    const char* shortcut;
};

// Sets three fields and leaves the others of MenuRow at their defaults. As the rows are compared
// whole, a difference in one of those other fields fails too.
std::vector<MenuRow> rows(std::initializer_list<Row> list) {
    std::vector<MenuRow> made;
    for (const Row& row : list)
        made.push_back({.command = row.command, .title = row.title, .shortcut = row.shortcut});
    return made;
}

const std::vector<MenuRow> kWithoutUpdate = rows({
    {C::showAbout, "Informazioni su Verdany", ""},
    {C::checkForUpdates, "Controlla aggiornamenti…", ""},
    {C::separator, "", ""},
    {C::showSettings, "Impostazioni…", "Ctrl+,"},
    {C::separator, "", ""},
    {C::showGuideIndex, "Guida", ""},
    {C::showGuide, "Rivedi il primo avvio", ""},
    {C::showCredits, "Crediti", ""},
    {C::separator, "", ""},
    {C::quit, "Esci da Verdany", "Ctrl+Q"},
});

// A ready update puts the restart row and a separator on top and takes away the row that checks
// for updates; the remaining rows keep their order.
const std::vector<MenuRow> kWithUpdate = rows({
    {C::restartForUpdate, "Aggiornamento pronto — Riavvia", ""},
    {C::separator, "", ""},
    {C::showAbout, "Informazioni su Verdany", ""},
    {C::separator, "", ""},
    {C::showSettings, "Impostazioni…", "Ctrl+,"},
    {C::separator, "", ""},
    {C::showGuideIndex, "Guida", ""},
    {C::showGuide, "Rivedi il primo avvio", ""},
    {C::showCredits, "Crediti", ""},
    {C::separator, "", ""},
    {C::quit, "Esci da Verdany", "Ctrl+Q"},
});

// The day in the tool tip is half the age of the oldest plant, rounded down: 25 days give 12, 1
// gives 0, and among 4, 61, 0 and 60 the 61 gives 30. Without plants it is 0.
TEST(MenuStateTest, TheToolTipAndTheRowsFollowThePlantsGardeningAndAReadyUpdate) {
    struct Case {
        const char* name;
        MenuFacts facts;
        const char* toolTip;
        bool dot;
        // A reference to one of the two tables above, which live as long as the program, so no
        // case copies its rows.
        const std::vector<MenuRow>& rows;
    };
    const Case cases[] = {
        {"no plants", {}, "Giardinaggio — 0 piante, giorno 0", false, kWithoutUpdate},
        {"one plant of 25 days",
         {.plantDays = {25}},
         "Giardinaggio — 1 piante, giorno 12",
         false,
         kWithoutUpdate},
        {"one plant of one day",
         {.plantDays = {1}},
         "Giardinaggio — 1 piante, giorno 0",
         false,
         kWithoutUpdate},
        {"several plants: the oldest counts",
         {.plantDays = {4, 61, 0, 60}},
         "Giardinaggio — 4 piante, giorno 30",
         false,
         kWithoutUpdate},
        {"gardening",
         {.plantDays = {8, 2}, .gardening = true},
         "Fine lavoro — 2 piante, giorno 4",
         false,
         kWithoutUpdate},
        {"update ready",
         {.plantDays = {24, 10, 7}, .readyVersion = "1.4"},
         "Giardinaggio — 3 piante, giorno 12 — aggiornamento 1.4 pronto",
         true,
         kWithUpdate},
        {"update ready while gardening without plants",
         {.gardening = true, .readyVersion = "2.0"},
         "Fine lavoro — 0 piante, giorno 0 — aggiornamento 2.0 pronto",
         true,
         kWithUpdate},
    };
    // An empty table: every text falls back to its key, and the keys are the Italian texts.
    const Localization italian;
    for (const Case& c : cases) {
        const MenuState state = MenuState::of(c.facts, italian);
        EXPECT_EQ(state.title, "🌳") << c.name;
        EXPECT_EQ(state.menuTitle, "Verdany") << c.name;
        EXPECT_EQ(state.toolTip, c.toolTip) << c.name;
        EXPECT_EQ(state.updateDot, c.dot) << c.name;
        EXPECT_EQ(state.rows, c.rows) << c.name;
    }
}

TEST(MenuStateTest, TitlesAndToolTipPiecesAreLookedUpButNotTheSeparators) {
    // The keys keep their placeholders, so a text is looked up first and filled in afterwards; a
    // lookup of the finished "2 piante" would find nothing.
    const Localization english({{"Giardinaggio", "Gardening"},
                                {"%lld piante", "%lld plants"},
                                {"giorno %lld", "day %lld"},
                                {"aggiornamento %@ pronto", "update %@ ready"},
                                {"Esci da Verdany", "Quit Verdany"}});
    const MenuState state = MenuState::of({.plantDays = {30, 2}, .readyVersion = "1.3"}, english);
    // 30 days are halved to 15. The gardening, plants, day and update pieces are translated one by
    // one.
    EXPECT_EQ(state.toolTip, "Gardening — 2 plants, day 15 — update 1.3 ready");
    // The last row is the one for quitting, and the first, checked below, is the restart row that
    // the ready version brings.
    EXPECT_EQ(state.rows.back().title, "Quit Verdany");
    // A key the table lacks is shown as it stands.
    EXPECT_EQ(state.rows.front().title, "Aggiornamento pronto — Riavvia");
}

}  // namespace
}  // namespace verdany
