// The settings panel: its rows, and what each control does, through the settings owner, the login
// entry and the yes/no question.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include <QComboBox>
#include <QPushButton>

#include "base/log.h"
#include "desktop/prefs.h"
#include "panels/app_language.h"
#include "panels/confirm_tip.h"
#include "panels/floating_panel.h"
#include "panels/panel_row.h"
#include "panels/panel_stage.h"
#include "panels/rich_label.h"
#include "panels/settings_panel.h"
#include "panels/window_levels.h"
#include "platform/localization.h"
#include "platform/settings.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

// Members are built in the order they are declared, so the folder, the settings and the question
// exist before the panel that refers to them. They go in reverse: the body is destroyed before the
// panel that made it. The panel's callbacks only record their calls, so no test relaunches,
// exports or erases anything.
class SettingsPanelTest : public ::testing::Test {
protected:
    // The program file is written and made executable before the body is built, so that the login
    // tests start from a switch that can be used.
    void SetUp() override {
        setLogSink([this](const std::string& line) { lines.push_back(line); });
        std::ofstream(program) << "#!/bin/sh\n";
        ::chmod(program.c_str(), 0755);
        body.reset(panel.body());
        body->show();
    }
    // The sink holds a pointer to this fixture and writes into lines. It is replaced while both
    // still exist, or a later log line would reach a destroyed vector.
    void TearDown() override { setLogSink({}); }

    // Looks at the disk and not at the switch, so a test can check that the two agree.
    bool entryWritten() const { return std::filesystem::exists(place.entry); }
    // Chooses the pop-up's item at `index` as the user does.
    void choose(int index) {
        // Qt emits activated only when the user picks an item, not when code sets the index. The
        // signal is therefore emitted by hand after the index has moved, in the order a real
        // choice would give.
        panel.languagePopUp()->setCurrentIndex(index);
        panel.languagePopUp()->activated(index);
    }

    // Widgets need a QApplication before the first of them is built. The comma expression creates
    // it in this member's initializer, ahead of the members declared below.
    bool appMade = (test::qtApp(), true);
    test::TempDir dir;
    std::filesystem::path program = dir / "verdany";
    // The autostart folder does not exist yet, so a successful switching on also has to create it.
    LoginItem::Place place{.program = program, .entry = dir / "autostart" / "verdany.desktop"};
    PanelStage stage;
    ConfirmTip confirm{&stage};
    Settings settings{dir / "impostazioni.json"};
    // The panel reads this through its language callback. A test that changes it must build a new
    // body to see the pop-up start on the new value.
    AppLanguage stored = AppLanguage::system;
    std::vector<AppLanguage> relaunched;
    int exports = 0;
    int erasures = 0;
    SettingsPanel panel{{.settings = settings,
                         .confirm = confirm,
                         .login = place,
                         .language = [this] { return stored; },
                         .relaunch = [this](AppLanguage language) { relaunched.push_back(language); },
                         .exportLog = [this] { ++exports; },
                         .deleteAllData = [this] { ++erasures; }}};
    // The test owns the widget that body() returns. In reset(panel.body()) the new body is built
    // before the old one is deleted, and from then on the panel's accessors are expected to give
    // the new controls.
    std::unique_ptr<QWidget> body;
    std::vector<std::string> lines;
};

TEST_F(SettingsPanelTest, EveryRowInAColumnOfTheFullWidth) {
    EXPECT_EQ(body->width(), 420);
    std::vector<std::string> titles;
    std::vector<QWidget*> controls;
    // Children that are not rows are skipped by the cast. The rest come in child order, so the
    // comparisons below check the order of the rows as well as their presence.
    for (QObject* child : body->children()) {
        auto* row = dynamic_cast<PanelRow*>(child);
        if (!row) continue;
        EXPECT_EQ(row->width(), 420);
        titles.push_back(row->titleLabel()->plainText().toStdString());
        controls.push_back(row->control());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Apri Verdany all'accesso", "Luce dalle icone",
                                                "Suggerimenti sulle icone", "Lingua",
                                                "Registro per l'assistenza", "Dati"}));
    // Pointers are compared: each accessor must return the very widget its row shows, not another
    // one like it.
    EXPECT_EQ(controls,
              (std::vector<QWidget*>{panel.loginSwitch(), panel.iconsSwitch(), panel.tipsSwitch(),
                                     panel.languagePopUp(), panel.exportButton(), panel.deleteButton()}));
    EXPECT_EQ(panel.languagePopUp()->count(), 3);
    EXPECT_EQ(panel.languagePopUp()->itemText(0), "Come il sistema");
    EXPECT_EQ(panel.languagePopUp()->itemText(1), "Italiano");
    EXPECT_EQ(panel.languagePopUp()->itemText(2), "English");
    EXPECT_EQ(panel.exportButton()->text(), "Esporta registro");
    EXPECT_EQ(panel.deleteButton()->text(), "Elimina tutti i dati di Verdany…");
}

// Three clicks are made in all: one switches on, one is answered no and one is answered yes.
// Switch and file are checked after each answer, so neither can change without the other.
TEST_F(SettingsPanelTest, TheLoginSwitchWritesTheEntryAndRemovesItOnlyOnceTheUserSaysSo) {
    ASSERT_TRUE(panel.loginSwitch()->isEnabled());
    EXPECT_FALSE(panel.loginSwitch()->isChecked());
    panel.loginSwitch()->click();
    EXPECT_TRUE(entryWritten());
    EXPECT_TRUE(panel.loginSwitch()->isChecked());
    EXPECT_FALSE(confirm.waiting()) << "switching on asks nothing";

    // Off: the switch stays on while the question waits, and a no leaves everything as it was.
    panel.loginSwitch()->click();
    ASSERT_TRUE(confirm.waiting());
    EXPECT_TRUE(panel.loginSwitch()->isChecked());
    // Finding the text at position 0 means that the question starts with it. The wording that
    // follows is left open.
    EXPECT_EQ(confirm.label()->plainText().toStdString().rfind("Non aprire Verdany all'accesso?", 0), 0u);
    EXPECT_EQ(confirm.yesButton()->text(), "Non aprirla");
    EXPECT_EQ(confirm.noButton()->text(), "Annulla");
    EXPECT_EQ(confirm.panel()->level(), panelLevel + confirmAbove) << "above the settings panel";
    confirm.noButton()->click();
    EXPECT_TRUE(panel.loginSwitch()->isChecked());
    EXPECT_TRUE(entryWritten());

    panel.loginSwitch()->click();
    confirm.yesButton()->click();
    EXPECT_FALSE(panel.loginSwitch()->isChecked());
    EXPECT_FALSE(entryWritten());
    // One line for each real change. The click answered with no must not add a second "spento",
    // and asking must not log one before the answer.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "avvio al login: acceso"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "avvio al login: spento"), 1);

    // A new body shows the entry as it is on disk.
    body.reset(panel.body());
    EXPECT_FALSE(panel.loginSwitch()->isChecked());
}

TEST_F(SettingsPanelTest, AnEnablingTheSystemRefusesLeavesTheSwitchOff) {
    // The autostart folder cannot be made where a file stands.
    std::ofstream(dir / "autostart") << "";
    panel.loginSwitch()->click();
    EXPECT_FALSE(panel.loginSwitch()->isChecked());
    // The entry's path now runs through a plain file. For such a path exists() answers false and
    // does not throw, so the check holds without a folder.
    EXPECT_FALSE(entryWritten());
}

TEST_F(SettingsPanelTest, AProgramNotOnDiskCannotOpenAtLogin) {
    // This second panel shares the fixture's settings and question but has a bare program name in
    // place of a full path. The callbacks it leaves out are not needed, since only the login row
    // is looked at.
    SettingsPanel elsewhere{{.settings = settings,
                             .confirm = confirm,
                             .login = {.program = "verdany", .entry = place.entry},
                             .language = [] { return AppLanguage::system; }}};
    std::unique_ptr<QWidget> shown(elsewhere.body());
    EXPECT_FALSE(elsewhere.loginSwitch()->isEnabled());
    // The cast is unchecked and relies on the row being the direct parent of its control. A widget
    // put between the two would break this line.
    auto* row = static_cast<PanelRow*>(elsewhere.loginSwitch()->parentWidget());
    const std::string text = row->explanationLabel()->plainText().toStdString();
    const std::string tail = " Si può attivare quando Verdany è un programma installato sul disco.";
    // Guards the subtraction below: with a shorter text the unsigned difference would wrap and
    // substr would throw. Both sizes count UTF-8 bytes, so the accented letters do not upset the
    // comparison.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(SettingsPanelTest, TheSwitchesWriteThroughTheSettingsAndFollowThem) {
    const struct {
        const char* name;
        const Setting<bool>& setting;
        // A pointer to the accessor, since the table is the same for any panel. It is applied to
        // the fixture's panel inside the loop.
        SwitchControl* (SettingsPanel::*control)() const;
    } cases[] = {
        {"light from the icons", Prefs::finderIcons, &SettingsPanel::iconsSwitch},
        {"hover help", Prefs::infoTips, &SettingsPanel::tipsSwitch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SwitchControl* control = (panel.*c.control)();
        std::vector<bool> heard;
        // The callback writes to heard by reference, so heard is declared first and outlives the
        // listening. Both end with the iteration, and the next setting starts with an empty list.
        Settings::Listening listening = settings.listen(c.setting, [&](bool on) { heard.push_back(on); });
        EXPECT_TRUE(control->isChecked()) << "on by default";
        control->click();
        EXPECT_FALSE(settings.get(c.setting));
        control->click();
        EXPECT_TRUE(settings.get(c.setting));
        // The exact list shows that each click is reported once and that starting to listen
        // reports nothing by itself.
        EXPECT_EQ(heard, (std::vector<bool>{false, true})) << "whoever shows the setting hears it";
        // Turned elsewhere (the palette, the first-run guide): the switch follows.
        settings.set(c.setting, false);
        EXPECT_FALSE(control->isChecked());
        settings.set(c.setting, true);
        EXPECT_TRUE(control->isChecked());
    }
    EXPECT_FALSE(confirm.waiting());
}

TEST_F(SettingsPanelTest, ChoosingALanguageAsksToOpenAgainInIt) {
    // The body from SetUp was built while the system's language was stored, so the new value is
    // set first and a second body is built from it.
    stored = AppLanguage::italian;
    body.reset(panel.body());
    EXPECT_EQ(panel.languagePopUp()->currentIndex(), 1) << "the stored language";

    choose(1);
    EXPECT_FALSE(confirm.waiting()) << "the stored language asks nothing";

    choose(2);
    ASSERT_TRUE(confirm.waiting());
    EXPECT_EQ(confirm.label()->plainText(), "Riaprire Verdany in English?");
    EXPECT_EQ(confirm.yesButton()->text(), "Riapri");
    confirm.noButton()->click();
    // The pop-up had already moved to item 2 when the question came up, so the panel has to move
    // it back to item 1 itself.
    EXPECT_EQ(panel.languagePopUp()->currentIndex(), 1) << "a no puts the stored language back";
    EXPECT_TRUE(relaunched.empty());

    choose(0);
    confirm.yesButton()->click();
    // Exactly one relaunch, with the language of the last choice. The English one refused before
    // must not turn up here.
    EXPECT_EQ(relaunched, std::vector<AppLanguage>{AppLanguage::system});
}

TEST_F(SettingsPanelTest, TheExportRunsAtOnceTheErasureOnlyAfterAYes) {
    panel.exportButton()->click();
    EXPECT_EQ(exports, 1);
    EXPECT_FALSE(confirm.waiting());

    panel.deleteButton()->click();
    ASSERT_TRUE(confirm.waiting());
    const std::string question = confirm.label()->plainText().toStdString();
    EXPECT_EQ(question.rfind("Eliminare tutti i dati di Verdany?", 0), 0u) << question;
    EXPECT_EQ(question.find("Impostazioni di Sistema"), std::string::npos) << "no macOS facility named";
    EXPECT_EQ(question.find("Finder"), std::string::npos);
    EXPECT_EQ(confirm.yesButton()->text(), "Elimina tutto");
    confirm.noButton()->click();
    // The no must also drop the waiting action. Were it kept, the yes given next could run it too
    // and the count would be 2 instead of 1.
    EXPECT_EQ(erasures, 0);
    panel.deleteButton()->click();
    confirm.yesButton()->click();
    EXPECT_EQ(erasures, 1);
}

TEST(AppLanguage, RawValuesNamesAndTheLanguageShown) {
    // Each language must survive the way to its stored text and back, or a saved choice would be
    // lost when read again.
    for (AppLanguage language : allAppLanguages)
        EXPECT_EQ(appLanguageFrom(toString(language)), language) << toString(language);
    EXPECT_EQ(appLanguageFrom("fr"), std::nullopt);
    EXPECT_EQ(name(AppLanguage::italian), "Italiano");
    EXPECT_EQ(name(AppLanguage::english), "English");

    // The current localization is shared by the whole process, so it is copied here and put back
    // at the end. The checks between are all EXPECT, which lets a failing one still reach that
    // last line; an ASSERT would return early and leave the replaced table for later tests.
    const Localization before = Localization::current();
    Localization::setCurrent(Localization());
    EXPECT_EQ(appLanguage(), "it") << "the keys themselves are Italian";
    // A table with a single key is enough: the system entry is looked up in it, while the
    // languages' own names must stay as they are.
    Localization::setCurrent(Localization({{"Come il sistema", "Same as the System"}}, "en"));
    EXPECT_EQ(appLanguage(), "en");
    EXPECT_EQ(name(AppLanguage::system), "Same as the System");
    EXPECT_EQ(name(AppLanguage::english), "English") << "never translated";
    Localization::setCurrent(
        Localization::load(std::filesystem::path(VERDANY_SOURCE_DIR) / "resources" / "localization", "en"));
    EXPECT_EQ(appLanguage(), "en");
    Localization::setCurrent(before);
}

}  // namespace
}  // namespace verdany
