/*
 * Works out what the palette's speed button, the picker's buttons and the turbo question show,
 * from a speed table index, a held-time flag and the turbo's state. Held time takes precedence
 * over a running turbo, and the turbo over the speed itself. A speed outside the offered ones
 * borrows the triangles of the offered speed closest in pace. The functions change no state and
 * read no clock: the caller passes `now`, in the same seconds as `lastStart`.
 */
#include "palette/palette_speed.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "desktop/speed.h"
#include "platform/localization.h"

namespace verdany {
namespace {

// The offered speed whose cycle is nearest to `seconds` long, as a ratio: 10 s lies nearer 8× than 2×.
const PaletteSpeed& nearestOffered(double seconds) {
    // Starting from the first entry gives a valid result even if no gap compares below infinity.
    const PaletteSpeed* nearest = &PaletteSpeed::all().front();
    double gap = std::numeric_limits<double>::infinity();
    for (const PaletteSpeed& speed : PaletteSpeed::all()) {
        // The logarithm makes distance depend on the ratio: a cycle twice as long and one half as
        // long are equally far, about 0.69 each.
        const double g = std::abs(std::log(Speed::at(speed.index).seconds / seconds));
        // The strict comparison keeps the earlier entry on a tie.
        if (g < gap) {
            gap = g;
            nearest = &speed;
        }
    }
    return *nearest;
}

// The look of a speed of the table that the picker does not offer.
SpeedKeyLook otherSpeedLook(int64_t index) {
    const Speed& speed = Speed::at(index);
    const std::string name = localized(speed.label);
    // The title is already localized: it names the speed.
    const std::string title = localizedFormat("Velocità: %@", {name});
    const IconHelp help{.title = title,
                        .text = localizedFormat("%@. Clic per scegliere un'altra velocità.", {name}),
                        .guide = "tempo-velocita"};
    // A length of zero or less means that time stands still. This return must come before
    // nearestOffered, whose logarithm needs a positive length.
    if (speed.seconds <= 0) return {.pause = true, .title = title, .help = help};
    const PaletteSpeed& near = nearestOffered(speed.seconds);
    return {.rows = near.rows, .cols = near.cols, .title = title, .help = help};
}

}  // namespace

// The array is built on the first call and lives until the program ends, so references and
// pointers to its entries stay valid. The natural speed must stay first, because speedKeyLook
// gives the first entry a title of its own.
const std::array<PaletteSpeed, 4>& PaletteSpeed::all() {
    static const std::array<PaletteSpeed, 4> speeds{{
        {"Naturale", "1 giorno ogni 8 ore",
         "Il tempo della natura: per la pianta passa 1 giorno ogni 8 ore di schermo acceso. A schermo spento "
         "non cresce.",
         1, 1, "Naturale", 6},
        {"Velocità 2×", "2 giorni ogni 8 ore",
         "Il doppio del tempo naturale: 2 giorni ogni 8 ore di schermo acceso.", 1, 2, "2×", 9},
        {"Velocità 4×", "4 giorni ogni 8 ore",
         "Quattro volte il tempo naturale: 4 giorni ogni 8 ore di schermo acceso.", 2, 2, "4×", 10},
        {"Velocità 8×", "8 giorni ogni 8 ore",
         "Otto volte il tempo naturale: 8 giorni ogni 8 ore di schermo acceso.", 3, 3, "8×", 11},
    }};
    return speeds;
}

// Searches by table index, not by position in the array: 9 finds the second entry, 1 finds none.
const PaletteSpeed* PaletteSpeed::find(int64_t index) {
    for (const PaletteSpeed& speed : all())
        if (speed.index == index) return &speed;
    return nullptr;
}

double TurboState::wait(double now) const {
    // 86400 seconds are 24 hours, counted from the start of the turbo. Started at 1000, it leaves
    // 43200 at 44200, and 0 from 87400 on.
    return std::max(lastStart + 86400 - now, 0.0);
}

IconHelp pauseHelp() {
    return {.title = "Pausa",
            .text =
                "Il tempo si ferma da solo con Forbici, Accetta e Rinvasa, e riparte quando cambi attrezzo o "
                "chiudi il giardinaggio. Non si sceglie da qui.",
            .guide = "tempo-fermo"};
}

SpeedKeyLook speedKeyLook(int64_t speed, bool stopped, const TurboState& turbo) {
    // Tested first, so a held time shows the pause even while a turbo is running.
    if (stopped) {
        const std::string title = localized("Velocità: Pausa");
        IconHelp help = pauseHelp();
        // Only the heading changes, to match the button's title; the explanation stays that of the
        // pause button.
        help.title = "Velocità: Pausa";
        return SpeedKeyLook{.pause = true, .title = title, .help = help};
    }
    // The days left are rounded up from cycles, so 5 cycles show as 3 days and the last single
    // cycle still shows as 1.
    if (turbo.running) {
        return SpeedKeyLook{
            .rows = 1,
            .cols = 2,
            .filled = true,
            .title = localized("Velocità: Turbo"),
            .help = {.title = "Velocità: Turbo",
                     .text = localizedFormat(
                         "Mancano %lld giorni, poi torna la velocità di prima. Clic per scegliere un'altra "
                         "velocità.",
                         {turbo.daysLeft()}),
                     .guide = "tempo-turbo"}};
    }
    const PaletteSpeed* entry = PaletteSpeed::find(speed);
    if (!entry) return otherSpeedLook(speed);
    // Comparing addresses works because find returns pointers into the same static array. The
    // natural entry's name is the bare "Naturale", so it needs a longer title; the other names
    // already begin with "Velocità".
    const std::string titleKey = entry == &PaletteSpeed::all().front() ? "Velocità: Naturale" : entry->name;
    return SpeedKeyLook{.rows = entry->rows,
                        .cols = entry->cols,
                        .title = localized(titleKey),
                        .help = {.title = titleKey,
                                 .text = localizedFormat("%@. Clic per scegliere un'altra velocità.",
                                                         {localized(entry->detail)}),
                                 .guide = "tempo-velocita"}};
}

TurboButtonLook turboButtonLook(bool stopped, const TurboState& turbo, double now) {
    const double w = turbo.wait(now);
    // The wait counts from the turbo's start, so it can be positive during the run itself; the
    // button is dimmed only once the run is over.
    TurboButtonLook look{.chosen = !stopped && turbo.running, .alpha = w > 0 && !turbo.running ? 0.35 : 1.0};
    if (turbo.running) {
        look.text = localizedFormat("In corso: mancano %lld giorni, poi torna la velocità di prima.",
                                    {turbo.daysLeft()});
    } else if (w > 0) {
        // Rounded up, so 3601 seconds show as 2 hours. As w is positive here, the result is at
        // least 1, which has its own singular sentence.
        const auto hours = static_cast<int64_t>(std::ceil(w / 3600));
        look.text = hours == 1 ? localized("Di nuovo disponibile tra un'ora.")
                               : localizedFormat("Di nuovo disponibile tra %lld ore.", {hours});
    } else {
        look.text = localizedFormat(
            "%lld giorni in un minuto, poi torna la velocità di prima. Si può usare una volta ogni 24 ore.",
            {int64_t{10}});
    }
    return look;
}

bool speedChosen(const PaletteSpeed& speed, int64_t current, bool stopped, const TurboState& turbo) {
    // The entries have distinct indexes, so at most one is marked, and none when the current speed
    // is not offered.
    return speed.index == current && !stopped && !turbo.running;
}

std::string turboQuestion(int64_t plants) {
    const std::string ask =
        plants <= 1 ? localized(
                          "La tua pianta crescerà molto velocemente! Controlla che abbia acqua e concime "
                          "prima di iniziare. Si può usare una volta ogni 24 ore.")
                    : localized(
                          "Le tue piante cresceranno molto velocemente! Controlla che abbiano acqua e "
                          "concime prima di iniziare. Si può usare una volta ogni 24 ore.");
    // The leading space belongs to the localization key and separates the two sentences.
    return ask + localized(" Partiamo?");
}

}  // namespace verdany
