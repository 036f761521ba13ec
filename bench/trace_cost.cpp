// What the trace costs: the replay of ten minutes of two axes moving and waiting
// on the virtual clock, without and with VELA_TRACE, side by side. Each iteration
// connects the default network (X and Y), homes both, then moves them back and
// forth with waits until ten minutes of virtual time have passed, and disconnects.
// The counter trace_MB is the trace one replay writes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "vela/axis.h"
#include "vela/sim.h"

namespace {

constexpr double kReplayMs = 10 * 60 * 1000;

// Returns false when the default network did not let the axes move.
bool replay() {
    AxisHandle x = VELA_CreateAxis("X", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
    AxisHandle y = VELA_CreateAxis("Y", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
    bool moved = VELA_ConnectLumabus(0) == VELA_OK;
    for (AxisHandle axis : {x, y}) {
        moved = moved && VELA_ServoOn(axis) == VELA_OK && VELA_WaitServoReady(axis, 1000) == VELA_OK &&
                VELA_StartHome(axis) == VELA_OK && VELA_WaitHomeOver(axis, 30000) == VELA_OK;
    }
    const double end = velasim_now_ms() + kReplayMs;
    for (int leg = 0; moved && velasim_now_ms() < end; ++leg) {
        const double target = leg % 2 == 0 ? 720.0 : 0.0;
        moved = VELA_MoveAbsolute(x, target, 360.0, 720.0, 720.0) == VELA_OK &&
                VELA_MoveAbsolute(y, -target / 2, 180.0, 720.0, 720.0) == VELA_OK &&
                VELA_WaitMoveOver(x, 30000) == VELA_OK && VELA_WaitMoveOver(y, 30000) == VELA_OK;
        velasim_advance_ms(500);  // standing between the moves
    }
    VELA_Disconnect();
    VELA_DestroyAxis(x);
    VELA_DestroyAxis(y);
    return moved;
}

void Replay(benchmark::State& state, bool traced) {
    const std::string path = (std::filesystem::temp_directory_path() / "vela_trace_cost.jsonl").string();
    if (traced)
        setenv("VELA_TRACE", path.c_str(), 1);
    else
        unsetenv("VELA_TRACE");
    double bytes = 0;
    for (auto _ : state) {
        std::filesystem::remove(path);
        if (!replay()) {
            state.SkipWithError("the axes of the default network did not move");
            break;
        }
        state.PauseTiming();
        std::error_code error;
        bytes = traced ? static_cast<double>(std::filesystem::file_size(path, error)) : 0.0;
        state.ResumeTiming();
    }
    state.counters["trace_MB"] = bytes / 1e6;
    unsetenv("VELA_TRACE");
    std::filesystem::remove(path);
}

void TenMinutesWithoutTrace(benchmark::State& state) { Replay(state, false); }
void TenMinutesWithTrace(benchmark::State& state) { Replay(state, true); }

BENCHMARK(TenMinutesWithoutTrace)->Unit(benchmark::kMillisecond);
BENCHMARK(TenMinutesWithTrace)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Before the library first looks at the clock: the whole replay runs on virtual time.
    setenv("VELA_VIRTUAL_CLOCK", "1", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
