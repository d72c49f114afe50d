/*
 * Builds the settings body and ties its controls to the services. The controls made in body() are
 * kept in members, through which the handlers and the setting listeners reach them later. A click
 * on a plain switch goes to the stored setting, and a listener shows a stored change on the
 * switch. Turning off the login item, changing the language and deleting the data first ask, and
 * act only in the callback of the answer, so the handler has long returned by then.
 */
#include "panels/settings_panel.h"

#include <algorithm>

#include <QWidget>

#include "desktop/confirm_bubble.h"
#include "desktop/prefs.h"
#include "panels/label_style.h"
#include "panels/panel_layout.h"
#include "panels/panel_row.h"
#include "panels/window_levels.h"
#include "platform/localization.h"

namespace verdany {
namespace {

constexpr double kSpacing = 14;

// The signal is clicked, which setChecked does not emit. A handler or listener can therefore
// correct the switch without starting the action again. By the time the action runs the switch has
// already flipped, so isChecked gives the state the user wants. The control is also the
// connection's context, which ends the connection with it.
SwitchControl* makeSwitch(bool on, std::function<void()> action) {
    auto* control = new SwitchControl;
    control->setChecked(on);
    QObject::connect(control, &QAbstractButton::clicked, control, [action = std::move(action)] { action(); });
    return control;
}

// Shows `on` without running the switch's action.
void show(SwitchControl* control, bool on) {
    // A listener can run while there is no switch to update, so a null control is passed over.
    if (control) control->setChecked(on);
}

}  // namespace

// Listening begins here, before body() has made the switches. It also brings in changes made
// elsewhere, so an open panel shows the stored value.
SettingsPanel::SettingsPanel(Services services) : services_(std::move(services)) {
    iconsHeard_ = services_.settings.listen(Prefs::finderIcons, [this](bool on) { show(icons_, on); });
    tipsHeard_ = services_.settings.listen(Prefs::infoTips, [this](bool on) { show(tips_, on); });
}

QWidget* SettingsPanel::body() {
    const bool loginAvailable = LoginItem::available(services_.login);
    login_ = makeSwitch(LoginItem::on(services_.login), [this] { loginChanged(); });
    // Where the login item is not available the switch still shows its state but cannot be
    // clicked, and the explanation gets a second sentence that says why.
    login_->setEnabled(loginAvailable);
    std::string loginText = localized(
        "Verdany si apre da sola quando accendi il computer, così le tue piante continuano a crescere.");
    if (!loginAvailable)
        loginText += localized(" Si può attivare quando Verdany è un programma installato sul disco.");

    icons_ = makeSwitch(services_.settings.get(Prefs::finderIcons), [this] { iconsChanged(); });
    tips_ = makeSwitch(services_.settings.get(Prefs::infoTips), [this] { tipsChanged(); });

    // The items follow the order of allAppLanguages. showStoredLanguage and languageChanged take
    // an item's index as the index in that list, so sorting or filtering the items here would pick
    // the wrong language.
    language_ = new QComboBox;
    language_->setFont(systemFont(13));
    for (AppLanguage language : allAppLanguages) language_->addItem(QString::fromStdString(name(language)));
    showStoredLanguage();
    language_->adjustSize();
    // Only a choice by the user emits activated. Setting the index from code, as
    // showStoredLanguage does, therefore asks no question.
    QObject::connect(language_, &QComboBox::activated, language_, [this](int) { languageChanged(); });

    export_ = PanelLayout::button(localized("Esporta registro"), [this] { mailTapped(); });
    delete_ = PanelLayout::button(localized("Elimina tutti i dati di Verdany…"), [this] { deleteTapped(); });
    // A changed copy of the button's own palette, so its other colours stay. Given without a
    // colour group, the red applies to the inactive and disabled states too.
    QPalette destructive = delete_->palette();
    destructive.setColor(QPalette::ButtonText, QColor(0xd7, 0x2c, 0x20));
    delete_->setPalette(destructive);

    // The controls were made without a parent; each row takes its own as a child, and so it is
    // destroyed with the row.
    const std::vector<QWidget*> views{
        PanelLayout::row(localized("Apri Verdany all'accesso"), login_, loginText),
        PanelLayout::row(localized("Luce dalle icone"), icons_,
                         localized("Le icone della Scrivania fanno ombra alle piante. Verdany ne legge la "
                                   "posizione dal file manager che disegna la Scrivania.")),
        PanelLayout::row(localized("Suggerimenti sulle icone"), tips_,
                         localized("Quando il puntatore si ferma su un'icona del giardinaggio, un "
                                   "riquadro ne spiega l'uso.")),
        PanelLayout::row(localized("Lingua"), language_, localized("Verdany si riapre nella lingua scelta.")),
        PanelLayout::row(localized("Registro per l'assistenza"), export_,
                         localized("Salva nella cartella Download un file con il registro di Verdany e "
                                   "lo stato delle piante, da mandare all'assistenza per capire un "
                                   "problema.")),
        PanelLayout::separator(),
        PanelLayout::row(localized("Dati"), delete_,
                         localized("Cancella le piante, la loro storia e le impostazioni; poi Verdany si "
                                   "chiude.")),
    };
    // The views are passed a second time as the wide ones: every row and the separator fill the
    // column, which lines the controls up at its right edge.
    return PanelLayout::column(views, kSpacing, views);
}

// Puts a question beside `control` and returns without waiting for the answer. The area is the
// control's rectangle in global coordinates, or an empty one when the control is missing or its
// window is not visible. Either callback may be empty; that answer then does nothing.
void SettingsPanel::ask(QWidget* control, std::string title, std::string detail, std::string ok,
                        std::function<void()> yes, std::function<void()> no) {
    std::optional<QRect> area = QRect();
    if (control && control->window() && control->window()->isVisible())
        area = QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    services_.confirm.ask({.title = std::move(title),
                           .detail = std::move(detail),
                           .ok = std::move(ok),
                           .cancel = localized("Annulla"),
                           .near = area->center(),
                           .area = area,
                           .level = panelLevel},
                          [yes = std::move(yes), no = std::move(no)](bool answer) {
                              if (answer && yes) yes();
                              if (!answer && no) no();
                          });
}

// Turning on happens at once, and the switch goes back if the login item could not be set. Turning
// off takes a round trip: the click leaves the switch off, it is set on again, and only a yes
// followed by a successful change shows it off. A cancel or a failed change needs no handling, as
// the switch is already on.
void SettingsPanel::loginChanged() {
    if (!login_) return;
    if (login_->isChecked()) {
        if (!LoginItem::set(true, services_.login)) login_->setChecked(false);
        return;
    }
    // Off only once the user says so: the switch stays on while the question waits.
    login_->setChecked(true);
    ask(login_, localized("Non aprire Verdany all'accesso?"),
        localized("Le piante crescono solo quando Verdany è aperta: se non la riapri tu, restano ferme."),
        localized("Non aprirla"), [this] {
            if (LoginItem::set(false, services_.login)) show(login_, false);
        });
}

void SettingsPanel::iconsChanged() {
    // Whoever shows the light, or reads the icons for it, hears the change.
    if (icons_) services_.settings.set(Prefs::finderIcons, icons_->isChecked());
}

void SettingsPanel::tipsChanged() {
    if (tips_) services_.settings.set(Prefs::infoTips, tips_->isChecked());
}

// The third language in the list selects index 2; a stored language that is not in the list
// selects the first item.
void SettingsPanel::showStoredLanguage() {
    if (!language_) return;
    const AppLanguage stored = services_.language();
    const auto at = std::find(allAppLanguages.begin(), allAppLanguages.end(), stored);
    language_->setCurrentIndex(at == allAppLanguages.end() ? 0
                                                           : static_cast<int>(at - allAppLanguages.begin()));
}

void SettingsPanel::languageChanged() {
    if (!language_) return;
    const int index = language_->currentIndex();
    // A combo box without a selection reports -1, which must not reach the cast to an unsigned
    // index.
    if (index < 0 || index >= static_cast<int>(allAppLanguages.size())) return;
    const AppLanguage chosen = allAppLanguages[static_cast<size_t>(index)];
    // Picking the current language again emits activated as well, but there is nothing to reopen
    // for.
    if (chosen == services_.language()) return;
    // The box already shows the new choice while the question waits. A no puts the stored language
    // back; a yes hands the choice to the relaunch.
    ask(
        language_, localizedFormat("Riaprire Verdany in %@?", {name(chosen)}), "", localized("Riapri"),
        [this, chosen] { services_.relaunch(chosen); }, [this] { showStoredLanguage(); });
}

void SettingsPanel::mailTapped() {
    // The service is optional; without it the button does nothing.
    if (services_.exportLog) services_.exportLog();
}

// Nothing is deleted before the yes. No callback is given for a cancel, since the button holds no
// state to restore.
void SettingsPanel::deleteTapped() {
    ask(delete_, localized("Eliminare tutti i dati di Verdany?"),
        localized("Le tue piante andranno perse, con la loro storia, insieme alle impostazioni. Non si può "
                  "annullare. Poi Verdany si chiude: per toglierla del tutto disinstallala con il gestore "
                  "dei pacchetti."),
        localized("Elimina tutto"), [this] {
            if (services_.deleteAllData) services_.deleteAllData();
        });
}

}  // namespace verdany
