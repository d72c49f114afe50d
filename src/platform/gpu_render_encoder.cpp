/*
 * Turns the description of a render pass into OpenGL calls on the calling thread's context. make
 * checks the targets, gets a framebuffer from the context, clears it and resets the drawing state.
 * The setters then change GL state at once, so a draw uses whatever was set last, and a pipeline
 * has to be set before the first one. endEncoding resolves the colour, drops what is no longer
 * needed and switches off state that would leak into later work. The encoder keeps plain pointers
 * to the context and the resolve target, so both must outlive it.
 */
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

namespace {

// `always` leaves the switch for the shared return, so a value outside the enum also ends as
// GL_ALWAYS.
GLenum glCompare(GpuCompare compare) {
    switch (compare) {
        case GpuCompare::equal:
            return GL_EQUAL;
        case GpuCompare::less:
            return GL_LESS;
        case GpuCompare::always:
            break;
    }
    return GL_ALWAYS;
}

// An absent attachment fits any colour. One that is present must agree in format, size and sample
// count: a single-sample depth beside a 4-sample colour is refused, since mixed sample counts make
// a framebuffer incomplete.
bool fits(const GpuTexture* attachment, GpuPixelFormat format, const GpuTexture& color) {
    return attachment == nullptr ||
           (attachment->desc().format == format && attachment->width() == color.width() &&
            attachment->height() == color.height() && attachment->sampleCount() == color.sampleCount());
}

}  // namespace

std::unique_ptr<GpuRenderEncoder> GpuRenderEncoder::make(GpuCommandBuffer& commands,
                                                         const GpuRenderPass& pass) {
    GpuTexture* color = pass.color;
    // The targets are checked before any drawing state is changed, so a pass refused for its
    // targets does not disturb the state left by earlier work.
    if (color == nullptr || color->desc().format != GpuPixelFormat::rgba8 || !color->desc().renderTarget ||
        color->desc().type != GpuTextureType::plain2D) {
        return nullptr;
    }
    if (!fits(pass.stencil, GpuPixelFormat::stencil8, *color) ||
        !fits(pass.depth, GpuPixelFormat::depth32f, *color)) {
        return nullptr;
    }
    GpuTexture* resolve = pass.resolve;
    const bool multisample = color->sampleCount() > 1;
    // A resolve target is given exactly when the colour is multisample: 4 samples without one are
    // refused, and so is 1 sample with one.
    if (multisample != (resolve != nullptr)) return nullptr;
    if (resolve != nullptr &&
        (resolve->desc().format != GpuPixelFormat::rgba8 || !resolve->desc().renderTarget ||
         resolve->desc().type != GpuTextureType::plain2D || resolve->sampleCount() != 1 ||
         resolve->width() != color->width() || resolve->height() != color->height())) {
        return nullptr;
    }
    // `largest` shares the framebuffer with the colour, so its single sample obliges the colour to
    // be single-sample too.
    GpuTexture* largest = pass.largest;
    if (largest != nullptr &&
        (largest->desc().format != GpuPixelFormat::r32f || !largest->desc().renderTarget ||
         largest->desc().type != GpuTextureType::plain2D || largest->sampleCount() != 1 ||
         color->sampleCount() != 1 || largest->width() != color->width() ||
         largest->height() != color->height())) {
        return nullptr;
    }
    GpuContext& context = commands.context();
    // GL calls name no context and go to the one current on the thread, so the command buffer's
    // context has to be that one.
    if (!context.isOwnedByCallingThread() || GpuDevice::shared()->context() != &context) return nullptr;

    // The order counts: the colour is draw buffer 0 and `largest` draw buffer 1 in the clears and
    // blend calls that follow.
    const GLuint fb = context.framebuffer({color, largest, pass.stencil, pass.depth});
    if (fb == 0) return nullptr;
    std::unique_ptr<GpuRenderEncoder> encoder(new GpuRenderEncoder());
    encoder->context_ = &context;
    encoder->framebuffer_ = fb;
    encoder->width_ = color->width();
    encoder->height_ = color->height();
    encoder->hasStencil_ = pass.stencil != nullptr;
    encoder->hasDepth_ = pass.depth != nullptr;
    encoder->hasLargest_ = largest != nullptr;
    encoder->resolve_ = resolve;
    encoder->multisample_ = multisample;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fb);
    // Clip-space y = +1 goes to the first row, so textures hold their pictures top row first; depth runs
    // from 0 to 1 as in Metal.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glViewport(0, 0, encoder->width_, encoder->height_);
    // Clears obey the write masks. An earlier pass usually leaves depth writes off, and without
    // these resets the depth clear below would then do nothing.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glDepthMask(GL_TRUE);
    // `load` needs no branch, as the old colour simply stays. With `dontCare` the old colour
    // becomes undefined, so the draws must cover every pixel that is read afterwards.
    if (pass.load == GpuLoadAction::clear) {
        glClearNamedFramebufferfv(fb, GL_COLOR, 0, pass.clearColor);
    } else if (pass.load == GpuLoadAction::dontCare) {
        const GLenum attachment = GL_COLOR_ATTACHMENT0;
        glInvalidateNamedFramebufferData(fb, 1, &attachment);
    }
    // Cleared whatever the load action says, because the maximum has to start from 0. A pixel that
    // only receives negative values therefore stays at 0.
    if (largest != nullptr) {
        const GLfloat zero[4] = {0, 0, 0, 0};
        glClearNamedFramebufferfv(fb, GL_COLOR, 1, zero);
    }
    if (pass.stencil != nullptr) {
        const GLint zero = 0;
        glClearNamedFramebufferiv(fb, GL_STENCIL, 0, &zero);
        glEnable(GL_STENCIL_TEST);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    // Until setStencilState is called, the test passes everywhere and writes nothing, so no
    // stencil setting carries over from an earlier pass.
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    if (pass.depth != nullptr) {
        glClearNamedFramebufferfv(fb, GL_DEPTH, 0, &pass.clearDepth);
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthFunc(GL_ALWAYS);
    // Depth writes go off only after the clear, which needs them on. Drawing starts with a depth
    // test that passes everywhere and stores nothing until setDepthState changes it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    encoder->setFrontFacing(GpuWinding::clockwise);
    if (multisample) {
        glEnable(GL_MULTISAMPLE);
    }
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDisable(GL_SAMPLE_ALPHA_TO_ONE);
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
        // Half-transparent red (0.5, 0, 0, 0.5) over opaque white gives 0.5 + 0.5 × 1 = 1 for red,
        // 0 + 0.5 × 1 = 0.5 for green and blue, and 0.5 + 0.5 × 1 = 1 for alpha.
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    // The calls above without an index set every draw buffer, so buffer 1 gets its own blending
    // back after them, at each pipeline change. Fragments that write 3, 7 and 5 to one pixel leave
    // 7, in whatever order they arrive.
    if (hasLargest_) {
        glEnablei(GL_BLEND, 1);
        glBlendEquationi(1, GL_MAX);
        glBlendFunci(1, GL_ONE, GL_ONE);
    }
    // Coverage turns alpha into a share of the samples, so an alpha of 0.5 covers about two of
    // four. Alpha is then set to 1, otherwise blending would apply the same opacity a second time.
    // With a single sample there is no share to take, so both stay off.
    if (pipeline.alphaToCoverage() && multisample_) {
        glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glEnable(GL_SAMPLE_ALPHA_TO_ONE);
    } else {
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDisable(GL_SAMPLE_ALPHA_TO_ONE);
    }
    pipelineSet_ = true;
}

// The reference serves twice: it is compared with the stored value and is what `replace` writes.
// Drawing with `always`, `replace` and 1 marks a shape, and drawing with `equal` and 1 then stays
// inside it. Pixels that fail the stencil or the depth test keep their stencil value.
void GpuRenderEncoder::setStencilState(const GpuStencilState& state, uint32_t reference) {
    glStencilFunc(glCompare(state.compare), static_cast<GLint>(reference), 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, state.onPass == GpuStencilOp::replace ? GL_REPLACE : GL_KEEP);
}

// Without a depth attachment the depth test stays disabled from make, so the comparison has no
// effect and the write mask is held off.
void GpuRenderEncoder::setDepthState(const GpuDepthState& state) {
    glDepthFunc(glCompare(state.compare));
    glDepthMask(state.write && hasDepth_ ? GL_TRUE : GL_FALSE);
}

void GpuRenderEncoder::setCullMode(GpuCullMode mode) {
    if (mode == GpuCullMode::none) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(mode == GpuCullMode::back ? GL_BACK : GL_FRONT);
}

void GpuRenderEncoder::setFrontFacing(GpuWinding winding) {
    // With the upper-left clip origin OpenGL judges the turning of the corners in clip space (y up), not
    // in the downward window rows, so the two agree with Metal's without a flip.
    glFrontFace(winding == GpuWinding::counterClockwise ? GL_CCW : GL_CW);
}

// The binding belongs to the context and endEncoding does not remove it, nor those of textures and
// samplers. Later passes see it until something else is bound at the same index.
void GpuRenderEncoder::setStorageBuffer(int index, const GpuBuffer& buffer) {
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(index), buffer.glName());
}

void GpuRenderEncoder::setBytes(int index, const void* bytes, size_t length) {
    context_->bindUniformBytes(index, bytes, length);
}

void GpuRenderEncoder::setTexture(int unit, const GpuTexture& texture) {
    // A renderbuffer's name means nothing among texture names and could match an unrelated
    // texture. The call is ignored and the unit keeps what it had.
    if (texture.isRenderbuffer()) return;
    glBindTextureUnit(static_cast<GLuint>(unit), texture.glName());
}

void GpuRenderEncoder::setSampler(int unit, const GpuSampler& sampler) {
    glBindSampler(static_cast<GLuint>(unit), sampler.glName());
}

void GpuRenderEncoder::draw(unsigned mode, int vertexCount, int instanceCount) {
    assert(pipelineSet_ && "a pipeline is set before drawing");
    // Where assertions are compiled out, this check alone stops a draw without a pipeline. It also
    // ignores draws made after endEncoding.
    if (framebuffer_ == 0 || !pipelineSet_ || vertexCount <= 0 || instanceCount <= 0) return;
    glDrawArraysInstanced(mode, 0, vertexCount, instanceCount);
}

void GpuRenderEncoder::drawTriangleStrip(int vertexCount, int instanceCount) {
    draw(GL_TRIANGLE_STRIP, vertexCount, instanceCount);
}

void GpuRenderEncoder::drawTriangles(int vertexCount, int instanceCount) {
    draw(GL_TRIANGLES, vertexCount, instanceCount);
}

void GpuRenderEncoder::drawIndexedTriangles(const GpuBuffer& indices, int indexCount, int instanceCount) {
    assert(pipelineSet_ && "a pipeline is set before drawing");
    if (framebuffer_ == 0 || !pipelineSet_ || indexCount <= 0 || instanceCount <= 0) return;
    // The length is in bytes: a buffer of 24 bytes holds 6 indices, so asking for 7 draws nothing
    // instead of reading past its end.
    if (static_cast<size_t>(indexCount) > indices.length() / sizeof(uint32_t)) return;
    // The element buffer is part of the context's one vertex array, which stays bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.glName());
    // The null pointer is a byte offset of 0 into the bound element buffer.
    glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr, instanceCount);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GpuRenderEncoder::endEncoding() {
    // A zero framebuffer means the pass has already ended, so the destructor can follow an
    // explicit call without harm.
    if (framebuffer_ == 0) return;
    // The resolve has to come before the multisample colour is dropped below. Such a blit needs
    // source and destination rectangles of equal size, which the size check in make ensures.
    if (resolve_ != nullptr) {
        const GLuint into = context_->framebuffer({resolve_});
        if (into != 0) {
            glBlitNamedFramebuffer(framebuffer_, into, 0, 0, width_, height_, 0, 0, width_, height_,
                                   GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    }
    // What a pass leaves in its stencil, depth and multisample colour is never read again.
    GLenum dropped[3];
    // At most three entries: stencil, depth and multisample colour. A single-sample colour and
    // `largest` are left out, so their contents remain for whoever reads them after the pass.
    GLsizei count = 0;
    if (hasStencil_) dropped[count++] = GL_STENCIL_ATTACHMENT;
    if (hasDepth_) dropped[count++] = GL_DEPTH_ATTACHMENT;
    if (multisample_) dropped[count++] = GL_COLOR_ATTACHMENT0;
    if (count > 0) glInvalidateNamedFramebufferData(framebuffer_, count, dropped);
    // Blending per draw buffer is context state, not framebuffer state, so the maximum would
    // otherwise stay in force for later drawing to a second output.
    if (hasLargest_) {
        glDisablei(GL_BLEND, 1);
        glBlendEquationi(1, GL_FUNC_ADD);
    }
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDisable(GL_SAMPLE_ALPHA_TO_ONE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The framebuffer stays with the context for the next pass on the same targets.
    framebuffer_ = 0;
}

}  // namespace verdany
