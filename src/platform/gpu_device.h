#pragma once

#include <memory>
#include <mutex>
#include <string>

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

    // "x11" when a window system was found, "surfaceless" otherwise.
    const std::string& platform() const { return platform_; }
    const std::string& renderer() const { return renderer_; }
    const std::string& version() const { return version_; }
    float maxAnisotropy() const { return maxAnisotropy_; }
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
    bool timerQueries_ = false;
};

}  // namespace verdany
