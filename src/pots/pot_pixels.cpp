/*
 * Pairs a zeroed pixel buffer with a context that draws straight into it, and hands the pair out
 * only when both could be made.
 */
#include "pots/pot_pixels.h"

#include <cstring>
#include <new>

#include "platform/bitmap_context.h"

namespace verdany {
namespace {

// The largest side of a layer: far beyond any screen's pot, small enough to allocate.
constexpr int kMaxSide = 8192;

}  // namespace

std::unique_ptr<PotPixels> PotPixels::make(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
    // At most 8192 * 8192 * 4 = 268,435,456 bytes after the check above.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[bytes]);
    if (!data) return nullptr;
    std::memset(data.get(), 0, bytes);
    std::unique_ptr<PotPixels> pixels(new PotPixels(width, height, std::move(data)));
    if (!pixels->ctx_->isValid()) return nullptr;
    return pixels;
}

PotPixels::PotPixels(int width, int height, std::unique_ptr<unsigned char[]> data)
    : w_(width), h_(height), data_(std::move(data)) {
    // Takes data_, since the move has emptied `data`; rows are width * 4 bytes without padding, as
    // `texel` assumes.
    ctx_ = std::make_unique<BitmapContext>(width, height, false, data_.get(), qsizetype{width} * 4);
}

}  // namespace verdany
