#pragma once

#include <string>

namespace verdany {

// The 2D shader program: the stages of the wood, leaf, copy and fade pipelines, each a complete GLSL
// source (the fade pipeline draws with the copy's vertex stage).
// Instance records come from storage buffer 0 (the sprite table from 2, a list of picked instances from
// 3), the six uniform vectors `u` from uniform block 1; pictures from texture units 0 and 1. Wood and
// leaves write their colour to output 0 and their place in the drawing order to output 1.
struct PlantShaderSource {
    std::string woodVS;
    std::string woodFS;
    std::string leafVS;
    std::string leafFS;
    std::string copyVS;
    std::string copyFS;
    std::string fadeFS;
    // A drawing that skips what later leaves cover wholly: the leaves marking the pixels they cover,
    // then the wood and the leaves drawn where nothing later covers them.
    std::string leafCoverVS;
    std::string leafCoverFS;
    std::string uncoveredWoodVS;
    std::string uncoveredWoodFS;
    std::string uncoveredLeafVS;
    std::string uncoveredLeafFS;
};

const PlantShaderSource& plantShaderSource();

// GLSL shared with the 3D program: lum, clipColor and setLum; the leaf margins' value noise (cellHash),
// browning front (edgeMask) and the whole margin treatment (leafMargins).
const char* plantShaderLuminosity();
const char* plantShaderEdgeNoise();

}  // namespace verdany
