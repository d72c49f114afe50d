/*
 * Draws a pot at a given yaw from layers built once in the constructor. Each image clears the
 * shared output, paints spilled soil and whatever lies behind the pot, computes the body pixel by
 * pixel over that, and then paints the roots and the loose piece in front. Pot space has its axis
 * at x = 0, the rim at y = 0 and the ground at -height. A yaw moves roots, piece and skin by the
 * same rotation, while the light stays fixed towards the viewer. Colours in the pixel code are
 * premultiplied by their alpha, which the blending formulas depend on.
 */
#include "pots/round_pot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "pots/pot_colors.h"
#include "pots/root_ball.h"
#include "pots/wear_rng.h"

namespace verdany {
namespace {

using Color = std::array<float, 4>;

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// A closed band around a polyline: each side `widths[i]` off the line along its normal. None for fewer
// than two points.
std::optional<QPainterPath> ribbon(const std::vector<QPointF>& pts, const std::vector<double>& widths) {
    const size_t n = pts.size();
    if (n < 2 || widths.size() < n) return std::nullopt;
    QPolygonF left;
    QPolygonF right;
    QPointF normal(0, 1);
    for (size_t i = 0; i < n; ++i) {
        // The direction at a point runs from its previous to its next neighbour, and at the two
        // ends from the one neighbour there is.
        const QPointF d = pts[std::min(i + 1, n - 1)] - pts[i == 0 ? 0 : i - 1];
        const double len = std::hypot(d.x(), d.y());
        // Points that almost coincide give no usable direction, so the last normal is kept;
        // dividing by their distance could blow up.
        if (len > 1e-4) normal = QPointF(-d.y(), d.x()) / len;
        left << pts[i] + normal * widths[i];
        right << pts[i] - normal * widths[i];
    }
    // The right side is added backwards, so the outline goes out along one side and returns along
    // the other without crossing itself between them.
    for (auto it = right.crbegin(); it != right.crend(); ++it) left << *it;
    QPainterPath path;
    path.addPolygon(left);
    path.closeSubpath();
    return path;
}

Color texel(const PotPixels& layer, int row, int column) {
    const unsigned char* p = layer.texel(row, column);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// The skin laid over the front drawing: the skin's colour where the front is opaque, the front's light
// through the skin's gaps.
Color overFront(const Color& Q, const Color& F) {
    // The alpha works out to F[3] whatever the skin's alpha, so the skin never widens the pot's
    // soft edge.
    return {Q[0] * F[3] + F[0] * (1 - Q[3]), Q[1] * F[3] + F[1] * (1 - Q[3]), Q[2] * F[3] + F[2] * (1 - Q[3]),
            Q[3] * F[3] + F[3] * (1 - Q[3])};
}

Color farWall(const Color& F) {
    // Alpha stays as it is: the far wall is darker but no more transparent.
    return {0.45f * F[0], 0.45f * F[1], 0.45f * F[2], F[3]};
}

void blend(unsigned char* p, const Color& K) {
    for (int c = 0; c < 4; ++c) {
        // Premultiplied source over destination, with 0.5 added so that the cast rounds to the
        // nearest byte.
        const float v = std::clamp(K[static_cast<size_t>(c)] + p[c] / 255.0f * (1 - K[3]), 0.0f, 1.0f);
        p[c] = static_cast<unsigned char>(255 * v + 0.5f);
    }
}

double wrapped(double v, double C) {
    // fmod keeps the sign of v: for v = -1 and C = 10 it gives -1, which becomes 9.
    const double m = std::fmod(v, C);
    return m < 0 ? m + C : m;
}

}  // namespace

RoundPot::RoundPot(const PotKind& kind, const PotPicture& picture, double scale)
    : kind_(kind), picture_(picture), scale_(scale), layers_(roundPotLayers(kind, picture, scale)) {}

std::optional<QImage> RoundPot::image(double yaw) {
    if (!layers_.out) return std::nullopt;
    PotPixels& out = *layers_.out;
    // The pixels are written both through the context and directly; a flush comes before each
    // direct write, here the clearing and later `body`.
    out.flush();
    std::memset(out.data(), 0, static_cast<size_t>(out.w()) * static_cast<size_t>(out.h()) * 4);
    BitmapContext& ctx = out.ctx();
    const double cy = std::cos(yaw);
    const double sy = std::sin(yaw);

    ctx.save();
    layers_.grid.apply(ctx);
    // Seeded afresh for every image, so the mounds keep their shapes and only slide sideways as
    // the pot turns.
    WearRNG rng(layers_.spillSeed);
    for (const RoundPotSpill& spill : layers_.spills)
        drawSpill(ctx, {.at = {cy * spill.x, -kind_.height}, .width = spill.width, .height = spill.height},
                  rng);
    for (const Root3D& root : layers_.roots) drawRoot(root, cy, sy, false);
    drawPiece(yaw, false);
    ctx.restore();
    out.flush();

    body(yaw);

    ctx.save();
    layers_.grid.apply(ctx);
    for (const Root3D& root : layers_.roots) drawRoot(root, cy, sy, true);
    drawPiece(yaw, true);
    ctx.restore();
    QImage image = ctx.makeImage();
    image.setDevicePixelRatio(scale_);
    return image;
}

void RoundPot::drawPiece(double yaw, bool front) {
    if (!layers_.piece) return;
    const RoundPotPiece& piece = *layers_.piece;
    // `image` calls this once for each side, and exactly one of the two calls gets past this test.
    if ((std::cos(piece.angle - yaw) >= 0) != front) return;
    const QRectF rect = piece.rect.translated(std::sin(piece.angle - yaw) * piece.dist, 0);
    layers_.out->ctx().drawImage(rect, piece.image);
}

void RoundPot::drawRoot(const Root3D& root, double cy, double sy, bool front) {
    const size_t n = root.pts.size();
    if (n < 2) return;
    std::vector<QPointF> screen(n);
    std::vector<bool> inFront(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec3& p = root.pts[i];
        // Turns the point about the axis and drops its depth, the same rotation that `skinPoint`
        // in `body` undoes.
        screen[i] = {cy * p.x - sy * p.z, p.y};
        // A point facing the viewer but more than 0.3 inside the wall counts as behind, so the
        // body covers it. From 2 points above the rim upwards there is no wall to hide it.
        inFront[i] =
            sy * p.x + cy * p.z >= 0 && (p.y >= 2 || std::hypot(p.x, p.z) >= kind_.half(p.y, {0, 0}) - 0.3);
    }
    BitmapContext& ctx = layers_.out->ctx();
    size_t a = 0;
    while (a < n) {
        if (inFront[a] != front) {
            ++a;
            continue;
        }
        size_t b = a;
        while (b < n && inFront[b] == front) ++b;
        // Each run takes in one neighbour on either side, so the two passes overlap where a root
        // changes sides and leave no gap. With only points 2 and 3 of 6 in front, the front pass
        // draws points 1 to 4.
        const size_t lo = a == 0 ? 0 : a - 1;
        const size_t hi = std::min(b, n - 1);
        a = b;
        if (hi < lo + 1) continue;
        const std::vector<QPointF> pts(screen.begin() + static_cast<long>(lo),
                                       screen.begin() + static_cast<long>(hi) + 1);
        const std::vector<double> hw(root.hw.begin() + static_cast<long>(lo),
                                     root.hw.begin() + static_cast<long>(std::min(hi + 1, root.hw.size())));
        const std::optional<QPainterPath> outline = ribbon(pts, hw);
        if (!outline) continue;
        if (front) {
            ctx.save();
            // The shadow falls on the pot only, not on the background beside it.
            ctx.clip(kind_.path({0, 0}));
            ctx.translate(layers_.shadowOffset.x(), layers_.shadowOffset.y());
            ctx.setFillColor(QColor::fromRgbF(0, 0, 0, 0.28f));
            ctx.fill(*outline);
            ctx.restore();
        }
        ctx.setFillColor(rootFillColor());
        ctx.fill(*outline);
        std::vector<QPointF> lit;
        std::vector<double> litWidths;
        // A negative `lit` is raised to 0 first, as the cast would turn it into a huge count. The
        // highlight sits up and to the left of the root's middle.
        for (size_t i = lo; i <= hi && i < static_cast<size_t>(std::max(root.lit, 0)); ++i) {
            lit.push_back(screen[i] + QPointF(-0.18 * root.rw, 0.18 * root.rw));
            litWidths.push_back(0.35 * root.hw[i]);
        }
        if (const std::optional<QPainterPath> light =
                lit.size() >= 2 ? ribbon(lit, litWidths) : std::nullopt) {
            ctx.setFillColor(rootLightColor());
            ctx.fill(*light);
        }
        ctx.save();
        ctx.setStrokeColor(rootEdgeColor());
        ctx.setLineWidth(0.5);
        ctx.setLineJoin(LineJoin::round);
        ctx.stroke(*outline);
        ctx.restore();
        // Only a run that includes the root's first point gets the shade, and the clip keeps it on
        // the root itself.
        if (lo == 0 && root.start) {
            const Vec3& p = root.start->p;
            const QPointF centre(cy * p.x - sy * p.z, p.y);
            ctx.save();
            ctx.clip(*outline);
            ctx.drawRadialGradient(
                {{0, withAlpha(crackCoreColor(), 0.65)}, {1, withAlpha(crackCoreColor(), 0)}}, centre, 0,
                centre, root.start->r);
            ctx.restore();
        }
    }
}

// The pot's body at `yaw`, pixel by pixel into the output: for every pixel within the pot's radius the
// skin point it shows, the front's light over it, holes showing the far wall, the trunk or nothing, and
// for a broken pot the two pieces pushed apart.
void RoundPot::body(double yaw) {
    const RoundPotLayers& L = layers_;
    const PotGrid& g = L.grid;
    PotPixels& out = *L.out;
    const double W = kind_.width;
    const double H = kind_.height;
    const double C = L.C;
    const double Rs = L.Rs;
    const bool bare = picture_.bare;
    const bool broken = picture_.broken;
    const BrokenRound* br = L.brokenRound ? &*L.brokenRound : nullptr;
    // Read at drawing time, so a value given to `setTrunk` shows in the next image without new
    // layers.
    const double trunk = picture_.trunk;

    // Distance along the skin, from -C / 2 to C / 2, seen at x on a row of radius rho. It follows
    // from the angle alone, so the skin narrows with the pot. The clamp gives pixels just past the
    // edge the edge's own point, where asin would fail.
    auto skinPoint = [&](double x, double rho) {
        return wrapped((yaw + std::asin(std::clamp(x / rho, -1.0, 1.0))) * Rs + C / 2, C) - C / 2;
    };
    // The point on the far wall along the same line of sight; at yaw 0 and x = 0 it lies half a
    // turn away.
    auto backPoint = [&](double x, double rho) {
        return wrapped((yaw + M_PI - std::asin(std::clamp(x / rho, -1.0, 1.0))) * Rs + C / 2, C) - C / 2;
    };
    // Brightness across the ball, fixed towards the viewer: 0.55 at the left edge, 1 for u from
    // 0.25 to 0.7, and 0.45 at the right edge.
    auto ballSide = [&](double x) {
        const double a = W / 2 - 2;
        const double u = (x + a) / (2 * a);
        double b = 0;
        if (u < 0.25) {
            b = (1 - 4 * u) * 0.45;
        } else if (u > 0.7) {
            b = (u - 0.7) * 0.55 / 0.3;
        } else {
            return 1.0;
        }
        return b <= 0 ? 1.0 : 1 - std::clamp(b, 0.0, 1.0);
    };
    // The root ball at column j, or nothing where it is not.
    auto ball = [&](int i, int j, double x, double y, double rb) -> std::optional<Color> {
        if (!L.ballFront) return std::nullopt;
        const Color F = texel(*L.ballFront, i, j);
        if (F[3] <= 0) return std::nullopt;
        if (!L.ballSkin) return F;
        const Color P = L.ballSkin->sample(skinPoint(x, rb), y);
        const auto side = static_cast<float>(ballSide(x));
        return Color{side * (F[0] * (1 - P[3]) + F[3] * P[0]), side * (F[1] * (1 - P[3]) + F[3] * P[1]),
                     side * (F[2] * (1 - P[3]) + F[3] * P[2]), F[3]};
    };

    // Pieces of a broken pot are pushed beyond its radius, so their rows are searched further out.
    const double margin = br ? br->d.a * std::max(3 - br->yBot, 0.0) + 2 : 0;
    for (int i = 0; i < g.h; ++i) {
        const double y = g.rowY(i);
        if (!(y > -1 - H && y < 3)) continue;
        // At least 0.5, because `skinPoint` divides by it.
        const double ro = std::max(kind_.half(y, {0, 0}), 0.5);
        // The side of rootBallPath at this height: for a pot 80 wide, 31 at the ground and 38 from
        // y = -4 upwards.
        const double rb = std::max(W / 2 - 9 + 7 * std::clamp((H + y) / (H - 4), 0.0, 1.0), 0.5);
        double u = 0;
        double gap = 0;
        int shifts[2] = {0, 0};
        if (broken && br) {
            u = BrokenRound::at(br->split, y);
            // Wrapped, since the way from the front split to the back one may cross the seam of
            // the skin.
            gap = wrapped(BrokenRound::at(br->back, y) - u, br->C);
            // Whole pixels, so that a moved piece reads single texels of the front layer.
            shifts[0] = static_cast<int>(std::round(g.sx * br->shift(true, y, yaw)));
            shifts[1] = static_cast<int>(std::round(g.sx * br->shift(false, y, yaw)));
        }
        const double reach = ro + 2 + margin;
        // Rounded outwards and kept inside the image; the exact test on x follows in the loop.
        const int j0 = std::max(0, static_cast<int>(std::floor((-reach - g.minX) * g.sx - 0.5)));
        const int j1 = std::min(g.w - 1, static_cast<int>(std::ceil((reach - g.minX) * g.sx - 0.5)));
        unsigned char* row = out.data() + static_cast<size_t>(i) * static_cast<size_t>(g.w) * 4;
        for (int j = j0; j <= j1; ++j) {
            const double x = g.columnX(j);
            if (!(std::fabs(x) < reach)) continue;
            std::optional<Color> K;
            if (bare) {
                K = ball(i, j, x, y, rb);
            } else if (broken) {
                if (!L.front || !L.skin || !br) continue;
                for (int piece = 0; piece < 2 && !K; ++piece) {
                    // Looks back to where this pixel was before the piece moved: with a shift of
                    // 3, column 100 shows column 97.
                    const int jj = j - shifts[piece];
                    if (jj < 0 || jj >= g.w) continue;
                    const Color F = texel(*L.front, i, jj);
                    if (F[3] <= 0) continue;
                    const double s = skinPoint(g.columnX(jj), ro);
                    // True within the stretch of skin from the front split to the back one, or
                    // outside it when d.side is not positive. Piece 0 owns the true part and piece
                    // 1 the rest, and piece 0 wins where they overlap.
                    const bool first = (wrapped(s - u, br->C) < gap) == (br->d.side > 0);
                    if (first != (piece == 0)) continue;
                    if (L.holes && L.holes->covered(s, y)) continue;
                    K = overFront(L.skin->sample(s, y), F);
                }
                // Between the pieces or through a hole the ball shows first, then the inside of
                // the far wall, which is not shifted. With a hole there too, the pixel keeps what
                // was painted behind the pot.
                if (!K) K = ball(i, j, x, y, rb);
                if (!K) {
                    const Color F = texel(*L.front, i, j);
                    if (F[3] <= 0) continue;
                    if (L.holes && L.holes->covered(backPoint(x, ro), y)) continue;
                    K = farWall(F);
                }
            } else {
                if (!L.front || !L.skin) continue;
                const Color F = texel(*L.front, i, j);
                if (F[3] <= 0) continue;
                const double s = skinPoint(x, ro);
                if (L.holes && L.holes->covered(s, y)) {
                    // The trunk shows only through holes less than 12 points below the rim.
                    if (trunk > 0 && y > -12 && std::fabs(x) < trunk / 2) {
                        const double t = (x + trunk / 2) / trunk;
                        // Brightest at 0.4 of the trunk's width from the left, where f is 1,
                        // falling to 0.55 at both edges.
                        const auto f = static_cast<float>((t < 0.4 ? t / 0.4 : (1 - t) / 0.6) * 0.45 + 0.55);
                        K = Color{F[3] * 0.42f * f, F[3] * 0.30f * f, F[3] * 0.20f * f, F[3]};
                    } else if (y <= -12 || L.holes->covered(backPoint(x, ro), y)) {
                        continue;
                    } else {
                        K = farWall(F);
                    }
                } else {
                    K = overFront(L.skin->sample(s, y), F);
                }
            }
            // Blended rather than stored, so soil and roots behind the pot show through its soft
            // edges.
            if (K) blend(row + static_cast<size_t>(j) * 4, *K);
        }
    }
}

}  // namespace verdany
