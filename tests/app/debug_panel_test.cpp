// The developer's debug panel over the application's own objects and a store folder of the test's own:
// its rows, its refresh, what each control changes in the owner of the value, and the reset.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>

#include "app/app_delegate.h"
#include "app/app_delegate_access.h"
#include "app/application_log.h"
#include "base/log.h"
#include "desktop/desktop_light.h"
#include "desktop/history_queue.h"
#include "desktop/plant.h"
#include "desktop/plant_time.h"
#include "desktop/prefs.h"
#include "desktop/speed.h"
#include "diagnostics/debug_panel.h"
#include "diagnostics/value_slider.h"
#include "guide/guide.h"
#include "platform/main_thread.h"
#include "platform/settings.h"
#include "quiet_delegate.h"
#include "render/plant3d_renderer.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

using test::owned;

// What a view of the column shows, as a line: the texts of its labels, buttons and check boxes in their
// order, the panel's named controls by name, sliders and their value labels as "slider" and "value".
class RowText {
public:
    // The controls are copied once, so a RowText describes one panel only; a panel made by a reset
    // needs a new one.
    explicit RowText(const DebugPanel& panel) : panel_(panel), controls_(panel.controls()) {}

    // Starts from an empty string and lets `add` walk the view. The row of the thirst slider, for
    // example, gives "Sete | <thirst> | <value>".
    std::string line(QWidget* view) const {
        std::string out;
        add(view, out);
        return out;
    }

private:
    // The separator goes in front of every word but the first, so a line neither starts nor ends
    // with one.
    void word(std::string& out, const std::string& text) const {
        if (!out.empty()) out += " | ";
        out += text;
    }

    // Recognises a control by its address, not by its type or text. An empty result means the
    // panel gives the view no name, and `add` goes on to look at its type.
    std::string name(QWidget* view) const {
        const std::pair<QWidget*, const char*> named[] = {
            {controls_.passage, "passage"},
            {controls_.playButton, "play"},
            {controls_.plantPopup, "plants"},
            {controls_.speedPopup, "speeds"},
            {controls_.sizePopup, "sizes"},
            {controls_.sunPopup, "sun"},
            {controls_.fpsPopup, "fps"},
            {controls_.slowPopup, "slow"},
            {controls_.quotaPopup, "quota"},
            {controls_.waterBar, "water"},
            {controls_.nutrientBar, "nutrients"},
            {controls_.thirstSlider, "thirst"},
            {controls_.severitySlider, "severity"},
            {controls_.sideSlider, "side"},
            {controls_.plantText, "plantText"},
            {controls_.allText, "allText"},
            {controls_.iconStatus, "iconStatus"},
        };
        for (const auto& [control, title] : named)
            if (control == view) return title;
        return {};
    }

    // The order of the tests matters. Names come first, or the thirst slider would read "<slider>"
    // like the unnamed ones. QLabel comes before QFrame because it derives from it. Only a view
    // that is none of these is opened and its layout walked; one without a layout adds nothing.
    void add(QWidget* view, std::string& out) const {
        if (const std::string named = name(view); !named.empty()) {
            word(out, "<" + named + ">");
        } else if (dynamic_cast<ValueSlider*>(view)) {
            word(out, "<slider>");
        } else if (auto* box = dynamic_cast<QCheckBox*>(view)) {
            word(out, box->text().toStdString());
        } else if (auto* button = dynamic_cast<QPushButton*>(view)) {
            word(out, button->text().toStdString());
        } else if (auto* label = dynamic_cast<QLabel*>(view)) {
            // A value label is an ordinary QLabel, so it is told apart by asking the panel for the
            // label of each slider. Its text is replaced by a fixed word because it changes with
            // the value.
            bool isValue = false;
            for (const ValueSlider* slider : panel_.column()->findChildren<ValueSlider*>())
                isValue = isValue || panel_.valueLabel(slider) == label;
            // An empty title reads "_".
            word(out, isValue ? "<value>" : label->text().isEmpty() ? "_" : label->text().toStdString());
        } else if (auto* frame = dynamic_cast<QFrame*>(view); frame && frame->frameShape() == QFrame::HLine) {
            word(out, "---");
        } else if (QLayout* layout = view->layout()) {
            // Spacers and nested layouts have no widget and are passed over, so only real views
            // add words.
            for (int k = 0; k < layout->count(); ++k)
                if (QWidget* inner = layout->itemAt(k)->widget()) add(inner, out);
        }
    }

    // Held by reference, so the panel has to outlive this object.
    const DebugPanel& panel_;
    DebugPanel::Controls controls_;
};

// Takes only the widgets standing directly in the column, top to bottom, and leaves out the
// spacers between them. Their content is left to `RowText` and `sliderIn`.
std::vector<QWidget*> rows(const DebugPanel& panel) {
    std::vector<QWidget*> out;
    QLayout* layout = panel.column()->layout();
    for (int k = 0; k < layout->count(); ++k)
        if (QWidget* view = layout->itemAt(k)->widget()) out.push_back(view);
    return out;
}

// Gives the entries in menu order, so that a comparison covers their number and order as well as
// their texts.
std::vector<std::string> items(const QComboBox* popup) {
    std::vector<std::string> out;
    for (int k = 0; k < popup->count(); ++k) out.push_back(popup->itemText(k).toStdString());
    return out;
}

// A choice of the user's in a pop-up.
void choose(QComboBox* popup, int index) {
    // Qt sends `activated` only when the user picks an entry, not when code sets the index, so the
    // signal is emitted by hand after the index is in place.
    popup->setCurrentIndex(index);
    emit popup->activated(index);
}

// A slider let go at `value`.
void slide(ValueSlider* slider, double value) {
    // The slider counts in thousandths of its range: on one running from 0 to 1, 0.3 is step 300.
    // Rounding to the nearest step keeps a product that falls just below a whole number from
    // landing one step too low. The range must not be empty.
    const int step = int(std::lround((value - slider->least()) / (slider->most() - slider->least()) * 1000));
    // The qualified call reaches Qt's own setter, which takes the step. Setting the step the
    // slider already stands on sends no change signal, so tests have to choose a different value.
    slider->QSlider::setValue(step);
}

// Returns straight after the click, so the column is not touched again; a click on the reset
// replaces the whole panel. A title that matches no button fails the test instead of passing
// without a word.
void press(QWidget* column, const std::string& title) {
    for (auto* button : column->findChildren<QPushButton*>())
        if (button->text().toStdString() == title) return button->click();
    ADD_FAILURE() << "no button " << title;
}

// The title has to match in full, line breaks included. Without a match the failure is recorded
// and null returned, which callers here use without a check, so the title has to exist.
QCheckBox* box(QWidget* column, const std::string& title) {
    for (auto* box : column->findChildren<QCheckBox*>())
        if (box->text().toStdString() == title) return box;
    ADD_FAILURE() << "no check box " << title;
    return nullptr;
}

// The slider in the row titled `title`.
ValueSlider* sliderIn(const DebugPanel& panel, const std::string& title) {
    // Looks for the slider through its row, because several sliders are not among the panel's
    // named controls.
    for (QWidget* row : rows(panel)) {
        // Rows without a layout, such as the separating lines, and rows that do not start with a
        // label give null here and are skipped.
        auto* label = row->layout() && row->layout()->count()
                          ? qobject_cast<QLabel*>(row->layout()->itemAt(0)->widget())
                          : nullptr;
        if (!label || label->text().toStdString() != title) continue;
        if (auto* slider = row->findChild<ValueSlider*>()) return slider;
    }
    ADD_FAILURE() << "no slider " << title;
    return nullptr;
}

// One check box text with a line break in it, shared by the expected rows and the lookups through
// `box`, so that the two cannot drift apart.
const char* const twoLines = "Disegno 3D vero sulla Scrivania e nel giardinaggio\n(no = proiezione 2D)";

class DebugPanelTest : public ::testing::Test {
protected:
    // The order counts: the Qt application has to exist before any widget, and the data folder and
    // the log sink have to be in place before the delegate launches, or the launch would work on
    // the folder and the sink set before.
    void SetUp() override {
        test::qtApp();
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        setLogSink(writeApplicationLog);
        delegate = test::quietDelegate(settings);
        run([&] { delegate->applicationDidFinishLaunching(); });
        test::endFirstRunGuide(*delegate);
    }
    // `solidShade` is static and outlives the fixture, so it goes back to 2.0 for the tests that
    // follow. Termination runs through `run`, which still needs the delegate, and only then is the
    // delegate released.
    void TearDown() override {
        GrowthModel::solidShade = 2.0;
        run([&] { delegate->applicationWillTerminate(); });
        delegate.reset();
    }

    // Runs `body`, lets the main thread install what the queues hand back and waits for both queues;
    // returns what was logged meanwhile.
    template <class Body>
    std::string run(Body body) {
        // Settling happens inside the capture, so lines logged by work that the body only queued
        // are part of the result too.
        return test::printed([&] {
            body();
            test::settle(*delegate);
        });
    }

    // Returns after the queues have settled, so the plant's follow-up work is done when the test
    // goes on.
    std::shared_ptr<Plant> add(Point base) {
        std::shared_ptr<Plant> plant;
        run([&] {
            plant = owned(*delegate).loader.addPlant(Species::edera(), base, PotKind::standard(), 1.0);
        });
        return plant;
    }

    // The reference holds until the delegate replaces its panel, which the reset does.
    DebugPanel& shown() {
        run([&] { delegate->showPanel(); });
        return *delegate->panel();
    }

    // A value of the growing model, read on the work queue that owns it.
    template <class Read>
    auto model(const std::shared_ptr<Plant>& plant, Read read) {
        // The value is created here and filled on the queue; `sync` returns only after the read,
        // so the reference captured by the lambda stays valid. The type read has to be default
        // constructible and assignable.
        decltype(read(plant->growth.model)) value{};
        owned(*delegate).work.sync([&] { value = read(plant->growth.model); });
        return value;
    }

    // Declared first because the settings file lies in it.
    test::TempDir dir_;
    // Stands before `delegate`, which is built with it, so it is also destroyed after it.
    Settings settings{dir_ / "impostazioni.json"};
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(DebugPanelTest, TheRowsStandInTheirOrderWithTheirTexts) {
    DebugPanel& panel = shown();
    EXPECT_EQ(panel.windowTitle().toStdString(), "Verdany – Debug (più piante)");
    const RowText text(panel);
    std::vector<std::string> lines;
    // All rows are turned into text before comparing, so one failure shows the complete list and a
    // shifted row is easy to spot.
    for (QWidget* row : rows(panel)) lines.push_back(text.line(row));
    const std::vector<std::string> expected = {
        "Tempo | <passage>",
        "_ | <play> | <speeds>",
        "_ | +1 ciclo | +7 | +30 | +60 | +120",
        "_ | Sblocca Turbo",
        "---",
        "Pianta scelta",
        "Pianta | <plants>",
        "Acqua | <water> | Innaffia",
        "Concime | <nutrients> | Concima",
        "Sete | <thirst> | <value>",
        "Fioritura | Fiorisce | Petalo",
        "_ | Togli acqua | Togli concime",
        "Radici | Vuoto | 79 % | 99 %",
        "<plantText>",
        "---",
        "Cura",
        "Cura automatica, tutte (innaffia e concima da sola)",
        "Severità | <severity> | <value>",
        "---",
        "Piante 3D",
        twoLines,
        "Lato | <side> | <value>",
        "Ombra 3D | <slider> | <value>",
        "Fondo scuro | <slider> | <value>",
        "Ombra visiva | <slider> | <value>",
        "---",
        "Piante insieme",
        "Taglia | <sizes>",
        "Ombra altrui | <slider> | <value>",
        "Spazio altrui | <slider> | <value>",
        "Quota | <quota>",
        "<allText>",
        "---",
        "Luce",
        "Icone | Leggi dal file manager | Non leggerle più",
        "<iconStatus>",
        "Luce icone | <slider> | <value>",
        "Sole | <sun>",
        "---",
        "Disegno (scheda grafica)",
        "Risoluzione Retina (2×)",
        "Fotogrammi | <fps>",
        "Ritmo lento | <slow>",
        "Nascondi foglie",
        "Nascondi legno e gemme",
        "---",
        "Stato",
        "_ | Rivedi la guida | Ripristina default",
    };
    EXPECT_EQ(lines, expected);

    // The rows stand 6 points apart, the icon status 2 points under its buttons.
    QLayout* layout = panel.column()->layout();
    const DebugPanel::Controls controls = panel.controls();
    // Starts at 1 because the first row has no gap above it. From there on the item before each
    // widget has to be a spacer.
    for (int k = 1; k < layout->count(); ++k) {
        if (!layout->itemAt(k)->widget()) continue;
        QSpacerItem* gap = layout->itemAt(k - 1)->spacerItem();
        // Stops the test before the null pointer is used on the next line.
        ASSERT_TRUE(gap) << k;
        EXPECT_EQ(gap->sizeHint().height(), layout->itemAt(k)->widget() == controls.iconStatus ? 2 : 6) << k;
    }

    std::vector<std::string> speeds;
    // The expected labels come from the application's own menu order, because a position in this
    // menu is not the same as a speed index.
    for (int64_t index : Speed::menuOrder()) speeds.push_back(Speed::at(index).label);
    EXPECT_EQ(items(controls.speedPopup), speeds);
    EXPECT_EQ(items(controls.sizePopup),
              (std::vector<std::string>{"0.75 × schermo", "1.00 × schermo", "1.25 × schermo",
                                        "1.50 × schermo", "2.00 × schermo"}));
    EXPECT_EQ(items(controls.quotaPopup),
              (std::vector<std::string>{"nessun limite", "30 % della Scrivania", "50 % della Scrivania",
                                        "70 % della Scrivania"}));
    EXPECT_EQ(items(controls.sunPopup),
              (std::vector<std::string>{"Sopra ogni pianta", "Nessuno (luce dall'alto)"}));
    EXPECT_EQ(items(controls.fpsPopup),
              (std::vector<std::string>{"al massimo 1 al secondo", "al massimo 2 al secondo",
                                        "al massimo 4 al secondo", "senza tetto (1 per pixel)"}));
    EXPECT_EQ(items(controls.slowPopup),
              (std::vector<std::string>{"4 scatti per ciclo", "12 scatti per ciclo", "24 scatti per ciclo",
                                        "48 scatti per ciclo"}));
    // The defaults as the panel is built: no plant, the default size, quota, sun, cap and rhythm.
    EXPECT_EQ(controls.plantPopup->count(), 0);
    // Positions in the lists checked above: 2 is "1.25 × schermo", and below it 3 is no frame cap
    // and 1 is 12 steps per cycle.
    EXPECT_EQ(controls.sizePopup->currentIndex(), 2);
    EXPECT_EQ(controls.quotaPopup->currentIndex(), 0);
    EXPECT_EQ(controls.sunPopup->currentIndex(), 0);
    EXPECT_EQ(controls.fpsPopup->currentIndex(), 3);
    EXPECT_EQ(controls.slowPopup->currentIndex(), 1);
    // No slider has been moved yet, so these texts show that the labels are filled when the panel
    // is built, with two decimals.
    EXPECT_EQ(panel.valueLabel(sliderIn(panel, "Ombra 3D"))->text(), "2.00");
    EXPECT_EQ(panel.valueLabel(sliderIn(panel, "Luce icone"))->text(), "0.25");
    EXPECT_EQ(panel.valueLabel(controls.thirstSlider)->text(), "0.00");
}

TEST_F(DebugPanelTest, StoredValuesBetweenItemsSelectTheFallbackAndStayStored) {
    // Neither number is on a menu: 1.1 lies between 1.00 and 1.25, and 0.2 between no limit and 30
    // %. They are stored before the panel exists, since it picks its entries when it is built.
    settings.set(Prefs::plantSize, 1.1);
    settings.set(Prefs::quota, 0.2);
    settings.set(DesktopLight::sunSetting, std::string("none"));
    DebugPanel& panel = shown();
    // The fallback is a fixed entry and not the nearest one: 1.1 is closer to 1.00 but selects
    // 1.25 at position 2, and 0.2 is closer to 30 % but selects 50 %. "none" is a real entry and
    // selects its own position.
    EXPECT_EQ(panel.controls().sizePopup->currentIndex(), 2);
    EXPECT_EQ(panel.controls().quotaPopup->currentIndex(), 2);
    EXPECT_EQ(panel.controls().sunPopup->currentIndex(), 1);
    // Showing a fallback must not write it back, or merely opening the panel would change the
    // user's settings.
    EXPECT_EQ(settings.get(Prefs::plantSize), 1.1);
    EXPECT_EQ(settings.get(Prefs::quota), 0.2);
}

TEST_F(DebugPanelTest, AHiddenPanelRefreshesNothingAndTheNextShowingDoes) {
    DebugPanel& panel = shown();
    // Closing only hides the panel: the same object is used below and comes back at the next
    // showing.
    run([&] { panel.close(); });
    EXPECT_FALSE(panel.liveTimerRuns());
    const std::shared_ptr<Plant> plant = add({300, 10});
    ASSERT_TRUE(plant);
    // The desk announced the plant and its scene; the hidden panel took none of it.
    run([&] { panel.refreshValues(false); });
    // The plant exists by now, so an empty menu shows that even a direct call to refresh does
    // nothing while the panel is hidden.
    EXPECT_EQ(panel.controls().plantPopup->count(), 0);
    EXPECT_EQ(panel.controls().allText->text(), "");

    // The next showing refreshes, with one live timer however often the panel is shown.
    run([&] { delegate->showPanel(); });
    run([&] { delegate->showPanel(); });
    EXPECT_EQ(delegate->panel(), &panel);
    EXPECT_TRUE(panel.liveTimerRuns());
    // Searches direct children only, so timers inside the panel's controls do not count.
    EXPECT_EQ(panel.findChildren<QTimer*>(Qt::FindDirectChildrenOnly).size(), 1u);
    ASSERT_EQ(panel.controls().plantPopup->count(), 1);
    const PlantInfo& info = plant->info();
    // The entry is built from the plant's published info, giving a text of the form "name (passo
    // 3, 12 nodi)".
    EXPECT_EQ(panel.controls().plantPopup->itemText(0).toStdString(),
              plant->shownName() + " (passo " + std::to_string(info.cycle) + ", " +
                  std::to_string(info.alive) + " nodi)");
    EXPECT_EQ(panel.controls().plantText->text().toStdString(), info.text);
    // The bar counts in thousandths, so a water level of 0.4 stands at 400.
    EXPECT_EQ(panel.controls().waterBar->value(), std::lround(info.water * 1000));
    EXPECT_TRUE(
        panel.controls().allText->text().startsWith(QString::fromStdString(plant->shownName() + ": ")));
}

TEST_F(DebugPanelTest, TheRefreshReadsOnlyWhatTheMainThreadHolds) {
    const std::shared_ptr<Plant> plant = add({300, 10});
    DebugPanel& panel = shown();
    // The work queue is busy for as long as the test wants: a refresh that waited for it, or copied a
    // model it owns, would not come back.
    std::mutex gate;
    // Locked by this thread before the task is queued, so the task is sure to block on it.
    gate.lock();
    owned(*delegate).work.async([&gate] { std::lock_guard held(gate); });
    // Both calls run while the queue is held up. A refresh that waited for the queue would hang
    // the test here rather than fail a check.
    panel.refreshValues(true);
    panel.refreshLive();
    // Has to come before `settle`, which waits for the queue that this lock holds up.
    gate.unlock();
    EXPECT_EQ(panel.controls().plantPopup->count(), 1);
    // The queued task refers to `gate`, so it has to finish before the mutex goes out of scope.
    test::settle(*delegate);
}

TEST_F(DebugPanelTest, EachControlActsThroughTheOwnerOfItsValue) {
    const std::shared_ptr<Plant> first = add({300, 10});
    const std::shared_ptr<Plant> second = add({900, 10});
    DebugPanel& panel = shown();
    QWidget* column = panel.column();
    const DebugPanel::Controls controls = panel.controls();
    PlantTime& time = owned(*delegate).time;
    PlantWindows& windows = owned(*delegate).windows;

    // The plant chosen becomes the desk's selection.
    run([&] { choose(controls.plantPopup, 0); });
    EXPECT_EQ(owned(*delegate).desk.selectedID(), first->id);
    EXPECT_EQ(controls.plantPopup->currentIndex(), 0);

    // Play stops a running speed and brings the last one back.
    run([&] { time.setSpeed(6); });
    // The same button does both: it takes speed 6 to 0 and then back to 6, with a text that names
    // what the next click will do.
    run([&] { controls.playButton->click(); });
    EXPECT_EQ(time.speedIndex(), 0);
    EXPECT_EQ(controls.playButton->text().toStdString(), "▶︎ Avvia");
    run([&] { controls.playButton->click(); });
    EXPECT_EQ(time.speedIndex(), 6);
    EXPECT_EQ(controls.playButton->text().toStdString(), "⏸ Pausa");
    run([&] { choose(controls.speedPopup, 3); });
    // Position 3 of the menu stands for the speed listed there in the menu order, not for speed 3.
    EXPECT_EQ(time.speedIndex(), Speed::menuOrder()[3]);
    // Time stands still for the rest, so that only the steps below move the plants.
    run([&] { choose(controls.speedPopup, 0); });
    EXPECT_EQ(time.speedIndex(), 0);

    // Plant time runs the cycles at once (a young plant takes steps of its own on the way).
    const int64_t cycle = model(first, [](const GrowthModel& m) { return m.cycle; });
    EXPECT_NE(run([&] { press(column, "+7"); }).find("+7 cicli"), std::string::npos);
    // At least 7 and not exactly 7, because of the steps a young plant adds.
    EXPECT_GE(model(first, [](const GrowthModel& m) { return m.cycle; }), cycle + 7);
    // The info held for the main thread has to have caught up with the model once the queues have
    // settled.
    EXPECT_EQ(first->info().cycle, model(first, [](const GrowthModel& m) { return m.cycle; }));

    // Any value other than 0 will do; it makes the return to 0 visible.
    settings.set(PlantTime::turboLastSetting, 12345.0);
    EXPECT_NE(run([&] { press(column, "Sblocca Turbo"); }).find("turbo sbloccato"), std::string::npos);
    EXPECT_EQ(settings.get(PlantTime::turboLastSetting), 0.0);

    // The care of the selected plant, and of all of them.
    const double secondWater = model(second, [](const GrowthModel& m) { return m.care.water; });
    run([&] { press(column, "Togli acqua"); });
    EXPECT_EQ(model(first, [](const GrowthModel& m) { return m.care.water; }), 0.0);
    // The bar has to follow within the same run, without waiting for another showing of the panel.
    EXPECT_EQ(controls.waterBar->value(), 0);
    run([&] { press(column, "Togli concime"); });
    EXPECT_EQ(model(first, [](const GrowthModel& m) { return m.care.nutrients; }), 0.0);
    EXPECT_EQ(model(second, [](const GrowthModel& m) { return m.care.water; }), secondWater);
    run([&] { controls.autoCareBox->click(); });
    // Unlike the two buttons before it, this box and the severity below it reach the plant that is
    // not selected as well.
    EXPECT_TRUE(model(first, [](const GrowthModel& m) { return m.care.automatic; }));
    EXPECT_TRUE(model(second, [](const GrowthModel& m) { return m.care.automatic; }));
    run([&] { slide(controls.severitySlider, 0.3); });
    // 0.3 falls exactly on step 300, so the tolerance only has to cover floating-point error.
    EXPECT_NEAR(model(second, [](const GrowthModel& m) { return m.care.severity; }), 0.3, 1e-9);
    EXPECT_EQ(panel.valueLabel(controls.severitySlider)->text(), "0.30");

    // The roots: 99 % cracks the pot, 79 % mends it, empty leaves no roots.
    run([&] { press(column, "99 %"); });
    EXPECT_TRUE(model(first, [](const GrowthModel& m) { return m.potCrackedAt.has_value(); }));
    run([&] { press(column, "79 %"); });
    EXPECT_FALSE(model(first, [](const GrowthModel& m) { return m.potCrackedAt.has_value(); }));
    run([&] { press(column, "Vuoto"); });
    EXPECT_EQ(model(first, [](const GrowthModel& m) { return m.roots; }), 0.0);

    // Shades, sharing, light and drawing, each in its owner.
    run([&] { slide(sliderIn(panel, "Ombra 3D"), 4.0); });
    // The slider can only rest on one of its thousand steps, so the shade may end up slightly off
    // 4.0; the tolerance allows for that.
    EXPECT_NEAR(GrowthModel::solidShade.load(), 4.0, 0.01);
    run([&] { slide(sliderIn(panel, "Fondo scuro"), 0.5); });
    EXPECT_NEAR(windows.options().depthShade, 0.5, 1e-3);
    run([&] { slide(sliderIn(panel, "Ombra visiva"), 0.2); });
    EXPECT_NEAR(windows.options().visualShade, 0.2, 1e-3);
    run([&] { choose(controls.sizePopup, 3); });
    // Position 3 is "1.50 × schermo", and what is stored is the factor, not the position.
    EXPECT_EQ(settings.get(Prefs::plantSize), 1.5);
    run([&] { slide(sliderIn(panel, "Ombra altrui"), 0.7); });
    EXPECT_NEAR(settings.get(Prefs::foreignShade), 0.7, 1e-3);
    // Moving one of the two sharing sliders must not carry the other value along, so this one
    // still has its default.
    EXPECT_EQ(settings.get(Prefs::foreignSpace), 0.6);
    run([&] { slide(sliderIn(panel, "Spazio altrui"), 0.1); });
    EXPECT_NEAR(settings.get(Prefs::foreignSpace), 0.1, 1e-3);
    run([&] { choose(controls.quotaPopup, 1); });
    // Position 1 is "30 % della Scrivania", stored as the fraction 0.3.
    EXPECT_EQ(settings.get(Prefs::quota), 0.3);
    run([&] { slide(sliderIn(panel, "Luce icone"), 0.5); });
    EXPECT_NEAR(settings.get(Prefs::iconLight), 0.5, 1e-3);
    run([&] { choose(controls.sunPopup, 1); });
    EXPECT_EQ(settings.get(DesktopLight::sunSetting), "none");
    run([&] { controls.retinaBox->click(); });
    // The box starts checked, so one click turns it off. The stored setting and the option used
    // for drawing both have to change.
    EXPECT_FALSE(settings.get(Prefs::retina));
    EXPECT_FALSE(windows.options().sharp);
    run([&] { choose(controls.fpsPopup, 2); });
    // Position 2 is the cap of 4 frames a second; the option holds the rate itself.
    EXPECT_EQ(windows.options().maxFps, 4);
    run([&] { choose(controls.slowPopup, 3); });
    EXPECT_EQ(windows.options().slowPerCycle, 48);
    run([&] { box(column, "Nascondi foglie")->click(); });
    EXPECT_TRUE(windows.options().hideLeaves);
    run([&] { box(column, "Nascondi legno e gemme")->click(); });
    EXPECT_TRUE(windows.options().hideWood);
    // The box starts checked, so the first click switches to flat drawing. Its log line is kept,
    // because the change has to be logged as well as made.
    const std::string switched = run([&] { box(column, twoLines)->click(); });
    EXPECT_NE(switched.find("disegno 3D vero: no"), std::string::npos);
    EXPECT_FALSE(windows.options().use3D);
    EXPECT_FALSE(draw3D.load());
    // The second click checks the way back and also leaves the global `draw3D` on for the tests
    // that follow.
    run([&] { box(column, twoLines)->click(); });
    EXPECT_TRUE(draw3D.load());

    // The guide starts when none runs (the first launch may have begun one), and no second one while it
    // runs.
    if (Guide* first = owned(*delegate).guide.get()) run([&] { first->finish(); });
    EXPECT_NE(run([&] { press(column, "Rivedi la guida"); }).find("guida del primo avvio: inizio"),
              std::string::npos);
    Guide* started = owned(*delegate).guide.get();
    ASSERT_NE(started, nullptr);
    // The second press must neither log a new beginning nor, as the last check shows, replace the
    // guide object.
    EXPECT_EQ(run([&] { press(column, "Rivedi la guida"); }).find("guida del primo avvio: inizio"),
              std::string::npos);
    EXPECT_EQ(owned(*delegate).guide.get(), started);
}

TEST_F(DebugPanelTest, ThirstTestsCountDaysByTheRiseAndKeepThemWithoutOne) {
    const std::shared_ptr<Plant> plant = add({300, 10});
    DebugPanel& panel = shown();
    // Written on the queue that owns the model, before the slider is moved, since the day count is
    // worked out from this rise.
    owned(*delegate).work.sync([&] { plant->growth.model.care.thirstRise = 0.5; });
    const std::string logged = run([&] { slide(panel.controls().thirstSlider, 0.75); });
    EXPECT_NE(logged.find("prova: sete 0.75"), std::string::npos);
    // 0.75 at a rise of 0.5 a day makes 1.5 days, and the count comes out as the whole number 2.
    EXPECT_EQ(model(plant, [](const GrowthModel& m) { return m.care.thirstDays; }), 2);
    EXPECT_EQ(panel.valueLabel(panel.controls().thirstSlider)->text(), "0.75");

    // A thirst that never rises has no day count to give: the thirst is set, the count stays.
    owned(*delegate).work.sync([&] {
        // With a rise of 0 the division for the days would have no finite result. The 7 is a
        // marker that shows whether the count was touched.
        plant->growth.model.care.thirstRise = 0;
        plant->growth.model.care.thirstDays = 7;
    });
    run([&] { slide(panel.controls().thirstSlider, 0.5); });
    EXPECT_EQ(model(plant, [](const GrowthModel& m) { return m.care.thirstDays; }), 7);
    // The thirst itself still has to change; only the day count is left out.
    EXPECT_NEAR(model(plant, [](const GrowthModel& m) { return m.care.thirst; }), 0.5, 1e-9);
    EXPECT_EQ(panel.valueLabel(panel.controls().thirstSlider)->text(), "0.50");
}

TEST_F(DebugPanelTest, ACycleOfNoLengthShowsAFiniteLiveLine) {
    const std::shared_ptr<Plant> plant = add({300, 10});
    DebugPanel& panel = shown();
    // A duration of 0 would make the share of the cycle passed a division by zero. The frozen
    // progress is cleared, so the line has only the start and the length to go by.
    PlantClock clock;
    clock.cycleStart = 100;
    clock.cycleDuration = 0;
    clock.frozenProgress.reset();
    owned(*delegate).windows.setClock(*plant, clock);
    // Called directly and without settling in between, so no other work can put a new clock in
    // place before the line is read.
    panel.refreshLive();
    // A cycle without length counts as complete, so the line shows 100 % and neither an infinite
    // nor an undefined number.
    EXPECT_EQ(panel.controls().passage->text().toStdString(), "100 % di 0 s");
}

TEST_F(DebugPanelTest, ASolidPlantDrawnFlatKeepsNoMeshAndGetsOneWhen3DComesBack) {
    std::shared_ptr<Plant> plant;
    run([&] {
        // Uses another species than `add` does, since this test needs a plant that can be drawn as
        // a solid.
        plant = owned(*delegate).loader.addPlant(Species::latifoglia(), {600, 10}, PotKind::standard(), 1.0);
    });
    PlantWindows& windows = owned(*delegate).windows;
    // Decided before any control is touched: where 3D drawing is not available the test has
    // nothing to show and is skipped, not failed.
    if (!windows.active3D(*plant)) GTEST_SKIP() << "no plant drawn in 3D here";
    QWidget* column = shown().column();
    run([&] { box(column, twoLines)->click(); });
    EXPECT_FALSE(plant->shown.renderer3) << "a flat desktop keeps no mesh";
    // A cycle run while the drawing is flat is the moment at which a mesh could be made again by
    // mistake.
    run([&] { owned(*delegate).time.advance(1); });
    EXPECT_FALSE(plant->shown.renderer3) << "nor do its cycles make one";
    run([&] { box(column, twoLines)->click(); });
    // The plant has to return to 3D although the mesh was dropped and the plant has grown in
    // between.
    EXPECT_TRUE(windows.active3D(*plant));
}

TEST_F(DebugPanelTest, TheResetRestoresEveryTuningValueInANewPanelWhereTheOldStood) {
    const std::shared_ptr<Plant> plant = add({300, 10});
    DebugPanel& old = shown();
    PlantWindows& windows = owned(*delegate).windows;
    // Every value is moved away from its default through its owner, not through the panel, so a
    // reset that forgot one would be caught below.
    run([&] {
        owned(*delegate).time.setSpeed(0);
        owned(*delegate).light.setPlantSize(2.0);
        owned(*delegate).light.setShared(0.1, 0.2, 0.5);
        settings.set(Prefs::iconLight, 0.9);
        settings.set(DesktopLight::sunSetting, std::string("none"));
        windows.setUse3D(false);
        windows.setSolidShade(6);
        windows.setDepthShade(0.5);
        windows.setVisualShade(0.1);
        windows.setRetina(false);
        windows.setFps(2);
        windows.setSlowSteps(48);
        windows.setRender(true, true);
    });
    old.move(120, 80);
    // The position is read back and not assumed to be 120, 80, so the later comparison uses what
    // the window really reports.
    const QPoint stood = old.pos();
    const std::string logged = run([&] { press(old.column(), "Ripristina default"); });
    // The click does not replace the panel at once, so events are processed until a different one
    // is there. From here on `old` serves only as an address to compare and must not be used as a
    // panel.
    ASSERT_TRUE(test::processEventsUntil([&] { return delegate->panel() && delegate->panel() != &old; }));
    // Waits once more, because the new panel came into being after `run` had already settled.
    test::settle(*delegate);

    EXPECT_NE(logged.find("pannello di debug: ripristina default"), std::string::npos);
    EXPECT_NE(logged.find("luce: icone 0.25, sole sopra ogni pianta"), std::string::npos);
    EXPECT_NE(logged.find("disegno 3D vero: sì"), std::string::npos);
    // The speed was set to 0 above, so the reset also makes time run again.
    EXPECT_EQ(owned(*delegate).time.speedIndex(), 6);
    EXPECT_EQ(settings.get(Prefs::plantSize), 1.25);
    EXPECT_EQ(settings.get(Prefs::foreignShade), 0.5);
    EXPECT_EQ(settings.get(Prefs::foreignSpace), 0.6);
    EXPECT_EQ(settings.get(Prefs::quota), 0.0);
    EXPECT_EQ(settings.get(Prefs::iconLight), 0.25);
    EXPECT_EQ(settings.get(DesktopLight::sunSetting), "above");
    EXPECT_TRUE(windows.options().use3D);
    EXPECT_TRUE(draw3D.load());
    // Exact, unlike after a slider: the reset sets the value itself and does not round it to a
    // step.
    EXPECT_EQ(GrowthModel::solidShade.load(), 2.0);
    EXPECT_EQ(windows.options().depthShade, 0.25);
    EXPECT_EQ(windows.options().visualShade, 0.6);
    EXPECT_TRUE(windows.options().sharp);
    // 0 stands for no cap, the last entry of the frame menu.
    EXPECT_EQ(windows.options().maxFps, 0.0);
    EXPECT_EQ(windows.options().slowPerCycle, 12.0);
    EXPECT_FALSE(windows.options().hideWood);
    EXPECT_FALSE(windows.options().hideLeaves);

    // The new panel shows what was restored, where the old one stood.
    DebugPanel& fresh = *delegate->panel();
    EXPECT_TRUE(fresh.isVisible());
    EXPECT_TRUE(fresh.liveTimerRuns());
    EXPECT_EQ(fresh.pos(), stood);
    // The new panel has to pick its entries from the restored values: 1.25 at position 2, no limit
    // at 0, the sun above at 0 and 12 steps at 1.
    EXPECT_EQ(fresh.controls().sizePopup->currentIndex(), 2);
    EXPECT_EQ(fresh.controls().quotaPopup->currentIndex(), 0);
    EXPECT_EQ(fresh.controls().sunPopup->currentIndex(), 0);
    EXPECT_EQ(fresh.controls().slowPopup->currentIndex(), 1);
    EXPECT_TRUE(box(fresh.column(), twoLines)->isChecked());
    EXPECT_FALSE(box(fresh.column(), "Nascondi foglie")->isChecked());

    // A reset at the defaults logs neither a light nor a 3D line, and reopens all the same.
    DebugPanel* before = &fresh;
    // Everything is at its default already, so this run shows that the light and 3D lines are
    // logged for a change and not for every reset.
    const std::string again = run([&] { press(fresh.column(), "Ripristina default"); });
    // The panel is replaced even though no value changed, so this waits for a new address just as
    // the first reset did.
    ASSERT_TRUE(test::processEventsUntil([&] { return delegate->panel() != before; }));
    EXPECT_EQ(again.find("luce:"), std::string::npos);
    EXPECT_EQ(again.find("disegno 3D vero"), std::string::npos);
    EXPECT_EQ(GrowthModel::solidShade.load(), 2.0);
}

}  // namespace
}  // namespace verdany
