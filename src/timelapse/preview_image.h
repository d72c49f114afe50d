#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QImage>

#include "core/point.h"
#include "pots/pot_kind.h"
#include "render/plant3d_mesh.h"
#include "render/plant3d_renderer.h"
#include "render/scene_data.h"
#include "render/tree_renderer.h"
#include "store/history_record.h"
#include "timelapse/backdrop.h"
#include "timelapse/time_lapse_options.h"
#include "timelapse/time_lapse_plan.h"

namespace verdany {

// The renderer a preview keeps between pictures, flat or solid, under its key: the species id, with
// " 3D" for a solid one.
struct PreviewRenderer {
    std::string key;
    std::unique_ptr<TreeRenderer> flat;
    std::unique_ptr<Plant3DRenderer> solid;
};

// The plant prepared for a preview: the scene or mesh of the plan's last record, built for one anchor.
struct PreviewScene {
    std::optional<Point> anchor;
    std::optional<SceneData> scene;           // flat
    std::shared_ptr<const Plant3DMesh> mesh;  // solid
    std::shared_ptr<HistoryRecord> record;    // the last record with its model moved to the anchor
    PotKind kind;
    double ground = 0;  // the model's base height less the pot's height
};

// The last backdrop picture of a preview; none for a transparent frame.
struct PreviewBackdrop {
    BackdropKey key;
    std::optional<QImage> image;
};

// What a preview keeps between pictures. Each part is reused while its key stays equal.
struct PreviewCaches {
    std::optional<PreviewRenderer> renderer;
    std::optional<PreviewScene> scene;
    std::optional<PreviewBackdrop> backdrop;
};

// The pixel size of a preview at `scale` of the full frame: at least 16 pixels a side.
TimeLapseOptions::PixelSize previewSize(TimeLapseOptions::Format format, double scale);

// One still frame of the plan's last state for `options`, composed as a film's frame at `scale`: the
// clock at ten past ten, paused, on the last day. Reads and updates `caches`. Throws
// `TimeLapseError::noRenderer` (the caches kept as they were) when no renderer, scene or picture can be
// made. `seed` is the plant's number.
QImage previewImage(const TimeLapseOptions& options, const TimeLapsePlan& plan, double scale, int64_t seed,
                    PreviewCaches& caches);

}  // namespace verdany
