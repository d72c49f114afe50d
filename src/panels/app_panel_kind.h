#pragma once

#include <string>

namespace verdany {

// The utility panels, of which one at a time stands in the utility panel window.
enum class AppPanelKind { about, settings, credits, gift, guide };

// The panel's title over its body, localized: "Informazioni su Verdany", "Impostazioni", "Crediti",
// "Regala una pianta", "Guida".
std::string title(AppPanelKind kind);

}  // namespace verdany
