#include "platform/gpu_readback.h"

#include "platform/gpu_command_buffer.h"
#include "platform/gpu_context.h"
#include "platform/gpu_device.h"
#include "platform/gpu_gl.h"
#include "platform/gpu_texture.h"

namespace verdany {

std::shared_ptr<GpuReadback> GpuReadback::after(const GpuCommandBuffer& commands,
                                                std::shared_ptr<GpuTexture> texture) {
    if (!commands.isCommitted() || texture == nullptr || texture->desc().format != GpuPixelFormat::rgba8 ||
        texture->isRenderbuffer() || !commands.context().isOwnedByCallingThread()) {
        return nullptr;
    }
    // Sync objects are shared by every context, so another thread's context can wait on this one; the
    // flush makes sure the GPU gets to it without anything else being issued here.
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (fence == nullptr) return nullptr;
    glFlush();
    return std::shared_ptr<GpuReadback>(new GpuReadback(std::move(texture), fence));
}

GpuReadback::GpuReadback(std::shared_ptr<GpuTexture> texture, void* fence)
    : texture_(std::move(texture)), fence_(fence) {}

GpuReadback::~GpuReadback() {
    GpuDevice* device = GpuDevice::shared();
    if (fence_ != nullptr && device != nullptr && device->context() != nullptr) {
        glDeleteSync(static_cast<GLsync>(fence_));
    }
}

QImage GpuReadback::read() {
    GpuDevice* device = GpuDevice::shared();
    if (device == nullptr || device->context() == nullptr) return {};
    if (fence_ != nullptr) {
        // A wait on the drawing thread's work: the reading thread has issued nothing that needs flushing.
        glClientWaitSync(static_cast<GLsync>(fence_), 0, GL_TIMEOUT_IGNORED);
        glDeleteSync(static_cast<GLsync>(fence_));
        fence_ = nullptr;
    }
    return texture_->readImage();
}

}  // namespace verdany
