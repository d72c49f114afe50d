/*
 * Messages share one bubble, which its OK button hides again; the log gets the title but not the
 * text.
 */
#include "app/room_seams.h"

#include "app/gift_link.h"
#include "base/log.h"
#include "platform/localization.h"

namespace verdany {

void RoomSeams::tell(const std::string& title, const std::string& text) {
    log("messaggio: " + title);
    messages_.show(title, text, {{.title = localized("OK"), .action = [this] { messages_.hide(); }}},
                   GuideBubble::Place::screen(0.55), {.compact = true});
}

}  // namespace verdany
