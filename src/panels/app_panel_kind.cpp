/*
 * Maps each kind of utility panel to its localized title.
 */
#include "panels/app_panel_kind.h"

#include "platform/localization.h"

namespace verdany {

std::string title(AppPanelKind kind) {
    switch (kind) {
        case AppPanelKind::about:
            return localized("Informazioni su Verdany");
        case AppPanelKind::settings:
            return localized("Impostazioni");
        case AppPanelKind::credits:
            return localized("Crediti");
        case AppPanelKind::gift:
            return localized("Regala una pianta");
        case AppPanelKind::guide:
            return localized("Guida");
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn when a
    // new kind has no title.
    return "";
}

}  // namespace verdany
