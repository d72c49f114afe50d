#include "platform/gpu_device.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <cstring>

#include "platform/gpu_context.h"
#include "platform/gpu_egl.h"
#include "platform/gpu_gl.h"

namespace verdany {

namespace {

// A window system is worth trying only when one is announced and Qt is not told to run without it.
bool windowSystemAnnounced() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return false;
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    return qpa == nullptr || std::strcmp(qpa, "offscreen") != 0;
}

// Set once the thread's context is being destroyed at thread end. Trivially destructible, so objects
// destroyed later in the thread's (or the process's) teardown may still read it, and then leave their
// GL names to the process's end instead of making a new context.
thread_local bool threadEnded = false;

// Destroys the thread's context when the thread ends.
struct ThreadContext {
    std::unique_ptr<GpuContext> context;
    ~ThreadContext() {
        threadEnded = true;
        context.reset();
    }
};
thread_local ThreadContext threadContext;

}  // namespace

GpuDevice* GpuDevice::shared() {
    // Deliberately never destroyed: contexts of other threads and objects with static lifetime may
    // outlive any destruction order we could choose.
    static GpuDevice* const device = [] {
        auto* made = new GpuDevice();
        if (made->open()) return made;
        delete made;
        return static_cast<GpuDevice*>(nullptr);
    }();
    return device;
}

bool GpuDevice::openPlatform(unsigned platform, void* nativeDisplay) {
    auto getDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getDisplay == nullptr) return false;
    EGLDisplay display = getDisplay(platform, nativeDisplay, nullptr);
    if (display == EGL_NO_DISPLAY) return false;
    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize(display, &major, &minor) != EGL_TRUE) return false;
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!eglHasExtension(extensions, "EGL_KHR_no_config_context") &&
        !eglHasExtension(extensions, "EGL_MESA_configless_context")) {
        eglTerminate(display);
        return false;
    }
    if (!eglHasExtension(extensions, "EGL_KHR_surfaceless_context") ||
        eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        eglTerminate(display);
        return false;
    }
    display_ = display;
    root_ = makeContext(EGL_NO_CONTEXT);
    if (root_ == nullptr) {
        eglTerminate(display);
        display_ = nullptr;
        return false;
    }
    return true;
}

void* GpuDevice::makeContext(void* share) const {
    eglBindAPI(EGL_OPENGL_API);
    EGLContext context = makeGLContext(display_, EGL_NO_CONFIG_KHR, share);
    return context == EGL_NO_CONTEXT ? nullptr : context;
}

bool GpuDevice::open() {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!eglHasExtension(clientExtensions, "EGL_EXT_platform_base")) return false;
    if (windowSystemAnnounced() && eglHasExtension(clientExtensions, "EGL_KHR_platform_x11") &&
        openPlatform(EGL_PLATFORM_X11_KHR, EGL_DEFAULT_DISPLAY)) {
        platform_ = "x11";
    } else if (eglHasExtension(clientExtensions, "EGL_MESA_platform_surfaceless") &&
               openPlatform(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY)) {
        platform_ = "surfaceless";
    } else {
        return false;
    }

    // Read the capabilities once on the root context, then leave this thread without a current
    // context; its own one is made when it first draws.
    if (eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, root_) != EGL_TRUE) return false;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    renderer_ = renderer != nullptr ? renderer : "";
    version_ = version != nullptr ? version : "";
    if (hasGlExtension("GL_ARB_texture_filter_anisotropic") ||
        hasGlExtension("GL_EXT_texture_filter_anisotropic")) {
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &maxAnisotropy_);
    }
    if (gpuAnisotropyUnbounded(renderer_)) maxAnisotropy_ = 1;
    software_ = gpuRendersInSoftware(renderer_);
    GLint timestampBits = 0;
    glGetQueryiv(GL_TIMESTAMP, GL_QUERY_COUNTER_BITS, &timestampBits);
    timerQueries_ = timestampBits > 0;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return true;
}

bool gpuAnisotropyUnbounded(std::string_view renderer) {
    return renderer.starts_with("llvmpipe");
}

bool gpuRendersInSoftware(std::string_view renderer) {
    return renderer.starts_with("llvmpipe") || renderer.starts_with("softpipe") ||
           renderer.starts_with("Software Rasterizer");
}

GpuContext* GpuDevice::context() {
    if (threadEnded) return nullptr;
    std::unique_ptr<GpuContext>& current = threadContext.context;
    if (current == nullptr) {
        void* made = makeContext(root_);
        if (made == nullptr) return nullptr;
        current.reset(new GpuContext(display_, made));
        if (!current->makeCurrent()) {
            current.reset();
            return nullptr;
        }
        current->setUp();
        return current.get();
    }
    if (eglGetCurrentContext() != current->eglContext() && !current->makeCurrent()) return nullptr;
    return current.get();
}

void GpuDevice::releaseBuffersDeletedElsewhere() {
    if (threadEnded || threadContext.context == nullptr || context() == nullptr) return;
    // Making a buffer is what has the driver look for them; this one is deleted at once.
    GLuint name = 0;
    glCreateBuffers(1, &name);
    glDeleteBuffers(1, &name);
}

void GpuDevice::releaseDrawnScenes() {
    if (!software_ || threadEnded || threadContext.context == nullptr) return;
    GpuContext* current = context();
    if (current == nullptr) return;
    // The targets deleted since the last pass live on in the framebuffers kept for them.
    current->dropFramebuffers(false);
    GLuint pixel = 0;
    GLuint framebuffer = 0;
    glCreateRenderbuffers(1, &pixel);
    glNamedRenderbufferStorage(pixel, GL_RGBA8, 1, 1);
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferRenderbuffer(framebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, pixel);
    // A clear that writes nothing would start no scene.
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    const GLfloat clear[4] = {0, 0, 0, 0};
    constexpr int kScenes = 8;
    for (int k = 0; k < kScenes; ++k) {
        glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, clear);
        glFlush();
    }
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glFinish();
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &pixel);
}

}  // namespace verdany
