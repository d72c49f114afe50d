/*
 * Picks the Italian texts of each shelf and passes them through localized. The switches name every
 * kind and have no default, which lets a compiler warn about a kind added later; plants takes the
 * return after the switch.
 */
#include "palette/shelf_kind.h"

#include "platform/localization.h"

namespace verdany {

std::string shelfTitle(ShelfKind kind) {
    switch (kind) {
        case ShelfKind::pots:
            return localized("Vasi disponibili");
        case ShelfKind::species:
            return localized("Nuove piante");
        case ShelfKind::plants:
            break;
    }
    return localized("Le tue piante");
}

std::string shelfSubtitle(ShelfKind kind) {
    switch (kind) {
        case ShelfKind::pots:
            return localized("Trascina sulla Scrivania");
        case ShelfKind::species:
            return localized("Trascina in un vaso vuoto");
        case ShelfKind::plants:
            break;
    }
    return localized(
        "Trascina qui una pianta per conservarla, trascinala fuori per rimetterla sulla Scrivania");
}

// ShelfPanel puts this in its empty label, which therefore shows no words for pots and species.
std::string shelfEmptyText(ShelfKind kind) {
    return kind == ShelfKind::plants ? localized("Nessuna pianta conservata") : std::string();
}

}  // namespace verdany
