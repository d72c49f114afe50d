#pragma once

#include <cstdint>
#include <string>

#include <QImage>

#include "render/sprite.h"

namespace verdany::texgen {

// The look of one bark photograph.
struct BarkStyle {
    std::string name;
    int64_t seed = 0;
    double dark[3];        // deep in the fissures
    double mid[3];         // the bark's body
    double light[3];       // worn ridges
    int fissures = 9;      // fissures across one repeat
    int rows = 3;          // waves of a fissure along one repeat
    double depth = 0.7;    // how dark the fissures are
    double sharp = 3;      // how narrow they are
    double plates = 0;     // strength of cross cracks cutting the ridges into plates
    double lenticels = 0;  // density of short pale horizontal marks
};

// A square bark photograph of `side` pixels that tiles in both directions.
QImage paintBark(const BarkStyle& style, int side);

// The look of one leaf photograph.
struct LeafStyle {
    int64_t seed = 0;
    int width = 512;
    int height = 256;
    double widthRatio = 0.5;  // blade width over its length
    double widest = 0.4;      // where along the blade it is widest
    double acumen = 0;        // drawn-out tip
    double tilt = 0;          // turn of the whole leaf in the picture, radians
    double gloss = 0;         // strength of a soft sheen
    double green[3];          // blade colour
    double pale[3];           // veins and midrib
};

// A leaf on a transparent ground, with its base and tip in pixels from the bottom-left corner.
struct LeafDrawing {
    QImage image;
    Point base;
    Point tip;
};

LeafDrawing paintLeaf(const LeafStyle& style);

// A landscape behind a film's plant, `side` pixels square: "prato", "erba", "bosco" or "colline".
QImage paintScene(const std::string& id, int side);

}  // namespace verdany::texgen
