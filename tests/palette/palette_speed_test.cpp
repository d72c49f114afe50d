/*
 * Checks what the speed key, the turbo button and the speed picker show for a given speed, turbo
 * state and hold on time. The looks are computed from plain values, so the tests pass states in
 * and compare the result without a window. A hold on time comes before a running turbo, and a
 * running turbo before the chosen speed.
 */
#include <gtest/gtest.h>

#include "palette/palette_speed.h"

namespace verdany {
namespace {

// A fixed moment in seconds. The turbo states are written relative to it, so the tests don't
// depend on the real clock.
constexpr double now = 900'000'000;

TEST(PaletteSpeed, TheFourSpeedsPointIntoTheSpeedTable) {
    const auto& all = PaletteSpeed::all();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].index, 6);
    EXPECT_EQ(all[1].index, 9);
    EXPECT_EQ(all[2].index, 10);
    EXPECT_EQ(all[3].index, 11);
    // `find` returns a pointer into the table, so the address itself is compared. An index outside
    // the four offered speeds gives null.
    EXPECT_EQ(PaletteSpeed::find(10), &all[2]);
    EXPECT_EQ(PaletteSpeed::find(3), nullptr);
}

TEST(SpeedKey, ShowsPauseSpeedOrTurbo) {
    const TurboState none{.lastStart = now - 100'000};
    const TurboState running{.running = true, .cyclesLeft = 7, .lastStart = now - 30};

    const SpeedKeyLook held = speedKeyLook(9, true, none);
    EXPECT_TRUE(held.pause);
    EXPECT_EQ(held.title, "Velocità: Pausa");

    const SpeedKeyLook natural = speedKeyLook(6, false, none);
    EXPECT_EQ(natural.title, "Velocità: Naturale") << "the first speed has its own title";
    EXPECT_EQ(natural.help.text, "1 giorno ogni 8 ore. Clic per scegliere un'altra velocità.");

    const SpeedKeyLook double_ = speedKeyLook(9, false, none);
    EXPECT_EQ(double_.title, "Velocità 2×");
    EXPECT_EQ(double_.cols, 2);
    EXPECT_FALSE(double_.filled);

    const SpeedKeyLook turbo = speedKeyLook(13, false, running);
    EXPECT_TRUE(turbo.filled);
    EXPECT_EQ(turbo.title, "Velocità: Turbo");
    // Two cycles make a day and a part of a day counts as a whole one: 7 cycles are 3.5 days,
    // shown as 4.
    EXPECT_NE(turbo.help.text.find("Mancano 4 giorni"), std::string::npos) << turbo.help.text;
}

TEST(SpeedKey, ASpeedThePickerDoesNotOfferShowsByItsNameAndItsNearestPace) {
    struct Case {
        const char* name;
        int64_t speed;
        SpeedKeyLook expected;
    };
    // Fills in the texts that follow from the label. A row then states just the label and the
    // picture: the pause, or the rows and columns of the borrowed speed.
    const auto other = [](const char* label, SpeedKeyLook look) {
        look.title = std::string("Velocità: ") + label;
        look.help = {.title = look.title,
                     .text = std::string(label) + ". Clic per scegliere un'altra velocità.",
                     .guide = "tempo-velocita"};
        return look;
    };
    // The first speed gives a day in 8 hours, so a cycle takes 4 hours; 4× takes one hour and 8×
    // takes 30 minutes. Ten minutes is therefore closest to 8×, drawn as three by three.
    const Case cases[] = {
        {"the first start's 10 s, faster than 8×", 1, other("1 ciclo ogni 10 s", {.rows = 3, .cols = 3})},
        {"10 minutes, nearer 8× than 4×", 4, other("1 ciclo ogni 10 minuti", {.rows = 3, .cols = 3})},
        {"an hour, as fast as 4×", 5, other("1 ciclo all'ora", {.rows = 2, .cols = 2})},
        {"time stopped", 0, other("Tempo fermo", {.pause = true})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(speedKeyLook(c.speed, false, {}), c.expected);
    }
    EXPECT_TRUE(speedKeyLook(1, true, {}).pause) << "time held by a tool still shows as the pause";
}

TEST(TurboButton, WaitsADayBetweenTurbos) {
    struct Case {
        const char* name;
        TurboState turbo;
        bool stopped;
        TurboButtonLook expected;
        bool canStart;
    };
    // The wait is rounded up to whole hours: after 23 hours and 1 second, 3599 seconds remain and
    // the text says one hour. At exactly 86400 seconds the turbo is ready.
    const Case cases[] = {
        {"23 hours and 1 second after: an hour to wait",
         {.lastStart = now - (23 * 3600 + 1)},
         false,
         {.alpha = 0.35, .text = "Di nuovo disponibile tra un'ora."},
         false},
        {"20 hours after: four hours",
         {.lastStart = now - 20 * 3600},
         false,
         {.alpha = 0.35, .text = "Di nuovo disponibile tra 4 ore."},
         false},
        {"a day after: ready",
         {.lastStart = now - 86400},
         false,
         {.alpha = 1,
          .text =
              "10 giorni in un minuto, poi torna la velocità di prima. Si può usare una volta ogni 24 ore."},
         true},
        {"running with 20 cycles left",
         {.running = true, .cyclesLeft = 20, .lastStart = now - 10},
         false,
         {.chosen = true, .alpha = 1, .text = "In corso: mancano 10 giorni, poi torna la velocità di prima."},
         false},
        {"running while time is held",
         {.running = true, .cyclesLeft = 7, .lastStart = now - 10},
         true,
         {.alpha = 1, .text = "In corso: mancano 4 giorni, poi torna la velocità di prima."},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(turboButtonLook(c.stopped, c.turbo, now), c.expected);
        // Checks the rule for starting beside the look, so the button can't appear ready while a
        // start would be refused.
        EXPECT_EQ(c.turbo.canStart(now), c.canStart);
    }
}

TEST(SpeedPickerChoice, HeldTimeMarksOnlyThePause) {
    const TurboState none{};
    const TurboState running{.running = true, .cyclesLeft = 3};
    const PaletteSpeed& natural = PaletteSpeed::all()[0];
    EXPECT_TRUE(speedChosen(natural, 6, false, none));
    EXPECT_FALSE(speedChosen(natural, 6, true, none)) << "time held: the pause is the one chosen";
    // The speed index is still 6 here, so the match alone isn't enough to mark the speed.
    EXPECT_FALSE(speedChosen(natural, 6, false, running)) << "a running turbo: the turbo is the one chosen";
    EXPECT_FALSE(speedChosen(natural, 9, false, none));
}

TEST(TurboQuestion, SpeaksToOnePlantOrMany) {
    // `rfind` with position 0 looks only at the start of the text, so a result of 0 means it
    // begins with these words. No plants at all are addressed like one.
    EXPECT_EQ(turboQuestion(0).rfind("La tua pianta", 0), 0u);
    EXPECT_EQ(turboQuestion(1).rfind("La tua pianta", 0), 0u);
    EXPECT_EQ(turboQuestion(2).rfind("Le tue piante", 0), 0u);
    EXPECT_NE(turboQuestion(2).find(" Partiamo?"), std::string::npos);
}

}  // namespace
}  // namespace verdany
