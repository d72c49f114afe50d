/*
 * Paints fir sprays from a seed on a 512 by 256 canvas. Side twigs come first and the main twig
 * last, so that it covers their joints; within a twig, side needles lie under the wood and a
 * second set lies over it. Lengths, angles and shades vary through a hash of the seed and one
 * running key, so changing the order of drawing or the key steps alters everything drawn
 * afterwards.
 */
#include <algorithm>
#include <cmath>

#include "render/colors.h"
#include "render/hash01.h"
#include "render/procedural_leaves.h"
#include "render/sprite_mask.h"
#include "render/srgb_context.h"

namespace verdany {

namespace {

constexpr RGB kGround{0.36, 0.58, 0.36};

// Draws the twigs of one spray; `n` is the running hash key that every twig and needle advances.
class SprayPainter {
public:
    SprayPainter(BitmapContext& ctx, int64_t seed) : ctx_(ctx), seed_(seed) {}

    double h(int64_t k) const { return hash01(seed_, k); }
    int64_t n = 0;

    void twig(QPointF p0, QPointF p2, double s) {
        const int64_t g0 = n;
        n += 1;
        const double o = 0.04 + 0.04 * h(g0 + 1);
        // The control point sits beside the chord's middle, by a small share of the chord's
        // length, which gives the twig a slight curve.
        const QPointF p1 = (p0 + p2) / 2 + o * QPointF(-(p2.y() - p0.y()), p2.x() - p0.x());
        auto point = [&](double t) { return (1 - t) * (1 - t) * p0 + 2 * (1 - t) * t * p1 + t * t * p2; };
        auto tangent = [&](double t) {
            const QPointF d = 2 * (1 - t) * (p1 - p0) + 2 * t * (p2 - p1);
            return std::atan2(d.y(), d.x());
        };
        const double span = std::hypot(p2.x() - p0.x(), p2.y() - p0.y());
        // Needles per side, about one every 5.5 units at full scale. The main twig spans 496 units
        // and gets 90; a very short twig gets none and is drawn as bare wood.
        const int64_t c = static_cast<int64_t>(std::floor(span / (std::max(s, 0.7) * 5.5)));
        const double w1 = 5.2 * s;
        if (c > 0) {
            for (int k : {1, -1}) {
                // The second side starts half a step later, so needles do not leave the twig in
                // opposite pairs.
                const double t0 = k == 1 ? 0 : 0.5;
                for (int64_t i = 0; i < c; ++i) {
                    const int64_t u = n;
                    n += 1;
                    const double t = (t0 + static_cast<double>(i) + 0.3 * h(u + 1)) / static_cast<double>(c);
                    if (t <= 0.03) continue;
                    // A drawn needle uses keys u + 1 to u + 5, while one skipped at the bare base
                    // advances the key by 1 only.
                    n = u + 5;
                    const double at = std::min(t, 0.985);
                    // Needles lean forward more toward the tip: the middle angle falls from 1.2
                    // radians at the base to 0.65 at the end.
                    const double angle = tangent(at) + k * (1.2 - 0.55 * t * t + 0.3 * (h(u + 3) - 0.5));
                    const double len = (0.85 + 0.3 * h(u + 2)) * 62 * s * std::min(4 * (1 - t) + 0.25, 1.0) *
                                       (0.82 + 0.18 * std::min(6 * t, 1.0));
                    const double bend = 0.075 * len * (h(u + 5) - 0.5);
                    needle(point(at), angle, len, w1, bend, 0.82 + 0.3 * h(u + 4));
                }
            }
        }
        ctx_.setStrokeColor(cgColor({0.58, 0.5, 0.3}));
        ctx_.setLineCap(LineCap::round);
        // A stroke has one width, so the taper is made of 24 short pieces whose round caps hide
        // the steps. At s = 1 the width goes from 5.5 down to about 2.3.
        for (int m = 0; m < 24; ++m) {
            QPainterPath piece;
            piece.moveTo(point(m / 24.0));
            piece.lineTo(point((m + 1) / 24.0));
            ctx_.setLineWidth(std::max(1.4, 5.5 * s * (1 - 0.6 * m / 24.0)));
            ctx_.stroke(piece);
        }
        const int64_t second = c > 0 ? static_cast<int64_t>(std::floor(0.8 * static_cast<double>(c))) : 0;
        const double w2 = 4.6 * s;
        for (int64_t m = 0; m < second; ++m) {
            const int64_t u = n;
            n += 1;
            const double t = 1.1 * (h(u + 1) + static_cast<double>(m)) / static_cast<double>(c);
            if (t + 0.04 >= 0.97) continue;
            n = u + 5;
            const double turn = (m % 2 == 1 ? -1 : 1) * (0.35 + 0.25 * h(u + 3));
            const double len = (0.8 + 0.4 * h(u + 2)) * 30 * s * std::min(4 * (1 - (t + 0.04)) + 0.3, 1.0);
            const double bend = 0.075 * len * (h(u + 5) - 0.5);
            needle(point(t + 0.04), tangent(t + 0.04) + turn, len, w2, bend, 0.95 + 0.25 * h(u + 4));
        }
    }

private:
    // Draws in local coordinates with the root at the origin and the needle along x. Saving and
    // restoring the context keeps the shift and turn from adding up over needles.
    void needle(QPointF at, double angle, double len, double w, double bend, double shade) {
        const double e = 0.2 * w;
        const double b = 0.75 * w;
        ctx_.save();
        ctx_.translate(at.x(), at.y());
        ctx_.rotate(angle);
        QPainterPath outline;
        outline.moveTo(0, 0);
        outline.quadTo(len / 2, b + bend, len, e + bend);
        outline.lineTo(len, bend - e);
        outline.quadTo(len / 2, bend - b, 0, 0);
        ctx_.setFillColor(cgColor({0.36 * shade, 0.58 * shade, 0.36 * shade}));
        ctx_.fill(outline);
        QPainterPath rib;
        rib.moveTo(0.12 * len, 0.12 * w);
        rib.quadTo(0.5 * len, 0.4 * w + bend, 0.9 * len, 0.08 * w + bend);
        ctx_.setStrokeColor(cgColor({0.56 * shade, 0.78 * shade, 0.54 * shade}, 0.75));
        ctx_.setLineWidth(std::max(0.22 * w, 1.0));
        ctx_.setLineCap(LineCap::round);
        ctx_.stroke(rib);
        ctx_.restore();
    }

    BitmapContext& ctx_;
    int64_t seed_;
};

}  // namespace

Sprite firSpray(int64_t seed, int64_t sides) {
    auto ctx = sRGBContext(512, 256, false);
    if (!ctx) return {};
    SprayPainter spray(*ctx, seed);
    for (int64_t i = 0; i < sides; ++i) {
        const int64_t j = spray.n;
        spray.n += 3;
        double a = 0.42 + 0.1 * spray.h(j + 2);
        // Successive side twigs go to opposite sides, and the seed's parity picks the first: seed
        // 3 starts with a negative angle, then a positive one.
        if ((seed + i) % 2 != 0) a = -a;
        const double g = (i == 0 ? 0.6 : 0.36) + 0.06 * spray.h(j + 1);
        // Lies on the chord of the main twig drawn below: g = 0.6 gives (303.6, 131.6).
        const QPointF start(6 + 496 * g, 128 + 6 * g);
        const double length = (502 - start.x()) * (0.48 + 0.1 * spray.h(j + 3));
        spray.twig(start, start + length * QPointF(std::cos(a), std::sin(a)), 0.72);
    }
    spray.twig(QPointF(6, 128), QPointF(502, 134), 1);
    return finishSprite(*ctx, kGround, {6, 128}, {502, 134});
}

std::vector<Sprite> firSprays() {
    return {firSpray(1, 0), firSpray(2, 1), firSpray(3, 2), firSpray(4, 0)};
}

}  // namespace verdany
