// Connect to the default network on the real clock: the sleeps of a connect
// (0.5 s, 0.1 s per poll of the slave count, 50 polls to end it) against the
// time it really takes. Run without VELA_VIRTUAL_CLOCK; one connect costs ~5.7 s.
#include <benchmark/benchmark.h>

#include "vela/axis.h"

namespace {

void ConnectDefaultNetwork(benchmark::State& state) {
    for (auto _ : state) {
        AxisHandle x = VELA_CreateAxis("X", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
        AxisHandle y = VELA_CreateAxis("Y", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
        const int32_t result = VELA_ConnectLumabus(0);
        state.PauseTiming();
        int32_t slaves = 0;
        VELA_GetSlaveAmount(&slaves);
        if (result != VELA_OK)
            state.SkipWithError("connect failed");
        const double sleepsMs = 500.0 + 100.0 * slaves + 50 * 100.0;
        state.counters["slaves"] = slaves;
        state.counters["sleeps_ms"] = sleepsMs;
        VELA_Disconnect();
        VELA_DestroyAxis(x);
        VELA_DestroyAxis(y);
        state.ResumeTiming();
    }
}

BENCHMARK(ConnectDefaultNetwork)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
