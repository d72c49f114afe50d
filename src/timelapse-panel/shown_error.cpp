/*
 * Turns an exception into text for the user, choosing by its dynamic type first and then by its
 * kind.
 */
#include "timelapse-panel/shown_error.h"

#include "platform/localization.h"
#include "timelapse/time_lapse_error.h"

namespace verdany {

std::string shownError(const std::exception& error) {
    // The cast gives null for any other exception, whose own text is then returned untranslated.
    const auto* film = dynamic_cast<const TimeLapseError*>(&error);
    if (!film) return error.what();
    switch (film->kind()) {
        case TimeLapseError::Kind::write:
            return localizedFormat("Non riesco a scrivere: %@", {film->detail()});
        case TimeLapseError::Kind::noHistory:
            return localized("La pianta non ha ancora una storia.");
        case TimeLapseError::Kind::noStates:
            return localized("Nessuno stato nel tratto scelto.");
        case TimeLapseError::Kind::noRenderer:
            return localized("Metal non disponibile.");
        case TimeLapseError::Kind::cancelled:
            return localized("Annullato.");
    }
    // Reached only if the kind matches none of the cases above.
    return error.what();
}

}  // namespace verdany
