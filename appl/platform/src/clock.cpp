// Clock and sleep: the operating system's clock, or virtual time for tests and
// tools. Virtual time is kept here once, so every platform moves it alike.
#include "vela/platform.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

#include "real_clock.h"

namespace vela::platform {
namespace {

// Virtual time in nanoseconds; only moved by sleeps and explicit advances.
std::atomic<int64_t> virtualNanoseconds{0};
constexpr int64_t kVirtualFrequency = 1'000'000'000;

// The threads that share virtual time and the wake-up times of those asleep.
struct VirtualSleepers {
    std::mutex mutex;
    std::condition_variable moved;
    int sharing = 0;
    std::multiset<int64_t> wakeTimes;

    // Under `mutex`: once every sharing thread sleeps, time jumps to the earliest wake-up.
    void moveOnIfAllAsleep() {
        if (wakeTimes.empty() || static_cast<int>(wakeTimes.size()) < std::max(sharing, 1))
            return;
        if (*wakeTimes.begin() > virtualNanoseconds.load())
            virtualNanoseconds = *wakeTimes.begin();
        moved.notify_all();
    }
};

VirtualSleepers& sleepers() {
    static VirtualSleepers state;
    return state;
}

void sleepVirtual(uint32_t milliseconds) {
    VirtualSleepers& state = sleepers();
    std::unique_lock<std::mutex> lock(state.mutex);
    const int64_t wake = virtualNanoseconds.load() + static_cast<int64_t>(milliseconds) * 1'000'000;
    const auto entry = state.wakeTimes.insert(wake);
    state.moveOnIfAllAsleep();
    state.moved.wait(lock, [&] { return virtualNanoseconds.load() >= wake; });
    state.wakeTimes.erase(entry);
}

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
    if (!isVirtualClock() || milliseconds <= 0)
        return;
    VirtualSleepers& state = sleepers();
    const std::lock_guard<std::mutex> lock(state.mutex);
    virtualNanoseconds += static_cast<int64_t>(milliseconds * 1e6 + 0.5);
    state.moved.notify_all();
}

void sleepMs(uint32_t milliseconds) {
    if (isVirtualClock()) {
        if (milliseconds > 0)
            sleepVirtual(milliseconds);
        return;
    }
    real_clock::sleepMs(milliseconds);
}

void shareVirtualClock(int threads) {
    VirtualSleepers& state = sleepers();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.sharing += threads;
}

bool leaveVirtualClock() {
    VirtualSleepers& state = sleepers();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.sharing == 0)
        return false;
    --state.sharing;
    state.moveOnIfAllAsleep();
    return true;
}

}  // namespace vela::platform
