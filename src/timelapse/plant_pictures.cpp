/*
 * Hands out futures for plant pictures and draws them from a queue. draw() compares the request
 * with the last one and otherwise wraps it in a job; ask() runs that job at once when there are no
 * threads, or queues it for work(), where each thread uses its own Drawer. The mutex guards the
 * queue, the stop flag and the statistics, while the memory of the last request has no lock and
 * belongs to the asking thread.
 */
#include "timelapse/plant_pictures.h"

#include <chrono>
#include <exception>
#include <utility>

namespace verdany {

PlantPicture readyPicture(std::optional<QImage> picture) {
    std::promise<std::optional<QImage>> drawn;
    drawn.set_value(std::move(picture));
    return drawn.get_future().share();
}

// One drawer exists even with zero threads, because ask() then draws with the first. The vector
// gets its full size before a thread starts and is not resized later, so the references given to
// work() stay valid.
PlantPictures::PlantPictures(size_t threads) : drawers_(std::max<size_t>(threads, 1)) {
    threads_.reserve(threads);
    for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this, i] { work(drawers_[i]); });
}

PlantPictures::~PlantPictures() {
    {
        // The flag is set under the lock so that a worker can't miss it between its test and its
        // wait. Joining comes after the lock is released, since workers need it to leave their
        // loop.
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
        jobs_.clear();
        changed_.notify_all();
    }
    for (std::thread& thread : threads_) thread.join();
}

PlantPicture PlantPictures::draw(Flat flat) {
    if (lastFlat_ && same(*lastFlat_, flat)) return last_;
    // last_ answers for one request of either kind, so remembering a flat one must forget the
    // solid one; otherwise an old solid request would be given this flat picture.
    lastSolid_.reset();
    lastFlat_ = flat;
    last_ = ask([this, flat = std::move(flat)](Drawer& drawer) { return drawFlat(drawer, flat); });
    return last_;
}

PlantPicture PlantPictures::draw(Solid solid) {
    if (lastSolid_ && same(*lastSolid_, solid)) return last_;
    lastFlat_.reset();
    lastSolid_ = solid;
    last_ = ask([this, solid = std::move(solid)](Drawer& drawer) { return drawSolid(drawer, solid); });
    return last_;
}

// Shared pointers are compared by identity: an equal scene held in another object counts as a
// different picture.
bool PlantPictures::same(const Flat& a, const Flat& b) {
    return a.like == b.like && a.scene == b.scene && a.view == b.view && a.pxPerPt == b.pxPerPt &&
           a.progress == b.progress && a.ground == b.ground;
}

bool PlantPictures::same(const Solid& a, const Solid& b) {
    const Camera3D& p = a.camera;
    const Camera3D& q = b.camera;
    return a.like == b.like && a.mesh == b.mesh && a.buffers == b.buffers && p.yaw == q.yaw &&
           p.pitch == q.pitch && p.target == q.target && p.zoom == q.zoom && a.size == b.size &&
           a.pxPerPt == b.pxPerPt && a.progress == b.progress;
}

PlantPictures::Statistics PlantPictures::statistics() const {
    std::lock_guard<std::mutex> guard(lock_);
    return stats_;
}

PlantPicture PlantPictures::ask(Job job) {
    std::promise<std::optional<QImage>> drawn;
    PlantPicture picture = drawn.get_future().share();
    if (threads_.empty()) {
        try {
            drawn.set_value(job(drawers_.front()));
        } catch (...) {
            // The exception travels in the future, so a caller meets it in get() just as it would
            // from a worker thread.
            drawn.set_exception(std::current_exception());
        }
        return picture;
    }
    std::lock_guard<std::mutex> guard(lock_);
    jobs_.emplace_back(std::move(job), std::move(drawn));
    changed_.notify_one();
    return picture;
}

std::optional<QImage> PlantPictures::drawFlat(Drawer& drawer, const Flat& flat) {
    if (!flat.like || !flat.scene) return std::nullopt;
    // Keeping flatOf as a shared pointer means its address can't be reused by another renderer
    // while it is compared here. It is set even when twin() gives nothing, so that attempt isn't
    // repeated for the same renderer. A new twin has loaded no scene, hence the reset.
    if (drawer.flatOf != flat.like) {
        drawer.flat = flat.like->twin();
        drawer.flatOf = flat.like;
        drawer.loaded.reset();
    }
    if (!drawer.flat) return std::nullopt;
    // Loading a big plant's scene costs about as much as drawing it, so the scene stays while the
    // pictures that follow on this thread show it; the frames of one state mostly do.
    if (drawer.loaded.lock() != flat.scene) {
        drawer.flat->load(*flat.scene);
        drawer.loaded = flat.scene;
    }
    return drawer.flat->frameImage(flat.view, flat.pxPerPt, flat.progress, flat.ground);
}

std::optional<QImage> PlantPictures::drawSolid(Drawer& drawer, const Solid& solid) {
    if (!solid.like || !solid.mesh) return std::nullopt;
    if (drawer.solidOf != solid.like) {
        drawer.solid = solid.like->twin();
        drawer.solidOf = solid.like;
    }
    if (!drawer.solid) return std::nullopt;
    Plant3DRenderer& renderer = *drawer.solid;
    if (solid.buffers)
        renderer.adoptMesh(*solid.buffers, *solid.mesh);
    else if (renderer.mesh() != solid.mesh)
        renderer.setMesh(solid.mesh);
    // Only frameImage is timed; handing over the mesh is left out of solidMs.
    const auto started = std::chrono::steady_clock::now();
    std::optional<QImage> picture =
        renderer.frameImage(solid.camera, solid.size, solid.pxPerPt, solid.progress);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    // Buffers adopted are the mesh's owner's to keep; holding them here would keep a big plant's mesh
    // alive for as long as this thread has no other picture to draw.
    if (solid.buffers) renderer.setMesh(nullptr);
    std::lock_guard<std::mutex> guard(lock_);
    ++stats_.solid;
    stats_.solidMs += ms;
    return picture;
}

void PlantPictures::work(Drawer& drawer) {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        changed_.wait(guard, [&] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        auto [job, drawn] = std::move(jobs_.front());
        jobs_.pop_front();
        // Drawing happens without the lock, so other threads can queue and take jobs meanwhile,
        // and drawSolid can lock it for the statistics without deadlocking.
        guard.unlock();
        try {
            drawn.set_value(job(drawer));
        } catch (...) {
            drawn.set_exception(std::current_exception());
        }
        // The job's captures go before the lock is taken again: they may hold a whole mesh.
        job = nullptr;
        guard.lock();
    }
}

}  // namespace verdany
