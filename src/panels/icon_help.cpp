#include "panels/icon_help.h"

#include "platform/localization.h"

namespace verdany {

IconHelp IconHelp::timeLapse() {
    return {.title = "Time-lapse",
            .text = "Crea il video della crescita di questa pianta.",
            .guide = "timelapse-aprire"};
}

IconHelp IconHelp::share() {
    return {.title = "Condividi",
            .text = "Manda una foto della pianta o crea il video della sua crescita.",
            .guide = "timelapse-condividi"};
}

const char* IconHelp::deleteText() {
    return "Elimina questa pianta per sempre (con conferma).";
}

std::string helpTip(const IconHelp& help) {
    std::string tip = localized(help.title);
    // Appended piece by piece: a literal added to a temporary string makes GCC 12 warn, falsely, of
    // overlapping copies (-Wrestrict).
    if (help.key && !help.key->empty()) tip.append(" (").append(localized(*help.key)).append(")");
    if (!help.text.empty()) tip.append("\n").append(localized(help.text));
    return tip;
}

}  // namespace verdany
