/*
 * Holds the fixed tables of looks for terracotta and plastic pots and picks the one in use by the
 * start of its name. Both tables are built on first use and last until the program ends, so the
 * references handed out stay valid. `flat` goes by position instead, so the plain entry must stay
 * first.
 */
#include "pots/pot_style.h"

#include <algorithm>
#include <cassert>

namespace verdany {
namespace {

template <class Style>
const Style& firstNamed(const std::vector<Style>& variants, const std::string& prefix) {
    const auto it = std::find_if(variants.begin(), variants.end(),
                                 [&](const Style& s) { return s.name.starts_with(prefix); });
    // Without a match a debug build stops here; with NDEBUG the last entry is used, so the list
    // must not be empty.
    assert(it != variants.end() && "no pot style variant has the chosen name");
    return it != variants.end() ? *it : variants.back();
}

}  // namespace

const PotStyle& PotStyle::flat() {
    return variants().front();
}

const std::vector<PotStyle>& PotStyle::variants() {
    static const std::vector<PotStyle> styles{
        {"Attuale (tinta unita)", 0, 0, 0, 0, 1},     {"A · ombra", 1, 1, 0, 0, 1},
        {"B · ombra + grana", 1, 1, 1, 0, 1},         {"C · ombra + grana + tornio", 1, 1, 1, 1, 1},
        {"D · più marcata", 1.6, 1.5, 1.8, 1.6, 1},   {"E · ombra + tornio", 1, 1, 0, 1, 1},
        {"F · come C, grana fine", 1, 1, 1, 1, 0.45},
    };
    return styles;
}

const PotStyle& PotStyle::chosen() {
    // Finds "F · come C, grana fine": the values of C with dots of size 0.45.
    return firstNamed(variants(), "F ");
}

const std::vector<PlasticStyle>& PlasticStyle::variants() {
    static const std::vector<PlasticStyle> styles{
        {"A · opaca", 1, 0, 0, 0, 0},
        {"B · opaca, grana fine", 1, 0, 0, 0, 1},
        {"C · satinata, riflesso", 1, 1, 0, 0, 0},
        {"D · C + gradino e nervature", 1, 1, 1, 0, 0},
        {"E · D + bordo arrotolato", 1, 1, 1, 1, 0},
        {"F · lucida", 1, 2, 0, 0, 0},
        {"G · E, riflesso 0,6", 1, 0.6, 1, 1, 0},
        {"H · E, riflesso 0,4", 1, 0.4, 1, 1, 0},
    };
    return styles;
}

const PlasticStyle& PlasticStyle::chosen() {
    // The values of E with the sheen lowered from 1 to 0.4.
    return firstNamed(variants(), "H ");
}

}  // namespace verdany
