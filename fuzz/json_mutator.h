#pragma once

// A mutator that changes a JSON input as a tree rather than as bytes, so that most mutants still parse and
// reach the code behind the parser: it removes a member, copies one from a sibling, puts a link or a
// counter somewhere else, or pushes a number to an extreme. libFuzzer's own byte mutations do the rest.

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_depth.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace verdany::fuzz {

class JsonMutator {
public:
    explicit JsonMutator(unsigned seed) : rng_(seed) {}

    // Mutates `tree` in place by one structural change.
    void mutate(nlohmann::json& tree) {
        std::vector<nlohmann::json*> all;
        collect(tree, all);
        nlohmann::json* target = all[below(all.size())];
        switch (below(7)) {
            case 0:  // drop a member or an element
                if (target->is_object() && !target->empty()) {
                    auto it = target->begin();
                    std::advance(it, static_cast<long>(below(target->size())));
                    target->erase(it);
                } else if (target->is_array() && !target->empty()) {
                    target->erase(below(target->size()));
                }
                break;
            case 1:  // take the value of another place of the same name or kind
            case 2: {
                nlohmann::json* other = all[below(all.size())];
                if (other != target && !contains(*other, *target)) *target = *other;
                break;
            }
            case 3:  // a small integer, as links and counters are
                *target = static_cast<int64_t>(below(40)) - 2;
                break;
            case 4:  // an extreme number
                if (target->is_number()) *target = extreme();
                break;
            case 5:  // a member copied from another object
                if (target->is_object()) {
                    nlohmann::json* other = all[below(all.size())];
                    if (other->is_object() && !other->empty() && other != target &&
                        !contains(*other, *target)) {
                        auto it = other->begin();
                        std::advance(it, static_cast<long>(below(other->size())));
                        (*target)[it.key()] = it.value();
                    }
                }
                break;
            case 6:  // an array grows by a copy of one of its elements
                if (target->is_array() && !target->empty())
                    target->push_back((*target)[below(target->size())]);
                break;
        }
    }

private:
    size_t below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

    nlohmann::json extreme() {
        switch (below(6)) {
            case 0:
                return int64_t{1} << 62;
            case 1:
                return -(int64_t{1} << 40);
            case 2:
                return 1e300;
            case 3:
                return -1e-300;
            case 4:
                return 1e7;
            default:
                return 0;
        }
    }

    static void collect(nlohmann::json& j, std::vector<nlohmann::json*>& all) {
        all.push_back(&j);
        if (j.is_structured())
            for (auto& child : j) collect(child, all);
    }

    // Whether `inner` lies within `outer`, so that copying `outer` over it would not end.
    static bool contains(const nlohmann::json& outer, const nlohmann::json& inner) {
        if (&outer == &inner) return true;
        if (!outer.is_structured()) return false;
        for (const auto& child : outer)
            if (contains(child, inner)) return true;
        return false;
    }

    std::mt19937 rng_;
};

// The libFuzzer hook: half the time one structural change of a parsable input, else a byte mutation.
inline size_t mutateJson(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    if (seed % 2 == 0) {
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        if (!jsonWithinDepth(text)) return LLVMFuzzerMutate(data, size, maxSize);
        try {
            nlohmann::json tree = nlohmann::json::parse(text);
            JsonMutator mutator(seed);
            const int changes = 1 + static_cast<int>(seed % 3);
            for (int i = 0; i < changes; ++i) mutator.mutate(tree);
            const std::string mutated = tree.dump();
            if (mutated.size() <= maxSize) {
                std::memcpy(data, mutated.data(), mutated.size());
                return mutated.size();
            }
        } catch (const std::exception&) {
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

}  // namespace verdany::fuzz
