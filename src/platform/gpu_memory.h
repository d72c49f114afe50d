#pragma once

#include <cstdint>
#include <optional>

namespace verdany {

// The graphics memory in use on the device, in bytes, as the driver reports it to the calling
// thread's context: dedicated memory less what is still free (GL_NVX_gpu_memory_info). None where no
// driver extension tells it, as on Mesa; the caller then counts what the renderers hold.
std::optional<int64_t> gpuMemoryInUse();

}  // namespace verdany
