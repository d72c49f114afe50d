#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace verdany {

class GpuCommandBuffer;
class GpuTexture;

// One thread's OpenGL context, sharing its objects with the device's root context. GL state that is
// not shared between contexts (the vertex array, the uniform ring, timer queries, framebuffers) lives
// here.
class GpuContext {
public:
    ~GpuContext();
    GpuContext(const GpuContext&) = delete;
    GpuContext& operator=(const GpuContext&) = delete;

    // A new command buffer on this context; finished earlier ones get their completion handlers run
    // first. Call on the owning thread only.
    std::shared_ptr<GpuCommandBuffer> makeCommandBuffer();

    // Runs the completion handlers of every committed command buffer the GPU has finished.
    void poll();

    // Waits until the GPU has done everything issued on this context, then runs the handlers.
    void finish();

    // Copies uniform bytes into the context's ring and binds them at uniform block `binding` for the
    // draws that follow, like bytes set on a Metal encoder.
    void bindUniformBytes(int binding, const void* bytes, size_t length);

    bool isOwnedByCallingThread() const { return owner_ == std::this_thread::get_id(); }
    void* eglContext() const { return context_; }

    // How many framebuffers the context keeps, for the tests.
    size_t framebufferCount() const { return framebuffers_.size(); }

private:
    friend class GpuDevice;
    friend class GpuCommandBuffer;
    friend class GpuRenderEncoder;

    // The attachments of one framebuffer: colour 0, an optional colour 1, stencil and depth.
    struct Attachments {
        const GpuTexture* color = nullptr;
        const GpuTexture* second = nullptr;
        const GpuTexture* stencil = nullptr;
        const GpuTexture* depth = nullptr;
    };
    // The framebuffer of these attachments, kept from earlier passes or made now; 0 when they do not
    // make a complete one. Framebuffers whose textures are gone are dropped first.
    uint32_t framebuffer(const Attachments& attachments);
    void dropFramebuffers(bool all);

    GpuContext(void* display, void* context);
    bool makeCurrent();
    void setUp();
    uint32_t takeQuery();
    void returnQuery(uint32_t query);
    void enqueue(std::shared_ptr<GpuCommandBuffer> committed);
    void complete(GpuCommandBuffer& buffer);

    void* display_;
    void* context_;
    std::thread::id owner_;
    uint32_t vertexArray_ = 0;
    uint32_t uniformRing_ = 0;
    size_t ringSize_ = 0;
    size_t ringHead_ = 0;
    size_t ringAlign_ = 256;
    std::vector<uint32_t> freeQueries_;
    struct KeptFramebuffer {
        std::array<uint64_t, 4> serials{};  // 0 where nothing is attached
        std::array<std::weak_ptr<const GpuTexture>, 4> textures;
        uint32_t name = 0;
        uint64_t lastUse = 0;
    };
    std::vector<KeptFramebuffer> framebuffers_;
    uint64_t framebufferUses_ = 0;
    std::vector<std::shared_ptr<GpuCommandBuffer>> pending_;
};

}  // namespace verdany
