// Clock and sleep: the Windows tick count and performance counter, or virtual
// time for tests and tools.
#include "vela/platform.h"

#include <windows.h>

#include <atomic>
#include <cstring>

namespace vela::platform {
namespace {

// Virtual time in nanoseconds; only moved by sleeps and explicit advances.
std::atomic<int64_t> virtualNanoseconds{0};
constexpr int64_t kVirtualFrequency = 1'000'000'000;

bool readVirtualSetting() {
    // The process environment, not a C runtime's copy of it: each module links
    // its own runtime, and all of them must agree on the clock.
    char value[8] = {};
    const DWORD length = GetEnvironmentVariableA("VELA_VIRTUAL_CLOCK", value, sizeof value);
    return length > 0 && length < sizeof value && std::strcmp(value, "1") == 0;
}

int64_t realFrequency() {
    LARGE_INTEGER frequency{};
    return QueryPerformanceFrequency(&frequency) != 0 ? frequency.QuadPart : 0;
}

int64_t realCounter() {
    LARGE_INTEGER counter{};
    return QueryPerformanceCounter(&counter) != 0 ? counter.QuadPart : 0;
}

}  // namespace

bool isVirtualClock() {
    static const bool isVirtual = readVirtualSetting();
    return isVirtual;
}

uint32_t tickCountMs() {
    if (isVirtualClock())
        return static_cast<uint32_t>(static_cast<uint64_t>(virtualNanoseconds.load() / 1'000'000));
    return GetTickCount();
}

int64_t performanceCounter() { return isVirtualClock() ? virtualNanoseconds.load() : realCounter(); }

int64_t performanceFrequency() { return isVirtualClock() ? kVirtualFrequency : realFrequency(); }

double nowMs() {
    if (isVirtualClock())
        return static_cast<double>(virtualNanoseconds.load()) / 1e6;
    static const int64_t frequency = realFrequency();
    if (frequency <= 0)
        return static_cast<double>(GetTickCount64());
    // Whole seconds and the remainder apart: counter * 1000 would overflow after long uptimes.
    const int64_t counter = realCounter();
    return static_cast<double>(counter / frequency) * 1000.0 +
           static_cast<double>(counter % frequency) * 1000.0 / static_cast<double>(frequency);
}

void advanceVirtualClock(double milliseconds) {
    if (isVirtualClock() && milliseconds > 0)
        virtualNanoseconds += static_cast<int64_t>(milliseconds * 1e6 + 0.5);
}

void sleepMs(uint32_t milliseconds) {
    if (isVirtualClock()) {
        advanceVirtualClock(milliseconds);
        return;
    }
    Sleep(milliseconds);
}

}  // namespace vela::platform
