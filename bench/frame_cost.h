#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "platform/gpu_command_buffer.h"

namespace verdany::bench {

// What one frame costs: the calling thread's CPU and wall time while it records and commits the frame,
// and the CPU of every thread of the process from the start of the recording until the GPU has finished
// it. A software driver draws on threads of its own and may run part of a draw on the calling thread,
// so neither wall time nor the calling thread's CPU alone says what the frame costs the machine.
class FrameCost {
public:
    // Measures `record(commands)` followed by the commit, then waits for the GPU.
    template <class Record>
    void measure(GpuCommandBuffer& commands, const Record& record) {
        const double process0 = clock(CLOCK_PROCESS_CPUTIME_ID);
        const double thread0 = clock(CLOCK_THREAD_CPUTIME_ID);
        const auto wall0 = std::chrono::steady_clock::now();
        record(commands);
        commands.commit();
        const auto wall1 = std::chrono::steady_clock::now();
        callCpu_ += clock(CLOCK_THREAD_CPUTIME_ID) - thread0;
        commands.waitUntilCompleted();
        frameCpu_ += clock(CLOCK_PROCESS_CPUTIME_ID) - process0;
        lastCallWall_ = std::chrono::duration<double>(wall1 - wall0).count();
        frames_ += 1;
    }

    // The calling thread's wall time of the last frame, for `SetIterationTime`.
    double lastCallWall() const { return lastCallWall_; }

    // The figures per frame as counters, in milliseconds.
    void report(benchmark::State& state) const {
        const double n = std::max(frames_, 1.0);
        state.counters["call_cpu_ms"] = 1000 * callCpu_ / n;
        state.counters["frame_cpu_ms"] = 1000 * frameCpu_ / n;
    }

private:
    static double clock(clockid_t id) {
        timespec t{};
        clock_gettime(id, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }

    double callCpu_ = 0;
    double frameCpu_ = 0;
    double lastCallWall_ = 0;
    double frames_ = 0;
};

}  // namespace verdany::bench
