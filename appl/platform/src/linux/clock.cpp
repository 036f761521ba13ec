// Clock and sleep: the monotonic clock, or virtual time for tests and tools.
#include "vela/platform.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace vela::platform {
namespace {

// Virtual time in nanoseconds; only moved by sleeps and explicit advances.
std::atomic<int64_t> virtualNanoseconds{0};

bool readVirtualSetting() {
    const char* value = std::getenv("VELA_VIRTUAL_CLOCK");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

int64_t monotonicNanoseconds() {
    // CLOCK_MONOTONIC: wall-clock adjustments must not disturb time-outs.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int64_t nowNanoseconds() {
    return isVirtualClock() ? virtualNanoseconds.load() : monotonicNanoseconds();
}

}  // namespace

bool isVirtualClock() {
    static const bool isVirtual = readVirtualSetting();
    return isVirtual;
}

uint32_t tickCountMs() {
    return static_cast<uint32_t>(static_cast<uint64_t>(nowNanoseconds() / 1'000'000));
}

int64_t performanceCounter() { return nowNanoseconds(); }

int64_t performanceFrequency() { return 1'000'000'000; }

double nowMs() { return static_cast<double>(nowNanoseconds()) / 1e6; }

void advanceVirtualClock(double milliseconds) {
    if (isVirtualClock() && milliseconds > 0)
        virtualNanoseconds += static_cast<int64_t>(milliseconds * 1e6 + 0.5);
}

void sleepMs(uint32_t milliseconds) {
    if (isVirtualClock()) {
        advanceVirtualClock(milliseconds);
        return;
    }
    timespec request{static_cast<time_t>(milliseconds / 1000),
                     static_cast<long>(milliseconds % 1000) * 1'000'000};
    while (nanosleep(&request, &request) != 0) {
        // interrupted by a signal: sleep the remainder
    }
}

}  // namespace vela::platform
