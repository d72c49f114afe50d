#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QImage>

#include "core/point.h"
#include "core/rect.h"
#include "render/camera3d.h"
#include "render/plant3d_mesh.h"
#include "render/plant3d_renderer.h"
#include "render/scene_data.h"
#include "render/tree_renderer.h"

namespace verdany {

// The plant picture of one frame, drawn or still being drawn; none when the GPU could not draw it.
using PlantPicture = std::shared_future<std::optional<QImage>>;

// A picture already drawn.
PlantPicture readyPicture(std::optional<QImage> picture);

// Draws the plant pictures of a film's frames on a few threads at once, each with a GPU context and
// renderers of its own whose targets it keeps from one picture to the next; with no threads, on the
// calling thread when asked. A frame's picture depends only on what is drawn and how it is seen, never
// on the pictures drawn before it, so it is the same whichever thread draws it, and software GL sets
// up one picture's triangles on each thread while the others are rasterized. Pictures are handed out
// as they are asked for, for their frames to wait on in order; how many are asked ahead is up to the
// caller. The picture asked last, asked again, is handed out again rather than drawn anew: a still's
// frames ask for it over and over. Asked from one thread.
class PlantPictures {
public:
    // A flat picture of `scene` as `like` draws it (`TreeRenderer::frameImage`).
    struct Flat {
        std::shared_ptr<const TreeRenderer> like;
        std::shared_ptr<const SceneData> scene;
        Rect view;
        double pxPerPt = 1;
        double progress = 1;
        double ground = 0;
    };
    // A solid picture of `mesh` as `like` draws it (`Plant3DRenderer::frameImage`), from `buffers`
    // when the mesh was uploaded for any thread to draw, else uploaded where it is drawn.
    struct Solid {
        std::shared_ptr<const Plant3DRenderer> like;
        std::shared_ptr<const Plant3DMesh> mesh;
        std::shared_ptr<const Plant3DRenderer::MeshBuffers> buffers;
        Camera3D camera;
        Size size;
        double pxPerPt = 1;
        double progress = 1;
    };
    // The solid pictures drawn and their milliseconds, summed over the threads.
    struct Statistics {
        int64_t solid = 0;
        double solidMs = 0;
    };

    explicit PlantPictures(size_t threads);
    // Pictures not yet begun are dropped (their frames hear of a broken promise); those being drawn
    // are finished first.
    ~PlantPictures();

    PlantPictures(const PlantPictures&) = delete;
    PlantPictures& operator=(const PlantPictures&) = delete;

    // Whether pictures are drawn on threads of their own.
    bool threaded() const { return !threads_.empty(); }

    PlantPicture draw(Flat flat);
    PlantPicture draw(Solid solid);

    Statistics statistics() const;

private:
    // One thread's renderers, and the scene its flat renderer has loaded.
    struct Drawer {
        std::shared_ptr<const TreeRenderer> flatOf;
        std::unique_ptr<TreeRenderer> flat;
        std::weak_ptr<const SceneData> loaded;
        std::shared_ptr<const Plant3DRenderer> solidOf;
        std::unique_ptr<Plant3DRenderer> solid;
    };
    using Job = std::function<std::optional<QImage>(Drawer&)>;

    PlantPicture ask(Job job);
    static bool same(const Flat& a, const Flat& b);
    static bool same(const Solid& a, const Solid& b);
    std::optional<QImage> drawFlat(Drawer& drawer, const Flat& flat);
    std::optional<QImage> drawSolid(Drawer& drawer, const Solid& solid);
    void work(Drawer& drawer);

    std::vector<Drawer> drawers_;
    // What was asked last, and its picture.
    std::optional<Flat> lastFlat_;
    std::optional<Solid> lastSolid_;
    PlantPicture last_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::pair<Job, std::promise<std::optional<QImage>>>> jobs_;
    bool stopping_ = false;
    Statistics stats_;
    std::vector<std::thread> threads_;
};

}  // namespace verdany
