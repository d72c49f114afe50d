#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "garden/cut_target.h"

namespace verdany {

class Layer;

// The cut pieces falling in the garden view: each tips about its cut point, falls to the floor, turns
// brown and fades, then its layer goes. A piece taken back by an undo goes at once, or never falls when
// it has not been dropped yet. Main thread.
class FallingPieces {
public:
    struct Services {
        // The layer, in model points, that holds the pieces.
        std::shared_ptr<Layer> parent;
        // Runs `then` `seconds` from now on the main thread, unless the pieces are gone by then.
        std::function<void(double seconds, std::function<void()> then)> later;
    };
    explicit FallingPieces(Services services);
    ~FallingPieces();
    FallingPieces(const FallingPieces&) = delete;
    FallingPieces& operator=(const FallingPieces&) = delete;

    // Lets the piece fall; nothing for a piece withdrawn before or one without a picture.
    void drop(const FallingPieceData& piece);
    // Takes pieces away: one falling now goes at once, one not dropped yet never falls.
    void withdraw(const std::vector<int64_t>& ids);

    // The container layer of every piece falling or fading, by piece id.
    const std::map<int64_t, std::shared_ptr<Layer>>& pieces() const { return pieces_; }
    // The pieces withdrawn before they were dropped; each leaves when its drop comes.
    const std::set<int64_t>& cancelled() const { return cancelled_; }

private:
    void finish(int64_t id);

    Services services_;
    std::map<int64_t, std::shared_ptr<Layer>> pieces_;
    std::set<int64_t> cancelled_;
    // Piece ids are handed out in rising order and their cuts drop them in that order, so an id at or
    // below the highest one dropped that is no longer falling has finished its fall.
    int64_t highestDropped_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace verdany
