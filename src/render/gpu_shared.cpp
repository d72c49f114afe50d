/*
 * Prepares what plant drawing needs on the GPU: pipelines and samplers made once for the process,
 * and textures made once per species. A species' pictures are first gathered on the CPU with their
 * edge fields, then packed as layers of two texture arrays, with a table giving each layer's size
 * and placement. Layers and table entries share one index, so their order must stay the same.
 * Failures come back as null or empty results, which callers have to check.
 */
#include "render/gpu_shared.h"

#include <algorithm>
#include <cmath>

#include <QColorSpace>

#include "base/log.h"
#include "platform/gpu_buffer.h"
#include "platform/gpu_command_buffer.h"
#include "platform/gpu_context.h"
#include "platform/gpu_device.h"
#include "platform/gpu_pipeline.h"
#include "platform/gpu_sampler.h"
#include "platform/gpu_texture.h"
#include "render/edge_field.h"
#include "render/instances.h"
#include "render/photo_kit.h"
#include "render/plant_shader_source.h"

namespace verdany {

namespace {

// The picture at full size, clipped by its grey mask, in the top-left w by h pixels of a transparent
// W by H slice.
QImage maskedSlice(const SpritePicture& sprite, int W, int H) {
    QImage slice(W, H, QImage::Format_RGBA8888_Premultiplied);
    if (slice.isNull()) return slice;
    slice.fill(Qt::transparent);
    const QImage picture = sprite.img.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QImage mask = sprite.mask.convertToFormat(QImage::Format_Grayscale8);
    // The loop below reads both pictures at the same x and y, so the mask has to match the
    // picture's size.
    if (mask.size() != picture.size()) {
        mask = mask.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const int w = std::min(picture.width(), W);
    const int h = std::min(picture.height(), H);
    for (int y = 0; y < h; ++y) {
        const uchar* src = picture.constScanLine(y);
        const uchar* m = mask.isNull() ? nullptr : mask.constScanLine(y);
        uchar* dst = slice.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // Without a usable mask the picture stays unclipped.
            const int cover = m == nullptr ? 255 : m[x];
            // Colour and alpha are scaled alike, which keeps the pixel premultiplied. Adding 127
            // rounds to the nearest value: 201 under a cover of 128 gives 101, where plain
            // division would give 100.
            for (int c = 0; c < 4; ++c)
                dst[4 * x + c] = static_cast<uchar>((src[4 * x + c] * cover + 127) / 255);
        }
    }
    return slice;
}

// The edge field as bytes in the top-left w by h pixels of a W by H grey slice, resampled to the
// sprite's size when the field has another.
QImage edgeSlice(const SpritePicture& sprite, int W, int H) {
    QImage slice(W, H, QImage::Format_Grayscale8);
    if (slice.isNull()) return slice;
    slice.fill(0);
    const int fw = sprite.edgeWidth;
    const int fh = sprite.edgeHeight;
    // Too few values for the stated size would be read past their end; such a sprite gets a slice
    // of zeros, margin everywhere.
    if (fw <= 0 || fh <= 0 || sprite.edge.size() < static_cast<size_t>(fw) * static_cast<size_t>(fh))
        return slice;
    QImage field(fw, fh, QImage::Format_Grayscale8);
    if (field.isNull()) return slice;
    for (int y = 0; y < fh; ++y) {
        uchar* row = field.scanLine(y);
        for (int x = 0; x < fw; ++x) {
            const float v =
                sprite.edge[static_cast<size_t>(y) * static_cast<size_t>(fw) + static_cast<size_t>(x)];
            // Truncated, as the byte conversion of the field is specified; NaN counts as the margin.
            row[x] = static_cast<uchar>(std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f) * 255.0f);
        }
    }
    const int w = std::min(sprite.img.width(), W);
    const int h = std::min(sprite.img.height(), H);
    if (field.width() != w || field.height() != h) {
        field = field.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    for (int y = 0; y < h && y < field.height(); ++y) {
        // Copied row by row because image rows can carry padding and the slice may be wider than
        // the field.
        std::copy_n(field.constScanLine(y), std::min(w, field.width()), slice.scanLine(y));
    }
    return slice;
}

}  // namespace

std::unique_ptr<GpuShared> GpuShared::make(GpuDevice* device, std::string* error) {
    return make(device, plantShaderSource(), error);
}

std::unique_ptr<GpuShared> GpuShared::make(GpuDevice* device, const PlantShaderSource& source,
                                           std::string* error) {
    // The error text is left untouched here, which lets `shared` stay silent when there is no
    // device or context.
    if (device == nullptr || device->context() == nullptr) return nullptr;
    std::unique_ptr<GpuShared> shared(new GpuShared(device));

    struct Pipe {
        std::shared_ptr<GpuPipeline>* slot;
        GpuPipelineDesc desc;
    };
    const Pipe pipes[] = {
        {&shared->woodPipeS, {"woodVS/woodFS", source.woodVS, source.woodFS, GpuBlend::premultiplied}},
        {&shared->leafPipe, {"leafVS/leafFS", source.leafVS, source.leafFS, GpuBlend::premultiplied}},
        {&shared->copyPipe, {"copyVS/copyFS", source.copyVS, source.copyFS, GpuBlend::off}},
        {&shared->fadePipe, {"copyVS/fadeFS", source.copyVS, source.fadeFS, GpuBlend::off}},
        {&shared->leafCoverPipe,
         {"leafCoverVS/leafCoverFS", source.leafCoverVS, source.leafCoverFS, GpuBlend::premultiplied}},
        {&shared->uncoveredWoodPipe,
         {"uncoveredWoodVS/uncoveredWoodFS", source.uncoveredWoodVS, source.uncoveredWoodFS,
          GpuBlend::premultiplied}},
        {&shared->uncoveredLeafPipe,
         {"uncoveredLeafVS/uncoveredLeafFS", source.uncoveredLeafVS, source.uncoveredLeafFS,
          GpuBlend::premultiplied}},
    };
    // The first pipeline that fails ends the whole set; those already made are released with
    // `shared`, so a returned object has all of them.
    for (const Pipe& pipe : pipes) {
        *pipe.slot = GpuPipeline::make(pipe.desc, error);
        if (*pipe.slot == nullptr) return nullptr;
    }

    GpuSamplerDesc sampler;
    sampler.minFilter = sampler.magFilter = GpuFilter::linear;
    sampler.mipFilter = GpuMipFilter::linear;
    sampler.maxAnisotropy = 4;
    sampler.wrapS = sampler.wrapT = GpuWrap::repeat;
    shared->repeatSampler = GpuSampler::make(sampler);
    // The same description is used again with only the wrapping changed, so both samplers filter
    // alike.
    sampler.wrapS = sampler.wrapT = GpuWrap::clampToEdge;
    shared->clampSampler = GpuSampler::make(sampler);
    if (shared->repeatSampler == nullptr || shared->clampSampler == nullptr) {
        if (error != nullptr) *error = "no sampler could be made";
        return nullptr;
    }
    return shared;
}

GpuShared* GpuShared::shared() {
    // A local static is initialised once even when several threads arrive together. A failure is
    // kept as null too, so later calls do not try again.
    static GpuShared* const instance = [] {
        std::string error;
        std::unique_ptr<GpuShared> made = make(GpuDevice::shared(), &error);
        if (made == nullptr && !error.empty()) log("errore negli shader: " + error);
        // Kept until the process ends, like the device whose objects it holds.
        return made.release();
    }();
    return instance;
}

std::shared_ptr<GpuCommandBuffer> GpuShared::makeCommandBuffer() const {
    GpuContext* context = device->context();
    return context == nullptr ? nullptr : context->makeCommandBuffer();
}

SpeciesArt SpeciesArt::of(const PhotoKit& kit) {
    SpeciesArt art;
    if (kit.bark) art.bark = *kit.bark;
    // Leaves come before flowers, and a sprite's place in this list becomes its texture layer.
    for (const auto* list : {&kit.leaves, &kit.flowers}) {
        for (const Sprite& sprite : *list) {
            const EdgeField field = edgeField(sprite, kit.spray);
            art.sprites.push_back(
                {sprite.img, sprite.mask, sprite.base, sprite.tip, field.w, field.h, field.d});
        }
    }
    return art;
}

GpuShared::SpeciesTextures GpuShared::textures(const Species& species) {
    // The pictures are fetched only when the species is not yet cached. The lambda holds `species`
    // by reference, which is enough because it runs before this call returns.
    return textures(species.id, [&species] { return SpeciesArt::of(LeafCache::shared().kit(species)); });
}

GpuShared::SpeciesTextures GpuShared::textures(const std::string& speciesId,
                                               const std::function<SpeciesArt()>& art) {
    // Held through the whole build, so a second thread asking for the same species waits and finds
    // the finished entry. For the same reason `art` must not call `textures` again: the mutex is
    // not recursive.
    std::lock_guard<std::mutex> guard(lock_);
    if (auto found = textures_.find(speciesId); found != textures_.end()) return found->second;
    SpeciesTextures made = makeTextures(art());
    textures_.emplace(speciesId, made);
    return made;
}

GpuShared::SpeciesTextures GpuShared::makeTextures(const SpeciesArt& art) {
    SpeciesTextures made;
    GpuDevice* device = GpuDevice::shared();
    GpuContext* context = device != nullptr ? device->context() : nullptr;
    if (context == nullptr) return made;

    if (!art.bark.isNull()) {
        GpuTextureDesc desc;
        desc.width = art.bark.width();
        desc.height = art.bark.height();
        desc.mipmapped = true;
        made.bark = GpuTexture::make(desc);
        if (made.bark != nullptr) {
            made.bark->upload(art.bark);
            // The smaller levels are computed from the uploaded picture, so this has to follow the
            // upload.
            made.bark->generateMipmaps();
        }
    }

    const auto& sprites = art.sprites;
    if (!sprites.empty()) {
        // All layers of an array share one size, so the largest width and height are taken
        // separately: pictures of 512 by 256 and 300 by 400 need layers of 512 by 400. Starting at
        // 1 keeps the size valid for empty pictures.
        int W = 1;
        int H = 1;
        for (const SpritePicture& sprite : sprites) {
            W = std::max(W, sprite.img.width());
            H = std::max(H, sprite.img.height());
        }
        const int count = static_cast<int>(sprites.size());
        GpuTextureDesc desc{GpuTextureType::array2D, GpuPixelFormat::rgba8, W, H, count, true, false};
        made.leaves = GpuTexture::make(desc);
        // Only the format differs, so a layer and position in `edges` match the same ones in
        // `leaves`.
        desc.format = GpuPixelFormat::r8;
        made.edges = GpuTexture::make(desc);
        std::vector<Float4> table;
        table.reserve(sprites.size() * 2);
        for (int k = 0; k < count; ++k) {
            const SpritePicture& sprite = sprites[static_cast<size_t>(k)];
            if (made.leaves != nullptr) {
                const QImage slice = maskedSlice(sprite, W, H);
                if (!slice.isNull()) made.leaves->upload(slice, k);
            }
            if (made.edges != nullptr) {
                const QImage slice = edgeSlice(sprite, W, H);
                if (!slice.isNull()) made.edges->upload(slice, k);
            }
            // At least 1, so that a sprite whose base and tip coincide does not get a zero length.
            // A base at (6, 128) and a tip at (502, 134) give about 496.04 and a rotation of 0.012
            // radians.
            const double length =
                std::max(std::hypot(sprite.tip.x - sprite.base.x, sprite.tip.y - sprite.base.y), 1.0);
            const double rotation = std::atan2(sprite.tip.y - sprite.base.y, sprite.tip.x - sprite.base.x);
            // Each sprite takes two entries, 2k and 2k + 1: picture size and base, then rotation,
            // length and layer size. The layer size is needed to turn picture pixels into texture
            // coordinates, as a smaller picture fills only part of its layer.
            table.push_back({float(sprite.img.width()), float(sprite.img.height()), float(sprite.base.x),
                             float(sprite.base.y)});
            table.push_back({float(rotation), float(length), float(W), float(H)});
        }
        // Waits until every layer is uploaded, since one call covers the whole array.
        if (made.leaves != nullptr) made.leaves->generateMipmaps();
        if (made.edges != nullptr) made.edges->generateMipmaps();
        made.spriteInfo = GpuBuffer::of(table);
        made.spriteCount = count;
    }
    // Other threads' contexts see the pixels only once the GPU has finished writing them.
    context->finish();
    return made;
}

std::shared_ptr<GpuTexture> GpuShared::plainTexture(const RGB& colour) {
    GpuTextureDesc desc;
    desc.width = desc.height = 1;
    std::shared_ptr<GpuTexture> texture = GpuTexture::make(desc);
    if (texture == nullptr) return nullptr;
    auto byte = [](double v) {
        // Clamping comes first, because a value outside 0 to 1 would not fit the byte; 0.5 becomes
        // 128.
        return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    const unsigned char pixel[4] = {byte(colour.r), byte(colour.g), byte(colour.b), 255};
    texture->replace(0, 0, 0, 0, 1, 1, pixel, 4);
    return texture;
}

std::optional<QImage> GpuShared::readImage(const GpuTexture& texture) {
    QImage image = texture.readImage();
    // Callers can count on premultiplied ARGB pixels; a failed read or another format gives no
    // image.
    if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied) return std::nullopt;
    // Labels the pixels as sRGB without converting them.
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return image;
}

}  // namespace verdany
