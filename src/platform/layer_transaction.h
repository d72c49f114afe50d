#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/animation_timing.h"
#include "platform/layer_animation.h"
#include "platform/layer_value.h"

namespace verdany {

class Layer;

// Changes to layers made as one: with a duration, each value set through it animates from what the
// layer shows now to the new value, eased; without one it is set at once, as every change made on a
// layer directly is (implicit actions are always off). The completion runs once every animation
// started through the transaction, its own and those added with `add`, has ended or been removed, after
// the transaction is committed; at the main loop's next pass when none was started.
class LayerTransaction {
public:
    struct Options {
        double duration = 0;
        Easing easing = Easing::standard;
        std::function<void()> completion;
    };
    LayerTransaction();
    explicit LayerTransaction(Options options);
    // Commits when not committed yet.
    ~LayerTransaction();
    LayerTransaction(const LayerTransaction&) = delete;
    LayerTransaction& operator=(const LayerTransaction&) = delete;

    // Sets `property` of `layer` to `value`, animated over the duration under the property's name.
    void set(Layer& layer, LayerProperty property, const LayerValue& value);
    // Adds an animation whose end the completion waits for.
    void add(Layer& layer, const std::string& key, LayerAnimation animation);
    void commit();

private:
    struct Pending;
    Options options_;
    std::shared_ptr<Pending> pending_;
};

}  // namespace verdany
