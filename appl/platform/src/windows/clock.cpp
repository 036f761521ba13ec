// The real clock on Windows: the tick count, the performance counter and Sleep.
#include "real_clock.h"

#include <windows.h>

#include <cstring>

namespace vela::platform::real_clock {

bool virtualTimeRequested() {
    // The process environment, not a C runtime's copy of it: each module links
    // its own runtime, and all of them must agree on the clock.
    char value[8] = {};
    const DWORD length = GetEnvironmentVariableA("VELA_VIRTUAL_CLOCK", value, sizeof value);
    return length > 0 && length < sizeof value && std::strcmp(value, "1") == 0;
}

uint32_t tickCountMs() { return GetTickCount(); }

int64_t frequency() {
    LARGE_INTEGER frequency{};
    return QueryPerformanceFrequency(&frequency) != 0 ? frequency.QuadPart : 0;
}

int64_t counter() {
    LARGE_INTEGER counter{};
    return QueryPerformanceCounter(&counter) != 0 ? counter.QuadPart : 0;
}

double nowMs() {
    static const int64_t ticksPerSecond = frequency();
    if (ticksPerSecond <= 0)
        return static_cast<double>(GetTickCount64());
    // Whole seconds and the remainder apart: counter * 1000 would overflow after long uptimes.
    const int64_t now = counter();
    return static_cast<double>(now / ticksPerSecond) * 1000.0 +
           static_cast<double>(now % ticksPerSecond) * 1000.0 / static_cast<double>(ticksPerSecond);
}

void sleepMs(uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace vela::platform::real_clock
