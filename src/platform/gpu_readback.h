#pragma once

#include <memory>

#include <QImage>

namespace verdany {

class GpuCommandBuffer;
class GpuTexture;

// A picture on its way from a texture to the processor, read without keeping the drawing thread
// waiting: `after` only marks the point in the GPU's work after which the picture is complete, and
// `read`, called later on any thread with a context (typically a worker's), waits there for the GPU and
// copies the pixels. Nothing may draw into the texture until `read` has returned.
class GpuReadback {
public:
    // The readback of level 0 of `texture` (rgba8) once `commands`, committed, has drawn it; nullptr
    // for another format or an uncommitted buffer. On the thread of the command buffer's context.
    static std::shared_ptr<GpuReadback> after(const GpuCommandBuffer& commands,
                                              std::shared_ptr<GpuTexture> texture);

    ~GpuReadback();
    GpuReadback(const GpuReadback&) = delete;
    GpuReadback& operator=(const GpuReadback&) = delete;

    // Waits for the GPU to finish the picture, then returns it as premultiplied ARGB32 (BGRA bytes); a
    // null image without a context on the calling thread. Any thread; once.
    QImage read();

    const GpuTexture& texture() const { return *texture_; }

private:
    GpuReadback(std::shared_ptr<GpuTexture> texture, void* fence);
    std::shared_ptr<GpuTexture> texture_;
    void* fence_;
};

}  // namespace verdany
