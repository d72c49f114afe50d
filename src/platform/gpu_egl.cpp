/*
 * Searches EGL extension strings for whole names and creates the core profile contexts that share
 * objects with one another.
 */
#include "platform/gpu_egl.h"

#include <EGL/eglext.h>

#include <cstring>

#include "platform/gpu_device.h"

namespace verdany {

bool eglHasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const size_t n = std::strlen(name);
    // A hit inside a longer name is skipped: for "EGL_KHR_image" in "EGL_KHR_image_base
    // EGL_KHR_image", the first is followed by '_', so the search moves on 13 characters and
    // accepts the second.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[n] == ' ' || p[n] == '\0';
        if (startsWord && endsWord) return true;
    }
    return false;
}

EGLContext makeGLContext(EGLDisplay display, EGLConfig config, EGLContext share) {
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 glMajorVersion,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 glMinorVersion,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    return eglCreateContext(display, config, share, attributes);
}

}  // namespace verdany
