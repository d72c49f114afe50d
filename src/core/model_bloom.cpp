/*
 * Carries a plant through its bloom cycle: waiting, shedding leaves, bare, opening, full flower,
 * new leaves, then waiting again. `bloomStep` advances the `BloomState` held in the model's
 * `bloom`, and `start` and `leafStart` decide which branch runs. The stepper edits a copy and
 * stores it last, so queries made meanwhile still see the previous cycle. Waits, leaf falls and
 * leaf returns come from stable hashes of ids, cycles and place, so the same inputs repeat the
 * same bloom.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "core/growth_model.h"

namespace verdany {

namespace {

// A draw in `range` from the stable hash of `key` and `salt`.
int64_t drawIn(const IntRange& range, int64_t key, int64_t salt) {
    const int64_t n = range.upper - range.lower + 1;
    if (n < 1) return range.lower;
    // For 3..5 a hash of 0.7 gives trunc(2.1) = 2 and so 5. The remainder keeps the result in
    // range even if the hash reaches 1.
    const auto k = static_cast<int64_t>(std::trunc(stableHash01(key, salt) * static_cast<double>(n)));
    return range.lower + k % n;
}

BloomState freshBloom(int64_t next) {
    BloomState state;
    state.next = next;
    return state;
}

// `cycle` plus `delta`, held below the largest count instead of overflowing.
int64_t later(int64_t cycle, int64_t delta) {
    // Compares by subtraction because the sum itself could overflow; this relies on `cycle` not
    // being negative.
    if (delta > std::numeric_limits<int64_t>::max() - cycle) return std::numeric_limits<int64_t>::max();
    return cycle + delta;
}

bool flowering(const Node& n) {
    return !n.removed && !n.stub;
}

// Node ids for membership tests, sorted once.
class IdSet {
public:
    IdSet() = default;
    // The sort is what `binary_search` in `contains` depends on. The set is a snapshot: ids added
    // to the state later are not in it.
    explicit IdSet(std::vector<int64_t> ids) : ids_(std::move(ids)) { std::sort(ids_.begin(), ids_.end()); }
    static IdSet fallen(const BloomState& state) {
        std::vector<int64_t> ids;
        ids.reserve(state.fallen.size());
        for (const FallenFlower& f : state.fallen) ids.push_back(f.node);
        return IdSet(std::move(ids));
    }
    bool contains(int64_t id) const { return std::binary_search(ids_.begin(), ids_.end(), id); }

private:
    std::vector<int64_t> ids_;
};

// Holds references to the model and the parameters, so both must outlive it.
class BloomStepper {
public:
    BloomStepper(GrowthModel& model, const Bloom& params) : m_(model), b_(params) {}

    // The wait between blooms: differs from plant to plant by place, and from bloom to bloom by `salt`.
    int64_t interval(int64_t salt) const {
        const auto place = static_cast<int64_t>(std::trunc(m_.base.x * 7 + m_.base.y));
        // Added as unsigned so that an overflow wraps instead of being undefined.
        const auto key = static_cast<int64_t>(static_cast<uint64_t>(salt) + static_cast<uint64_t>(place));
        return drawIn(b_.every, key, 203);
    }

    // Each flowering node loses its leaf on a cycle of its own within the first `shed` cycles.
    void shedForBloom(const BloomState& state, int64_t t0) {
        const IdSet ids(state.nodes);
        for (Node& n : m_.nodes) {
            if (n.removed || n.leafUntil < m_.cycle || !ids.contains(n.id)) continue;
            // With `shed` 5 and a hash of 0.5, k is 2 and the leaf goes two cycles after `t0`. The
            // minimum keeps k inside the shedding phase.
            const auto k = std::min(
                b_.shed - 1, static_cast<int64_t>(stableHash01(n.id, 204) * static_cast<double>(b_.shed)));
            // Ending at the previous cycle makes the leaf count as gone already in this one.
            // Comparing with >= also catches a node whose cycle was passed over.
            if (m_.cycle - t0 >= k) n.leafUntil = m_.cycle - 1;
        }
    }

    // The flowers of `state` for which `which` holds fall now. Positions come from the flowers shown
    // in the stored state, the one of the previous cycle: a flower that was never open has none.
    void dropFlowers(BloomState& state, const std::function<bool(int64_t)>& which) {
        const bool shown = !m_.flowers().empty();
        const IdSet ids(state.nodes);
        const IdSet fallen = IdSet::fallen(state);
        const double c = std::cos(m_.viewAngle);
        const double s = std::sin(m_.viewAngle);
        for (const Node& n : m_.nodes) {
            // Nodes already in `fallen` are passed over, so a flower falls once per bloom.
            if (!flowering(n) || !ids.contains(n.id) || fallen.contains(n.id) || !which(n.id)) continue;
            FallenFlower f;
            f.node = n.id;
            f.cycle = m_.cycle;
            if (shown) {
                // Turns the node about the vertical through the plant's base by the view angle; a
                // node without depth counts as z = 0.
                f.x = m_.base.x + (n.pos.x - m_.base.x) * c - n.z.value_or(0) * s;
                f.y = n.pos.y;
            }
            state.fallen.push_back(f);
        }
    }

    void step() {
        if (!m_.bloom) {
            BloomState state = freshBloom(later(m_.cycle, interval(0)));
            wait(state);
            return;
        }
        // A copy, since `dropFlowers` asks the model for the flowers of the stored state, which
        // must not change before the step is done.
        BloomState state = *m_.bloom;
        if (state.start)
            underWay(state);
        else
            wait(state);
    }

private:
    void underWay(BloomState& state) {
        const int64_t start = *state.start;
        // Drought or death cuts the bloom short once: `skipped` guards against a repeat. Flowers
        // drop at once, and leaf return starts now unless already begun, carrying on below in this
        // same step.
        if (!state.skipped && (m_.care.water <= 0 || m_.dead)) {
            state.skipped = true;
            dropFlowers(state, [](int64_t) { return true; });
            if (!state.leafStart) state.leafStart = m_.cycle;
            m_.record({m_.cycle, EventKind::bloomSkipped(), std::nullopt, std::nullopt});
        } else if (!state.leafStart) {
            const int64_t age = m_.cycle - start;
            if (age < b_.shed) shedForBloom(state, start);
            // With phases of 5, 3, 4 and 10 cycles, leaves start returning at age 22. Until then
            // the step stores the state and stops here.
            if (age >= b_.shed + b_.bare + b_.open + b_.full) state.leafStart = m_.cycle;
            if (!state.leafStart) {
                m_.bloom = state;
                return;
            }
        }

        const IdSet ids(state.nodes);
        // The test for equality renews a leaf only on the node's own cycle. `leafStart` may have
        // been set just above, so nodes with offset 0 are served in this step.
        for (Node& n : m_.nodes)
            if (flowering(n) && ids.contains(n.id) && m_.bloomLeafAt(n.id, state) == m_.cycle)
                n.leafUntil = m_.cycle + m_.species.leafLife;

        dropFlowers(state, [&](int64_t id) { return m_.cycle >= m_.bloomLeafAt(id, state) + b_.leafGrow; });

        // Built anew because `dropFlowers` has just added to `state.fallen`.
        const IdSet fallen = IdSet::fallen(state);
        bool remaining = false;
        for (const Node& n : m_.nodes)
            if (flowering(n) && ids.contains(n.id) && !fallen.contains(n.id)) remaining = true;
        // Ends only when no flower is left and every return cycle has passed: `leafStart` 100 with
        // `span` 6 puts the last at 105. Removed nodes and stubs do not hold the end back.
        if (!remaining && m_.cycle >= *state.leafStart + state.span - 1) {
            state.next = later(m_.cycle, interval(start));
            // Without `start` the next step waits again. The node and fallen lists stay until
            // another bloom replaces the state.
            state.start.reset();
            state.leafStart.reset();
            state.ended = m_.cycle;
            m_.record({m_.cycle, EventKind::bloomEnd(), std::nullopt, std::nullopt});
        }
        m_.bloom = state;
    }

    void wait(BloomState& state) {
        // A bloom that is due but blocked keeps its `next`, so it starts on the first step where
        // the conditions allow it.
        if (m_.cycle < state.next || m_.dead || m_.care.water <= 0 || m_.potBroken || m_.potless) {
            m_.bloom = state;
            return;
        }
        const int64_t next = state.next;
        state = freshBloom(next);
        state.start = m_.cycle;
        state.span = drawIn(b_.leafReturn, m_.cycle, 202);
        // Only nodes still in leaf will flower. They must be gathered before `shedForBloom`, which
        // can end some of these leaves in this very cycle.
        for (const Node& n : m_.nodes)
            if (flowering(n) && n.leafUntil >= m_.cycle) state.nodes.push_back(n.id);
        m_.care.sinceFall = 0;
        m_.record({m_.cycle, EventKind::bloomStart(), std::nullopt, static_cast<double>(state.nodes.size())});
        shedForBloom(state, m_.cycle);
        m_.bloom = state;
    }

    GrowthModel& m_;
    const Bloom& b_;
};

}  // namespace

void GrowthModel::bloomStep() {
    if (!species.bloom) return;
    const Bloom params = *species.bloom;
    BloomStepper(*this, params).step();
}

// Replaces the waiting state with one due at least a cycle ahead; a bloom under way is left alone.
void GrowthModel::bloomSoon(int64_t cycles) {
    if (!species.bloom || (bloom && bloom->start)) return;
    bloom = freshBloom(later(cycle, std::max(cycles, int64_t{1})));
}

BloomPhase GrowthModel::bloomPhase() const {
    if (!bloom || !bloom->start || !species.bloom) return BloomPhase::leafy;
    const Bloom& b = *species.bloom;
    const int64_t age = cycle - *bloom->start;
    // Checked before the ages, because a skipped bloom can start leafing while its age still lies
    // in an earlier phase.
    if (bloom->leafStart && cycle >= *bloom->leafStart) return BloomPhase::leafing;
    if (age < b.shed) return BloomPhase::shedding;
    if (age < b.shed + b.bare) return BloomPhase::bare;
    if (age < b.shed + b.bare + b.open) return BloomPhase::opening;
    return BloomPhase::full;
}

// A skipped bloom does not halt. Otherwise the halt lasts from the start through the leaf return:
// with `leafStart` 100 and `span` 6, up to cycle 105, or until the step that ends the bloom clears
// `start`.
bool GrowthModel::bloomHalts() const {
    if (!bloom || !bloom->start || bloom->skipped) return false;
    if (!bloom->leafStart) return true;
    return cycle < *bloom->leafStart + bloom->span;
}

std::vector<GrowthModel::Flower> GrowthModel::flowers(std::optional<double> at) const {
    std::vector<Flower> shown;
    if (!bloom || !bloom->start || !species.bloom || bloom->nodes.empty()) return shown;
    const Bloom& b = *species.bloom;
    const double t = at.value_or(static_cast<double>(cycle));
    // The cycle before opening begins. With start 100, `shed` 5, `bare` 3 and `open` 4 it is 107,
    // so flowers are a quarter open at 108 and full at 111; a fractional `at` gives values
    // between.
    const double opensAfter = static_cast<double>(*bloom->start + b.shed + b.bare - 1);
    const double o = b.open > 0 ? std::clamp((t - opensAfter) / static_cast<double>(b.open), 0.0, 1.0)
                                : (t > opensAfter ? 1.0 : 0.0);
    if (!(o > 0)) return shown;
    const IdSet ids(bloom->nodes);
    const IdSet fallen = IdSet::fallen(*bloom);
    // The result holds positions in `nodes`, not node ids, so it is valid only while that list is
    // unchanged.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        if (flowering(n) && ids.contains(n.id) && !fallen.contains(n.id))
            shown.push_back({static_cast<int64_t>(i), o});
    }
    return shown;
}

// Spreads the returns over `span` cycles: a hash of 0.5 with `span` 6 gives `leafStart` + 3.
// Before `leafStart` is set, the count runs from the current cycle, so the answer moves on with
// it.
int64_t GrowthModel::bloomLeafAt(int64_t id, const BloomState& state) const {
    const int64_t from = state.leafStart.value_or(cycle);
    const auto k = static_cast<int64_t>(stableHash01(id, 201) * static_cast<double>(state.span));
    return from + std::min(state.span - 1, k);
}

}  // namespace verdany
