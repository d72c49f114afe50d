#include "app/room_seams.h"

#include "app/gift_link.h"
#include "base/log.h"
#include "platform/localization.h"

namespace verdany {

// FIXME: create the first-run guide and start it.
void RoomSeams::startGuide() {
    log("guida del primo avvio: non c'è ancora");
}

void RoomSeams::tell(const std::string& title, const std::string& text) {
    log("messaggio: " + title);
    messages_.show(title, text, {{.title = localized("OK"), .action = [this] { messages_.hide(); }}},
                   GuideBubble::Place::screen(0.55), {.compact = true});
}

}  // namespace verdany
