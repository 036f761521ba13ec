#include "call_lock.h"

#include "axis_object.h"
#include "vela/platform.h"

namespace vela {
namespace {

std::mutex& libraryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Counts the changes of the network; read and written under the lock.
uint64_t networkEpoch = 0;

// The call that holds the lock: the network as it was when the call began, and
// its axis. Plain variables under the lock, not thread-local ones (a lookup of
// those costs a shared library a call on every export): a call that sleeps keeps
// its own on its stack while others hold the lock, and puts them back after.
uint64_t callEpoch = 0;
CAxis* callAxis = nullptr;

}  // namespace

CallLock::CallLock(AxisHandle axis) : lock_(libraryMutex()), axis_(fromHandle(axis)) {
    callEpoch = networkEpoch;
    callAxis = axis_;
    if (axis_ != nullptr)
        ++axis_->callsInProgress;
}

CallLock::~CallLock() {
    callAxis = nullptr;
    if (axis_ != nullptr && --axis_->callsInProgress == 0 && axis_->destroyPending)
        delete axis_;
}

bool sleepReleased(uint32_t milliseconds) {
    const uint64_t epoch = callEpoch;
    CAxis* const axis = callAxis;
    libraryMutex().unlock();
    platform::sleepMs(milliseconds);
    libraryMutex().lock();
    callEpoch = epoch;
    callAxis = axis;
    return epoch == networkEpoch && (axis == nullptr || !axis->destroyPending);
}

void networkChanged() { callEpoch = ++networkEpoch; }

void releaseAxis(CAxis* axis) {
    if (axis->callsInProgress > 0)
        axis->destroyPending = true;
    else
        delete axis;
}

}  // namespace vela
