/*
 * Creates, reads back and deletes immutable OpenGL buffers by name, without binding them. Each
 * operation first checks for the shared device and its context.
 */
#include "platform/gpu_buffer.h"

#include <limits>

#include "platform/gpu_device.h"
#include "platform/gpu_gl.h"

namespace verdany {

std::shared_ptr<GpuBuffer> GpuBuffer::make(const void* bytes, size_t length) {
    if (length == 0 || bytes == nullptr) return nullptr;
    if (length > static_cast<size_t>(std::numeric_limits<GLsizeiptr>::max())) return nullptr;
    GpuDevice* device = GpuDevice::shared();
    if (device == nullptr || device->context() == nullptr) return nullptr;
    // Clears errors left by earlier calls, so that the check below judges only this buffer's
    // creation.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glCreateBuffers(1, &name);
    // Flags of 0 forbid later writes and mapping by the client; `readInto` can still copy the
    // bytes back.
    glNamedBufferStorage(name, static_cast<GLsizeiptr>(length), bytes, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &name);
        return nullptr;
    }
    return std::shared_ptr<GpuBuffer>(new GpuBuffer(name, length));
}

bool GpuBuffer::readInto(void* bytes, size_t length) const {
    GpuDevice* device = GpuDevice::shared();
    if (device == nullptr || device->context() == nullptr) return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    glGetNamedBufferSubData(name_, 0, static_cast<GLsizeiptr>(length), bytes);
    return glGetError() == GL_NO_ERROR;
}

GpuBuffer::~GpuBuffer() {
    GpuDevice* device = GpuDevice::shared();
    // Without a context no GL call can be made, so the name is then left alone.
    if (device != nullptr && device->context() != nullptr) glDeleteBuffers(1, &name_);
}

}  // namespace verdany
