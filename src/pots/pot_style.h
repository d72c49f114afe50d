#pragma once

#include <string>
#include <vector>

namespace verdany {

// The look of terracotta pots: how strongly each feature of the drawing shows, 0 leaving it out.
struct PotStyle {
    std::string name;      // label of the variant; the one in use is found by the start of it
    double shade = 0;      // shading of body and rim and the shadow at the foot; 0 gives flat colour
    double rimShadow = 0;  // shadow under the rim, the rim's top light and bottom shadow
    double grain = 0;      // number and opacity of the grain dots
    double rings = 0;      // opacity of the turning rings on the body
    double grainSize = 1;  // size of the grain dots; larger dots are fewer

    // Flat colour: body and rim in the kind's colour, nothing drawn from the pot's stream.
    static const PotStyle& flat();
    // The seven variants, flat first.
    static const std::vector<PotStyle>& variants();
    // The look in use: the first variant whose name begins with "F " (shading, grain, rings, fine grain).
    static const PotStyle& chosen();

    friend bool operator==(const PotStyle&, const PotStyle&) = default;
};

// The look of black plastic pots.
struct PlasticStyle {
    std::string name;
    double shade = 0;   // side shading, the soft highlight band and the shadow at the foot
    double sheen = 0;   // three glossy highlight bands
    double ridges = 0;  // the step line below the top edge and the ribs at the foot
    double lip = 0;     // size of the rolled lip on the top edge, points
    double grain = 0;   // strength and number of fine dots

    // The eight variants.
    static const std::vector<PlasticStyle>& variants();
    // The look in use: the first variant whose name begins with "H " (a lip, ridges and a soft sheen).
    static const PlasticStyle& chosen();

    friend bool operator==(const PlasticStyle&, const PlasticStyle&) = default;
};

}  // namespace verdany
