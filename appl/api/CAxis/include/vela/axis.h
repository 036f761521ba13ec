/**
 * @file axis.h
 * @brief The axis library: servo axes and I/O modules on a Lumabus network.
 *
 * Create one axis per device with VELA_CreateAxis() (the name stored in the
 * device, degrees or millimetres, the device model), connect the network with
 * VELA_ConnectLumabus(), then move and query each axis in user units. Every
 * function answers with a result code (#VELA_OK = 0) unless its comment says
 * otherwise. Any thread may call at any time: one lock guards the library's
 * state, each call holds it while it works, and the blocking calls (waits,
 * reset, servo-on, trigger tables) release it while they sleep between polls,
 * so a VELA_StopMotion() from another thread reaches a waiting axis within one
 * poll. A call whose network or axis went away while it slept answers
 * #VELA_ERR_NOT_CONNECTED.
 *
 * Units: positions in degrees (rotary axes) or millimetres (linear axes),
 * velocities per second, accelerations per second squared, smoothing time in
 * milliseconds. Flags are one byte holding 0 or 1.
 *
 * Each function is exported under its name and, on Windows, under the fixed
 * ordinal that opens its comment in parentheses.
 *
 * @par Bound axes
 * A successful connect binds every axis created while not connected since the
 * last VELA_Disconnect() to the slave that carries its name. An axis created
 * while connected, or before the last disconnect, is bound by no connect:
 * destroy it and create it again while not connected. VELA_Reconnect() keeps
 * the bindings.
 *
 * @par Call frames
 * Before any work each function makes the checks of its frame, in the order
 * given, and returns the code of the first that fails. Each function's comment
 * names its frame; the codes of the work that follows are listed with it.
 * - Frames A and B: a null handle gives #VELA_ERR_NO_AXIS; a connection state
 *   other than 1 (VELA_GetComSuccess()), or an axis that the connect did not bind,
 *   gives #VELA_ERR_NOT_CONNECTED; a null pointer argument, or a position,
 *   distance, velocity, acceleration, deceleration, width or limit that is NaN or
 *   infinite, gives #VELA_ERR_BAD_ARGUMENT. Nothing is sent to a drive before all
 *   three pass: a drive given a non-finite target or rate would run to the end of
 *   its travel or stop following, so these are refused.
 * - Frame C: as frame A, except that the out value is cleared (0, false, or -1
 *   for a task number) right after the handle check, when its pointer is not null.
 * - Frame D: the function's argument is checked first (#VELA_ERR_BAD_ARGUMENT),
 *   then as frame A.
 * - Frame E: a null handle gives #VELA_ERR_NO_AXIS (and for VELA_GetErrorMessage()
 *   a null text buffer #VELA_ERR_BAD_ARGUMENT); then the error operation of the
 *   axis's model. A model without the operation answers #VELA_ERR_WRONG_MODEL
 *   (RUNE) or #VELA_ERR_NOT_AVAILABLE at once, before any other check; the others
 *   check their out pointer, then the connection and binding.
 * - Frame F: functions without a handle make only the checks their comment names.
 */
#ifndef VELA_AXIS_H
#define VELA_AXIS_H

#include <stdint.h>

/** @cond */
#if defined(_WIN32)
#  define VELA_CALL __stdcall
#  if defined(VELA_AXIS_BUILD)
#    define VELA_EXPORT __declspec(dllexport)
#  else
#    define VELA_EXPORT __declspec(dllimport)
#  endif
#else
#  define VELA_CALL
#  define VELA_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#  define VELA_API(type) extern "C" VELA_EXPORT type VELA_CALL
#else
#  define VELA_API(type) extern VELA_EXPORT type VELA_CALL
#endif
/** @endcond */

/** Result codes. The numbers are part of the interface. Each code's name, number
 *  and meaning are written once, in vela/axis_result_list.h. */
enum VelaResult {
#define VELA_RESULT(name, number, text) name = number,
#include "vela/axis_result_list.h"
#undef VELA_RESULT
};

/** Device models. */
enum VelaModel {
    VELA_MODEL_K5 = 0,   /**< K5 servo drive */
    VELA_MODEL_K6 = 1,   /**< K6 servo drive */
    VELA_MODEL_K5R = 2,  /**< K5R servo drive, with position trigger */
    VELA_MODEL_RUNE = 3, /**< RUNE I/O module */
    VELA_MODEL_M3 = 4    /**< M3 servo drive, with position trigger and trigger tables */
};

/** Unit choices of an axis. */
enum VelaUnit {
    VELA_UNIT_DEGREE = 0, /**< rotary axis, positions in degrees */
    VELA_UNIT_MM = 1      /**< linear axis, positions in millimetres */
};

/** Drives keep positions (counts), speeds and ramps in 32-bit registers: a move or jog
 *  that would give the drive a value outside this range is refused with nothing sent
 *  (VELA_MoveAbsolute(), VELA_MoveRelative(), VELA_JogPositive(), VELA_JogNegative()). */
enum VelaDriveCounts {
    VELA_LOWEST_DRIVE_COUNT = -2147483647 - 1, /**< lowest value a drive register holds */
    VELA_HIGHEST_DRIVE_COUNT = 2147483647      /**< highest value a drive register holds */
};

/** Opaque handle of an axis; NULL means no axis. */
typedef struct VelaAxis* AxisHandle;

/** One-byte flag: 0 false, 1 true. */
typedef uint8_t VelaFlag;

/** One network adapter: two texts filled by the bus library (the first identifies it). */
typedef struct NetworkAdapterEntry {
    char firstText[250];  /**< identifies the adapter: pass it to VELA_ConnectLumabusByNetworkAdapter() */
    char secondText[250]; /**< its description */
} NetworkAdapterEntry;

/** A list of network adapters. Zero it before first use; clear it before filling it again. */
typedef struct NetworkAdapterList {
    NetworkAdapterEntry* entries; /**< array of count entries, allocated by the library */
    int32_t count;                /**< number of entries */
    char message[256];            /**< message of the bus library */
} NetworkAdapterList;

/* ---- Axes and connection ---------------------------------------------- */

/** (1) Frame F. Creates an axis for the device named name (at most 12 characters), with
 *  unitType (#VelaUnit), model (#VelaModel) and rootFolder (0: ARVEN installation, 1: Vorlin).
 *  Creating an axis while connected makes every per-axis call answer #VELA_ERR_NOT_CONNECTED
 *  until the next connect, and that connect does not bind the new axis.
 *  @return the axis, or NULL for a null or too long name or an unknown model. */
VELA_API(AxisHandle) VELA_CreateAxis(const char* name, int32_t unitType, int32_t model, int32_t rootFolder);
/** (2) Frame F. Destroys an axis; NULL does nothing. Nothing is sent to the drive. */
VELA_API(void) VELA_DestroyAxis(AxisHandle axis);
/** (3) Frame A. Writes all motion parameters at once (limits ignored on M3); every step is
 *  attempted whatever the others gave.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_VAR_WRITE */
VELA_API(int32_t)
VELA_InitialAxis(AxisHandle axis, double vel, double acc, double dec, double decKill, int32_t smoothTime,
                 double inPosWidth, double swLimitUpper, double swLimitLower);
/** (4) Frame F. Writes the library's version text (at most 255 characters and a NUL);
 *  NULL does nothing. */
VELA_API(void) VELA_GetVersion(char* text);
/** (5) Frame F. Connects the network and binds every axis created since the last disconnect.
 *  Takes 0.5 s + 0.1 s per answering slave + 5 s.
 *  @return #VELA_OK, #VELA_ERR_TOOL_MISSING, #VELA_ERR_ROOT_FOLDER, #VELA_ERR_NO_SLAVES,
 *  #VELA_ERR_DUPLICATE_NAME, #VELA_ERR_AXIS_NOT_FOUND, #VELA_ERR_WRONG_MODEL,
 *  #VELA_ERR_FIRMWARE_TOO_OLD, #VELA_ERR_MOTOR_TYPE */
VELA_API(int32_t) VELA_ConnectLumabus(VelaFlag firstSetting);
/** (6) Frame F. Closes the network and forgets the axes' registration.
 *  @return #VELA_OK, always. */
VELA_API(int32_t) VELA_Disconnect(void);
/** (7) Frame F: the connection, then the pointer. Number of slaves found by the last connect.
 *  @return #VELA_OK, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT */
VELA_API(int32_t) VELA_GetSlaveAmount(int32_t* count);
/** (8) Frame F. Writes the connection state to state (unless NULL): 0 not connected,
 *  1 connected, 2 out of date (an axis was created while connected).
 *  @return the connection state itself, not a result code. */
VELA_API(int32_t) VELA_GetComSuccess(int32_t* state);
/** (9) Frame B. Position of the axis's slave on the network.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT */
VELA_API(int32_t) VELA_GetSlaveID(AxisHandle axis, int32_t* slaveIndex);
/** (10) Frame B. Copies the axis name into name (at least 13 bytes).
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT */
VELA_API(int32_t) VELA_GetAxisName(AxisHandle axis, char* name);

/* ---- Feedback and motion parameters ------------------------------------ */

/** (11) Frame A. Actual position in user units (written only on success).
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_VAR_READ */
VELA_API(int32_t) VELA_GetFeedbackPos(AxisHandle axis, double* pos);
/** (12) Frame A. Actual velocity in user units per second (written only on success).
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_VAR_READ */
VELA_API(int32_t) VELA_GetFeedbackVel(AxisHandle axis, double* vel);
/** (13) Frame B. Stored velocity; the drive is not read.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT */
VELA_API(int32_t) VELA_GetVel(AxisHandle axis, double* vel);
/** (14) Frame B. Stored acceleration.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT */
VELA_API(int32_t) VELA_GetAcc(AxisHandle axis, double* acc);
/** (15) Frame B. Stored deceleration.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT */
VELA_API(int32_t) VELA_GetDec(AxisHandle axis, double* dec);
/** (16) Frame B. Stored kill deceleration.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT */
VELA_API(int32_t) VELA_GetDecKill(AxisHandle axis, double* decKill);
/** (17) Frame B. Stored smoothing time in ms.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT */
VELA_API(int32_t) VELA_GetSmoothTime(AxisHandle axis, int32_t* smoothTime);
/** (18) Frame B. Stored in-position width.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT */
VELA_API(int32_t) VELA_GetInPosWidth(AxisHandle axis, double* width);
/** (19) Frame B. Stored software limits.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_NOT_AVAILABLE (M3) */
VELA_API(int32_t) VELA_GetSwLimitPos(AxisHandle axis, double* upper, double* lower);
/** (20) Frame A. Sets the velocity (its magnitude; stored even when the write fails; M3 also
 *  rewrites its ramp times).
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT, #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_SetVel(AxisHandle axis, double vel);
/** (21) Frame A. Sets the acceleration.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT, #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_SetAcc(AxisHandle axis, double acc);
/** (22) Frame A. Sets the deceleration.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT, #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_SetDec(AxisHandle axis, double dec);
/** (23) Frame A. Sets the kill (emergency) deceleration.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT, #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_SetDecKill(AxisHandle axis, double decKill);
/** (24) Frame A. Sets the smoothing time in ms.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_SetSmoothTime(AxisHandle axis, int32_t smoothTime);
/** (25) Frame A. Sets the in-position width.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT, #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_SetInPosWidth(AxisHandle axis, double width);
/** (26) Frame A. Sets the software limits; upper must exceed lower, else #VELA_ERR_VAR_WRITE
 *  with nothing written.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT, #VELA_ERR_VAR_WRITE,
 *  #VELA_ERR_NOT_AVAILABLE (M3) */
VELA_API(int32_t) VELA_SetSwLimitPos(AxisHandle axis, double upper, double lower);

/* ---- Commands ----------------------------------------------------------- */

/** (27) Frame A. Switches the servo on (M3: waits up to 3 s for ready). A drive whose input
 *  mask cannot be read, or whose enable function is on no input, gives #VELA_ERR_VAR_WRITE
 *  with nothing written. An M3 whose enable write ("X_en") fails gives #VELA_ERR_VAR_WRITE
 *  at once; an unreadable ready state after a good enable write ends the wait as #VELA_OK.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_ServoOn(AxisHandle axis);
/** (28) Frame B. Switches the servo off, as VELA_ServoOn() switches it on.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_ServoOff(AxisHandle axis);
/** (29) Frame A. Starts a move of a homed axis to position; 0 for vel, acc or dec uses the
 *  stored value. A position whose target in drive counts lies outside the drive's 32-bit
 *  range (#VELA_LOWEST_DRIVE_COUNT to #VELA_HIGHEST_DRIVE_COUNT), or a velocity,
 *  acceleration or deceleration whose drive value does, or that the drive would hold as 0
 *  (below half of its unit: the move would never end), gives #VELA_ERR_BAD_ARGUMENT with
 *  nothing sent; `VELA_LOG` names the value (a target's range also in the axis's unit, a
 *  speed or ramp held as 0 with the lowest usable value in the axis's unit).
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_VAR_WRITE, #VELA_ERR_NOT_HOMED */
VELA_API(int32_t) VELA_MoveAbsolute(AxisHandle axis, double position, double vel, double acc, double dec);
/** (30) Frame A. Starts a move by distance from the commanded position. A distance, a
 *  target, or a speed outside the drive's 32-bit range gives #VELA_ERR_BAD_ARGUMENT with
 *  no target written (all but a target out of range: nothing sent), as VELA_MoveAbsolute().
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_MoveRelative(AxisHandle axis, double distance, double vel, double acc, double dec);
/** (31) Frame A. Jogs in the positive direction at |vel|. A speed whose counts per second
 *  lie beyond the drive's 32-bit range, or below half a count (held as 0; vel 0 itself
 *  stops), gives #VELA_ERR_BAD_ARGUMENT with nothing sent.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_JogPositive(AxisHandle axis, double vel);
/** (32) Frame A. Jogs in the negative direction at |vel|, as VELA_JogPositive().
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_JogNegative(AxisHandle axis, double vel);
/** (33) Frame B. Stops the motion.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_StopMotion(AxisHandle axis);
/** (34) Frame A. Starts homing (M3: switches the servo on first).
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_FUNCTION_FAILED */
VELA_API(int32_t) VELA_StartHome(AxisHandle axis);
/** (35) Frame A. Declares the current position zero.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_SetZero(AxisHandle axis);
/** (36) Frame A. Resets the drive and waits up to 5 s for it to return.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_TIMEOUT */
VELA_API(int32_t) VELA_ResetDrive(AxisHandle axis);
/** (37) Frame A. Clears the drive's error.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_VAR_READ,
 *  #VELA_ERR_VAR_WRITE, #VELA_ERR_FUNCTION_NOT_MAPPED */
VELA_API(int32_t) VELA_ClearError(AxisHandle axis);
/** (38) Frame B. Switches software-limit protection on.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_VAR_WRITE,
 *  #VELA_ERR_NOT_AVAILABLE (M3) */
VELA_API(int32_t) VELA_EnableSwLimit(AxisHandle axis);
/** (39) Frame B. Switches software-limit protection off.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_VAR_WRITE,
 *  #VELA_ERR_NOT_AVAILABLE (M3) */
VELA_API(int32_t) VELA_DisableSwLimit(AxisHandle axis);

/* ---- Status and waits --------------------------------------------------- */

/** (40) Frame B. Servo ready.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_STATE_READ */
VELA_API(int32_t) VELA_IsReady(AxisHandle axis, VelaFlag* ready);
/** (41) Frame B. Homed.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_STATE_READ */
VELA_API(int32_t) VELA_IsHomed(AxisHandle axis, VelaFlag* homed);
/** (42) Frame D: a null stopped pointer first. Stopped (always true while the servo is off).
 *  @return #VELA_OK, #VELA_ERR_BAD_ARGUMENT, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED,
 *  #VELA_ERR_STATE_READ */
VELA_API(int32_t) VELA_IsStopped(AxisHandle axis, VelaFlag* stopped);
/** (43) Frame A. Moving.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_STATE_READ */
VELA_API(int32_t) VELA_IsMoving(AxisHandle axis, VelaFlag* moving);
/** (44) Frame E. The drive reports a fault (K5, K6, K5R) or an alarm (M3).
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_WRONG_MODEL (RUNE), #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_NOT_CONNECTED, #VELA_ERR_STATE_READ */
VELA_API(int32_t) VELA_IsError(AxisHandle axis, VelaFlag* error);
/** (45) Frame B. Software-limit protection on (stored value).
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_NOT_AVAILABLE (M3) */
VELA_API(int32_t) VELA_IsSwLimitEn(AxisHandle axis, VelaFlag* enabled);
/** (46) Frame A. Hardware limit switches; both are read even when the first fails.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_STATE_READ */
VELA_API(int32_t) VELA_IsHwLimit(AxisHandle axis, VelaFlag* negative, VelaFlag* positive);
/** (47) Frame A. Software limits reached, lower first.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_STATE_READ, #VELA_ERR_NOT_AVAILABLE (M3) */
VELA_API(int32_t) VELA_IsSwLimit(AxisHandle axis, VelaFlag* lower, VelaFlag* upper);
/** (48) Frame A. Waits for servo ready; time-outs below 10 ms count as 10, and a ready state
 *  first seen after the time-out is a time-out too.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_STATE_READ,
 *  #VELA_ERR_TIMEOUT */
VELA_API(int32_t) VELA_WaitServoReady(AxisHandle axis, uint32_t timeoutMs);
/** (49) Frame A. Waits for the end of homing, as VELA_WaitServoReady() waits.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_STATE_READ,
 *  #VELA_ERR_TIMEOUT */
VELA_API(int32_t) VELA_WaitHomeOver(AxisHandle axis, uint32_t timeoutMs);
/** (50) Frame A. Waits for the end of a move (stopped and the commanded velocity within 1),
 *  as VELA_WaitServoReady() waits.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_VAR_READ,
 *  #VELA_ERR_STATE_READ, #VELA_ERR_TIMEOUT */
VELA_API(int32_t) VELA_WaitMoveOver(AxisHandle axis, uint32_t timeoutMs);

/* ---- Digital inputs and outputs ------------------------------------------ */

/** (51) Frame A. State of input point number input (from 1; below 1 gives
 *  #VELA_ERR_BAD_ARGUMENT). An input the drive does not have cannot be read:
 *  #VELA_ERR_STATE_READ.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_STATE_READ */
VELA_API(int32_t) VELA_GetInputStatus(AxisHandle axis, int32_t input, VelaFlag* on);
/** (52) Frame A. State of output point number output. Numbers below 1, and on a RUNE module
 *  numbers above 32, give #VELA_ERR_BAD_ARGUMENT before anything is read. Any other number
 *  is asked of the device: an output the drive does not have cannot be read and gives
 *  #VELA_ERR_STATE_READ, with on set to 0.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_STATE_READ */
VELA_API(int32_t) VELA_GetOutputStatus(AxisHandle axis, int32_t output, VelaFlag* on);
/** (53) Frame A. Switches an output on (numbers as for VELA_GetOutputStatus()).
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_STATE_WRITE */
VELA_API(int32_t) VELA_SetOutput(AxisHandle axis, int32_t output);
/** (54) Frame A. Switches an output off.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_STATE_WRITE */
VELA_API(int32_t) VELA_ClearOutput(AxisHandle axis, int32_t output);
/** (55) Frame A. Toggles an output.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_STATE_WRITE */
VELA_API(int32_t) VELA_ToggleOutput(AxisHandle axis, int32_t output);

/* ---- Position trigger (K5R, M3) ------------------------------------------- */

/** (56) Frame A. Trigger positions from start to end every interval (0: one span from start
 *  to end).
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT, #VELA_ERR_WRONG_MODEL,
 *  #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_SetTriggerPosition(AxisHandle axis, double start, double end, double interval);
/** (57) Frame B. Trigger interval.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT, #VELA_ERR_WRONG_MODEL,
 *  #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_SetTriggerInterval(AxisHandle axis, double interval);
/** (58) Frame A. Enables the trigger output of a homed axis with polarity and pulse width
 *  (1 to 4095, others give 4095; M3 ignores both).
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_WRONG_MODEL,
 *  #VELA_ERR_VAR_WRITE, #VELA_ERR_NOT_HOMED */
VELA_API(int32_t) VELA_EnableTrigger(AxisHandle axis, int32_t polarity, int32_t pulseWidth);
/** (59) Frame A. Disables the trigger output.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_WRONG_MODEL,
 *  #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_DisableTrigger(AxisHandle axis);

/* ---- Drive variables, states and tasks ------------------------------------- */

/** (60) Frame B. Writes a drive variable by name.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_SetVar(AxisHandle axis, const char* name, double value);
/** (61) Frame B. Writes a drive state by name: on only for a value of exactly 1.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_STATE_WRITE */
VELA_API(int32_t) VELA_SetState(AxisHandle axis, const char* name, VelaFlag value);
/** (62) Frame C. Reads a drive variable by name (value cleared to 0 first).
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_VAR_READ */
VELA_API(int32_t) VELA_GetVar(AxisHandle axis, const char* name, double* value);
/** (63) Frame C. Reads a drive state by name (value cleared to 0 first).
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_STATE_READ, #VELA_ERR_UNKNOWN_STATE */
VELA_API(int32_t) VELA_GetState(AxisHandle axis, const char* name, VelaFlag* value);
/** (64) Frame C. Starts a drive function; task receives its task slot (set to -1 first).
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_FUNCTION_FAILED */
VELA_API(int32_t) VELA_RunFuncPDL(AxisHandle axis, const char* name, int32_t* task);
/** (65) Frame D: a task below 1 first. Stops the task in slot task (1 to 3) with mode.
 *  @return #VELA_OK, #VELA_ERR_BAD_ARGUMENT, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED,
 *  #VELA_ERR_STATE_READ, #VELA_ERR_KILL_FAILED, #VELA_ERR_BAD_TASK, #VELA_ERR_TASK_NOT_RUNNING */
VELA_API(int32_t) VELA_KillTask(AxisHandle axis, int32_t task, int32_t mode);
/** (66) Frame E. Bit of the first active fault (K5, K6, K5R; 0 when none).
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_WRONG_MODEL (RUNE),
 *  #VELA_ERR_NOT_AVAILABLE (M3), #VELA_ERR_BAD_ARGUMENT, #VELA_ERR_NOT_CONNECTED,
 *  #VELA_ERR_STATE_READ */
VELA_API(int32_t) VELA_GetErrorData(AxisHandle axis, int32_t* bits);
/** (67) Frame B. Whether task slot task (0 to 3) is busy.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_STATE_READ, #VELA_ERR_BAD_TASK */
VELA_API(int32_t) VELA_IsTaskRunning(AxisHandle axis, int32_t task, VelaFlag* running);
/** (68) Frame F: an open network. Sets the states the network reports by callback.
 *  @return #VELA_OK, #VELA_ERR_NOT_CONNECTED */
VELA_API(int32_t) VELA_SetCallBackStates(int32_t states);
/** (69) Frame E. The M3 alarm set into words[0..2]: every alarm this axis has reported, while
 *  one is active; all zero when none is.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_WRONG_MODEL (RUNE),
 *  #VELA_ERR_NOT_AVAILABLE (K5, K6, K5R), #VELA_ERR_BAD_ARGUMENT, #VELA_ERR_NOT_CONNECTED,
 *  #VELA_ERR_STATE_READ */
VELA_API(int32_t) VELA_GetErrorDataArray(AxisHandle axis, uint32_t* words);
/** (70) Frame B. Drive ready (M3 only).
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_STATE_READ, #VELA_ERR_NOT_AVAILABLE (not M3) */
VELA_API(int32_t) VELA_IsDriveReady(AxisHandle axis, VelaFlag* ready);
/** (71) Frame F. Sets the three communication parameters of the next connect (initially
 *  200, 200, 6). */
VELA_API(void) VELA_SetComunicationPar(int32_t first, int32_t second, int32_t third);
/** (72) Same function as VELA_SendRAMtoFlash(), under its historical name.
 *  @return as VELA_SendRAMtoFlash() */
VELA_API(int32_t) VELA_SendRAMtoFalsh(AxisHandle axis);
/** (73) Frame A. Saves the drive's parameters to flash and waits up to 3 s for the drive to
 *  confirm; the servo must be off. #VELA_ERR_VAR_WRITE when the save order could not be
 *  written, #VELA_ERR_STATE_READ when the servo state could not be read.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_VAR_WRITE,
 *  #VELA_ERR_STATE_READ, #VELA_ERR_TIMEOUT, #VELA_ERR_SERVO_ON, #VELA_ERR_FLASH_NOT_CONFIRMED */
VELA_API(int32_t) VELA_SendRAMtoFlash(AxisHandle axis);
/** (74) Frame F: an open network. Re-establishes the link and checks it after waitMs.
 *  @return #VELA_OK, #VELA_ERR_NOT_CONNECTED (no network, or the link check failed) */
VELA_API(int32_t) VELA_Reconnect(int32_t waitMs);

/* ---- Trigger tables (M3) ------------------------------------------------------ */

/** (75) Frame A. Entry index (0 to 255) of the trigger position table; waits up to 1 s for
 *  the drive.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_WRONG_MODEL,
 *  #VELA_ERR_BAD_ARGUMENT, #VELA_ERR_VAR_WRITE, #VELA_ERR_TIMEOUT */
VELA_API(int32_t) VELA_SetTriggerPositionArray(AxisHandle axis, int32_t index, double position);
/** (76) Frame B. First table index (0 to 255) of the trigger.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_WRONG_MODEL,
 *  #VELA_ERR_BAD_ARGUMENT, #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_SetTriggerPositionStartIndex(AxisHandle axis, int32_t index);
/** (77) Frame B. Last table index (0 to 255) of the trigger.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_WRONG_MODEL,
 *  #VELA_ERR_BAD_ARGUMENT, #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_SetTriggerPositionEndIndex(AxisHandle axis, int32_t index);
/** (78) Frame A. Entry index (0 to 7) of the trigger state table; waits up to 1 s for the
 *  drive.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_WRONG_MODEL,
 *  #VELA_ERR_BAD_ARGUMENT, #VELA_ERR_VAR_WRITE, #VELA_ERR_TIMEOUT */
VELA_API(int32_t) VELA_SetTriggerPositionStateArray(AxisHandle axis, int32_t index, int32_t state);

/* ---- Variable arrays, texts, adapters ------------------------------------------- */

/** (79) Frame B. Reads count values of a drive variable; a negative count is a bad argument.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_VAR_READ */
VELA_API(int32_t) VELA_GetVarArray(AxisHandle axis, const char* name, double* values, int32_t count);
/** (80) Frame B. Writes count values of a drive variable; a negative count is a bad argument.
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_NOT_CONNECTED, #VELA_ERR_BAD_ARGUMENT,
 *  #VELA_ERR_VAR_WRITE */
VELA_API(int32_t) VELA_SetVarArray(AxisHandle axis, const char* name, const double* values, int32_t count);
/** (81) Frame E: the text buffer right after the handle. The drive's text of its active fault
 *  or alarm into text (256 bytes; empty when none).
 *  @return #VELA_OK, #VELA_ERR_NO_AXIS, #VELA_ERR_BAD_ARGUMENT, #VELA_ERR_WRONG_MODEL (RUNE),
 *  #VELA_ERR_NOT_CONNECTED, #VELA_ERR_VAR_READ, #VELA_ERR_STATE_READ,
 *  #VELA_ERR_TEXT_UNAVAILABLE */
VELA_API(int32_t) VELA_GetErrorMessage(AxisHandle axis, char* text);
/** (82) Frame F: a null adapter first. Connects through one network adapter (firstText of a
 *  list entry), as VELA_ConnectLumabus() connects; an adapter the bus library rejects gives
 *  #VELA_ERR_BAD_ARGUMENT too.
 *  @return as VELA_ConnectLumabus(), and #VELA_ERR_BAD_ARGUMENT */
VELA_API(int32_t) VELA_ConnectLumabusByNetworkAdapter(const void* adapter);
/** (83) Frame F: a null list first. Fills list with the network adapters.
 *  @return #VELA_OK, #VELA_ERR_BAD_ARGUMENT, #VELA_ERR_ADAPTER_LIST */
VELA_API(int32_t) VELA_GetNetworkAdapterInfo(NetworkAdapterList* list);
/** (84) Frame F: a null list first. Frees the entries of list.
 *  @return #VELA_OK, #VELA_ERR_BAD_ARGUMENT */
VELA_API(int32_t) VELA_ClearNetworkAdapterInfo(NetworkAdapterList* list);

#endif /* VELA_AXIS_H */
