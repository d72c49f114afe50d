#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace verdany {

class GpuContext;

// The work of one frame or one snapshot on one context, bracketed by two GPU timestamps and closed by a
// fence. OpenGL runs commands as they are issued; what this adds is Metal's completion model: handlers
// that run once the GPU has finished, with the GPU's own start and end times.
class GpuCommandBuffer : public std::enable_shared_from_this<GpuCommandBuffer> {
public:
    using Handler = std::function<void(const GpuCommandBuffer&)>;

    ~GpuCommandBuffer();
    GpuCommandBuffer(const GpuCommandBuffer&) = delete;
    GpuCommandBuffer& operator=(const GpuCommandBuffer&) = delete;

    // Runs on the owning thread after the GPU finished, from `GpuContext::poll`, `finish` or
    // `waitUntilCompleted`.
    void addCompletedHandler(Handler handler);

    // Closes the buffer and hands it to its context, which runs the handlers when the GPU is done.
    void commit();

    // Blocks until the GPU has finished the buffer (committing it first if needed), then runs the
    // handlers.
    void waitUntilCompleted();

    bool isCommitted() const { return committed_; }
    bool isCompleted() const { return completed_; }

    // GPU clock readings in seconds, valid once completed; both 0 without timer queries.
    double gpuStartTime() const { return gpuStart_; }
    double gpuEndTime() const { return gpuEnd_; }

    GpuContext& context() const { return *context_; }

private:
    friend class GpuContext;
    explicit GpuCommandBuffer(GpuContext& context);
    bool hasFinished();
    void readTimes();

    GpuContext* context_;
    uint32_t startQuery_ = 0;
    uint32_t endQuery_ = 0;
    void* fence_ = nullptr;
    bool committed_ = false;
    bool completed_ = false;
    double gpuStart_ = 0;
    double gpuEnd_ = 0;
    std::vector<Handler> handlers_;
};

}  // namespace verdany
