/*
 * Asks the guide's two closing questions, the icon light first and then opening at login, each in
 * a wide bubble with two buttons. A question whose setting is already on is passed over, so one
 * call to go may run through both steps to done without showing a bubble. A yes writes the
 * setting, a no is only logged, and either way the button's action ends by going to the next step.
 * These actions are wrapped in whileAlive, because a bubble's button may be pressed when the guide
 * is gone.
 */
#include "base/log.h"
#include "desktop/prefs.h"
#include "guide/guide.h"
#include "platform/localization.h"
#include "platform/settings.h"

namespace verdany {

// The case without a file manager returns its own text from inside the switch, so the format below
// is reached with a name filled in: for caja, %@ becomes "Caja". The names are proper names and
// stay untranslated.
std::string Guide::lightText(const IconSourceChoice& desktop) {
    std::string name;
    switch (desktop.kind) {
        case IconSourceChoice::Kind::pcmanfm:
            name = "PCManFM";
            break;
        case IconSourceChoice::Kind::caja:
            name = "Caja";
            break;
        case IconSourceChoice::Kind::nemo:
            name = "Nemo";
            break;
        case IconSourceChoice::Kind::none:
            return localized(
                "Le piante cercano la luce: le icone della Scrivania fanno ombra, e le piante crescono verso "
                "le parti libere. Verdany legge dove stanno le icone dal file manager che disegna la "
                "Scrivania (PCManFM, Caja o Nemo), ma qui non ne ha trovato nessuno: finché non ce n'è uno, "
                "le piante crescono come se la Scrivania fosse vuota.\nPuoi attivarlo ora o più tardi "
                "nelle Impostazioni.");
    }
    return localizedFormat(
        "Le piante cercano la luce: le icone della Scrivania fanno ombra, e le piante crescono verso le "
        "parti "
        "libere. Verdany legge dove stanno le icone da %@, che disegna la tua Scrivania (solo la posizione: "
        "non legge nomi né file), e non serve nessun permesso.\nSe rispondi Più tardi, le piante crescono "
        "come se la Scrivania fosse vuota. Puoi attivarlo anche più tardi nelle Impostazioni.",
        {name});
}

void Guide::askPermission() {
    if (services_.settings.get(Prefs::finderIcons)) {
        go(Step::login);
        return;
    }
    // Asked once, as the question opens: the text keeps the file manager found at this moment for
    // as long as the bubble stands.
    const IconSourceChoice desktop =
        services_.iconDesktop ? services_.iconDesktop() : IconSourceChoice{.why = "sconosciuta"};
    show(localized("Luce dalle icone"), lightText(desktop),
         {{.title = localized("Sì"),
           // The switch's listener reads the icons as soon as it is on.
           .action = whileAlive([this] {
               services_.settings.set(Prefs::finderIcons, true);
               go(Step::login);
           })},
          {.title = localized("Più tardi"), .action = whileAlive([this] {
                                                // Nothing is stored for this answer, so the setting
                                                // stays off and a later pass through this step asks
                                                // again.
                                                log("luce dalle icone: più tardi");
                                                go(Step::login);
                                            })}},
         GuideBubble::Place::screen(0.6), {.wide = true});
}

void Guide::askLogin() {
    // An entry that cannot be written is not looked up either, since the test stops at the first
    // half. Only that case is logged; an entry already on passes silently.
    const bool available = LoginItem::available(services_.login);
    if (!available || LoginItem::on(services_.login)) {
        if (!available) log("guida: avvio al login non chiesto (il programma non è un file eseguibile)");
        go(Step::done);
        return;
    }
    show(localized("Aprire Verdany all'accesso?"),
         localized("Le piante crescono solo quando Verdany è aperta. Se si apre da sola quando accendi il "
                   "computer, continuano a crescere anche quando non ci pensi. Puoi cambiarlo quando vuoi "
                   "nelle Impostazioni."),
         {{.title = localized("Sì"), .action = whileAlive([this] {
                                         LoginItem::set(true, services_.login);
                                         go(Step::done);
                                     })},
          {.title = localized("No, grazie"), .action = whileAlive([this] {
                                                 log("avvio al login: no");
                                                 go(Step::done);
                                             })}},
         GuideBubble::Place::screen(0.6), {.wide = true});
}

}  // namespace verdany
