#pragma once

#include <cstdint>
#include <memory>

#include "core/growth_model.h"
#include "garden/cut_target.h"

namespace verdany {

class Plant;
class TreeRenderer;

// The falling pieces that cuts take off one plant, made on the work queue before the model is cut: each
// piece's picture comes from the drawn variant of the whole model as it was when this was made, its
// shape for the fall from the piece model, and its floor from the pot. Scissors, saw and gardener make
// their pieces alike through this. Work queue only.
class CutPieces {
public:
    struct Options {
        double scale = 1;    // pixels per point of the pictures
        bool solid = false;  // the plant is drawn in 3D, and so are its pieces
    };
    // Reads `plant`'s live model now, before any cut; the plant must outlive this.
    CutPieces(const Plant& plant, Options options);
    ~CutPieces();
    CutPieces(const CutPieces&) = delete;
    CutPieces& operator=(const CutPieces&) = delete;

    // The piece `target` cuts off, as piece `id`.
    FallingPieceData make(const CutTarget& target, int64_t id);
    // The leaves of every piece made so far.
    int64_t leaves() const { return leaves_; }

private:
    const Plant& plant_;
    Options options_;
    GrowthModel drawn_;
    std::shared_ptr<TreeRenderer> renderer_;
    double ground_ = 0;
    int64_t leaves_ = 0;
};

}  // namespace verdany
