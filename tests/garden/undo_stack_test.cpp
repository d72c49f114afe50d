/*
 * Tests the undo history of the garden: single actions are asked whether they touch a plant and
 * what is left without it, and UndoStack is then driven through pushing, grouping, popping and
 * removal by plant or pot. Small builders make the actions, and subject() reduces an action to one
 * number so that order can be compared. Plants and pots are numbered separately, so the same
 * number on both sides must not be confused.
 */
#include <gtest/gtest.h>

#include "garden/undo_stack.h"

namespace verdany {
namespace {

GardenAction move(int64_t plant, double dx = 1) {
    return {GardenAction::Move{.plant = plant, .by = {dx, 0}}};
}
GardenAction placePot(int64_t pot) {
    return {GardenAction::PlacePot{.pot = pot}};
}
GardenAction movePot(int64_t pot) {
    return {GardenAction::MovePot{.pot = pot, .by = {5, 0}}};
}
GardenAction group(std::vector<GardenAction> actions) {
    return {GardenAction::Group{std::move(actions)}};
}

// The plant of a move, the pot of a pot action, or -1.
int64_t subject(const GardenAction& action) {
    if (const auto* m = std::get_if<GardenAction::Move>(&action.value)) return m->plant;
    if (const auto* p = std::get_if<GardenAction::PlacePot>(&action.value)) return p->pot;
    if (const auto* p = std::get_if<GardenAction::MovePot>(&action.value)) return p->pot;
    return -1;
}

TEST(GardenAction, TouchesThePlantItNamesAtAnyDepth) {
    // A null state is enough for the unpot and repot cases, as their expected result rests on the
    // plant number alone.
    const std::shared_ptr<Shared<std::optional<GrowthModel::PotState>>> noState;
    const struct {
        const char* name;
        GardenAction action;
        bool touches;
    } cases[] = {
        {"cut", {GardenAction::Cut{.plant = 7}}, true},
        {"move", move(7), true},
        {"take out", {GardenAction::TakeOut{.plant = 7}}, true},
        {"planting", {GardenAction::PlantSprout{.plant = 7, .pot = {.id = 7}}}, true},
        {"unpot", {GardenAction::Unpot{.plant = 7, .state = noState, .pot = 7}}, true},
        {"repot", {GardenAction::Repot{.plant = 7, .state = noState}}, true},
        {"another plant", move(8), false},
        {"a pot of the same id is no plant", placePot(7), false},
        {"a moved pot", movePot(7), false},
        {"a removed pot", {GardenAction::RemovePot{.pot = {.id = 7}}}, false},
        {"deep in a group", group({move(1), group({placePot(3), move(7)})}), true},
        {"a group of others", group({move(1), placePot(7)}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.action.touches(7), c.touches);
    }
}

TEST(GardenAction, WithoutAPlantKeepsTheRestOfAGroup) {
    EXPECT_FALSE(move(7).without(7));
    EXPECT_EQ(subject(*move(8).without(7)), 8);

    // Plant 7 goes at both levels: [move 7, move 8, [move 7]] becomes [move 8]. The inner group
    // would be left empty, so it is removed too instead of staying as an entry that undoes
    // nothing.
    const std::optional<GardenAction> rest = group({move(7), move(8), group({move(7)})}).without(7);
    ASSERT_TRUE(rest);
    const auto& kept = std::get<GardenAction::Group>(rest->value).actions;
    ASSERT_EQ(kept.size(), 1u) << "the inner group held only the plant and goes";
    EXPECT_EQ(subject(kept[0]), 8);
    EXPECT_TRUE(std::holds_alternative<GardenAction::Group>(rest->value)) << "a group of one stays a group";
    // When no action survives at any depth the result is nullopt, not an empty group.
    EXPECT_FALSE(group({move(7), group({move(7)})}).without(7));
}

TEST(UndoStack, GroupsFoldTheLastEntriesInTheirOrder) {
    UndoStack stack;
    // The pushes give 1, 2, 3, 4 from oldest to newest. group(3) takes the last three and puts one
    // entry in their place, so the stack becomes 1, [2, 3, 4], with the oldest still first inside
    // the group.
    for (int64_t k = 1; k <= 4; ++k) stack.push(move(k));
    stack.group(1);
    stack.group(5);
    EXPECT_EQ(stack.size(), 4u) << "fewer than two, or more than held, fold nothing";
    stack.group(3);
    ASSERT_EQ(stack.size(), 2u);
    const auto& folded = std::get<GardenAction::Group>(stack.entries()[1].value).actions;
    ASSERT_EQ(folded.size(), 3u);
    EXPECT_EQ(subject(folded[0]), 2);
    EXPECT_EQ(subject(folded[2]), 4);
    EXPECT_EQ(subject(*stack.pop()), -1) << "the group comes off as one entry";
    EXPECT_EQ(subject(*stack.pop()), 1);
    EXPECT_FALSE(stack.pop());
}

TEST(UndoStack, ForgettingAPotLeavesGroupsAndOtherPots) {
    UndoStack stack;
    stack.push(placePot(3));
    stack.push(movePot(4));
    stack.push(group({placePot(3)}));
    stack.push(movePot(3));
    stack.push(move(3));
    // Of the five entries, only the top-level placing and moving of pot 3 go. The group stays
    // whole although it holds an action on pot 3, unlike dropPlant, which reaches into groups.
    stack.forgetPot(3);
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(subject(stack.entries()[0]), 4);
    EXPECT_TRUE(std::holds_alternative<GardenAction::Group>(stack.entries()[1].value));
    EXPECT_EQ(subject(stack.entries()[2]), 3) << "a plant of the same number stays";
}

TEST(UndoStack, DroppingAPlantKeepsTheOtherPlantsEntries) {
    UndoStack stack;
    stack.push(move(1));
    stack.push(group({move(1), move(2)}));
    stack.push(move(1));
    // The two plain moves of plant 1 vanish, while the group [1, 2] shrinks to [2] and keeps its
    // place.
    stack.dropPlant(1);
    ASSERT_EQ(stack.size(), 1u);
    const auto& kept = std::get<GardenAction::Group>(stack.entries()[0].value).actions;
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(subject(kept[0]), 2);
}

TEST(UndoStack, AnnouncesWhetherAnythingIsLeftToUndo) {
    UndoStack stack;
    std::vector<bool> heard;
    stack.onChanged = [&](bool canUndo) { heard.push_back(canUndo); };
    stack.push(move(1));
    stack.push(move(2));
    stack.pop();
    stack.pop();
    stack.push(move(3));
    stack.clear();
    // One call per change, carrying the state after it: the first pop still leaves an entry and
    // says true, the second empties the stack and says false. Repeated values are announced too,
    // as the two pushes at the start show.
    EXPECT_EQ(heard, (std::vector<bool>{true, true, true, false, true, false}));
    heard.clear();
    EXPECT_FALSE(stack.pop());
    EXPECT_TRUE(heard.empty()) << "an empty stack's undo touches nothing";
}

}  // namespace
}  // namespace verdany
