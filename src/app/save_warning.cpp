/*
 * Turns the changing state of failed saves into one bubble for each time of trouble. The flag
 * told_ is set when the bubble appears and cleared only when saving works again, so dismissing it
 * with OK does not bring it back at the next failure.
 */
#include "app/save_warning.h"

#include "base/log.h"
#include "desktop/save_failures.h"
#include "platform/localization.h"

namespace verdany {
namespace {

const char* const kTitle = "Le piante non si possono salvare";

}  // namespace

SaveWarning::Text SaveWarning::text(std::error_code error) {
    return {
        localized(kTitle),
        localizedFormat("%@ Verdany riprova da sola e, appena può di nuovo scrivere, salva le piante come "
                        "sono in quel momento. Se la chiudi prima, perdi i giorni cresciuti da ora.",
                        {saveProblemText(error)})};
}

void SaveWarning::update(const SaveFailures& failures) {
    if (!failures.failing()) {
        if (told_) log("le piante si salvano di nuovo");
        told_ = false;
        bubble_.hide();
        return;
    }
    // Without a recorded first failure there is no error to explain, so told_ stays false and a
    // later update can still show the bubble.
    if (told_ || !failures.first()) return;
    told_ = true;
    const Text shown = text(failures.first()->error);
    // The log keeps the program's own words, whatever language the bubble speaks.
    log(std::string("messaggio: ") + kTitle + " (" + failures.first()->file + ": " +
        failures.first()->error.message() + ")");
    bubble_.show(shown.title, shown.text, {{.title = localized("OK"), .action = [this] { bubble_.hide(); }}},
                 GuideBubble::Place::screen(0.55), {.compact = true});
}

}  // namespace verdany
