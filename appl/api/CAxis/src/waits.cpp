// The three waits: servo ready, end of homing, end of a move.
//
// Each polls the drive against a time-out on the millisecond clock. A time-out
// below 10 ms counts as 10. The clock is read after each poll's reads, and a
// condition first seen after the limit counts as a time-out too: the caller
// learns that its limit was not kept, not just that the condition came.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "axis_object.h"
#include "call_lock.h"
#include "drive_values.h"
#include "motion_names.h"
#include "process_state.h"
#include "vela/platform.h"

namespace vela {
namespace {

constexpr uint32_t kShortestTimeoutMs = 10;
constexpr uint32_t kPollPauseMs = 10;
// After the states tell a move is over, the commanded velocity settles for a millisecond.
constexpr uint32_t kSettleMs = 1;
// Commanded velocities within this, in drive units, count as standing still.
constexpr double kStandstillVelocity = 1.0;

// What one poll saw: a failure code (0 = none) and whether the condition is met.
struct Poll {
    int32_t failure = VELA_OK;
    bool met = false;
};

// Sleeps with the library's lock released; false when the network changed or the
// axis was destroyed meanwhile (call_lock.h).
bool pause(uint32_t milliseconds) { return milliseconds == 0 || sleepReleased(milliseconds); }

// Polls `watch` until it reports the condition met (0, or 30 when seen after the
// limit), a failure, or the limit passing (30). `pauseMs` is slept after a poll
// that did not see the condition, `firstPauseMs` once before the first poll.
template <typename Watch>
int32_t pollUntil(uint32_t timeoutMs, uint32_t firstPauseMs, uint32_t pauseMs, Watch&& watch) {
    const double limit = std::max(timeoutMs, kShortestTimeoutMs);
    const double start = millisecondsNow();
    if (!pause(firstPauseMs))
        return VELA_ERR_NOT_CONNECTED;
    for (;;) {
        const Poll poll = watch();
        if (poll.failure != VELA_OK)
            return poll.failure;
        const bool expired = millisecondsNow() - start > limit;
        if (poll.met)
            return expired ? VELA_ERR_TIMEOUT : VELA_OK;
        if (!pause(pauseMs))
            return VELA_ERR_NOT_CONNECTED;
        if (expired)
            return VELA_ERR_TIMEOUT;
    }
}

Poll watchState(const SlaveLink& link, const char* state) {
    int32_t value = 0;
    if (link.getState(state, &value) != 0)
        return {VELA_ERR_STATE_READ, false};
    return {VELA_OK, value == 1};
}

}  // namespace

int32_t CAxis::WaitServoReady(const SlaveLink& link, uint32_t timeoutMs) {
    const char* ready = motionNames(*this).servoReady;
    return pollUntil(timeoutMs, 0, kPollPauseMs, [&] { return watchState(link, ready); });
}

int32_t CAxis::WaitHomeOver(const SlaveLink& link, uint32_t timeoutMs) {
    // The first pause gives a homing started just before the call time to clear "X_homed".
    return pollUntil(timeoutMs, kPollPauseMs, kPollPauseMs, [&] { return watchState(link, kHomedState); });
}

int32_t CAxis::WaitMoveOver(const SlaveLink& link, uint32_t timeoutMs) {
    const MotionNames& names = motionNames(*this);
    return pollUntil(timeoutMs, 0, 0, [&]() -> Poll {
        int32_t ready = 0;
        if (link.getState(names.servoReady, &ready) != 0)
            return {VELA_ERR_STATE_READ, false};
        if (ready == 1) {
            int32_t stopped = 0;
            if (link.getState(names.stopped, &stopped) != 0)
                return {VELA_ERR_STATE_READ, false};
            if (stopped != 1) {
                if (!pause(kPollPauseMs))
                    return {VELA_ERR_NOT_CONNECTED, false};
                return {VELA_OK, false};
            }
        }
        // The states say the move is over (or the servo is off): it is, once the
        // commanded velocity has come down too.
        if (!pause(kSettleMs))
            return {VELA_ERR_NOT_CONNECTED, false};
        double velocity = 0.0;
        if (link.getVar(kReferenceVelocity, &velocity) != 0)
            return {VELA_ERR_VAR_READ, false};
        return {VELA_OK, !(std::fabs(velocity) > kStandstillVelocity)};
    });
}

}  // namespace vela
