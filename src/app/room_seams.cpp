#include "app/room_seams.h"

#include "app/gift_link.h"
#include "base/log.h"
#include "platform/localization.h"

namespace verdany {
namespace {

const char* panelName(AppPanelKind kind) {
    switch (kind) {
        case AppPanelKind::about:
            return "informazioni";
        case AppPanelKind::settings:
            return "impostazioni";
        case AppPanelKind::credits:
            return "crediti";
        case AppPanelKind::gift:
            return "regalo";
        case AppPanelKind::guide:
            return "guida";
    }
    return "?";
}

}  // namespace

// FIXME: open the panel through the utility panels' controller.
void RoomSeams::openPanel(AppPanelKind kind) {
    log(std::string("pannello ") + panelName(kind) + ": non c'è ancora");
}

// FIXME: close the open utility panel, answering a pending confirmation with no.
void RoomSeams::closePanels() {}

// FIXME: create the first-run guide and start it.
void RoomSeams::startGuide() {
    log("guida del primo avvio: non c'è ancora");
}

// FIXME: hand the code to the gift client.
void RoomSeams::openGiftLink(const std::string& code) {
    log("regalo dal link" +
        (code.empty() ? std::string(" senza codice") : " con codice " + giftCodeForLog(code)) +
        ": il servizio dei regali non c'è ancora");
}

void RoomSeams::tell(const std::string& title, const std::string& text) {
    log("messaggio: " + title);
    messages_.show(title, text, {{.title = localized("OK"), .action = [this] { messages_.hide(); }}},
                   GuideBubble::Place::screen(0.55), {.compact = true});
}

}  // namespace verdany
