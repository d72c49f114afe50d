/*
 * Finds out whether EGL can deliver a usable OpenGL core context by building one and asking it for
 * its renderer and version strings. The steps run in a chain, and the one that fails writes its
 * text to `problem` and leaves `available` false. eglFailure has to follow the failing call
 * directly, because it reads the thread's latest EGL error. Once the display is initialised, the
 * branches meet again at the end, where a context that was made is destroyed.
 */
#include "platform/gpu_probe.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "platform/gpu_device.h"
#include "platform/gpu_egl.h"

namespace verdany {
namespace {

// eglGetError also resets the stored error, so it is read once, and before any other EGL call. An
// uninitialised display, for example, gives "eglInitialize (EGL 0x3001)".
std::string eglFailure(const char* step) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string(step) + " (EGL " + code + ")";
}

EGLDisplay openDisplay() {
    // Asked without a display, EGL lists the client extensions, which can be used before a display
    // is opened.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (eglHasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay display =
                getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY) return display;
        }
    }
    // Reached when the surfaceless extension or its entry point is missing, and also when that
    // platform gives no display.
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

GpuProbe probeOpenGL() {
    GpuProbe probe;
    EGLDisplay display = openDisplay();
    if (display == EGL_NO_DISPLAY) {
        probe.problem = eglFailure("nessun display EGL");
        return probe;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        probe.problem = eglFailure("eglInitialize");
        return probe;
    }
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    EGLContext context = EGL_NO_CONTEXT;
    // The context is later made current with no draw or read surface, which this extension
    // permits.
    if (!eglHasExtension(extensions, "EGL_KHR_surfaceless_context")) {
        probe.problem = "il driver EGL non offre EGL_KHR_surfaceless_context";
    } else if (!eglBindAPI(EGL_OPENGL_API)) {
        probe.problem = eglFailure("eglBindAPI(OpenGL)");
    } else {
        EGLConfig config = nullptr;
        if (!eglHasExtension(extensions, "EGL_KHR_no_config_context")) {
            const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
            EGLint count = 0;
            // eglChooseConfig can succeed and still match nothing, so the count is checked as well
            // as the result.
            if (!eglChooseConfig(display, wanted, &config, 1, &count) || count < 1) config = nullptr;
        }
        context = makeGLContext(display, config, EGL_NO_CONTEXT);
        if (context == EGL_NO_CONTEXT) {
            probe.problem = eglFailure(("eglCreateContext(OpenGL " + std::to_string(glMajorVersion) + "." +
                                        std::to_string(glMinorVersion) + " core)")
                                           .c_str());
        } else if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            probe.problem = eglFailure("eglMakeCurrent");
        } else {
            const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            // The strings belong to the GL and are copied into the probe while the context still
            // exists.
            if (renderer && version) {
                probe.available = true;
                probe.renderer = renderer;
                probe.version = version;
            } else {
                probe.problem = "glGetString non risponde";
            }
            // Released first, because a context that is still current is only marked for deletion
            // and stays alive on its thread.
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
    }
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    // The display stays initialised: EGL hands the same display to every caller in the process, and
    // terminating it here would pull it from under whoever draws with it next.
    return probe;
}

}  // namespace verdany
