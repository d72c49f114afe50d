/*
 * Turns a plant's stored history into a film plan and runs the film from it. `prepare` picks the
 * files to show and feeds them in order to one `PlanReading`, which compares each state with the
 * one read before and gathers boxes, pauses and day spans until `plan` hands them over. `run`
 * takes a given plan or prepares one, then draws the frames through queued sinks. `quickPlan`
 * measures a single state by the same rectangle rules. `prepare` skips a state it cannot
 * summarise, but a history without files or a range without states ends in a `TimeLapseError`.
 */
#include "timelapse/time_lapse_maker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "base/log.h"
#include "core/growth_model.h"
#include "pots/pot_kind.h"
#include "store/history_codec.h"
#include "store/history_delta.h"
#include "store/json_text.h"
#include "timelapse/found_cut.h"
#include "timelapse/frame_loop.h"
#include "timelapse/queued_sink.h"
#include "timelapse/state_summary.h"
#include "timelapse/time_lapse_error.h"

namespace verdany {

using nlohmann::json;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The rectangles of one state: its pot with room for the pot's picture, the pot with the living
// internodes, and that grown by 24 points at the model's scale.
struct StateRects {
    Rect pot;
    Rect state;
    Rect grown;
};

// An unknown pot id is measured as the standard pot. A pot 100 wide gets `r` 72, so with the base
// at x 0 its rectangle runs from -126 to 126.
StateRects stateRects(const std::string& potID, Point base, const std::optional<Rect>& nodes, double scale) {
    const PotKind kind = PotKind::find(potID).value_or(PotKind::standard());
    const double w = kind.width, h = kind.height, r = w * 0.6 + 12;
    StateRects rects;
    rects.pot = Rect{base.x - w * 0.5 - 4 - r, base.y - h - 6, w + 8 + 2 * r, h + 28};
    rects.state = nodes ? rects.pot.united(*nodes) : rects.pot;
    const double g = 24 * scale;
    rects.grown = Rect{rects.state.minX() - g, rects.state.minY() - g, rects.state.width + 2 * g,
                       rects.state.height + 2 * g};
    return rects;
}

Rect moved(const Rect& r, double dx, double dy) {
    return Rect{r.x + dx, r.y + dy, r.width, r.height};
}

bool contains(const std::vector<EventKind>& kinds, const EventKind& kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The tool pause of an after-cut state: which tool made the cuts found between the two models.
std::optional<ToolPause> cutPause(const std::vector<FoundCut>& cuts, const StateSummary& summary,
                                  const std::vector<EventKind>& added) {
    if (cuts.empty()) return std::nullopt;
    double weight = 0;
    for (const FoundCut& cut : cuts) weight += cut.weight;
    // A recorded shears or axe decides first, and a revival counts as the gardener's work only
    // after them. With none of these, one cut piece is put down to the shears and several to the
    // axe.
    const std::optional<CutTool> tool = summary.tool ? cutToolFromString(*summary.tool) : std::nullopt;
    if (tool == CutTool::shears) return ToolPause{ToolKind::shears, weight};
    if (tool == CutTool::axe) return ToolPause{ToolKind::axe, weight};
    if (tool == CutTool::gardener || contains(added, EventKind::revived()))
        return ToolPause{ToolKind::gardener, kInf};
    return ToolPause{cuts.size() == 1 ? ToolKind::shears : ToolKind::axe, weight};
}

// The working state of one reading of a history into a plan, and its stages.
class PlanReading {
public:
    PlanReading(const TimeLapsePlant& plant, const FilmLimits& limits, const TimeLapseOptions& options)
        : options_(options),
          limits_(limits),
          all_(HistoryFile::all(plant.folder)),
          reader_(all_, limits.reading()) {}

    const std::vector<HistoryFile>& all() const { return all_; }

    // Reads one history file (at `index` of the full list); `nextIsAfterCut` keeps its model for the
    // cut that follows.
    void read(size_t index, bool nextIsAfterCut, const FilmCancelled& cancelled);
    TimeLapsePlan plan();

private:
    struct Previous {
        StateSummary summary;
        size_t index = 0;
        std::shared_ptr<const GrowthModel> model;  // kept only before a cut
    };

    std::optional<StateSummary> summaryAt(size_t index);
    std::optional<StateSummary> treeSummaryAt(size_t index);
    // The record at `index` decoded in full: from its stored model when its chain is in the form this
    // program writes (the reader still holds it when it was the last one read), else from its tree.
    HistoryRecord decoded(size_t index);
    bool inRange(const StateSummary& s) const;
    void pauseAndGap(const HistoryFile& file, const StateSummary& s, size_t index);
    std::shared_ptr<const GrowthModel> previousModel();
    void measure(const StateSummary& s);

    const TimeLapseOptions& options_;
    const FilmLimits& limits_;
    // Must stay declared before `reader_`, which is built from it. The indexes passed between the
    // methods are positions in this list.
    std::vector<HistoryFile> all_;
    HistoryReader reader_;
    std::vector<HistoryFile> kept_;
    std::optional<Previous> previous_;
    int64_t afterCuts_ = 0;
    int64_t beforeCuts_ = 0;
    std::map<int64_t, ToolPause> pauses_;
    std::map<int64_t, int64_t> spans_;
    // `box_` is in the plant's own coordinates, `rel_` in coordinates from each state's base, so a
    // plant that only moves widens the first and not the second.
    Rect box_ = Rect::null();
    Rect rel_ = Rect::null();
    TimeLapsePlan::Widest widest_;
    double screenW_ = 400, screenH_ = 400;
    std::optional<SolidExtent> extent_;
    std::optional<std::pair<int64_t, Point>> first_;
    Point lastBase_;
    std::optional<size_t> lastIndex_;
};

void logSkipped(const HistoryFile& file) {
    log("time-lapse: " + file.fileName() + " non leggibile, saltato");
}

// The summary from the stored model, read straight from the files; a chain in another form, or one
// that does not read so, is read again as trees, which judge it by their own rules.
std::optional<StateSummary> PlanReading::summaryAt(size_t index) {
    std::optional<HistoryReader::StoredState> stored;
    try {
        stored = reader_.storedState(index);
    } catch (const std::exception&) {
    }
    if (!stored) return treeSummaryAt(index);
    try {
        // A model that reads but holds too many internodes is skipped for good, without a second
        // try as a tree.
        limits_.checkNodes(stored->model.nodes.size());
    } catch (const std::exception&) {
        logSkipped(all_[index]);
        return std::nullopt;
    }
    return StateSummary::make(stored->head.pot, stored->head.tool, stored->model);
}

std::optional<StateSummary> PlanReading::treeSummaryAt(size_t index) {
    try {
        const json& tree = reader_.treeAt(index);
        limits_.checkNodes(tree);
        if (auto summary = StateSummary::make(tree)) return summary;
    } catch (const std::exception&) {
    }
    logSkipped(all_[index]);
    return std::nullopt;
}

HistoryRecord PlanReading::decoded(size_t index) {
    std::optional<HistoryReader::StoredState> stored;
    try {
        stored = reader_.storedState(index);
    } catch (const std::exception&) {
    }
    // The tree is the second try, and what it throws goes to the caller: `previousModel` and
    // `pauseAndGap` then do without the model, while `plan` gives up.
    if (stored) return HistoryCodec::fromStored(std::move(stored->head), std::move(stored->model));
    return HistoryCodec::decodeTree(reader_.treeAt(index));
}

// Both ends belong to the range, and a missing end leaves that side open.
bool PlanReading::inRange(const StateSummary& s) const {
    return !(options_.fromCycle && s.cycle < *options_.fromCycle) &&
           !(options_.toCycle && s.cycle > *options_.toCycle);
}

void PlanReading::read(size_t index, bool nextIsAfterCut, const FilmCancelled& cancelled) {
    const HistoryFile& file = all_[index];
    std::optional<StateSummary> summary = summaryAt(index);
    // `previous_` stays as it was, so the next state is compared with the last one that could be
    // read.
    if (!summary) return;
    if (!inRange(*summary)) {
        // A record outside the range still becomes the state the next one is measured from, so it is
        // read all the same, and a long history before the range must be stoppable too.
        previous_ = Previous{std::move(*summary), index, nullptr};
        // `previous_` is already the state just read, so this decodes that state's own model.
        if (nextIsAfterCut) previous_->model = previousModel();
        if (cancelled && cancelled()) throw TimeLapseError::cancelled();
        return;
    }
    kept_.push_back(file);
    // Cuts count from the second kept state on, as the first has no state in the film before it to
    // be cut from.
    if (kept_.size() >= 2 && file.kind == HistoryKind::afterCut) ++afterCuts_;
    if (kept_.size() >= 2 && file.kind == HistoryKind::beforeCut) ++beforeCuts_;
    // Must run before `previous_` is replaced below. The first kept state is left out, even when
    // one outside the range was read before it.
    if (kept_.size() >= 2 && previous_) pauseAndGap(file, *summary, index);
    measure(*summary);
    if (cancelled && cancelled()) throw TimeLapseError::cancelled();
    if (!first_) first_ = {summary->cycle, summary->base};
    lastBase_ = summary->base;
    lastIndex_ = index;
    previous_ = Previous{std::move(*summary), index, nullptr};
    if (nextIsAfterCut) previous_->model = previousModel();
}

// The model of the previous state, decoded while the reader still holds it; none when it does not
// decode.
std::shared_ptr<const GrowthModel> PlanReading::previousModel() {
    if (previous_->model) return previous_->model;
    try {
        HistoryRecord record = decoded(previous_->index);
        return std::make_shared<const GrowthModel>(std::move(record.model));
    } catch (const std::exception&) {
        return nullptr;
    }
}

void PlanReading::pauseAndGap(const HistoryFile& file, const StateSummary& s, size_t index) {
    const std::vector<EventKind> added = s.added(previous_->summary);
    if (file.kind == HistoryKind::afterCut) {
        std::vector<FoundCut> cuts;
        try {
            // Decoded before the reader moves: the previous model may have to be read again.
            const GrowthModel after = decoded(index).model;
            // Without a model on either side `cuts` stays empty, and the state gets no pause.
            if (const auto before = previousModel()) cuts = findCuts(*before, after);
        } catch (const std::exception&) {
        }
        if (auto pause = cutPause(cuts, s, added)) pauses_[file.seq] = *pause;
        return;
    }
    // A changed pot is found by comparing the states as well as by events, so either sign alone is
    // enough for the shovel.
    const bool potChanged = s.pot != previous_->summary.pot || s.potless != previous_->summary.potless;
    if (potChanged || contains(added, EventKind::repotted()) || contains(added, EventKind::unpotted()))
        pauses_[file.seq] = ToolPause{ToolKind::shovel, kInf};
    if (file.kind == HistoryKind::beforeCut) return;
    const int64_t gap = s.cycle - previous_->summary.cycle;
    // A step of one cycle is the normal case and is not stored. From cycle 10 to 13 the gap is 3,
    // which `plan` counts as 2 beyond the file's own.
    if (gap >= 2) spans_[file.seq] = gap;
}

void PlanReading::measure(const StateSummary& s) {
    const StateRects rects = stateRects(s.pot, s.base, s.nodes, s.scale);
    box_ = box_.united(rects.grown);
    screenW_ = std::max(screenW_, rects.state.maxX() + 100);
    screenH_ = std::max(screenH_, rects.state.maxY() + 100);
    if (s.solid) {
        // The pot's two sides go in as points from the base, so the extent covers the pot even
        // around a narrower plant.
        std::vector<SolidExtent::SolidPoint> points{{rects.pot.minX() - s.base.x, 0},
                                                    {rects.pot.maxX() - s.base.x, 0}};
        points.insert(points.end(), s.solid->begin(), s.solid->end());
        const SolidExtent::Sample sample = SolidExtent::sample(points, 24 * s.scale);
        // Made with the first solid state, so a plan of flat states carries no extent.
        if (!extent_) extent_.emplace();
        extent_->add(sample, s.base.x);
        screenW_ = std::max(screenW_, s.base.x + sample.radius + 100);
    }
    const Rect rel = moved(rects.grown, -s.base.x, -s.base.y);
    rel_ = rel_.united(rel);
    // Keeps the width with its centre as seen from the base: a rectangle from -60 with width 200
    // gives 40. An equal width later on changes nothing.
    if (rel.width > widest_.width) widest_ = {rel.width, rel.minX() + rel.width / 2};
}

TimeLapsePlan PlanReading::plan() {
    if (kept_.empty() || !lastIndex_) throw TimeLapseError::noStates();
    std::shared_ptr<const HistoryRecord> last;
    try {
        // Only the last state is needed in full; if it does not decode, the whole plan is refused
        // rather than ended one state earlier.
        last = std::make_shared<const HistoryRecord>(decoded(*lastIndex_));
    } catch (const std::exception&) {
        throw TimeLapseError::noStates();
    }
    if (box_.isNull()) throw TimeLapseError::noStates();
    TimeLapsePlan p;
    // Steps between files, less those that belong to a cut. Six files with one state before and
    // one after a cut give 3, and a stored gap of 4 adds 3 more, making 6.
    p.cycles = std::max<int64_t>(std::ssize(kept_) - 1 - afterCuts_ - beforeCuts_, 0);
    for (const auto& [seq, days] : spans_) p.cycles += days - 1;
    p.files = std::move(kept_);
    p.box = box_;
    p.rel = rel_;
    p.widest = widest_;
    p.firstBase = first_->second;
    p.lastBase = lastBase_;
    p.screen = Size{screenW_, screenH_};
    p.cuts = afterCuts_;
    p.pauses = std::move(pauses_);
    p.firstCycle = first_->first;
    // Read before the next line moves `last` away.
    p.lastCycle = last->model.days;
    p.last = std::move(last);
    p.solid = extent_;
    p.spans = std::move(spans_);
    return p;
}

}  // namespace

// Leaves out plain saves except the very last file, which is kept so the film reaches the end of
// the list. If files 0, 2 and 3 of four are saves and file 1 is not, the result is 1 and 3.
std::vector<size_t> TimeLapseMaker::shown(const std::vector<HistoryFile>& all) {
    std::vector<size_t> positions;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].kind != HistoryKind::saved || i + 1 == all.size()) positions.push_back(i);
    return positions;
}

std::vector<HistoryFile> TimeLapseMaker::files() const {
    const std::vector<HistoryFile> all = HistoryFile::all(plant_.folder);
    std::vector<HistoryFile> list;
    for (size_t i : shown(all)) list.push_back(all[i]);
    return list;
}

TimeLapsePlan TimeLapseMaker::prepare(const TimeLapseOptions& options, const FilmProgress& progress,
                                      const FilmCancelled& cancelled) const {
    PlanReading reading(plant_, limits_, options);
    const std::vector<size_t> positions = shown(reading.all());
    if (positions.empty()) throw TimeLapseError::noHistory();
    const auto total = std::ssize(positions);
    for (size_t i = 0; i < positions.size(); ++i) {
        // Reports every tenth state from 0, then the total after the loop: 23 states give 0, 10,
        // 20 and 23.
        if (i % 10 == 0 && progress) progress(static_cast<int64_t>(i), total);
        // Looks at the next shown file, not the next in the full list, since that is the one
        // `read` gets next.
        const bool nextIsAfterCut =
            i + 1 < positions.size() && reading.all()[positions[i + 1]].kind == HistoryKind::afterCut;
        reading.read(positions[i], nextIsAfterCut, cancelled);
    }
    if (progress) progress(total, total);
    return reading.plan();
}

int64_t TimeLapseMaker::run(const TimeLapseOptions& options, const std::optional<TimeLapsePlan>& plan,
                            std::span<FrameSink* const> sinks, const FilmProgress& progress,
                            const FilmCancelled& cancelled) const {
    // Every sink writes on a thread of its own while the next frames are drawn.
    std::vector<std::unique_ptr<QueuedSink>> queues;
    std::vector<FrameSink*> queued;
    for (FrameSink* sink : sinks) {
        queues.push_back(std::make_unique<QueuedSink>(*sink));
        queued.push_back(queues.back().get());
    }
    const auto cancelAll = [&] {
        for (FrameSink* sink : queued) sink->cancel();
    };
    int64_t count = 0;
    try {
        // Made without `progress`, so the caller hears only from the frame loop.
        const TimeLapsePlan read = plan ? *plan : prepare(options, {}, cancelled);
        count = FrameLoop(plant_, limits_, options, read, queued).run(progress, cancelled);
        // Inside the `try`, so a sink that fails to finish gets all of them cancelled.
        for (FrameSink* sink : queued) sink->finish();
    } catch (...) {
        cancelAll();
        throw;
    }
    return count;
}

TimeLapsePlan TimeLapseMaker::quickPlan() const {
    std::optional<HistoryRecord> record;
    try {
        // The current state comes first; whatever fails in reading it leads to the last shown file
        // of the history. A failure there goes to the caller.
        const json tree = json_text::parse(
            HistoryFile::unzipped(HistoryFile::currentURL(plant_.folder), limits_.recordBytes),
            {.values = limits_.recordValues});
        // Counted in the tree, so an oversized state is refused before it is decoded.
        limits_.checkNodes(tree);
        record = HistoryCodec::decodeTree(tree);
    } catch (const std::exception&) {
        const std::vector<HistoryFile> all = HistoryFile::all(plant_.folder);
        const std::vector<size_t> positions = shown(all);
        if (positions.empty()) throw TimeLapseError::noHistory();
        HistoryReader reader(all, limits_.reading());
        const json& tree = reader.treeAt(positions.back());
        limits_.checkNodes(tree);
        record = HistoryCodec::decodeTree(tree);
    }

    const GrowthModel& model = record->model;
    std::optional<Rect> nodes;
    for (const Node& n : model.nodes) {
        // Removed internodes stay in the model but must not widen the picture.
        if (n.removed) continue;
        for (Point p : {n.start, n.pos}) {
            const Rect point{p.x, p.y, 0, 0};
            nodes = nodes ? nodes->united(point) : point;
        }
    }
    const StateRects rects = stateRects(record->pot, model.base, nodes, model.scale);
    TimeLapsePlan p;
    double screenW = std::max(rects.state.maxX() + 100, 400.0);
    if (model.species.solid) {
        const SolidExtent::Sample sample =
            SolidExtent::sample(SolidExtent::points(model, rects.pot), 24 * model.scale);
        p.solid.emplace();
        p.solid->add(sample, model.base.x);
        screenW = std::max(screenW, model.base.x + sample.radius + 100);
    }
    p.box = rects.grown;
    p.rel = moved(rects.grown, -model.base.x, -model.base.y);
    p.widest = {p.rel.width, p.rel.minX() + p.rel.width / 2};
    // One state is both first and last; files, cuts, pauses and spans keep their defaults.
    p.firstBase = p.lastBase = model.base;
    p.screen = Size{screenW, std::max(rects.state.maxY() + 100, 400.0)};
    p.firstCycle = p.lastCycle = model.days;
    // Last of all, because `model` refers into the record that is emptied here.
    p.last = std::make_shared<const HistoryRecord>(std::move(*record));
    return p;
}

}  // namespace verdany
