#include "platform/gpu_context.h"

#include <EGL/egl.h>

#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/gpu_command_buffer.h"
#include "platform/gpu_gl.h"
#include "platform/gpu_texture.h"

namespace verdany {

namespace {

constexpr size_t kUniformRingBytes = 256 * 1024;
// A plant draws into a few targets of its own; the oldest framebuffer goes when a context keeps more.
constexpr size_t kMostFramebuffers = 32;

void attach(GLuint framebuffer, GLenum point, const GpuTexture& texture) {
    if (texture.isRenderbuffer()) {
        glNamedFramebufferRenderbuffer(framebuffer, point, GL_RENDERBUFFER, texture.glName());
    } else {
        glNamedFramebufferTexture(framebuffer, point, texture.glName(), 0);
    }
}

}  // namespace

GpuContext::GpuContext(void* display, void* context)
    : display_(display), context_(context), owner_(std::this_thread::get_id()) {}

bool GpuContext::makeCurrent() {
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

void GpuContext::setUp() {
    // The core profile draws nothing without a bound vertex array; every stage here pulls its data from
    // storage buffers by instance and vertex id, so one empty array serves all draws.
    glCreateVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);

    GLint align = 256;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
    ringAlign_ = align > 0 ? static_cast<size_t>(align) : 256;
    glCreateBuffers(1, &uniformRing_);
    glNamedBufferData(uniformRing_, static_cast<GLsizeiptr>(kUniformRingBytes), nullptr, GL_STREAM_DRAW);
    ringSize_ = kUniformRingBytes;

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
}

GpuContext::~GpuContext() {
    if (makeCurrent()) {
        finish();
        dropFramebuffers(true);
        if (!freeQueries_.empty()) {
            glDeleteQueries(static_cast<GLsizei>(freeQueries_.size()), freeQueries_.data());
        }
        if (uniformRing_ != 0) glDeleteBuffers(1, &uniformRing_);
        if (vertexArray_ != 0) glDeleteVertexArrays(1, &vertexArray_);
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(display_, context_);
}

std::shared_ptr<GpuCommandBuffer> GpuContext::makeCommandBuffer() {
    assert(isOwnedByCallingThread() && "a command buffer is made on the thread that owns the context");
    poll();
    return std::shared_ptr<GpuCommandBuffer>(new GpuCommandBuffer(*this));
}

void GpuContext::poll() {
    // Completion handlers may commit more work; take the finished ones out first.
    std::vector<std::shared_ptr<GpuCommandBuffer>> done;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if ((*it)->hasFinished()) {
            done.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& buffer : done) complete(*buffer);
}

void GpuContext::finish() {
    glFinish();
    auto done = std::move(pending_);
    pending_.clear();
    for (auto& buffer : done) complete(*buffer);
}

void GpuContext::bindUniformBytes(int binding, const void* bytes, size_t length) {
    if (length == 0 || length > ringSize_) return;
    size_t offset = (ringHead_ + ringAlign_ - 1) / ringAlign_ * ringAlign_;
    if (offset + length > ringSize_) {
        // A fresh store for the ring; draws still reading the old one keep it until they are done.
        glNamedBufferData(uniformRing_, static_cast<GLsizeiptr>(ringSize_), nullptr, GL_STREAM_DRAW);
        offset = 0;
    }
    // Every write goes to a part of the ring no queued draw reads, so it need not wait for the GPU; a
    // plain sub-data update would make some drivers finish all earlier draws first.
    void* at =
        glMapNamedBufferRange(uniformRing_, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(length),
                              GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (at == nullptr) return;
    std::memcpy(at, bytes, length);
    glUnmapNamedBuffer(uniformRing_);
    glBindBufferRange(GL_UNIFORM_BUFFER, static_cast<GLuint>(binding), uniformRing_,
                      static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(length));
    ringHead_ = offset + length;
}

uint32_t GpuContext::framebuffer(const Attachments& attachments) {
    dropFramebuffers(false);
    const std::array<const GpuTexture*, 4> textures{attachments.color, attachments.second,
                                                    attachments.stencil, attachments.depth};
    std::array<uint64_t, 4> serials{};
    for (size_t i = 0; i < textures.size(); ++i)
        serials[i] = textures[i] != nullptr ? textures[i]->serial() : 0;
    ++framebufferUses_;
    for (KeptFramebuffer& kept : framebuffers_) {
        if (kept.serials != serials) continue;
        kept.lastUse = framebufferUses_;
        return kept.name;
    }

    GLuint name = 0;
    glCreateFramebuffers(1, &name);
    if (attachments.color != nullptr) attach(name, GL_COLOR_ATTACHMENT0, *attachments.color);
    if (attachments.second != nullptr) {
        attach(name, GL_COLOR_ATTACHMENT1, *attachments.second);
        const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        glNamedFramebufferDrawBuffers(name, 2, both);
    }
    if (attachments.stencil != nullptr) attach(name, GL_STENCIL_ATTACHMENT, *attachments.stencil);
    if (attachments.depth != nullptr) attach(name, GL_DEPTH_ATTACHMENT, *attachments.depth);
    if (glCheckNamedFramebufferStatus(name, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &name);
        return 0;
    }
    if (framebuffers_.size() >= kMostFramebuffers) {
        auto oldest = std::min_element(framebuffers_.begin(), framebuffers_.end(),
                                       [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
        glDeleteFramebuffers(1, &oldest->name);
        framebuffers_.erase(oldest);
    }
    KeptFramebuffer kept;
    kept.serials = serials;
    for (size_t i = 0; i < textures.size(); ++i)
        if (textures[i] != nullptr) kept.textures[i] = textures[i]->weak_from_this();
    kept.name = name;
    kept.lastUse = framebufferUses_;
    framebuffers_.push_back(std::move(kept));
    return name;
}

void GpuContext::dropFramebuffers(bool all) {
    // A texture deleted while attached lives on until its framebuffer lets go of it, so a framebuffer
    // goes as soon as any of its textures is gone.
    for (auto it = framebuffers_.begin(); it != framebuffers_.end();) {
        bool gone = all;
        for (size_t i = 0; i < it->serials.size() && !gone; ++i)
            gone = it->serials[i] != 0 && it->textures[i].expired();
        if (gone) {
            glDeleteFramebuffers(1, &it->name);
            it = framebuffers_.erase(it);
        } else {
            ++it;
        }
    }
}

uint32_t GpuContext::takeQuery() {
    if (!freeQueries_.empty()) {
        const uint32_t query = freeQueries_.back();
        freeQueries_.pop_back();
        return query;
    }
    GLuint query = 0;
    glGenQueries(1, &query);
    return query;
}

void GpuContext::returnQuery(uint32_t query) {
    if (query != 0) freeQueries_.push_back(query);
}

void GpuContext::enqueue(std::shared_ptr<GpuCommandBuffer> committed) {
    pending_.push_back(std::move(committed));
}

void GpuContext::complete(GpuCommandBuffer& buffer) {
    if (buffer.completed_) return;
    buffer.readTimes();
    buffer.completed_ = true;
    auto handlers = std::move(buffer.handlers_);
    buffer.handlers_.clear();
    for (auto& handler : handlers) handler(buffer);
}

}  // namespace verdany
