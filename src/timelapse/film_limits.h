#pragma once

#include <cstddef>

#include <nlohmann/json_fwd.hpp>

#include "store/history_reader.h"

namespace verdany {

// What reading a history for a film may cost per record, and how far ahead of the frames it reads. A
// film may be made of a received gift, which is other people's data, so the defaults sit far below
// what the store itself accepts, yet several times a plant grown for a thousand days (some 29,000
// internodes in 25 MB of JSON).
struct FilmLimits {
    size_t recordBytes = 128u * 1024 * 1024;  // decompressed
    size_t recordValues = 12'000'000;         // JSON values of one file's text
    size_t recordNodes = 150'000;             // internodes of one state
    // Shown states read and built ahead of the frames on a thread of their own, each holding its
    // model and mesh; 0 makes each on the drawing thread when it is drawn.
    size_t statesAhead = 2;
    // Meshes of shown states built at once, each on a thread of its own, while states are made ahead;
    // each holds its model and mesh until it is drawn. A mesh grows from the one before it only
    // through what that one's state alone gives, so several are built side by side.
    size_t meshesAtOnce = 3;
    // Plant pictures of frames drawn at once, each on a thread of its own with its own GPU context, and
    // composed in frame order once drawn, so that the film's thread goes on to the next states while
    // they are drawn. Each holds its state's mesh or scene until drawn and then its picture until its
    // frame is composed, a few hundred megabytes for a big plant; 0 draws each on the film's thread.
    size_t picturesAtOnce = 3;

    HistoryReadLimits reading() const { return {.unzipped = recordBytes, .values = recordValues}; }
    // Throws `HistoryDelta::Corrupt` for a record tree whose model has more internodes than allowed.
    void checkNodes(const nlohmann::json& record) const;
    // The same for a state of `count` internodes.
    void checkNodes(size_t count) const;
};

}  // namespace verdany
