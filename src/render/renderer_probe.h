#pragma once

#include <functional>

#include "platform/gpu_probe.h"

namespace verdany {

class GpuDevice;
class GpuShared;

// The launch check: the plants can be drawn exactly when the shared GPU state of the renderers exists.
// Makes the device, the calling thread's context and the 2D programs on first use.
GpuProbe probeRenderer();

// The same decision on given parts: available with the device's renderer and version when `shared`
// exists, else unavailable with the step that failed. `probeContext` is asked for the EGL failure only
// when there is no device, while no context is current.
GpuProbe rendererProbe(const GpuShared* shared, const GpuDevice* device,
                       const std::function<GpuProbe()>& probeContext);

}  // namespace verdany
