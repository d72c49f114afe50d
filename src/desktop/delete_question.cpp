/*
 * Fills the localized texts of the question asked before a plant is deleted with its name and day.
 */
#include "desktop/delete_question.h"

#include "platform/localization.h"

namespace verdany {

ConfirmQuestion deleteQuestion(const std::string& name, int64_t day, bool withPot, QPoint near) {
    // The pot changes the list of what is lost, so each case is a whole sentence that a
    // translation can word by itself.
    const std::string detail =
        withPot ? localizedFormat(
                      "La pianta (giorno %lld), il suo vaso e la sua storia spariscono per sempre: "
                      "non si potrà annullare.",
                      {day})
                : localizedFormat(
                      "La pianta (giorno %lld) e la sua storia spariscono per sempre: non si potrà "
                      "annullare.",
                      {day});
    return {.title = localizedFormat("Eliminare %@?", {name}),
            .detail = detail,
            .ok = localized("Elimina"),
            .cancel = localized("Annulla"),
            .near = near};
}

}  // namespace verdany
