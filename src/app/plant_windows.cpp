// Plant windows: installing a scene, sizing the window on the 64-pt grid, its layers, its stacking and
// the drawing of one frame.

#include <algorithm>
#include <cmath>

#include <QScreen>

#include "app/app_delegate.h"
#include "app/c_format.h"
#include "app/log.h"
#include "app/plant.h"
#include "platform/bitmap_context.h"
#include "platform/desktop_coordinates.h"
#include "platform/gpu_command_buffer.h"
#include "platform/gpu_texture.h"
#include "render/camera3d.h"
#include "render/gpu_shared.h"
#include "render/plant3d_renderer.h"
#include "render/tree_renderer.h"

namespace verdany {
namespace {

// Plant windows grow in steps of this many points, so that they are not resized at every cycle.
constexpr double kWindowGrid = 64;
// Room around a scene's bounds that its window covers.
constexpr double kSceneMargin = 8;

std::optional<Rect> intersection(const Rect& a, const Rect& b) {
    if (a.isNull() || b.isNull()) return std::nullopt;
    const double x0 = std::max(a.minX(), b.minX());
    const double y0 = std::max(a.minY(), b.minY());
    const double x1 = std::min(a.maxX(), b.maxX());
    const double y1 = std::min(a.maxY(), b.maxY());
    if (x0 > x1 || y0 > y1) return std::nullopt;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

bool contains(const Rect& outer, const Rect& inner) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

Rect grown(const Rect& r, double by) {
    if (r.isNull()) return r;
    return {r.minX() - by, r.minY() - by, r.width + 2 * by, r.height + 2 * by};
}

// The room the pot of a plant standing on `base` takes, with its spill and shadow around it.
Rect potRoom(const PotKind& kind, Point base) {
    const double w = kind.width;
    const double h = kind.height;
    const double m = 0.6 * w + 12;
    return grown(Rect{base.x - w / 2 - 4 - m, base.y - h - 6, w + 8 + 2 * m, h + 28}, 2);
}

QRectF toQRectF(const Rect& r) {
    return {r.minX(), r.minY(), r.maxX() - r.minX(), r.maxY() - r.minY()};
}

int pixels(double points, double scale) {
    return std::max(1, static_cast<int>(std::lround(points * scale)));
}

}  // namespace

void AppDelegate::install(Plant& plant, SceneData scene) {
    if (plant.renderer) {
        if (active3D(plant)) {
            plant.renderer->unload();
        } else {
            plant.renderer->load(scene);
        }
    }
    std::vector<WoodInst>().swap(scene.wood);
    std::vector<LeafInst>().swap(scene.leaves);
    plant.scene = std::move(scene);

    const Rect need = grown(plant.scene.bounds, kSceneMargin).united(potRoom(plant.pot(), plant.base));
    if (!intersection(need, Rect{0, 0, screenSize.width, screenSize.height})) {
        log(plant.shownName() + ": fuori dallo schermo");
        return;
    }
    growWindow(plant, need);
    if (garden) {
        garden->layout(plant, true);
        garden->draw(plant);
    } else {
        layoutLayers(plant);
        drawFrame(plant);
    }
}

bool AppDelegate::growWindow(Plant& plant, const Rect& need) {
    const Rect screenRect{0, 0, screenSize.width, screenSize.height};
    const std::optional<Rect> t = intersection(need, screenRect);
    if (!t) return false;
    if (!plant.viewRect.isNull() && contains(plant.viewRect, *t)) return false;
    const Rect u = plant.viewRect.isNull() ? *t : plant.viewRect.united(*t);
    const double x0 = std::floor(u.minX() / kWindowGrid) * kWindowGrid;
    const double y0 = std::floor(u.minY() / kWindowGrid) * kWindowGrid;
    const double x1 = std::ceil(u.maxX() / kWindowGrid) * kWindowGrid;
    const double y1 = std::ceil(u.maxY() / kWindowGrid) * kWindowGrid;
    plant.viewRect = *intersection(Rect{x0, y0, x1 - x0, y1 - y0}, screenRect);

    const QRect origin = screen ? screen->geometry() : QRect(0, 0, screenSize.width, screenSize.height);
    const QRect frame = DesktopCoordinates(origin).windowFrame(toQRectF(plant.viewRect));
    if (plant.window) {
        plant.window->setGeometry(frame);
    } else {
        plant.window.reset(new TreeWindow(frame));
        plant.window->setWindowTitle(QString::fromStdString(plant.shownName()));
        // A climbing plant grows over its pot; every other plant stands behind it.
        plant.window->view->potBelow = plant.view.species.habit.as<IvyHabit>() != nullptr;
        if (!garden) orderWindows();
    }
    log(cFormat("%s: finestra %.0f×%.0f pt", plant.shownName().c_str(), plant.viewRect.width,
                plant.viewRect.height));
    return true;
}

void AppDelegate::layoutLayers(Plant& plant) {
    if (!plant.window || plant.viewRect.isNull()) return;
    TreeView& view = *plant.window->view;
    const Rect whole{0, 0, plant.viewRect.width, plant.viewRect.height};
    view.metal.frame = whole;
    view.pot.frame = whole;
    drawPotLayer(plant);
    plant.updateWear();
}

void AppDelegate::orderWindows() {
    // Later plants stand in front of earlier ones; the fallen flowers' window goes in front of all.
    for (const auto& plant : plants) {
        if (!plant->window) continue;
        if (!plant->window->isVisible()) plant->window->showOnDesktop();
        plant->window->raise();
    }
}

void AppDelegate::reorder(Plant& plant, int64_t by) {
    auto it = std::find_if(plants.begin(), plants.end(), [&](const auto& p) { return p.get() == &plant; });
    if (it == plants.end()) return;
    const int64_t i = it - plants.begin();
    const int64_t j = i + by;
    if (j < 0 || j >= static_cast<int64_t>(plants.size())) return;
    std::swap(plants[i], plants[j]);
    if (garden) {
        garden->layoutAll();
        garden->refresh();
    } else {
        orderWindows();
    }
    log(cFormat("%s: %s (%lld → %lld di %lld)", plant.shownName().c_str(), by >= 1 ? "più avanti" : "più indietro",
                static_cast<long long>(i + 1), static_cast<long long>(j + 1),
                static_cast<long long>(plants.size())));
    saveIndex();
}

// A frame goes to the window as a picture: the renderers draw into an offscreen target on the main
// thread's context, and the picture read back is what the window's plant layer paints, under or over
// the pot layer. The window itself stays an ordinary translucent Qt window.
void AppDelegate::drawFrame(Plant& plant) {
    if (!plant.window || plant.viewRect.isNull()) return;
    const double scale = pixelScale();
    const int w = pixels(plant.viewRect.width, scale);
    const int h = pixels(plant.viewRect.height, scale);
    GpuShared* shared = GpuShared::shared();
    std::shared_ptr<GpuCommandBuffer> commands = shared ? shared->makeCommandBuffer() : nullptr;
    if (commands && (!plant.frameTarget || plant.frameTarget->width() != w || plant.frameTarget->height() != h)) {
        GpuTextureDesc desc;
        desc.width = w;
        desc.height = h;
        desc.renderTarget = true;
        plant.frameTarget = GpuTexture::make(desc);
    }
    if (!commands || !plant.frameTarget) {
        log(plant.shownName() + ": fotogramma saltato, nessuna immagine disponibile");
        return;
    }

    const double t = now();
    const double p = plant.progress(t);
    if (active3D(plant)) {
        const Plant3DMesh& mesh = *plant.renderer3->mesh();
        const Camera3D camera = Camera3D::screen(plant.viewRect, mesh.base, plant.liveYaw.value_or(mesh.yaw));
        plant.renderer3->encode(*commands, *plant.frameTarget, camera, scale, p);
    } else if (plant.renderer) {
        std::optional<double> slow;
        if (slowPerCycle > 0) slow = std::floor(p * slowPerCycle) / slowPerCycle;
        plant.renderer->encode(*commands, *plant.frameTarget,
                               {.view = plant.viewRect,
                                .pxPerPt = scale,
                                .progress = p,
                                .slowProgress = slow,
                                .slowSteps = slowPerCycle,
                                .now = t,
                                .ground = plant.base.y - plant.pot().height});
    }
    commands->commit();
    QImage picture = plant.frameTarget->readImage();
    if (picture.isNull()) {
        log(plant.shownName() + ": fotogramma saltato, nessuna immagine disponibile");
        return;
    }
    picture.setDevicePixelRatio(scale);
    TreeView& view = *plant.window->view;
    view.metal.contents = std::move(picture);
    view.update();
    if (!plant.window->isVisible() && !garden) plant.window->showOnDesktop();
    plant.lastProgress = p;
}

// A plain fill of the pot's outline in its colour stands in for the pot drawing.
void AppDelegate::drawPotLayer(Plant& plant) {
    if (!plant.window || plant.viewRect.isNull()) return;
    const double scale = pixelScale();
    BitmapContext context(pixels(plant.viewRect.width, scale), pixels(plant.viewRect.height, scale), false);
    if (!context.isValid()) return;
    const PotKind kind = plant.pot();
    context.scale(scale, scale);
    context.translate(-plant.viewRect.x, -plant.viewRect.y);
    context.setFillColor(kind.color());
    context.fill(kind.path(plant.base));
    QImage picture = context.makeImage();
    picture.setDevicePixelRatio(scale);
    TreeView& view = *plant.window->view;
    view.pot.contents = std::move(picture);
    view.update();
}

}  // namespace verdany
