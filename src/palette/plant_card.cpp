/*
 * Copies the desk's plants into plain card values and derives from them the widths, texts, gauge
 * levels, colours and help that a card shows. The CardLook functions depend only on their
 * arguments, so equal cards with equal hovering look the same.
 */
#include "palette/plant_card.h"

#include "desktop/desk.h"
#include "desktop/plant.h"
#include "platform/localization.h"

namespace verdany {

std::vector<PlantCard> plantCards(const Desk& desk) {
    const std::shared_ptr<Plant> selected = desk.selected();
    std::vector<PlantCard> cards;
    // Kept in a local so that both reverse iterators belong to the same sequence. Walking it
    // backwards puts the desk's last plant at the top of the column.
    const auto plants = desk.plants();
    for (auto it = plants.rbegin(); it != plants.rend(); ++it) {
        const Plant& plant = **it;
        const PlantInfo& info = plant.info();
        // The integer division drops an odd half: 7 becomes day 3. Selection compares object
        // addresses, so with no selected plant no card is marked.
        cards.push_back({.id = plant.id,
                         .name = plant.shownName(),
                         .day = info.days / 2,
                         .water = info.water,
                         .nutrients = info.nutrients,
                         .roots = info.potFill,
                         .cracked = info.potCracked,
                         .broken = info.potBroken,
                         .potless = info.potless,
                         .dead = info.dead,
                         .selected = selected.get() == &plant});
    }
    return cards;
}

namespace CardLook {

double nameWidth(const PlantCard& card, bool hovering) {
    // c is the part of the 200 points that the name cannot use, leaving 62, 86 or 110. With the
    // label starting at 12, a dead plant's name ends at 74, where the gardener button begins, and
    // a selected one's at 98, where the gift button begins. Death is tested first because its
    // button sits furthest left.
    const double c = card.dead ? 138 : (card.selected || hovering) ? 114 : 90;
    return 200 - c;
}

std::string dayText(const PlantCard& card) {
    std::string text = localizedFormat("giorno %lld", {card.day});
    return card.dead ? localized("Morta · ") + text : text;
}

double rootsLevel(const PlantCard& card) {
    return card.potless ? 0 : card.roots;
}

RootsColor rootsColor(const PlantCard& card) {
    // Broken is tested before cracked, so a pot with both flags shows the worse state; rootsHelp
    // keeps the same order.
    if (card.broken) return RootsColor::broken;
    if (card.cracked) return RootsColor::cracked;
    return RootsColor::whole;
}

IconHelp rootsHelp(const PlantCard& card) {
    // Tested before the pot's flags, since advice about a damaged pot would not fit a plant that
    // has none.
    if (card.potless)
        return {
            .title = "Senza vaso", .text = "La pianta è nella zolla: va rinvasata.", .guide = "vasi-crepa"};
    if (card.broken)
        return {.title = "Vaso rotto",
                .text = "Il vaso non tiene più acqua né concime: rinvasa la pianta in un vaso più grande.",
                .guide = "vasi-crepa"};
    if (card.cracked)
        return {.title = "Vaso crepato",
                .text =
                    "Le radici non ci stanno più: presto il vaso si rompe. Rinvasa la pianta in un vaso "
                    "più grande.",
                .guide = "vasi-crepa"};
    return {.title = "Radici nel vaso",
            .text = "Quanto le radici riempiono il vaso. Quando è pieno il vaso si crepa.",
            .guide = "vasi-radici"};
}

IconHelp waterHelp() {
    return {.title = "Acqua",
            .text = "Quanta acqua ha la pianta. Annaffiala con l'Acqua (2) prima che la barra si svuoti.",
            .guide = "cura-barre"};
}

IconHelp nutrientsHelp() {
    return {.title = "Concime",
            .text = "Quanto concime resta nel vaso. Si aggiunge col Concime (3).",
            .guide = "cura-barre"};
}

std::string accessibleText(const PlantCard& card) {
    // Each added piece brings its own comma, giving for example "Rosa, giorno 3, scelta".
    std::string text = card.name + localizedFormat(", giorno %lld", {card.day});
    if (card.selected) text += localized(", scelta");
    return text;
}

}  // namespace CardLook

}  // namespace verdany
