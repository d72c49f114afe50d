#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/log.h"
#include "core/growth_model.h"
#include "core/species.h"

namespace verdany::test_support {

// A fresh folder under the system's temporary folder, removed with its content afterwards.
class TempDir {
public:
    TempDir() {
        static std::mt19937_64 names{std::random_device{}()};
        path_ = std::filesystem::temp_directory_path() / ("verdany-store-" + std::to_string(names()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Collects the render layer's log lines while it lives.
class LogCapture {
public:
    LogCapture() {
        setLogSink([this](const std::string& line) {
            std::lock_guard guard(lock_);
            lines_.push_back(line);
        });
    }
    ~LogCapture() { setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard guard(lock_);
        return lines_;
    }
    void clear() {
        std::lock_guard guard(lock_);
        lines_.clear();
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

// Appends `count` internodes with fractional coordinates, buds and widths, each hanging from an
// earlier one, so that the model stays consistent and its floats need rounding.
inline void addNodes(GrowthModel& model, int count) {
    for (int k = 0; k < count; ++k) {
        const auto index = static_cast<int64_t>(model.nodes.size());
        Node n;
        n.id = model.nextID++;
        if (index > 0) {
            const int64_t parent = (index - 1) / 2;
            n.parent = parent;
            Node& p = model.nodes[static_cast<size_t>(parent)];
            if (p.axisChild) {
                p.laterals.push_back(index);
            } else {
                p.axisChild = index;
            }
            n.start = p.pos;
            n.order = p.order + (p.laterals.empty() ? 0 : 1);
        }
        const double angle = 1.2345678 + 0.01 * static_cast<double>(n.id % 97);
        n.dir = angle;
        n.axisAngle = angle + 0.1234567;
        n.pos = Point{n.start.x + 7.1234567 * std::cos(angle), n.start.y + 7.7654321 * std::sin(angle)};
        n.born = model.cycle;
        n.leafUntil = model.cycle + 40;
        n.width = 0.6123456 + 0.001 * static_cast<double>(index);
        Bud tip;
        tip.angle = angle;
        tip.born = model.cycle;
        tip.light = 0.4567891;
        tip.vigor = 1.0 / 3.0;
        n.tip = tip;
        Bud side = tip;
        side.angle = angle + 0.7;
        n.buds = {side};
        model.nodes.push_back(std::move(n));
    }
}

// A prunus model of about `nodes` internodes, its generator seeded with `seed`.
inline GrowthModel makeModel(int nodes, uint64_t seed = 7) {
    GrowthModel model(Species::prunus(), Point{0, 0}, seed, 1.0);
    const int missing = nodes - static_cast<int>(model.nodes.size());
    if (missing > 0) addNodes(model, missing);
    return model;
}

// One cycle's worth of change: the counters move, a few internodes thicken and one new one appears.
inline void advance(GrowthModel& model) {
    ++model.cycle;
    model.days += 2;
    model.rng.next();
    for (size_t i = static_cast<size_t>(model.cycle) % 7; i < model.nodes.size(); i += 7)
        model.nodes[i].width += 0.0123456;
    addNodes(model, 1);
}

inline std::string encoded(const GrowthModel& model) {
    return model.encode().dump();
}

}  // namespace verdany::test_support
