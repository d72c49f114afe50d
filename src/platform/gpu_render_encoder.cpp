#include "platform/gpu_render_encoder.h"

#include <cassert>

#include "platform/gpu_buffer.h"
#include "platform/gpu_command_buffer.h"
#include "platform/gpu_context.h"
#include "platform/gpu_device.h"
#include "platform/gpu_gl.h"
#include "platform/gpu_pipeline.h"
#include "platform/gpu_sampler.h"
#include "platform/gpu_texture.h"

namespace verdany {

std::unique_ptr<GpuRenderEncoder> GpuRenderEncoder::make(GpuCommandBuffer& commands,
                                                         const GpuRenderPass& pass) {
    GpuTexture* color = pass.color;
    if (color == nullptr || color->desc().format != GpuPixelFormat::rgba8 || !color->desc().renderTarget ||
        color->desc().type != GpuTextureType::plain2D) {
        return nullptr;
    }
    GpuTexture* stencil = pass.stencil;
    if (stencil != nullptr && (stencil->desc().format != GpuPixelFormat::stencil8 ||
                               stencil->width() != color->width() || stencil->height() != color->height())) {
        return nullptr;
    }
    GpuContext& context = commands.context();
    if (!context.isOwnedByCallingThread() || GpuDevice::shared()->context() != &context) return nullptr;

    // Framebuffers are not shared between contexts, so each pass makes and drops its own; that costs
    // little next to the draws and leaves no name behind in a context that might not be current later.
    std::unique_ptr<GpuRenderEncoder> encoder(new GpuRenderEncoder());
    encoder->context_ = &context;
    encoder->width_ = color->width();
    encoder->height_ = color->height();
    encoder->hasStencil_ = stencil != nullptr;
    glCreateFramebuffers(1, &encoder->framebuffer_);
    const GLuint fb = encoder->framebuffer_;
    glNamedFramebufferTexture(fb, GL_COLOR_ATTACHMENT0, color->glName(), 0);
    if (stencil != nullptr) {
        glNamedFramebufferRenderbuffer(fb, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil->glName());
    }
    if (glCheckNamedFramebufferStatus(fb, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &encoder->framebuffer_);
        encoder->framebuffer_ = 0;
        return nullptr;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fb);
    // Clip-space y = +1 goes to the first row, so textures hold their pictures top row first.
    glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    glViewport(0, 0, encoder->width_, encoder->height_);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    if (pass.load == GpuLoadAction::clear) {
        glClearNamedFramebufferfv(fb, GL_COLOR, 0, pass.clearColor);
    } else if (pass.load == GpuLoadAction::dontCare) {
        const GLenum attachment = GL_COLOR_ATTACHMENT0;
        glInvalidateNamedFramebufferData(fb, 1, &attachment);
    }
    if (stencil != nullptr) {
        const GLint zero = 0;
        glClearNamedFramebufferiv(fb, GL_STENCIL, 0, &zero);
        glEnable(GL_STENCIL_TEST);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    return encoder;
}

GpuRenderEncoder::~GpuRenderEncoder() {
    endEncoding();
}

void GpuRenderEncoder::setPipeline(const GpuPipeline& pipeline) {
    glUseProgram(pipeline.glProgram());
    if (pipeline.blend() == GpuBlend::premultiplied) {
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    pipelineSet_ = true;
}

void GpuRenderEncoder::setStencilState(const GpuStencilState& state, uint32_t reference) {
    glStencilFunc(state.compare == GpuCompare::equal ? GL_EQUAL : GL_ALWAYS, static_cast<GLint>(reference),
                  0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, state.onPass == GpuStencilOp::replace ? GL_REPLACE : GL_KEEP);
}

void GpuRenderEncoder::setStorageBuffer(int index, const GpuBuffer& buffer) {
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(index), buffer.glName());
}

void GpuRenderEncoder::setBytes(int index, const void* bytes, size_t length) {
    context_->bindUniformBytes(index, bytes, length);
}

void GpuRenderEncoder::setTexture(int unit, const GpuTexture& texture) {
    if (texture.isRenderbuffer()) return;
    glBindTextureUnit(static_cast<GLuint>(unit), texture.glName());
}

void GpuRenderEncoder::setSampler(int unit, const GpuSampler& sampler) {
    glBindSampler(static_cast<GLuint>(unit), sampler.glName());
}

void GpuRenderEncoder::draw(unsigned mode, int vertexCount, int instanceCount) {
    assert(pipelineSet_ && "a pipeline is set before drawing");
    if (framebuffer_ == 0 || !pipelineSet_ || vertexCount <= 0 || instanceCount <= 0) return;
    glDrawArraysInstanced(mode, 0, vertexCount, instanceCount);
}

void GpuRenderEncoder::drawTriangleStrip(int vertexCount, int instanceCount) {
    draw(GL_TRIANGLE_STRIP, vertexCount, instanceCount);
}

void GpuRenderEncoder::drawTriangles(int vertexCount, int instanceCount) {
    draw(GL_TRIANGLES, vertexCount, instanceCount);
}

void GpuRenderEncoder::endEncoding() {
    if (framebuffer_ == 0) return;
    if (hasStencil_) {
        const GLenum attachment = GL_STENCIL_ATTACHMENT;
        glInvalidateNamedFramebufferData(framebuffer_, 1, &attachment);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    framebuffer_ = 0;
}

}  // namespace verdany
