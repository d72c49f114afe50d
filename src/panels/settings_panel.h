#pragma once

#include <functional>

#include <QComboBox>
#include <QPointer>
#include <QPushButton>

#include "panels/app_language.h"
#include "panels/switch_control.h"
#include "platform/login_item.h"
#include "platform/settings.h"

class QWidget;

namespace verdany {

class ConfirmBubble;

// The settings panel's body and what its controls do: opening at login, light from the desktop icons,
// hover help, the language, the support export and the erasure of all data. Every setting goes through
// the settings owner, so whatever shows one follows it, and the switches follow a change made anywhere
// else while the body shows. Questions go through the one yes/no bubble, beside the control, above the
// panel. Main thread.
class SettingsPanel {
public:
    struct Services {
        Settings& settings;
        ConfirmBubble& confirm;
        // The autostart entry that opens the program at login.
        LoginItem::Place login;
        // The stored language; a relaunch of the program in another one.
        std::function<AppLanguage()> language;
        std::function<void(AppLanguage)> relaunch;
        // The support export ("Esporta registro") and the erasure of all data, once confirmed.
        std::function<void()> exportLog;
        std::function<void()> deleteAllData;
    };

    explicit SettingsPanel(Services services);
    SettingsPanel(const SettingsPanel&) = delete;
    SettingsPanel& operator=(const SettingsPanel&) = delete;

    // A new body with every control showing the state of now; the controls of an earlier body are let go.
    QWidget* body();

    // The controls' actions, as a click or a choice runs them.
    void loginChanged();
    void iconsChanged();
    void tipsChanged();
    void languageChanged();
    void mailTapped();
    void deleteTapped();

    // The controls of the last body; none once it is gone.
    SwitchControl* loginSwitch() const { return login_; }
    SwitchControl* iconsSwitch() const { return icons_; }
    SwitchControl* tipsSwitch() const { return tips_; }
    QComboBox* languagePopUp() const { return language_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* deleteButton() const { return delete_; }

private:
    // Asks the question beside `control`, above the panel's window.
    void ask(QWidget* control, std::string title, std::string detail, std::string ok,
             std::function<void()> yes, std::function<void()> no = {});
    // The pop-up on the stored language, the first choice when it offers none such.
    void showStoredLanguage();

    Services services_;
    QPointer<SwitchControl> login_;
    QPointer<SwitchControl> icons_;
    QPointer<SwitchControl> tips_;
    QPointer<QComboBox> language_;
    QPointer<QPushButton> export_;
    QPointer<QPushButton> delete_;
    Settings::Listening iconsHeard_;
    Settings::Listening tipsHeard_;
};

}  // namespace verdany
