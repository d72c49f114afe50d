#pragma once

#include <memory>

namespace verdany {

// A token that the jobs of an object hold weakly, so that a hand-back reaching the main thread after
// the object is gone does nothing.
class Lifetime {
public:
    std::weak_ptr<const void> token() const { return alive_; }

private:
    std::shared_ptr<const void> alive_ = std::make_shared<int>(0);
};

}  // namespace verdany
