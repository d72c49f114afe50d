/*
 * Derives the video memory in use from two driver counters, and gives no value when either cannot
 * be trusted.
 */
#include "platform/gpu_memory.h"

#include "platform/gpu_device.h"
#include "platform/gpu_gl.h"

namespace verdany {
namespace {

constexpr GLenum kDedicatedKb = 0x9047;         // GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX
constexpr GLenum kCurrentAvailableKb = 0x9049;  // GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX

}  // namespace

std::optional<int64_t> gpuMemoryInUse() {
    GpuDevice* device = GpuDevice::shared();
    if (!device || !device->context()) return std::nullopt;
    if (!hasGlExtension("GL_NVX_gpu_memory_info")) return std::nullopt;
    // Empties errors left by earlier calls, so the check below sees only those of the two queries.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint dedicated = 0;
    GLint available = 0;
    glGetIntegerv(kDedicatedKb, &dedicated);
    glGetIntegerv(kCurrentAvailableKb, &available);
    if (glGetError() != GL_NO_ERROR || dedicated <= 0 || available < 0 || available > dedicated) {
        return std::nullopt;
    }
    // Widened before scaling: 2097152 KB in use is 2147483648 bytes, one too many for a 32-bit
    // int.
    return (static_cast<int64_t>(dedicated) - available) * 1024;
}

}  // namespace verdany
