#pragma once

#include <string>

namespace verdany {

// Whether this machine can give the application an OpenGL core context of the version the GPU device
// makes (`glMajorVersion`.`glMinorVersion`) through EGL.
struct GpuProbe {
    bool available = false;
    std::string renderer;  // GL_RENDERER, when available
    std::string version;   // GL_VERSION, when available
    std::string problem;   // the step that failed, when not available
};

// Makes a context on a display of its own (Mesa's surfaceless platform when the driver offers it, else
// the default display), makes it current without a surface, reads the renderer and destroys the context.
// Safe to call on any thread that has no EGL context current.
GpuProbe probeOpenGL();

}  // namespace verdany
