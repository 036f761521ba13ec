// What the library's lock costs a caller: VELA_GetFeedbackPos from one thread,
// and the same while a second thread only waits (VELA_WaitHomeOver on the
// unhomed axis, polling every 10 ms with the lock released between polls).
// Run with VELA_SIM_VIEW set for the figures with the live view on. Axis X of
// the default network, servo on, not homed; connects once on the real clock.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "connected_axis.h"
#include "vela/axis.h"

namespace {

void readPositions(benchmark::State& state, AxisHandle axis) {
    double position = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(VELA_GetFeedbackPos(axis, &position));
}

void OneThread_GetFeedbackPos(benchmark::State& state) {
    const AxisHandle axis = connectedAxis();
    if (axis == nullptr) {
        state.SkipWithError("the default network did not connect");
        return;
    }
    readPositions(state, axis);
}

void WithWaitingThread_GetFeedbackPos(benchmark::State& state) {
    const AxisHandle axis = connectedAxis();
    if (axis == nullptr) {
        state.SkipWithError("the default network did not connect");
        return;
    }
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        while (!done.load())
            VELA_WaitHomeOver(axis, 50);
    });
    readPositions(state, axis);
    done = true;
    waiter.join();
}

BENCHMARK(OneThread_GetFeedbackPos);
BENCHMARK(WithWaitingThread_GetFeedbackPos);

}  // namespace

BENCHMARK_MAIN();
