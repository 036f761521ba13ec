// The one lock of the library's state. Every export holds it for its whole call,
// so calls from several threads take turns and the bus sees each call's writes
// together. An operation that sleeps (a wait's poll, a drive's pause) releases it
// for the sleep, so that another thread's call, a stop above all, gets through
// within one pause.
#pragma once

#include <cstdint>
#include <mutex>

#include "vela/axis.h"

namespace vela {

class CAxis;

// Held by an export from its first check to its return. With an axis, the call
// counts as one in progress on it: a VELA_DestroyAxis meanwhile leaves the object
// in place, and the last call on it frees it as it returns.
class CallLock {
public:
    explicit CallLock(AxisHandle axis = nullptr);
    ~CallLock();
    CallLock(const CallLock&) = delete;
    CallLock& operator=(const CallLock&) = delete;

private:
    std::unique_lock<std::mutex> lock_;
    CAxis* axis_;
};

// Sleeps with the lock released. False when, meanwhile, a connect, reconnect or
// disconnect changed the network or the call's axis was destroyed: the link the
// operation holds no longer leads to its slave, and it answers not connected.
bool sleepReleased(uint32_t milliseconds);

// Called by the connection's exports before they change the network: the calls
// sleeping meanwhile find it when they wake, and so does the calling export, if
// another connection's export changes it again while this one sleeps.
void networkChanged();

// Frees the axis now, or, while calls on it are in progress, when the last returns.
void releaseAxis(CAxis* axis);

}  // namespace vela
