// The cost the axis library adds to the lower call it makes: VELA_GetFeedbackPos,
// VELA_IsReady and VELA_SetVel next to the same BusGetVar, BusGetState and
// BusSetVar made directly on the simulator, and the heap allocations per call
// (global operator new is counted here). Axis X of the default network, servo
// on, standing. Connects once on the real clock (~5.7 s) before measuring.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "connected_axis.h"
#include "vela/axis.h"
#include "vela/bus.h"
#include "vela/sim.h"

namespace {

std::atomic<uint64_t> allocations{0};

}  // namespace

// None of the replacements is inlined: where GCC sees malloc() or free() inside
// them next to the operator delete or new they pair with, it takes the pair for a
// mismatch (-Wmismatched-new-delete), though all of them are ours.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

constexpr uint32_t kSlave = 0;

// Runs the call that `make(axis, handle)` returns in the timed loop; reports the
// allocations per call, counted after one untimed warm-up call.
template <typename Make>
void measure(benchmark::State& state, Make make) {
    const AxisHandle axis = connectedAxis();
    if (axis == nullptr) {
        state.SkipWithError("the default network did not connect");
        return;
    }
    auto call = make(axis, velasim_network_handle());
    if (call() != 0) {
        state.SkipWithError("the call failed");
        return;
    }
    const uint64_t before = allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(call());
    state.counters["allocs_per_call"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}

double position = 0;
VelaFlag readyFlag = 0;
int32_t readyState = 0;

void Library_GetFeedbackPos(benchmark::State& state) {
    measure(state, [](AxisHandle axis, BusHandle) { return [axis] { return VELA_GetFeedbackPos(axis, &position); }; });
}

void Direct_BusGetVar_X_enc_pos(benchmark::State& state) {
    measure(state, [](AxisHandle, BusHandle handle) {
        return [handle] { return BusGetVar("X_enc_pos", &position, kSlave, handle); };
    });
}

void Library_IsReady(benchmark::State& state) {
    measure(state, [](AxisHandle axis, BusHandle) { return [axis] { return VELA_IsReady(axis, &readyFlag); }; });
}

void Direct_BusGetState_X_ready(benchmark::State& state) {
    measure(state, [](AxisHandle, BusHandle handle) {
        return [handle] { return BusGetState(kSlave, "X_ready", &readyState, handle); };
    });
}

void Library_SetVel(benchmark::State& state) {
    measure(state, [](AxisHandle axis, BusHandle) { return [axis] { return VELA_SetVel(axis, 90.0); }; });
}

void Direct_BusSetVar_X_vel_max(benchmark::State& state) {
    measure(state, [](AxisHandle, BusHandle handle) {
        return [handle] { return BusSetVar("X_vel_max", 2500.0, kSlave, handle); };
    });
}

BENCHMARK(Library_GetFeedbackPos);
BENCHMARK(Direct_BusGetVar_X_enc_pos);
BENCHMARK(Library_IsReady);
BENCHMARK(Direct_BusGetState_X_ready);
BENCHMARK(Library_SetVel);
BENCHMARK(Direct_BusSetVar_X_vel_max);

}  // namespace

BENCHMARK_MAIN();
