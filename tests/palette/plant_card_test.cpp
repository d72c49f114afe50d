#include <gtest/gtest.h>

#include "palette/plant_card.h"

namespace verdany {
namespace {

TEST(CardLook, NameWidthMakesRoomForTheButtonsThatShow) {
    struct Case {
        const char* name;
        PlantCard card;
        bool hovering;
        double width;
    };
    const Case cases[] = {
        {"plain", {}, false, 110},
        {"selected", {.selected = true}, false, 86},
        {"hovered", {}, true, 86},
        {"dead: the gardener's button too", {.dead = true, .selected = true}, true, 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CardLook::nameWidth(c.card, c.hovering), c.width);
    }
}

TEST(CardLook, DayTextTellsADeadPlant) {
    EXPECT_EQ(CardLook::dayText({.day = 12}), "giorno 12");
    EXPECT_EQ(CardLook::dayText({.day = 3, .dead = true}), "Morta · giorno 3");
}

TEST(CardLook, RootsGaugeFollowsThePot) {
    struct Case {
        const char* name;
        PlantCard card;
        double level;
        CardLook::RootsColor color;
        std::string title;
    };
    const Case cases[] = {
        {"whole pot", {.roots = 0.6}, 0.6, CardLook::RootsColor::whole, "Radici nel vaso"},
        {"cracked", {.roots = 0.9, .cracked = true}, 0.9, CardLook::RootsColor::cracked, "Vaso crepato"},
        {"broken wins over cracked",
         {.roots = 1, .cracked = true, .broken = true},
         1,
         CardLook::RootsColor::broken,
         "Vaso rotto"},
        {"potless is empty whatever roots holds",
         {.roots = 0.8, .cracked = true, .potless = true},
         0,
         CardLook::RootsColor::cracked,
         "Senza vaso"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CardLook::rootsLevel(c.card), c.level);
        EXPECT_EQ(CardLook::rootsColor(c.card), c.color);
        EXPECT_EQ(CardLook::rootsHelp(c.card).title, c.title);
    }
}

}  // namespace
}  // namespace verdany
