// The real clock on Linux: the monotonic clock and nanosleep.
#include "real_clock.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace vela::platform::real_clock {
namespace {

int64_t monotonicNanoseconds() {
    // CLOCK_MONOTONIC: wall-clock adjustments must not disturb time-outs.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

bool virtualTimeRequested() {
    const char* value = std::getenv("VELA_VIRTUAL_CLOCK");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

uint32_t tickCountMs() { return static_cast<uint32_t>(static_cast<uint64_t>(monotonicNanoseconds() / 1'000'000)); }

int64_t counter() { return monotonicNanoseconds(); }

int64_t frequency() { return 1'000'000'000; }

double nowMs() { return static_cast<double>(monotonicNanoseconds()) / 1e6; }

void sleepMs(uint32_t milliseconds) {
    timespec request{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1'000'000};
    while (nanosleep(&request, &request) != 0) {
        // interrupted by a signal: sleep the remainder
    }
}

}  // namespace vela::platform::real_clock
