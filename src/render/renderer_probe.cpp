#include "render/renderer_probe.h"

#include <string>

#include "platform/gpu_device.h"
#include "render/gpu_shared.h"

namespace verdany {

GpuProbe probeRenderer() {
    GpuShared* shared = GpuShared::shared();
    return rendererProbe(shared, shared != nullptr ? shared->device : GpuDevice::shared(), probeOpenGL);
}

GpuProbe rendererProbe(const GpuShared* shared, const GpuDevice* device,
                       const std::function<GpuProbe()>& probeContext) {
    GpuProbe probe;
    if (shared != nullptr) {
        probe.available = true;
        probe.renderer = shared->device->renderer();
        probe.version = shared->device->version();
        return probe;
    }
    const std::string version = std::to_string(glMajorVersion) + "." + std::to_string(glMinorVersion);
    if (device != nullptr) {
        // The shader compiler's text is in the render log already.
        probe.renderer = device->renderer();
        probe.version = device->version();
        probe.problem = "i programmi 2D non si costruiscono su OpenGL " + device->version();
        return probe;
    }
    probe = probeContext ? probeContext() : GpuProbe{};
    // A context the probe could make is still not one the device can share between threads.
    if (probe.available || probe.problem.empty())
        probe.problem = "nessun dispositivo OpenGL " + version + " core condiviso" +
                        (probe.version.empty() ? "" : " (" + probe.version + ")");
    probe.available = false;
    return probe;
}

}  // namespace verdany
