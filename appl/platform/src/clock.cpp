// Clock and sleep: the operating system's clock, or virtual time for tests and
// tools. Virtual time is kept here once, so every platform moves it alike.
#include "vela/platform.h"

#include <atomic>

#include "real_clock.h"

namespace vela::platform {
namespace {

// Virtual time in nanoseconds; only moved by sleeps and explicit advances.
std::atomic<int64_t> virtualNanoseconds{0};
constexpr int64_t kVirtualFrequency = 1'000'000'000;

}  // namespace

bool isVirtualClock() {
    static const bool isVirtual = real_clock::virtualTimeRequested();
    return isVirtual;
}

uint32_t tickCountMs() {
    if (isVirtualClock())
        return static_cast<uint32_t>(static_cast<uint64_t>(virtualNanoseconds.load() / 1'000'000));
    return real_clock::tickCountMs();
}

int64_t performanceCounter() { return isVirtualClock() ? virtualNanoseconds.load() : real_clock::counter(); }

int64_t performanceFrequency() { return isVirtualClock() ? kVirtualFrequency : real_clock::frequency(); }

double nowMs() {
    if (isVirtualClock())
        return static_cast<double>(virtualNanoseconds.load()) / 1e6;
    return real_clock::nowMs();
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
    real_clock::sleepMs(milliseconds);
}

}  // namespace vela::platform
