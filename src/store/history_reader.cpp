/*
 * Rebuilds any state of a plant's history by finding a full record, or a state already rebuilt, at
 * or before it and applying the deltas that follow. `storedAt` does this on a model in `stored_`;
 * when it declines a chain, `read` and `tree` turn to JSON trees, kept in `cached_`. Both ways
 * unzip into the one `room_`, so a text must be used up before the next file is read. The public
 * calls clear `failure_` before they read, and `blaming` sets it to the file whose step threw.
 */
#include "store/history_reader.h"

#include <stdexcept>
#include <string>

#include "core/json_integer.h"
#include "core/stored_reader.h"
#include "store/history_codec.h"
#include "store/history_delta.h"
#include "store/json_text.h"

namespace verdany {

using nlohmann::json;
using Corrupt = HistoryDelta::Corrupt;

// The error is rethrown as it came, so callers still see its own type. Steps must not be nested
// for different files: the outer one would overwrite the position set by the inner.
template <class Step>
auto HistoryReader::blaming(size_t position, Step&& step) -> decltype(step()) {
    try {
        return step();
    } catch (...) {
        failure_ = position;
        throw;
    }
}

// The list is taken in the order given and must ascend as `HistoryFile::all` returns it, because a
// delta is checked against the number of the entry before it.
HistoryReader::HistoryReader(std::vector<HistoryFile> files, Limits limits)
    : files_(std::move(files)), limits_(limits) {}

HistoryReader::HistoryReader(const std::filesystem::path& folder, Limits limits)
    : files_(HistoryFile::all(folder)), limits_(limits) {}

json HistoryReader::readText(const HistoryFile& file) {
    return json_text::parse(HistoryFile::unzipped(file.url, limits_.unzipped, room_),
                            {.values = limits_.values});
}

std::string_view HistoryReader::storedText(const HistoryFile& file) {
    const std::string_view text = HistoryFile::unzipped(file.url, limits_.unzipped, room_);
    // This text is not parsed into a tree, so the limit on values needs a check of its own.
    json_text::requireWithin(text, {.values = limits_.values});
    return text;
}

json HistoryReader::readFull(const HistoryFile& file) {
    json tree = readText(file);
    if (!tree.is_object()) throw Corrupt("stato completo");
    return tree;
}

// Of several files with the same number the first in the list is found.
size_t HistoryReader::indexOf(const HistoryFile& file) const {
    for (size_t i = 0; i < files_.size(); ++i)
        if (files_[i].seq == file.seq) return i;
    throw Corrupt(file.fileName() + " non è nell'elenco");
}

// With a full record at 0, deltas at 1 to 3 and the model at 1, a call for 3 walks back to 1 and
// applies 2 and 3. A call for 0 cannot undo deltas and reads the full record again.
bool HistoryReader::storedAt(size_t a) {
    if (stored_ && stored_->index == a) return true;
    std::optional<size_t> start;
    for (size_t b = a + 1; b-- > 0;) {
        if (stored_ && stored_->index == b) {
            start = b;
            break;
        }
        // The trees have this chain already.
        if (cached_ && cached_->index == b) return false;
        if (!files_[b].delta) {
            // Let go before the read, so that a failed one leaves no older model behind.
            stored_.reset();
            const bool ours = blaming(b, [&] {
                const std::string_view text = storedText(files_[b]);
                GrowthModel model = GrowthModel::blank();
                try {
                    HistoryCodec::Head head = HistoryCodec::readFull(text, model);
                    // A fresh `Stored` counts as wholly unchecked, so the first `read` checks all
                    // of the model.
                    stored_ = Stored{b, std::move(model), std::move(head)};
                    return true;
                } catch (const StoredReader::Unusual&) {
                    return false;
                }
            });
            if (!ours) return false;
            start = b;
            break;
        }
    }
    // Without a start the trees find the fault and tell it.
    if (!start) return false;
    for (size_t k = *start + 1; k <= a; ++k) {
        if (!files_[k].delta) return false;
        // A delta applied in part spoils the model, whatever stopped it.
        try {
            blaming(k, [&] {
                const std::string_view text = storedText(files_[k]);
                ModelDelta::Changes changes;
                stored_->head = HistoryCodec::readDelta(text, files_[k - 1].seq, stored_->model, &changes);
                // Changes add up over the deltas applied since the last check: if 5 and 6 are
                // applied before a `read`, the nodes of both are listed. Once one delta counts as
                // `whole`, the node list no longer matters.
                ModelDelta::Changes& unchecked = stored_->unchecked;
                unchecked.whole = unchecked.whole || changes.whole;
                if (!unchecked.whole)
                    unchecked.nodes.insert(unchecked.nodes.end(), changes.nodes.begin(), changes.nodes.end());
            });
        } catch (const StoredReader::Unusual&) {
            // The trees read this chain instead and tell their own fault, if any.
            failure_.reset();
            stored_.reset();
            return false;
        } catch (...) {
            stored_.reset();
            throw;
        }
        // Moved on only after the delta went in completely, so `index` matches what the model
        // holds.
        stored_->index = k;
    }
    return true;
}

std::optional<GrowthModel> HistoryReader::stored(size_t index) {
    if (index >= files_.size()) throw std::out_of_range("storia: posizione fuori dall'elenco");
    failure_.reset();
    if (!storedAt(index)) return std::nullopt;
    // A copy, because later deltas are applied to the stored model in place. No check is made
    // here, so `unchecked` stays as it is for the next `read`.
    return GrowthModel::copying(stored_->model);
}

std::optional<HistoryReader::StoredState> HistoryReader::storedState(size_t index) {
    if (index >= files_.size()) throw std::out_of_range("storia: posizione fuori dall'elenco");
    failure_.reset();
    if (!storedAt(index)) return std::nullopt;
    return StoredState{stored_->head, GrowthModel::copying(stored_->model)};
}

HistoryRecord HistoryReader::read(size_t index) {
    if (index >= files_.size()) throw std::out_of_range("storia: posizione fuori dall'elenco");
    failure_.reset();
    const HistoryFile& file = files_[index];
    if (storedAt(index)) {
        HistoryRecord made = blaming(index, [&] {
            const ModelDelta::Changes& unchecked = stored_->unchecked;
            if (unchecked.whole)
                return HistoryCodec::fromStored(stored_->head, GrowthModel::copying(stored_->model));
            return HistoryCodec::fromStored(stored_->head, GrowthModel::copying(stored_->model),
                                            unchecked.nodes);
        });
        // The model passed the check: the next one need only look at what the next delta changes.
        stored_->unchecked = {};
        // Only a following delta needs the stored model.
        if (index + 1 >= files_.size() || !files_[index + 1].delta) stored_.reset();
        return made;
    }
    if (file.delta) {
        // Called outside `blaming`: `treeRef` has already named the file at fault, which may be an
        // earlier one than `index`.
        const json& tree = treeRef(index);
        return blaming(index, [&] { return record(tree); });
    }
    return blaming(index, [&] {
        json tree = readText(file);
        // A full record followed by a delta keeps its tree, so that reading on costs one apply.
        if (index + 1 < files_.size() && files_[index + 1].delta && tree.is_object()) {
            cached_ = Cached{index, std::move(tree)};
            return record(cached_->tree);
        }
        return record(tree);
    });
}

HistoryRecord HistoryReader::read(const HistoryFile& file) {
    return read(indexOf(file));
}

json HistoryReader::tree(size_t index) {
    if (index >= files_.size()) throw std::out_of_range("storia: posizione fuori dall'elenco");
    failure_.reset();
    return treeRef(index);
}

const json& HistoryReader::treeAt(size_t index) {
    if (index >= files_.size()) throw std::out_of_range("storia: posizione fuori dall'elenco");
    failure_.reset();
    return files_[index].delta ? treeRef(index) : fullTreeRef(index);
}

json HistoryReader::tree(const HistoryFile& file) {
    const size_t index = indexOf(file);
    failure_.reset();
    return files_[index].delta ? treeRef(index) : fullTreeRef(index);
}

HistoryRecord HistoryReader::record(const json& tree) {
    return HistoryCodec::decodeTree(tree);
}

const json& HistoryReader::fullTreeRef(size_t index) {
    if (cached_ && cached_->index == index) return cached_->tree;
    // The new tree is complete before the cache is replaced, so a failed read keeps the old one.
    json tree = blaming(index, [&] { return readFull(files_[index]); });
    cached_ = Cached{index, std::move(tree)};
    return cached_->tree;
}

// Walks back like `storedAt`, but to the cached tree or a full record, and leaves the finished
// tree in the cache. If a delta fails after the cached tree was taken, the cache stays empty and
// the next call starts from a file.
const json& HistoryReader::treeRef(size_t a) {
    if (cached_ && cached_->index == a) return cached_->tree;

    std::optional<size_t> start;
    json tree;
    for (size_t b = a + 1; b-- > 0;) {
        if (cached_ && cached_->index == b) {
            // Taken rather than copied: the cache moves on to `a` when the walk succeeds.
            tree = std::move(cached_->tree);
            cached_.reset();
            start = b;
            break;
        }
        if (!files_[b].delta) {
            tree = blaming(b, [&] { return readFull(files_[b]); });
            start = b;
            break;
        }
    }
    if (!start) {
        failure_ = a;
        throw Corrupt("nessuno stato completo prima di " + files_[a].fileName());
    }

    for (size_t k = *start + 1; k <= a; ++k) {
        tree = blaming(k, [&] {
            const HistoryFile& file = files_[k];
            if (!file.delta) throw Corrupt("stato completo in mezzo ai cambiamenti");
            json next = readText(file);
            const json* base = next.is_object() && next.contains("base") ? &next["base"] : nullptr;
            // The base must be the entry just before in the list. If file 4 is gone, file 5 with
            // base 4 follows file 3, and 4 != 3 ends the chain here instead of applying the delta
            // to the wrong state.
            const std::optional<int64_t> baseSeq = base ? jsonInteger(*base) : std::nullopt;
            if (!baseSeq || *baseSeq != files_[k - 1].seq || !next.contains("delta"))
                throw Corrupt(file.fileName() + ": cambiamenti senza lo stato di partenza");
            // Once "base" and "delta" are out, `next` holds the delta record's own remaining
            // fields. Only the model is carried over from the state before, so the result has the
            // shape of a full record.
            const json delta = std::move(next["delta"]);
            next.erase("base");
            next.erase("delta");
            std::optional<json> model;
            if (auto it = tree.find("model"); it != tree.end()) model = std::move(*it);
            next["model"] = HistoryDelta::apply(std::move(model), delta);
            return next;
        });
    }
    cached_ = Cached{a, std::move(tree)};
    return cached_->tree;
}

}  // namespace verdany
