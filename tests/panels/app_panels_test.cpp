// The one utility panel window: one panel at a time, the question of the panel before answered no, the
// card around the body, where it stands, and the keyboard going back to the garden.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextEdit>
#include <QWindow>

#include "base/log.h"
#include "panels/app_panel_window.h"
#include "panels/app_panels.h"
#include "panels/confirm_tip.h"
#include "panels/fixed_size.h"
#include "panels/panel_layout.h"
#include "panels/panel_stage.h"
#include "panels/rich_label.h"
#include "panels/screen_frames.h"
#include "panels/window_levels.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

// The panels run over a real stage with a fixed pointer and settings actions that do nothing, and
// every log line written during a test is kept for comparison.
class AppPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    // The sink holds this fixture, and lines, declared last, is destroyed before panels. Clearing
    // the sink here keeps a late log line from being pushed into a dead vector.
    void TearDown() override { setLogSink({}); }

    // The panel is null until the first opening, so it is checked before its visibility.
    bool shown() const { return panels.panel() && panels.panel()->isVisible(); }
    // The title over the body, as the card shows it.
    std::string shownTitle() const {
        // The title is recognised by its place in the card, (40, 14), so moving it there means
        // changing this too. With no label at that point the result is an empty string.
        for (RichLabel* label : panels.panel()->contentView()->findChildren<RichLabel*>())
            if (label->geometry().topLeft() == QPoint(40, 14)) return label->plainText().toStdString();
        return "";
    }

    bool appMade = (test::qtApp(), true);
    test::TempDir dir;
    PanelStage stage;
    ConfirmTip confirm{&stage};
    Settings settings{dir / "impostazioni.json"};
    // The hook below reads this pointer at each call, so a test can set a garden window after
    // panels is built.
    QWidget* garden = nullptr;
    // Stage, confirm and settings are handed over by pointer or reference, so they are declared
    // above and outlive the panels.
    AppPanels panels{{.stage = &stage,
                      .confirm = confirm,
                      .gardenWindow = [this] { return garden; },
                      .pointer = [] { return QPoint(300, 400); },
                      .about = {.version = "0.1.0", .commit = "1a2b3c4d5e6f"},
                      .settings = {.settings = settings,
                                   .confirm = confirm,
                                   .login = {.program = "verdany", .entry = dir / "autostart.desktop"},
                                   .language = [] { return AppLanguage::system; },
                                   .relaunch = [](AppLanguage) {},
                                   .exportLog = [] {},
                                   .deleteAllData = [] {}}}};
    std::vector<std::string> lines;
};

TEST_F(AppPanelsTest, OnePanelAtATimeInOneWindow) {
    EXPECT_FALSE(panels.kind());
    EXPECT_EQ(panels.panel(), nullptr) << "made on the first opening";

    panels.open(AppPanelKind::about, false);
    ASSERT_TRUE(shown());
    AppPanelWindow* window = panels.panel();
    EXPECT_EQ(panels.kind(), AppPanelKind::about);
    EXPECT_EQ(shownTitle(), "Informazioni su Verdany");
    EXPECT_EQ(window->windowTitle(), "Informazioni su Verdany");
    EXPECT_EQ(window->level(), panelLevel);
    // Kept only to compare addresses later; the card may be gone by then, so it is not
    // dereferenced.
    QWidget* aboutCard = window->contentView();

    for (const auto& [kind, title] :
         {std::pair{AppPanelKind::credits, "Crediti"}, std::pair{AppPanelKind::settings, "Impostazioni"},
          std::pair{AppPanelKind::about, "Informazioni su Verdany"}}) {
        SCOPED_TRACE(title);
        panels.open(kind, false);
        EXPECT_EQ(panels.panel(), window) << "the window is made once";
        EXPECT_EQ(panels.kind(), kind);
        EXPECT_EQ(shownTitle(), title);
        // Comparing the whole list catches both a second window left up and a window that failed
        // to show.
        EXPECT_EQ(stage.shown(), std::vector<FloatingPanel*>{window}) << "one panel window shows";
    }
    EXPECT_NE(window->contentView(), aboutCard) << "each opening builds its card anew";

    panels.close();
    EXPECT_FALSE(shown());
    EXPECT_FALSE(panels.kind());
    // Each opening logs one line, a repeated kind included, and closing adds none.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"pannello: Informazioni su Verdany", "pannello: Crediti",
                                        "pannello: Impostazioni", "pannello: Informazioni su Verdany"}));
}

TEST_F(AppPanelsTest, APendingQuestionIsAnsweredNoBeforeTheNextPanelShows) {
    panels.open(AppPanelKind::settings, false);
    std::vector<std::string> events;
    // The answer callback reads the current kind at the moment it runs, so the second event
    // records whether the answer came before or after the switch.
    confirm.ask(
        {.title = "Eliminare tutti i dati di Verdany?", .ok = "Elimina tutto", .cancel = "Annulla"},
        [&](bool yes) {
            events.push_back(yes ? "sì" : "no");
            events.push_back(panels.kind() == AppPanelKind::about ? "dopo" : "prima del nuovo pannello");
        });
    // Nobody clicks the question; opening the next panel is what answers it.
    panels.open(AppPanelKind::about, false);
    EXPECT_EQ(events, (std::vector<std::string>{"no", "prima del nuovo pannello"}));
    EXPECT_FALSE(confirm.waiting());
    EXPECT_EQ(panels.kind(), AppPanelKind::about);
}

TEST_F(AppPanelsTest, TheCloseButtonAndEscapeClose) {
    panels.open(AppPanelKind::credits, false);
    QAbstractButton* close = nullptr;
    // The search covers all descendants, since the button sits inside the card rather than
    // directly under the window.
    for (QAbstractButton* button : panels.panel()->findChildren<QAbstractButton*>())
        if (button->accessibleName() == "Chiudi") close = button;
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->geometry(), QRect(12, 14, 20, 20));
    close->click();
    EXPECT_FALSE(shown());
    EXPECT_FALSE(panels.kind());

    panels.open(AppPanelKind::credits, false);
    // This calls the cancel path directly; the window's own tests cover the key presses that lead
    // to it. Both ways of closing must clear the kind as well as hide the window.
    panels.panel()->cancelOperation();
    EXPECT_FALSE(shown());
    EXPECT_FALSE(panels.kind());
}

TEST_F(AppPanelsTest, TheCardHoldsTheBodyUnderItsTitle) {
    panels.open(AppPanelKind::about, false);
    QWidget* card = panels.panel()->contentView();
    QWidget* body = nullptr;
    // Each geometry is relative to the child's own parent, so the body is known by its offset
    // inside the card: 20 points in and 48 down, below the title.
    for (QWidget* child : card->findChildren<QWidget*>())
        if (child->geometry().topLeft() == QPoint(20, 48)) body = child;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->width(), 260) << "the about body";
    const Rect frame = panels.panel()->frame();
    // The card adds 20 points on each side, so a body of 260 gives a frame of 300. In height it
    // adds 48 above and 20 below, 68 in all.
    EXPECT_EQ(frame.width, body->width() + 40);
    EXPECT_EQ(frame.height, body->height() + 68);
    EXPECT_EQ(card->size(), QSize(body->width() + 40, body->height() + 68));
}

TEST_F(AppPanelsTest, ClosingWhileGardeningGivesTheKeyboardBackToTheGarden) {
    QWidget gardenWindow;
    gardenWindow.resize(400, 300);
    gardenWindow.show();
    garden = &gardenWindow;
    panels.open(AppPanelKind::settings, false);
    // Focus changes arrive through the event loop, so they are waited for. The panel must hold the
    // focus first, or the check after closing could pass without the keyboard ever having left the
    // garden.
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return QGuiApplication::focusWindow() == panels.panel()->windowHandle(); }, 10));
    panels.close();
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return QGuiApplication::focusWindow() == gardenWindow.windowHandle(); }, 10));
    // The garden window is a local and dies before panels does, so the hook must stop returning
    // it.
    garden = nullptr;
}

TEST_F(AppPanelsTest, KindsWithoutABodyYetOpenNothing) {
    panels.open(AppPanelKind::about, false);
    panels.open(AppPanelKind::gift, false);
    EXPECT_FALSE(shown()) << "the panel before is closed all the same";
    EXPECT_FALSE(panels.kind());
    // This line replaces the usual opening line, whose form is "pannello: " and the title.
    EXPECT_EQ(lines.back(), "pannello Regala una pianta: non c'è ancora");
}

TEST_F(AppPanelsTest, TheGuideOpensAtTheChapterOfItsAnchor) {
    // The anchor is set before opening, which is when the guide picks its chapter.
    panels.guideAnchor = "timelapse-aprire";
    panels.open(AppPanelKind::guide, true);
    ASSERT_TRUE(shown());
    EXPECT_EQ(panels.kind(), AppPanelKind::guide);
    EXPECT_EQ(shownTitle(), "Guida");
    // The chapter is logged before the panel line, so the guide has resolved its anchor by the
    // time the opening is reported.
    EXPECT_EQ(lines, (std::vector<std::string>{"guida: capitolo 9 (timelapse-aprire)", "pannello: Guida"}));
    QTextBrowser* view = panels.guide().view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), QSize(460, 460));
    const Rect frame = panels.panel()->frame();
    // The same margins as for the other cards: 460 + 40 wide, 460 + 68 high.
    EXPECT_EQ(frame.width, 500);
    EXPECT_EQ(frame.height, 528);

    // The menu's opening clears the anchor: the index.
    panels.guideAnchor.reset();
    panels.open(AppPanelKind::guide, false);
    EXPECT_NE(panels.guide().view(), view) << "each opening builds its view anew";
    EXPECT_TRUE(panels.guide().view()->document()->toPlainText().startsWith("1. Cos'è Verdany\n"));
    EXPECT_EQ(lines.back(), "pannello: Guida");
}

// A main screen of 1440 × 900 points with a 30-point bar at its top, and a second screen to its right.
ScreenFrames screens() {
    // Here y grows upwards: the bar at the top takes 30 points off the visible height, while the
    // visible area still starts at y 0.
    return {.screens = {{.frame = {0, 0, 1440, 900}, .visible = {0, 0, 1440, 870}},
                        {.frame = {1440, 0, 1920, 1080}, .visible = {1440, 0, 1920, 1080}}},
            .main = 0};
}

TEST(AppPanelsPlace, CentredFromTheMenuBesideThePointerFromAButton) {
    const Size size{460, 300};
    // Centred, x is (1440 - 460) / 2 = 490, and y is 55 % of 870 less half the height, 478.5 - 150
    // = 328.5, rounded to 329. Beside a pointer at (300, 500), x is 300 + 16 = 316 and y is 500 -
    // 150 = 350. At x 1100 the right side would end at 1576, past 1440, so the panel flips to 1100
    // - 16 - 460 = 624. On the second screen the edge to pass is 3360.
    const struct {
        const char* name;
        std::optional<Point> near;
        Rect expected;
    } cases[] = {
        {"from the menu: centred, its middle at 55 % of the visible height",
         std::nullopt,
         {490, 329, 460, 300}},
        {"from a button: 16 points right of the pointer, middles level",
         Point{300, 500},
         {316, 350, 460, 300}},
        {"near the right edge: 16 points left of the pointer", Point{1100, 500}, {624, 350, 460, 300}},
        {"on the second screen, near its right edge", Point{3000, 500}, {2524, 350, 460, 300}},
        {"low on the screen: kept 8 points above its bottom", Point{300, 40}, {316, 8, 460, 300}},
        {"high on the screen: kept 8 points under the bar", Point{300, 860}, {316, 562, 460, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last two cases are clamped. Level with y 40 the panel would start at -110 and is
        // raised to 8; level with 860 it would start at 710 and is lowered to 870 - 8 - 300 = 562.
        EXPECT_EQ(AppPanels::placed(size, c.near, screens()), c.expected);
    }
}

TEST(TextBody, ATallTextScrollsInItsMostHeightAShortOneIsAsTallAsItself) {
    test::qtApp();
    const TextRun line{.text = "Una riga.", .font = QFont(), .color = Qt::black, .newParagraph = true};
    const std::vector<TextRun> tall(80, line);
    FixedSize* scrolled = PanelLayout::textBody(tall, 420);
    // The number passed is the width. The height follows the text and stops at 420 here.
    EXPECT_EQ(scrolled->size(), QSize(420, 420));
    auto* view = static_cast<QTextEdit*>(scrolled->view());
    EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_TRUE(view->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    scrolled->show();
    // The scroll bar's range is read only after the pending events have run, so the layout has
    // settled.
    QCoreApplication::processEvents();
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0) << "shown from the top";

    const std::vector<TextRun> shortText(2, line);
    const double measured = PanelLayout::textHeight(shortText, 420);
    FixedSize* fitted = PanelLayout::textBody(shortText, 420);
    // The measured height is cut to whole points, then raised to 20 if it is less.
    EXPECT_EQ(fitted->height(), std::max(20, static_cast<int>(measured)));
    EXPECT_EQ(fitted->width(), 420);
    EXPECT_EQ(static_cast<QTextEdit*>(fitted->view())->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    FixedSize* empty = PanelLayout::textBody({}, 420);
    EXPECT_EQ(empty->height(), 20) << "at least 20 points";
    // These bodies were given no parent, so the test deletes them; each takes its text view with
    // it.
    delete scrolled;
    delete fitted;
    delete empty;
}

}  // namespace
}  // namespace verdany
