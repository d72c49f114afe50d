/*
 * Brackets a stretch of GL work with two timestamp queries and a fence, so that handlers can run
 * once the GPU is through. The constructor issues the first timestamp; commit() issues the second,
 * then fences, flushes and queues the buffer on its context. The context's poll() asks
 * hasFinished(), and its complete() reads the times before it calls the handlers.
 */
#include "platform/gpu_command_buffer.h"

#include <cassert>

#include "platform/gpu_context.h"
#include "platform/gpu_device.h"
#include "platform/gpu_gl.h"

namespace verdany {

GpuCommandBuffer::GpuCommandBuffer(GpuContext& context) : context_(&context) {
    if (GpuDevice::shared()->hasTimerQueries()) {
        startQuery_ = context.takeQuery();
        endQuery_ = context.takeQuery();
        glQueryCounter(startQuery_, GL_TIMESTAMP);
    }
}

GpuCommandBuffer::~GpuCommandBuffer() {
    // Query names belong to the owning context; elsewhere they would name someone else's objects.
    if (context_->isOwnedByCallingThread()) {
        context_->returnQuery(startQuery_);
        context_->returnQuery(endQuery_);
        if (fence_ != nullptr) glDeleteSync(static_cast<GLsync>(fence_));
    }
}

void GpuCommandBuffer::addCompletedHandler(Handler handler) {
    if (completed_) {
        handler(*this);
        return;
    }
    handlers_.push_back(std::move(handler));
}

void GpuCommandBuffer::commit() {
    assert(context_->isOwnedByCallingThread() && "a command buffer is committed on its context's thread");
    if (committed_) return;
    committed_ = true;
    if (endQuery_ != 0) glQueryCounter(endQuery_, GL_TIMESTAMP);
    fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // hasFinished() tests the fence without flushing, so an unflushed fence might never signal for
    // poll().
    glFlush();
    // The pending list shares ownership, so the handlers still run if the caller drops its
    // pointer.
    context_->enqueue(shared_from_this());
}

void GpuCommandBuffer::waitUntilCompleted() {
    assert(context_->isOwnedByCallingThread() && "a command buffer is awaited on its context's thread");
    if (!committed_) commit();
    if (completed_) return;
    if (fence_ != nullptr) {
        glClientWaitSync(static_cast<GLsync>(fence_), GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    } else {
        glFinish();
    }
    // Completes the finished buffers in commit order, usually this one too; complete() then
    // returns at once.
    context_->poll();
    context_->complete(*this);
}

bool GpuCommandBuffer::hasFinished() {
    if (fence_ == nullptr) return true;
    const GLenum status = glClientWaitSync(static_cast<GLsync>(fence_), 0, 0);
    // A failed wait counts as finished, or the buffer would stay pending forever.
    return status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED || status == GL_WAIT_FAILED;
}

void GpuCommandBuffer::readTimes() {
    if (startQuery_ == 0 || endQuery_ == 0) return;
    GLuint64 start = 0;
    GLuint64 end = 0;
    glGetQueryObjectui64v(startQuery_, GL_QUERY_RESULT, &start);
    glGetQueryObjectui64v(endQuery_, GL_QUERY_RESULT, &end);
    gpuStart_ = static_cast<double>(start) * 1e-9;
    // An end before the start is raised to it: 5e9 and 4e9 ns both give 5.0 s, never a negative
    // duration.
    gpuEnd_ = static_cast<double>(end < start ? start : end) * 1e-9;
}

}  // namespace verdany
