/*
 * Runs one completion after a group of layer changes. The transaction and the wrapped completions
 * of its animations share one Pending record, which therefore outlives the transaction object. An
 * animated set goes through add, which counts the animation up; its wrapped completion counts it
 * down. The completion needs both the commit and a count of zero, in whichever order they come.
 */
#include "platform/layer_transaction.h"

#include "platform/layer.h"
#include "platform/layer_host.h"
#include "platform/main_thread.h"

namespace verdany {

// What the completion waits for: the animations still running, and whether the transaction is done.
struct LayerTransaction::Pending {
    int running = 0;
    bool committed = false;
    std::function<void()> completion;

    void finishOne() {
        --running;
        runIfDone();
    }
    void runIfDone() {
        if (!committed || running > 0 || !completion) return;
        // Moved out and cleared before the call, so a completion that leads back here finds
        // nothing to run twice.
        std::function<void()> run = std::move(completion);
        completion = nullptr;
        run();
    }
};

LayerTransaction::LayerTransaction() : LayerTransaction(Options{}) {}

LayerTransaction::LayerTransaction(Options options)
    : options_(std::move(options)), pending_(std::make_shared<Pending>()) {
    pending_->completion = std::move(options_.completion);
}

LayerTransaction::~LayerTransaction() {
    commit();
}

void LayerTransaction::set(Layer& layer, LayerProperty property, const LayerValue& value) {
    // The negated test also sends a NaN duration down the unanimated path.
    if (!(options_.duration > 0)) {
        layer.set(property, value);
        return;
    }
    const double now = layer.host() ? layer.host()->frameTime() : 0;
    // Read before the new value is set, so that a change made in mid-animation goes on from what
    // is shown. A layer without a host has no frame time, so its stored value serves.
    LayerValue shown = layer.host() ? layer.presented(property, now) : layer.value(property);
    layer.set(property, value);
    add(layer, std::string(toString(property)),
        {.property = property,
         .from = std::move(shown),
         .to = layer.value(property),
         .duration = options_.duration,
         .easing = options_.easing});
}

void LayerTransaction::add(Layer& layer, const std::string& key, LayerAnimation animation) {
    // Counted before the layer gets the animation, so an end reported during layer.add already
    // finds it in the count.
    ++pending_->running;
    animation.completion = [pending = pending_, own = std::move(animation.completion)](bool finished) {
        if (own) own(finished);
        pending->finishOne();
    };
    layer.add(key, std::move(animation));
}

void LayerTransaction::commit() {
    if (pending_->committed) return;
    pending_->committed = true;
    if (pending_->running > 0 || !pending_->completion) return;
    // Posted, so the completion does not run inside commit or the destructor; runIfDone looks at
    // the count again, since an animation may have been added meanwhile.
    onMainThread([pending = pending_] { pending->runIfDone(); });
}

}  // namespace verdany
