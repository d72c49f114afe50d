#pragma once

#include <string>

namespace verdany {

// The 3D shader program: the stages of the wood and the leaf pipelines as complete GLSL sources. Wood
// vertices and leaf instances come from storage buffer 0, the sprite table from 2, the uniforms `U3`
// from uniform block 1; the bark picture, or the leaf pictures and their edge fields, from texture units
// 0 and 1. `leaf3FS` returns straight colour with its coverage as alpha, for multisample targets;
// `leaf3BlendedFS` the same premultiplied, blended over what lies behind on a target without samples.
// Wood and leaves also give the nearness of each fragment (1 - depth) as a second output, which a target
// that keeps the largest value of each pixel turns into a picture of the depth; `fill3VS` covers the
// target, `fade3FS` fades between two such pictures and their depths.
struct Plant3DShaderSource {
    std::string wood3VS;
    std::string wood3FS;
    std::string leaf3VS;
    std::string leaf3FS;
    std::string leaf3BlendedFS;
    std::string fill3VS;
    std::string fade3FS;
};

const Plant3DShaderSource& plant3DShaderSource();

}  // namespace verdany
