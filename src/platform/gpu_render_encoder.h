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

// Which faces a draw leaves out, and which turning of a triangle's corners faces the viewer, seen on
// the target with clip-space y pointing up (Metal's convention).
enum class GpuCullMode { none, back, front };
enum class GpuWinding { clockwise, counterClockwise };

// What one render pass draws into. The stencil, when present, starts at 0 and the depth at
// `clearDepth`; both are dropped at the end. A multisample colour target is resolved into `resolve` at
// the end of the pass and then dropped too; every attachment has the colour's size and sample count.
// `largest`, a single-sample r32f target, starts at 0 and keeps per pixel the largest value the fragment
// stage writes to its output 1; every pipeline drawn in such a pass writes that output.
struct GpuRenderPass {
    GpuTexture* color = nullptr;  // an rgba8 render-target texture, possibly multisample
    GpuLoadAction load = GpuLoadAction::clear;
    float clearColor[4] = {0, 0, 0, 0};
    GpuTexture* stencil = nullptr;  // a stencil8 texture, or none
    GpuTexture* depth = nullptr;    // a depth32f texture, or none
    float clearDepth = 1;
    GpuTexture* resolve = nullptr;  // a single-sample rgba8 render target; needed by a multisample colour
    GpuTexture* largest = nullptr;  // an r32f render target, or none
};

// Records the draws of one render pass, in the manner of a Metal render encoder: a pipeline, a stencil
// and a depth state, face culling, storage buffers by index, uniform bytes by index, textures and
// samplers by unit, then draws whose vertices are made from the vertex and instance ids alone (for an
// indexed draw the vertex id is the index read from the index buffer).
class GpuRenderEncoder {
public:
    // Begins the pass on the command buffer's context (the calling thread's); nullptr when the targets
    // are missing, of different sizes, not render targets, or not a complete framebuffer. The context
    // keeps the framebuffer of the targets for later passes, so a pass costs no GL objects of its own.
    static std::unique_ptr<GpuRenderEncoder> make(GpuCommandBuffer& commands, const GpuRenderPass& pass);

    ~GpuRenderEncoder();
    GpuRenderEncoder(const GpuRenderEncoder&) = delete;
    GpuRenderEncoder& operator=(const GpuRenderEncoder&) = delete;

    void setPipeline(const GpuPipeline& pipeline);
    void setStencilState(const GpuStencilState& state, uint32_t reference);
    void setDepthState(const GpuDepthState& state);
    void setCullMode(GpuCullMode mode);
    void setFrontFacing(GpuWinding winding);
    void setStorageBuffer(int index, const GpuBuffer& buffer);
    void setBytes(int index, const void* bytes, size_t length);
    void setTexture(int unit, const GpuTexture& texture);
    void setSampler(int unit, const GpuSampler& sampler);

    void drawTriangleStrip(int vertexCount, int instanceCount = 1);
    void drawTriangles(int vertexCount, int instanceCount = 1);
    // Triangles from the first `indexCount` 32-bit unsigned indices of `indices`.
    void drawIndexedTriangles(const GpuBuffer& indices, int indexCount, int instanceCount = 1);

    // Ends the pass, resolving a multisample colour; also done by the destructor. Only records: nothing
    // here waits for the GPU.
    void endEncoding();

    int width() const { return width_; }
    int height() const { return height_; }

private:
    GpuRenderEncoder() = default;
    void draw(unsigned mode, int vertexCount, int instanceCount);

    GpuContext* context_ = nullptr;
    uint32_t framebuffer_ = 0;
    bool hasStencil_ = false;
    bool hasDepth_ = false;
    bool hasLargest_ = false;
    GpuTexture* resolve_ = nullptr;
    bool multisample_ = false;
    bool pipelineSet_ = false;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace verdany
