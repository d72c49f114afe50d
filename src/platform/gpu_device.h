#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace verdany {

class GpuContext;

// The OpenGL version of every context the device makes: the core profile the 2D and 3D programs are
// written for. The launch probe asks for the same.
inline constexpr int glMajorVersion = 4;
inline constexpr int glMinorVersion = 5;

// The process's one EGL display with a root OpenGL context. Every thread that draws gets a context of
// its own that shares textures, buffers, programs, samplers and fences with the root, so an object
// finished on one thread can be drawn on another.
class GpuDevice {
public:
    // The display, made on first use and kept until the process ends; nullptr when no OpenGL 4.5 core
    // context can be made. Safe to call from any thread.
    static GpuDevice* shared();

    // The calling thread's context, made on first use and current whenever this returns; nullptr when
    // none can be made. It lives until the thread ends.
    GpuContext* context();

    // Lets the driver free the buffers that the calling thread's context made and other threads have
    // deleted since. Mesa keeps such a buffer, held by the context that made it, until that context next
    // makes a buffer of its own, so a worker that uploads a mesh and then sits idle for hours would keep
    // it alive beside the one that replaced it. Does nothing on a thread without a context.
    void releaseBuffersDeletedElsewhere();

    // Lets a software rasterizer free what it binned for the calling thread's last frame. llvmpipe keeps
    // a finished scene's triangles, tens of megabytes for a big plant, until the same context starts
    // another scene, so a thread that drew a frame and then sits idle keeps them until it draws again.
    // Each empty pass starts one and frees the first finished scene it finds; eight of them, flushed
    // without waiting, find the earlier ones still running and so walk through a frame that filled up
    // to eight scenes. The framebuffers kept for targets deleted since go first. Waits for the
    // context's work. Does nothing on a thread without a context or on a
    // GPU.
    void releaseDrawnScenes();

    // "x11" when a window system was found, "surfaceless" otherwise.
    const std::string& platform() const { return platform_; }
    const std::string& renderer() const { return renderer_; }
    const std::string& version() const { return version_; }
    // The most anisotropy samplers may ask for; 1 where the driver cannot bound its cost.
    float maxAnisotropy() const { return maxAnisotropy_; }
    // Whether the processor draws (a software rasterizer), so that every pixel and every vertex costs
    // processor time and the renderers choose the cheaper of their ways to draw.
    bool rendersInSoftware() const { return software_; }
    bool hasTimerQueries() const { return timerQueries_; }

    // The EGL handles, for the window layer that makes surfaces on this display.
    void* eglDisplay() const { return display_; }
    void* eglRootContext() const { return root_; }

    GpuDevice(const GpuDevice&) = delete;
    GpuDevice& operator=(const GpuDevice&) = delete;

private:
    GpuDevice() = default;
    bool open();
    bool openPlatform(unsigned platform, void* nativeDisplay);
    void* makeContext(void* share) const;

    void* display_ = nullptr;
    void* root_ = nullptr;
    std::string platform_;
    std::string renderer_;
    std::string version_;
    float maxAnisotropy_ = 1;
    bool software_ = false;
    bool timerQueries_ = false;
};

// Whether the driver named `renderer` (GL_RENDERER) lets an anisotropic sample cost without bound.
// llvmpipe's anisotropic filter visits every texel in the bounding box of the pixel's footprint and
// never caps the box by the anisotropy asked for; a quad seen almost edge-on, such as a leaf turned
// along the line of sight, has a footprint of millions of texels and one frame then takes minutes. On
// such a driver the device offers no anisotropy, so that every sample is trilinear at a fixed cost.
bool gpuAnisotropyUnbounded(std::string_view renderer);

// Whether the driver named `renderer` (GL_RENDERER) is one of Mesa's software rasterizers.
bool gpuRendersInSoftware(std::string_view renderer);

}  // namespace verdany
