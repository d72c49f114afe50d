/*
 * Converts between QImage and tightly packed 8-bit grey rows, and clips pictures with grey values.
 * The packed form has no row padding, so pixel (x, y) sits at y * width + x. `maskedImage` takes
 * its mask values from `greyBitmap`, and `alphaMask` hands its packed rows to `greyImage`.
 */
#include "platform/grey_mask.h"

#include <cstring>

#include <QPainter>

namespace verdany {

QImage greyImage(int width, int height, const uint8_t* bytes, qsizetype bytesPerRow) {
    QImage out(width, height, QImage::Format_Grayscale8);
    if (out.isNull()) return out;
    // Copied row by row because QImage pads each line to a multiple of four bytes: 5 pixels take
    // 8.
    for (int y = 0; y < height; ++y) std::memcpy(out.scanLine(y), bytes + y * bytesPerRow, width);
    return out;
}

QImage alphaMask(const QImage& image) {
    const int w = image.width();
    const int h = image.height();
    QImage drawn = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (drawn.isNull()) return {};
    std::vector<uint8_t> alpha(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = drawn.constScanLine(y);
        for (int x = 0; x < w; ++x) alpha[static_cast<size_t>(y) * w + x] = row[4 * x + 3];
    }
    return greyImage(w, h, alpha.data(), w);
}

std::vector<uint8_t> greyBitmap(const QImage& image, int width, int height) {
    std::vector<uint8_t> out(static_cast<size_t>(width) * height, 0);
    // A null image leaves the zeros standing, so a null mask makes `maskedImage` return a wholly
    // transparent picture.
    if (width <= 0 || height <= 0 || image.isNull()) return out;
    QImage grey;
    if (image.format() == QImage::Format_Grayscale8 && image.width() == width && image.height() == height) {
        grey = image;
    } else {
        // Painting over opaque black turns transparency into darkness: white at half alpha ends up
        // mid grey.
        QImage canvas(width, height, QImage::Format_RGBX8888);
        canvas.fill(Qt::black);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, width, height), image);
        p.end();
        grey = canvas.convertToFormat(QImage::Format_Grayscale8);
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * width, grey.constScanLine(y), width);
    return out;
}

QImage maskedImage(const QImage& image, const QImage& mask) {
    QImage out = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull()) return out;
    const std::vector<uint8_t> m = greyBitmap(mask, out.width(), out.height());
    for (int y = 0; y < out.height(); ++y) {
        uint8_t* row = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            const unsigned k = m[static_cast<size_t>(y) * out.width() + x];
            // Colour shrinks along with alpha because the pixels are premultiplied. Adding 127
            // rounds to nearest: 201 under a mask value of 100 gives 20227 / 255 = 79, where plain
            // division gives 78.
            for (int c = 0; c < 4; ++c)
                row[4 * x + c] = static_cast<uint8_t>((row[4 * x + c] * k + 127) / 255);
        }
    }
    return out;
}

}  // namespace verdany
