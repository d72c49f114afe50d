#pragma once

#include <EGL/egl.h>

namespace verdany {

// Whether `name` stands as a whole word in the space-separated extension `list`; false without a list.
bool eglHasExtension(const char* list, const char* name);

// A new OpenGL context of the version and core profile every context here has (`glMajorVersion`.
// `glMinorVersion`), sharing with `share`; EGL_NO_CONTEXT when the display cannot make one. The OpenGL
// API must be bound on the calling thread.
EGLContext makeGLContext(EGLDisplay display, EGLConfig config, EGLContext share);

}  // namespace verdany
