// Drive variable and state names of the motion operations, and the constants
// that go with them. Each model row names its set.
//
// The K5, K6, K5R and RUNE drives share one naming; M3 names most things
// differently. The operations look the names up here instead of testing the
// model at every access.
#pragma once

#include "axis_object.h"

namespace vela {

struct MotionNames {
    // Parameters. The velocity of a linear motor (motor type 0) and of a rotary one.
    const char* velocityLinear;
    const char* velocityRotary;
    const char* acceleration;
    const char* deceleration;
    const char* decKill;
    const char* smoothing;
    const char* inPosWidth;
    // States.
    const char* servoReady;
    const char* stopped;  // stopped (K5 family) or in position (M3), read while the servo is ready
    const char* hwLimitNegative;
    const char* hwLimitPositive;
    // Commands.
    const char* setZeroFlag;
    // Status word of an idle task slot in "task_st". Both patterns carry 0x007E in the
    // low half; the drives differ in the high half, so one model's idle word reads as
    // busy on the other.
    int32_t idleTaskWord;
};

inline constexpr MotionNames kStandardNames{
    "X_vel_max", "X_vel_max", "X_acc", "X_dcc", "X_dcc_kill", "X_new_sm_fac", "X_tr",
    "X_ready",   "X_stop",    "X_LL",  "X_RL",  "X_I_flag",   0x0032007E,
};

inline constexpr MotionNames kM3Names{
    "Pt585",         "Pt533", "Pt534", "Pt537", "Pt538",      "Pt217",    "X_tr_coin",
    "X_servo_ready", "COIN",  "N_OT",  "P_OT",  "app.I_flag", 0x000A007E,
};

inline const MotionNames& motionNames(const CAxis& axis) { return axis.row().names; }

// The velocity parameter: one variable for the K5 family; on M3 the speed of a
// linear motor (motor type 0) or of a rotary one (1 or 2).
inline const char* velocityName(const CAxis& axis) {
    const MotionNames& names = motionNames(axis);
    return axis.motorType == 0 ? names.velocityLinear : names.velocityRotary;
}

// Names shared by every model.
inline constexpr const char* kHomedState = "X_homed";
inline constexpr const char* kRunningState = "X_run";
inline constexpr const char* kTarget = "X_trg";
inline constexpr const char* kReferencePosition = "X_ref_pos";
inline constexpr const char* kReferenceVelocity = "X_ref_vel";
inline constexpr const char* kJogVelocity = "X_jvl";
inline constexpr const char* kStopCommand = "X_stop_m";
inline constexpr const char* kMaxVelocity = "X_vel_max";

}  // namespace vela
