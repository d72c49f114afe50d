/*
 * Holds the Italian wording of the user agreement and passes it through localized() when asked.
 * Nothing is cached, so each call builds its texts afresh and a caller that keeps the result keeps
 * the wording of that moment. The section numbers are added here and are not part of the texts
 * that are looked up.
 */
#include "panels/license_agreement.h"

#include "platform/localization.h"

namespace verdany {

std::string LicenseAgreement::eulaUpdated() {
    return localized("Ultimo aggiornamento: 29/11/2026");
}

std::string LicenseAgreement::eulaIntro() {
    // The adjacent literals join into one string before localized() sees it, so the whole
    // paragraph is a single key. Changing even a space or a comma makes a different key, and the
    // translations must follow.
    return localized(
        "Verdany è fatta e distribuita da chi la sviluppa («noi»). Scaricando o usando Verdany accetti "
        "questo accordo; se non lo accetti, non usare Verdany.");
}

std::vector<std::pair<std::string, std::string>> LicenseAgreement::eulaSections() {
    // Pairs of title and body, in the order in which they are shown. The pointers refer to string
    // literals, which live as long as the program. The line breaks and "• " marks inside a body
    // belong to its key, so a translation has to carry them itself.
    const std::vector<std::pair<const char*, const char*>> sections{
        {"Cosa puoi fare", "Puoi installare e usare Verdany sui tuoi computer, per uso personale."},
        {"Cosa non puoi fare",
         "• Non puoi rivendere, noleggiare, prestare o ridistribuire Verdany come se fosse tua.\n"
         "• Non puoi decompilarla o smontarla oltre quanto la legge ti consente.\n"
         "• Il nome, il logo e i disegni di Verdany restano di chi la fa."},
        {"Aggiornamenti",
         "Verdany si aggiorna quando lo permetti tu, con il gestore dei pacchetti del tuo sistema. Gli "
         "aggiornamenti sono gratuiti; per un tempo ragionevole arrivano quelli che servono perché "
         "Verdany continui a funzionare come descritto."},
        {"Garanzia e responsabilità",
         "• Facciamo del nostro meglio, ma Verdany dipende dal sistema su cui gira: Linux, il suo desktop "
         "e le sue librerie.\n"
         "• Se sei un consumatore, conservi la garanzia legale di conformità.\n"
         "• Per il resto, e per quanto la legge lo consente, non rispondiamo di danni indiretti né di "
         "piante perdute."},
        {"Privacy",
         "Verdany non ti traccia e non mostra pubblicità. Le tue piante restano sul tuo computer. Per i "
         "regali il nostro server conserva l'indirizzo e-mail del tuo account e, finché non vengono "
         "ritirate, le piante regalate con il loro messaggio; ricorda anche di quale account sono le "
         "piante che ha visto, per riconoscerne le copie."},
        {"Fine della licenza",
         "Possiamo revocare questo accordo se non viene rispettato. Tu puoi smettere quando vuoi: "
         "«Elimina tutti i dati» nelle impostazioni, poi disinstalla Verdany con il gestore dei "
         "pacchetti."},
        {"Modifiche",
         "Questo accordo può cambiare; la nuova versione vale dagli aggiornamenti successivi e Verdany te "
         "la annuncia."},
        {"Legge e controversie",
         "Vale la legge italiana. Se sei un consumatore restano le norme a tua tutela del paese in cui "
         "vivi, e puoi rivolgerti al giudice del luogo in cui vivi."},
        {"Contatti",
         "Per domande su questo accordo scrivi a chi ti ha dato Verdany, o apri una segnalazione dove la "
         "scarichi."},
    };
    std::vector<std::pair<std::string, std::string>> numbered;
    for (size_t i = 0; i < sections.size(); ++i) {
        // The index starts at 0 and the numbers at 1, so the first title becomes "1. Cosa puoi
        // fare". As the number stays outside the key, sections can be moved or inserted without
        // touching the translations of the others.
        numbered.emplace_back(std::to_string(i + 1) + ". " + localized(sections[i].first),
                              localized(sections[i].second));
    }
    return numbered;
}

}  // namespace verdany
