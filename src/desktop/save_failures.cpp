/*
 * Keeps a set of the files that fail now and announces only its turns from empty to filled and
 * back. A failure among others is added silently, and a success among others calls the second
 * callback instead. The error text is worked out apart from this state.
 */
#include "desktop/save_failures.h"

#include <cerrno>

#include "platform/localization.h"

namespace verdany {

void SaveFailures::failed(const std::string& file, std::error_code error) {
    const bool starts = failing_.empty();
    failing_.insert(file);
    if (!starts) return;
    // Stays as it is until the set empties, even if this very file is written again while others
    // still fail.
    first_ = Failure{file, error};
    if (onChanged) onChanged();
}

void SaveFailures::written(const std::string& file) {
    // A file that was not failing ends here, so ordinary successful writes announce nothing.
    if (failing_.erase(file) == 0) return;
    if (!failing_.empty()) {
        if (onWrittenAgain) onWrittenAgain();
        return;
    }
    first_.reset();
    if (onChanged) onChanged();
}

void SaveFailures::forget(const std::function<bool(const std::string& file)>& gone) {
    if (failing_.empty()) return;
    std::erase_if(failing_, gone);
    if (!failing_.empty()) return;
    first_.reset();
    if (onChanged) onChanged();
}

std::string saveProblemText(std::error_code error) {
    // `std::errc` has no name for an exceeded disk quota, so that code is compared by its number.
    if (error == std::errc::no_space_on_device ||
        error == std::error_condition(EDQUOT, std::generic_category()))
        return localized("Il disco è pieno.");
    if (error == std::errc::read_only_file_system)
        return localized("La cartella delle piante è di sola lettura.");
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return localized("Verdany non ha il permesso di scrivere nella cartella delle piante.");
    return localizedFormat("Scrittura non riuscita: %@.", {error.message()});
}

}  // namespace verdany
