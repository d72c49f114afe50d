/*
 * Builds the whole menu-bar state, from title and tooltip to the ordered rows, out of a set of
 * facts and the localized texts. It keeps nothing between calls, so a change in the facts needs a
 * new state.
 */
#include "app/menu_state.h"

#include <algorithm>

namespace verdany {

// Half the largest count, rounded down: 7, 10 and 3 give 5. An empty list gives 0.
int64_t desktopDay(const std::vector<int64_t>& plantDays) {
    int64_t day = 0;
    for (int64_t days : plantDays) day = std::max(day, days / 2);
    return day;
}

MenuState MenuState::of(const MenuFacts& facts, const Localization& texts) {
    MenuState state;
    state.title = "\U0001F333";
    state.updateDot = facts.readyVersion.has_value();
    // With untranslated texts, those three plants outside gardening read "Giardinaggio — 3 piante,
    // giorno 5".
    state.toolTip = texts.text(facts.gardening ? "Fine lavoro" : "Giardinaggio") + " — " +
                    texts.format("%lld piante", {static_cast<int64_t>(facts.plantDays.size())}) + ", " +
                    texts.format("giorno %lld", {desktopDay(facts.plantDays)});
    if (facts.readyVersion) {
        state.toolTip += " — " + texts.format("aggiornamento %@ pronto", {*facts.readyVersion});
    }

    state.menuTitle = "Verdany";
    auto row = [&](MenuCommand command, const char* key, const char* shortcut = "") {
        state.rows.push_back({.command = command, .title = texts.text(key), .shortcut = shortcut});
    };
    // A separator is a row left at its defaults, without title or shortcut.
    auto separator = [&] { state.rows.push_back({}); };
    if (facts.readyVersion) {
        row(MenuCommand::restartForUpdate, "Aggiornamento pronto — Riavvia");
        separator();
    }
    row(MenuCommand::showAbout, "Informazioni su Verdany");
    // Left out once a version is ready, when the restart row at the top takes its place.
    if (!facts.readyVersion) row(MenuCommand::checkForUpdates, "Controlla aggiornamenti…");
    separator();
    row(MenuCommand::showSettings, "Impostazioni…", "Ctrl+,");
    separator();
    row(MenuCommand::showGuideIndex, "Guida");
    row(MenuCommand::showGuide, "Rivedi il primo avvio");
    row(MenuCommand::showCredits, "Crediti");
    separator();
    row(MenuCommand::quit, "Esci da Verdany", "Ctrl+Q");
    return state;
}

}  // namespace verdany
