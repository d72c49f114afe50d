// The first scene of a plant and its window, as far as they go before scenes are built and drawn: the
// card information is built on the work queue, and the window is sized to the pot and shows it.

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QPointer>
#include <QScreen>

#include "app/app_delegate.h"
#include "app/c_format.h"
#include "app/log.h"
#include "app/plant.h"
#include "platform/bitmap_context.h"
#include "platform/desktop_coordinates.h"
#include "platform/main_thread.h"

namespace verdany {
namespace {

// Plant windows grow in steps of this many points, so that they are not resized at every cycle.
constexpr double kWindowGrid = 64;

std::optional<Rect> intersection(const Rect& a, const Rect& b) {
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
    return {r.minX() - by, r.minY() - by, r.width + 2 * by, r.height + 2 * by};
}

// The room the pot of a plant standing on `base` takes, with its spill and shadow around it.
Rect potRoom(const PotKind& kind, Point base) {
    const double w = kind.width;
    const double h = kind.height;
    const double m = 0.6 * w + 12;
    return grown(Rect{base.x - w / 2 - 4 - m, base.y - kind.height - 6, w + 8 + 2 * m, h + 28}, 2);
}

QRectF toQRectF(const Rect& r) {
    return {r.minX(), r.minY(), r.maxX() - r.minX(), r.maxY() - r.minY()};
}

}  // namespace

void AppDelegate::firstScene(const std::shared_ptr<Plant>& plant, std::optional<std::string> message,
                             std::function<void()> change) {
    ++pending;
    plant->unsaved = true;
    QPointer<AppDelegate> self(this);
    work.async([self, plant, message = std::move(message), change = std::move(change), screen = screenSize,
                top = topBar] {
        const auto t0 = std::chrono::steady_clock::now();
        if (change) change();
        const double changeMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // The plant's next scene is built here once scenes exist.
        PlantInfo info = plant->makeInfo(screen, top);
        onMainThread([self, plant, info = std::move(info), message, changeMs] {
            if (!self) return;
            --self->pending;
            plant->setInfo(info);
            const auto& shown = self->plants;
            if (std::find(shown.begin(), shown.end(), plant) != shown.end())
                self->installWithoutScene(*plant);
            if (message)
                log(plant->shownName() + ": " + *message +
                    cFormat(" (%.0f + %.0f ms)", changeMs, self->sceneMs));
        });
    });
}

void AppDelegate::installWithoutScene(Plant& plant) {
    // The scene's bounds, grown by 8 pt, join the pot's room here once scenes exist.
    const Rect need = potRoom(plant.pot(), plant.base);
    if (!intersection(need, Rect{0, 0, screenSize.width, screenSize.height})) {
        log(plant.shownName() + ": fuori dallo schermo");
        return;
    }
    growWindow(plant, need);
    drawPotLayer(plant);
    if (plant.window && !plant.window->isVisible()) plant.window->showOnDesktop();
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

    const QRect frame = DesktopCoordinates(screen->geometry()).windowFrame(toQRectF(plant.viewRect));
    if (plant.window) {
        plant.window->setGeometry(frame);
    } else {
        plant.window.reset(new TreeWindow(frame));
        plant.window->setWindowTitle(QString::fromStdString(plant.shownName()));
        // A climbing plant grows over its pot; every other plant stands behind it.
        plant.window->view->potBelow = plant.view.species.habit.as<IvyHabit>() != nullptr;
        orderWindows();
    }
    log(cFormat("%s: finestra %.0f×%.0f pt", plant.shownName().c_str(), plant.viewRect.width,
                plant.viewRect.height));
    return true;
}

void AppDelegate::orderWindows() {
    // Later plants stand in front of earlier ones; the fallen flowers' window goes in front of all.
    for (const auto& plant : plants) {
        if (plant->window) plant->window->raise();
    }
}

// A plain fill of the pot's outline in its colour stands in for the pot drawing.
void AppDelegate::drawPotLayer(Plant& plant) {
    if (!plant.window || plant.viewRect.isNull()) return;
    const double scale = retina ? std::max(1.0, screen->devicePixelRatio()) : 1.0;
    const int width = static_cast<int>(std::lround(plant.viewRect.width * scale));
    const int height = static_cast<int>(std::lround(plant.viewRect.height * scale));
    BitmapContext context(width, height, false);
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
    view.pot.frame = Rect{0, 0, plant.viewRect.width, plant.viewRect.height};
    view.metal.frame = view.pot.frame;
    view.update();
}

}  // namespace verdany
