// Measures the two ways a plant frame can reach a translucent desktop window on this machine: the
// picture drawn offscreen, read back and painted by Qt, or drawn into an EGL window surface made on the
// window's own 32-bit visual and swapped. Run on an X display with a compositor:
//   verdany_frame_paths <texture folder> [frames]

#include <EGL/egl.h>
#include <time.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "core/growth_model.h"
#include "core/light_field.h"
#include "core/species.h"
#include "platform/desktop_window.h"
#include "platform/gpu_command_buffer.h"
#include "platform/gpu_context.h"
#include "platform/gpu_device.h"
#include "platform/gpu_gl.h"
#include "platform/gpu_texture.h"
#include "render/draw_state.h"
#include "render/drawn_model.h"
#include "render/gpu_shared.h"
#include "render/scene_builder.h"
#include "render/texture_files.h"
#include "render/tree_renderer.h"

namespace {

using namespace verdany;

// Side in pixels of the light field, the view, the texture and both windows. Sharing one size lets
// the picture be painted at 0,0 and the texture be copied without scaling.
constexpr int kSide = 512;

// CPU time of the whole process, summed over its threads, so it can exceed wall time when several
// threads are busy. Work done by the X server or the compositor is not in it.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class PictureWindow : public DesktopWindow {
public:
    QImage picture;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Source mode replaces the old pixels with transparent ones. A transparent fill in
        // SourceOver would change nothing, and the previous frame would show through the next one.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, picture);
    }
};

// Sums over the frames of a run; report() divides them, so 500 ms over 200 frames prints as 2.50.
struct Result {
    double wallMs = 0;
    double cpuMs = 0;
};

void report(const char* name, Result r, int frames) {
    std::printf("%-34s %7.2f ms wall, %7.2f ms CPU per frame\n", name, r.wallMs / frames, r.cpuMs / frames);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <texture folder> [frames]\n", argv[0]);
        return 2;
    }
    setTextureDir(argv[1]);
    const int frames = argc > 2 ? std::atoi(argv[2]) : 200;

    GrowthModel model(Species::latifoglia(), {kSide / 2.0, 40}, 1234, 1.0);
    model.care.automatic = true;
    LightField light({kSide, kSide}, 8);
    for (int i = 0; i < 40; ++i) model.step(light);
    // The state is taken before the next step changes the model in place. The scene therefore
    // spans one step, from the plant after 40 steps to the same plant after 41.
    auto before = makeDrawState(drawnModel(model), light);
    model.step(light);
    auto after = makeDrawState(drawnModel(model), light);
    const SceneData scene = buildScene(before.get(), *after);

    GpuShared* shared = GpuShared::shared();
    if (!shared) {
        std::fprintf(stderr, "no OpenGL\n");
        return 1;
    }
    auto renderer = TreeRenderer::make(model.species, model.form());
    renderer->load(scene);
    const Rect view{0, 0, kSide, kSide};
    GpuTextureDesc desc;
    desc.width = kSide;
    desc.height = kSide;
    desc.renderTarget = true;
    auto target = GpuTexture::make(desc);
    // Both loops draw through this, so they measure the same sequence of pictures. Progress starts
    // at 0 and stops just short of 1: with 200 frames, frame 50 is at 0.25 and the last at 0.995.
    // The cast keeps the division from being an integer one, which would give 0 each time.
    auto encode = [&](int i) {
        auto commands = shared->makeCommandBuffer();
        renderer->encode(*commands, *target, {.view = view, .progress = static_cast<double>(i) / frames});
        commands->commit();
    };

    // Offscreen picture, read back and painted by Qt's backing store into the window.
    PictureWindow blitted;
    blitted.setGeometry(100, 100, kSide, kSide);
    blitted.showOnDesktop();
    QApplication::processEvents();
    Result readBack;
    Result painted;
    for (int i = 0; i < frames; ++i) {
        const double w0 = wallSeconds();
        const double c0 = cpuSeconds();
        encode(i);
        // The pixels can't be read before they are drawn, so the wait for the GPU falls in this
        // half of the frame.
        blitted.picture = target->readImage();
        const double w1 = wallSeconds();
        const double c1 = cpuSeconds();
        // repaint() runs paintEvent at once, where update() would leave it to the event loop,
        // outside the measured time. The sync then makes the window system take in the requests
        // before the clock is read.
        blitted.repaint();
        QApplication::sync();
        // w1 and c1 end the first half and start the second, so the two sums can be added for the
        // whole frame.
        readBack.wallMs += (w1 - w0) * 1000;
        readBack.cpuMs += (c1 - c0) * 1000;
        painted.wallMs += (wallSeconds() - w1) * 1000;
        painted.cpuMs += (cpuSeconds() - c1) * 1000;
    }
    std::printf("%d frames of %d x %d px, renderer %s on %s\n", frames, kSide, kSide,
                GpuDevice::shared()->renderer().c_str(), GpuDevice::shared()->platform().c_str());
    report("readback: draw + read", readBack, frames);
    report("readback: Qt paint + flush", painted, frames);
    report("readback: whole frame", {readBack.wallMs + painted.wallMs, readBack.cpuMs + painted.cpuMs},
           frames);

    // An EGL window surface on the window's own visual: translucent first, then, when no config draws
    // into a translucent window, an opaque one, which shows what the path would cost.
    const bool translucent = !(argc > 3 && std::string(argv[3]) == "opaque");
    QWidget surfaceWindow(nullptr, Qt::Window | Qt::FramelessWindowHint);
    // Set before show(), because the native window gets its visual when it is created and a
    // translucent one needs a visual with alpha.
    surfaceWindow.setAttribute(Qt::WA_TranslucentBackground, translucent);
    surfaceWindow.setAttribute(Qt::WA_NativeWindow);
    surfaceWindow.setAttribute(Qt::WA_PaintOnScreen);
    surfaceWindow.setGeometry(700, 100, kSide, kSide);
    surfaceWindow.show();
    QApplication::processEvents();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The window id below is an X11 one, so the EGL display must be X11's too. Ending here still
    // returns 0, as the readback figures are already printed.
    if (!x11 || GpuDevice::shared()->platform() != "x11") {
        std::printf("no X11 EGL display: no window surface\n");
        return 0;
    }
    const auto window = static_cast<xcb_window_t>(surfaceWindow.winId());
    // The reply is allocated by xcb and freed by the caller. It is null on failure, which free()
    // accepts.
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        x11->connection(), xcb_get_window_attributes(x11->connection(), window), nullptr);
    const xcb_visualid_t visual = attributes ? attributes->visual : 0;
    std::free(attributes);

    auto display = static_cast<EGLDisplay>(GpuDevice::shared()->eglDisplay());
    EGLint count = 0;
    // The first call asks for the number of configs, the second fills the vector.
    eglGetConfigs(display, nullptr, 0, &count);
    std::vector<EGLConfig> configs(count);
    eglGetConfigs(display, configs.data(), count, &count);
    EGLConfig chosen = nullptr;
    for (EGLConfig config : configs) {
        EGLint id = 0, alpha = 0, type = 0;
        eglGetConfigAttrib(display, config, EGL_NATIVE_VISUAL_ID, &id);
        eglGetConfigAttrib(display, config, EGL_ALPHA_SIZE, &alpha);
        eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &type);
        // A window surface needs a config of the window's own visual that also supports windows.
        // The configs are searched by hand because eglChooseConfig ignores the native visual id.
        // The first match is taken.
        if (static_cast<xcb_visualid_t>(id) == visual && (type & EGL_WINDOW_BIT)) {
            chosen = config;
            std::printf("window visual 0x%x: EGL config with %d alpha bits\n", visual, alpha);
            break;
        }
    }
    if (!chosen) {
        std::printf("window visual 0x%x: no EGL config draws into it; the window configs offer", visual);
        for (EGLConfig config : configs) {
            EGLint id = 0, alpha = 0, type = 0, depth = 0;
            eglGetConfigAttrib(display, config, EGL_NATIVE_VISUAL_ID, &id);
            eglGetConfigAttrib(display, config, EGL_ALPHA_SIZE, &alpha);
            eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &type);
            eglGetConfigAttrib(display, config, EGL_BUFFER_SIZE, &depth);
            if (type & EGL_WINDOW_BIT) std::printf(" 0x%x/%d-bit/alpha %d", id, depth, alpha);
        }
        std::printf("\n");
        return 0;
    }
    EGLSurface surface = eglCreateWindowSurface(display, chosen, window, nullptr);
    GpuContext* context = GpuDevice::shared()->context();
    // The device's existing context is bound, since the target texture is used through it. If the
    // surface was not made, eglMakeCurrent is skipped and can't replace the error that gets
    // printed.
    if (surface == EGL_NO_SURFACE ||
        !eglMakeCurrent(display, surface, surface, static_cast<EGLContext>(context->eglContext()))) {
        std::printf("window surface refused (EGL error 0x%x)\n", eglGetError());
        return 0;
    }
    GLuint readFramebuffer = 0;
    // Framebuffer objects belong to the current context, so this follows eglMakeCurrent. One
    // attachment serves the whole loop, as each frame is drawn into the same texture.
    glCreateFramebuffers(1, &readFramebuffer);
    glNamedFramebufferTexture(readFramebuffer, GL_COLOR_ATTACHMENT0, target->glName(), 0);
    Result swapped;
    for (int i = 0; i < frames; ++i) {
        const double w0 = wallSeconds();
        const double c0 = cpuSeconds();
        encode(i);
        // Texture rows run top first, the window's framebuffer bottom first.
        glBlitNamedFramebuffer(readFramebuffer, 0, 0, 0, kSide, kSide, 0, kSide, kSide, 0,
                               GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // The swap may wait for the display's refresh, so wall time can hold idle time that CPU
        // time doesn't.
        eglSwapBuffers(display, surface);
        QApplication::sync();
        swapped.wallMs += (wallSeconds() - w0) * 1000;
        swapped.cpuMs += (cpuSeconds() - c0) * 1000;
    }
    report(translucent ? "window surface: draw + blit + swap" : "opaque window surface: draw+blit+swap",
           swapped, frames);
    glDeleteFramebuffers(1, &readFramebuffer);
    // The surface is released first, because destroying a current one is put off until it is no
    // longer current. The context stays current without a surface for the GPU objects that are
    // destroyed when main returns.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context->eglContext()));
    eglDestroySurface(display, surface);
    return 0;
}
