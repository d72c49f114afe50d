#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include "desktop/confirm_bubble.h"
#include "desktop/confirm_fakes.h"
#include "desktop/desktop_fixture.h"
#include "desktop/history_queue.h"
#include "garden/garden.h"
#include "garden/garden_fixture.h"
#include "garden/garden_view.h"
#include "garden/garden_window.h"
#include "garden/gardening_mode.h"
#include "palette/aside_plants.h"
#include "palette/palette.h"
#include "palette/plant_card_view.h"
#include "palette/shelf_card.h"
#include "palette/shelf_panel.h"
#include "panels/icon_button.h"
#include "panels/info_tip.h"
#include "store/plant_store.h"

namespace verdany {
namespace {

// The palette as the application makes it, with its hover tip, over a garden whose questions wait for
// their answer; the gardener asks one.
class PaletteUserTest : public test::GardenDeskTest {
protected:
    void SetUp() override {
        GardenDeskTest::SetUp();
        GardeningMode::Services services = modeServices(confirm);
        services.makePalette = [this](Garden& g) -> std::unique_ptr<PaletteHooks> {
            return std::make_unique<Palette>(
                Palette::Services{.garden = g,
                                  .desk = desk,
                                  .time = *time,
                                  .screen = screen,
                                  .aside = aside,
                                  .confirm = confirm,
                                  .clock = clock(),
                                  .autoCareOn = [] { return false; },
                                  .setAutoCare = [](bool) {},
                                  .gentleOn = [this] { return gentle; },
                                  .setGentle = [this](bool on) { gentle = on; },
                                  .callGardener =
                                      [this](int64_t) {
                                          confirm.ask({.title = "Chiamare il giardiniere?"},
                                                      [this](bool yes) { answered = yes; });
                                      },
                                  .tips = &tips});
        };
        mode = std::make_unique<GardeningMode>(std::move(services));
    }

    Palette& open() {
        mode->startEditing();
        return *static_cast<Palette*>(mode->garden()->palette());
    }

    PlantStore store{dir_ / "store"};
    AsidePlants aside{{.desk = desk, .store = store, .work = work, .history = historyQueue()}};
    test::WaitingConfirm confirm;
    InfoTip tips{{.clock = [] { return 0.0; }}};
    bool gentle = false;
    std::optional<bool> answered;
};

TEST_F(PaletteUserTest, KeysStayWithTheGardenAfterClicksOnCardsAndShelves) {
    addPlant(0.1);
    Palette& palette = open();
    QWidget& window = mode->garden()->window();
    GardenView& view = mode->garden()->view();
    std::vector<PlantCard> cards = palette.cards();
    cards[0].dead = true;
    palette.showCards(cards);
    PlantCardView& card = *palette.cardViews()[0];
    const auto chosenTool = [&]() -> int {
        for (IconButton* b : palette.toolButtons())
            if (b->chosen()) return b->tag;
        return -1;
    };
    const auto key = [&](Qt::Key k) { QTest::keyClick(window.windowHandle(), k); };

    QTest::mouseClick(card.gardenerButton(), Qt::LeftButton);
    ASSERT_TRUE(confirm.waiting()) << "the gardener asks";
    EXPECT_EQ(window.focusWidget(), &view) << "a click on a card's icon";
    key(Qt::Key_Return);
    EXPECT_EQ(answered, true) << "Return answers the question";

    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(100, 80));
    EXPECT_EQ(window.focusWidget(), &view) << "a click on the card itself";
    key(Qt::Key_2);
    EXPECT_EQ(chosenTool(), static_cast<int>(Tool::water));

    palette.shelfButton(ShelfKind::species)->click();
    ASSERT_NE(palette.shelf(), nullptr);
    QTest::mouseClick(palette.shelf()->cards().at(0), Qt::LeftButton);
    EXPECT_EQ(window.focusWidget(), &view) << "a click on a shelf card";
    key(Qt::Key_3);
    EXPECT_EQ(chosenTool(), static_cast<int>(Tool::fertilizer));

    // Only a name being typed takes the keys, and gives them back.
    card.beginRename();
    EXPECT_EQ(window.focusWidget(), card.nameField());
    card.commitRename();
    EXPECT_TRUE(test::processEventsUntil([&] { return window.focusWidget() == &view; }));

    key(Qt::Key_Escape);
    EXPECT_TRUE(test::processEventsUntil([&] { return mode->garden() == nullptr; }))
        << "Escape ends the mode";
}

}  // namespace
}  // namespace verdany
