#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gpu_stencil_state.h"

namespace verdany {

class GpuBuffer;
class GpuCommandBuffer;
class GpuContext;
class GpuPipeline;
class GpuSampler;
class GpuTexture;

enum class GpuLoadAction { load, clear, dontCare };

// What one render pass draws into. The stencil, when present, starts at 0 and is dropped at the end.
struct GpuRenderPass {
    GpuTexture* color = nullptr;  // an rgba8 render-target texture
    GpuLoadAction load = GpuLoadAction::clear;
    float clearColor[4] = {0, 0, 0, 0};
    GpuTexture* stencil = nullptr;  // a stencil8 texture of the colour's size, or none
};

// Records the draws of one render pass, in the manner of a Metal render encoder: a pipeline, a stencil
// state, storage buffers by index, uniform bytes by index, textures and samplers by unit, then draws
// whose vertices are made from the vertex and instance ids alone.
class GpuRenderEncoder {
public:
    // Begins the pass on the command buffer's context (the calling thread's); nullptr when the targets
    // are missing, of different sizes, not render targets, or not a complete framebuffer.
    static std::unique_ptr<GpuRenderEncoder> make(GpuCommandBuffer& commands, const GpuRenderPass& pass);

    ~GpuRenderEncoder();
    GpuRenderEncoder(const GpuRenderEncoder&) = delete;
    GpuRenderEncoder& operator=(const GpuRenderEncoder&) = delete;

    void setPipeline(const GpuPipeline& pipeline);
    void setStencilState(const GpuStencilState& state, uint32_t reference);
    void setStorageBuffer(int index, const GpuBuffer& buffer);
    void setBytes(int index, const void* bytes, size_t length);
    void setTexture(int unit, const GpuTexture& texture);
    void setSampler(int unit, const GpuSampler& sampler);

    void drawTriangleStrip(int vertexCount, int instanceCount = 1);
    void drawTriangles(int vertexCount, int instanceCount = 1);

    // Ends the pass; also done by the destructor.
    void endEncoding();

    int width() const { return width_; }
    int height() const { return height_; }

private:
    GpuRenderEncoder() = default;
    void draw(unsigned mode, int vertexCount, int instanceCount);

    GpuContext* context_ = nullptr;
    uint32_t framebuffer_ = 0;
    bool hasStencil_ = false;
    bool pipelineSet_ = false;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace verdany
