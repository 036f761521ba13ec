/*
 * The axis library: servo axes and I/O modules on a Lumabus network.
 *
 * Create one axis per device with VELA_CreateAxis (the name stored in the
 * device, degrees or millimetres, the device model), connect the network with
 * VELA_ConnectLumabus, then move and query each axis in user units. Every
 * function answers with a result code (VELA_OK = 0) unless its comment says
 * otherwise. Calls must come from one thread at a time: the library's state is
 * process-wide and unlocked, and the blocking calls (connect, waits, reset,
 * flash save) poll with sleeps on the caller's thread.
 *
 * Units: positions in degrees (rotary axes) or millimetres (linear axes),
 * velocities per second, accelerations per second squared, smoothing time in
 * milliseconds. Flags are one byte holding 0 or 1.
 *
 * Each function is exported under its name and, on Windows, under the fixed
 * ordinal given in brackets.
 */
#ifndef VELA_AXIS_H
#define VELA_AXIS_H

#include <stdint.h>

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

/** Result codes. The numbers are part of the interface. */
enum VelaResult {
    VELA_OK = 0,                        /**< the operation did all its steps */
    VELA_ERR_NO_AXIS = 1,               /**< the axis handle is null */
    VELA_ERR_MOTOR_TYPE = 2,            /**< the drive's motor type does not fit (connect) */
    VELA_ERR_UNIT_TYPE = 3,             /**< the axis's unit choice is neither 0 nor 1 */
    VELA_ERR_WRONG_MODEL = 4,           /**< the device is not of the axis's model, or the model lacks the operation */
    VELA_ERR_ROOT_FOLDER = 5,           /**< the root-folder choice is neither 0 nor 1 (connect) */
    VELA_ERR_BAD_ARGUMENT = 6,          /**< a required pointer is null or an index is out of range */
    VELA_ERR_NOT_CONNECTED = 10,        /**< the network is not connected, or the binding is out of date */
    VELA_ERR_NO_SLAVES = 11,            /**< connect: no slave answered */
    VELA_ERR_DUPLICATE_NAME = 12,       /**< connect: two slaves carry the same name */
    VELA_ERR_AXIS_NOT_FOUND = 13,       /**< connect: an axis's name is on no slave */
    VELA_ERR_TOOL_MISSING = 14,         /**< connect: the drive configuration tool is not installed */
    VELA_ERR_VAR_READ = 20,             /**< a drive variable could not be read */
    VELA_ERR_VAR_WRITE = 21,            /**< a drive variable could not be written, or a step of a setting failed */
    VELA_ERR_STATE_READ = 22,           /**< a drive state could not be read, or the connection went during a poll */
    VELA_ERR_STATE_WRITE = 23,          /**< a drive state or output could not be written */
    VELA_ERR_FUNCTION_FAILED = 24,      /**< a drive function could not be started */
    VELA_ERR_FUNCTION_NOT_MAPPED = 25,  /**< the drive has the needed input function on no input */
    VELA_ERR_KILL_FAILED = 26,          /**< a task could not be stopped */
    VELA_ERR_BAD_TASK = 27,             /**< task number out of range */
    VELA_ERR_TASK_NOT_RUNNING = 28,     /**< the task slot is idle */
    VELA_ERR_TIMEOUT = 30,              /**< a wait, reset, flash save or table write ran out of time */
    VELA_ERR_NOT_HOMED = 31,            /**< the axis is not homed */
    VELA_ERR_FIRMWARE_TOO_OLD = 32,     /**< connect: an M3 drive's firmware is older than 102512 */
    VELA_ERR_NOT_AVAILABLE = 33,        /**< the operation does not exist for this model */
    VELA_ERR_SCALE_ZERO = 34,           /**< unit set-up: a scale variable of the drive is 0 */
    VELA_ERR_DISPLAY_UNIT_ZERO = 35,    /**< unit set-up: the M3 display-unit variable is 0 */
    VELA_ERR_UNKNOWN_STATE = 36,        /**< the drive does not know the state name */
    VELA_ERR_TEXT_UNAVAILABLE = 37,     /**< the drive gave no error text */
    VELA_ERR_ADAPTER_LIST = 38,         /**< the network adapters could not be listed */
    VELA_ERR_SERVO_ON = 100,            /**< flash save refused: the servo is on */
    VELA_ERR_FLASH_NOT_CONFIRMED = 101  /**< flash save: the drive did not confirm the save */
};

/** Device models. */
enum VelaModel {
    VELA_MODEL_K5 = 0,
    VELA_MODEL_K6 = 1,
    VELA_MODEL_K5R = 2,
    VELA_MODEL_RUNE = 3, /**< I/O module */
    VELA_MODEL_M3 = 4
};

/** Unit choices of an axis. */
enum VelaUnit {
    VELA_UNIT_DEGREE = 0, /**< rotary axis, positions in degrees */
    VELA_UNIT_MM = 1      /**< linear axis, positions in millimetres */
};

/** Opaque handle of an axis; NULL means no axis. */
typedef struct VelaAxis* AxisHandle;

/** One-byte flag: 0 false, 1 true. */
typedef uint8_t VelaFlag;

/** One network adapter: two texts filled by the bus library (the first identifies it). */
typedef struct NetworkAdapterEntry {
    char firstText[250];
    char secondText[250];
} NetworkAdapterEntry;

/** A list of network adapters. Zero it before first use; clear it before filling it again. */
typedef struct NetworkAdapterList {
    NetworkAdapterEntry* entries; /**< array of count entries, allocated by the library */
    int32_t count;
    char message[256];            /**< message of the bus library */
} NetworkAdapterList;

/* ---- Axes and connection ---------------------------------------------- */

/** (1) Creates an axis for the device named name (at most 12 characters), with unitType
 *  (VelaUnit), model (VelaModel) and rootFolder (0: ARVEN installation, 1: Vorlin).
 *  Returns NULL for a null or too long name or an unknown model. Creating an axis while
 *  connected makes every per-axis call answer 10 until the next connect. */
VELA_API(AxisHandle) VELA_CreateAxis(const char* name, int32_t unitType, int32_t model, int32_t rootFolder);
/** (2) Destroys an axis; NULL does nothing. Nothing is sent to the drive. */
VELA_API(void) VELA_DestroyAxis(AxisHandle axis);
/** (3) Writes all motion parameters at once (limits ignored on M3). 0, 1, 10, 21. */
VELA_API(int32_t) VELA_InitialAxis(AxisHandle axis, double vel, double acc, double dec, double decKill,
                                   int32_t smoothTime, double inPosWidth, double swLimitUpper,
                                   double swLimitLower);
/** (4) Writes the library's version text (at most 255 characters and a NUL). */
VELA_API(void) VELA_GetVersion(char* text);
/** (5) Connects the network and binds every axis created since the last disconnect.
 *  0, 14, 5, 11, 12, 13, 4, 32, 2. Takes 0.5 s + 0.1 s per slave + 5 s. */
VELA_API(int32_t) VELA_ConnectLumabus(VelaFlag firstSetting);
/** (6) Closes the network and forgets the axes' registration. Always 0. */
VELA_API(int32_t) VELA_Disconnect(void);
/** (7) Number of slaves found by the last connect. 0, 10. */
VELA_API(int32_t) VELA_GetSlaveAmount(int32_t* count);
/** (8) Writes and returns the connection state: 0 not connected, 1 connected, 2 out of date. */
VELA_API(int32_t) VELA_GetComSuccess(int32_t* state);
/** (9) Position of the axis's slave on the network. 0, 1, 10. */
VELA_API(int32_t) VELA_GetSlaveID(AxisHandle axis, int32_t* slaveIndex);
/** (10) Copies the axis name into name (at least 13 bytes). 0, 1, 10. */
VELA_API(int32_t) VELA_GetAxisName(AxisHandle axis, char* name);

/* ---- Feedback and motion parameters ------------------------------------ */

/** (11) Actual position in user units (written only on success). 0, 1, 6, 10, 20. */
VELA_API(int32_t) VELA_GetFeedbackPos(AxisHandle axis, double* pos);
/** (12) Actual velocity in user units per second (written only on success). 0, 1, 6, 10, 20. */
VELA_API(int32_t) VELA_GetFeedbackVel(AxisHandle axis, double* vel);
/** (13) Stored velocity; the drive is not read. 0, 1, 6, 10. */
VELA_API(int32_t) VELA_GetVel(AxisHandle axis, double* vel);
/** (14) Stored acceleration. 0, 1, 6, 10. */
VELA_API(int32_t) VELA_GetAcc(AxisHandle axis, double* acc);
/** (15) Stored deceleration. 0, 1, 6, 10. */
VELA_API(int32_t) VELA_GetDec(AxisHandle axis, double* dec);
/** (16) Stored kill deceleration. 0, 1, 6, 10. */
VELA_API(int32_t) VELA_GetDecKill(AxisHandle axis, double* decKill);
/** (17) Stored smoothing time in ms. 0, 1, 6, 10. */
VELA_API(int32_t) VELA_GetSmoothTime(AxisHandle axis, int32_t* smoothTime);
/** (18) Stored in-position width. 0, 1, 6, 10. */
VELA_API(int32_t) VELA_GetInPosWidth(AxisHandle axis, double* width);
/** (19) Stored software limits. 0, 1, 6, 10, 33 (M3). */
VELA_API(int32_t) VELA_GetSwLimitPos(AxisHandle axis, double* upper, double* lower);
/** (20) Sets the velocity (its magnitude; stored even when the write fails; M3 also rewrites
 *  its ramp times). 0, 1, 10, 21. */
VELA_API(int32_t) VELA_SetVel(AxisHandle axis, double vel);
/** (21) Sets the acceleration. 0, 1, 10, 21. */
VELA_API(int32_t) VELA_SetAcc(AxisHandle axis, double acc);
/** (22) Sets the deceleration. 0, 1, 10, 21. */
VELA_API(int32_t) VELA_SetDec(AxisHandle axis, double dec);
/** (23) Sets the kill (emergency) deceleration. 0, 1, 10, 21. */
VELA_API(int32_t) VELA_SetDecKill(AxisHandle axis, double decKill);
/** (24) Sets the smoothing time in ms. 0, 1, 10, 21. */
VELA_API(int32_t) VELA_SetSmoothTime(AxisHandle axis, int32_t smoothTime);
/** (25) Sets the in-position width. 0, 1, 10, 21. */
VELA_API(int32_t) VELA_SetInPosWidth(AxisHandle axis, double width);
/** (26) Sets the software limits; upper must exceed lower. 0, 1, 10, 21, 33 (M3). */
VELA_API(int32_t) VELA_SetSwLimitPos(AxisHandle axis, double upper, double lower);

/* ---- Commands ----------------------------------------------------------- */

/** (27) Switches the servo on (M3: waits up to 3 s for ready). 0, 1, 10, 21. */
VELA_API(int32_t) VELA_ServoOn(AxisHandle axis);
/** (28) Switches the servo off. 0, 1, 10, 21. */
VELA_API(int32_t) VELA_ServoOff(AxisHandle axis);
/** (29) Starts a move to position; 0 for vel, acc or dec uses the stored value. 0, 1, 10, 21, 31. */
VELA_API(int32_t) VELA_MoveAbsolute(AxisHandle axis, double position, double vel, double acc, double dec);
/** (30) Starts a move by distance from the commanded position. 0, 1, 10, 21. */
VELA_API(int32_t) VELA_MoveRelative(AxisHandle axis, double distance, double vel, double acc, double dec);
/** (31) Jogs in the positive direction at |vel|. 0, 1, 10, 21. */
VELA_API(int32_t) VELA_JogPositive(AxisHandle axis, double vel);
/** (32) Jogs in the negative direction at |vel|. 0, 1, 10, 21. */
VELA_API(int32_t) VELA_JogNegative(AxisHandle axis, double vel);
/** (33) Stops the motion. 0, 1, 10, 21. */
VELA_API(int32_t) VELA_StopMotion(AxisHandle axis);
/** (34) Starts homing (M3: switches the servo on first). 0, 1, 10, 24. */
VELA_API(int32_t) VELA_StartHome(AxisHandle axis);
/** (35) Declares the current position zero. 0, 1, 10, 21. */
VELA_API(int32_t) VELA_SetZero(AxisHandle axis);
/** (36) Resets the drive and waits up to 5 s for it to return. 0, 1, 10, 30. */
VELA_API(int32_t) VELA_ResetDrive(AxisHandle axis);
/** (37) Clears the drive's error. 0, 1, 10, 20, 21, 25. */
VELA_API(int32_t) VELA_ClearError(AxisHandle axis);
/** (38) Switches software-limit protection on. 0, 1, 10, 21, 33 (M3). */
VELA_API(int32_t) VELA_EnableSwLimit(AxisHandle axis);
/** (39) Switches software-limit protection off. 0, 1, 10, 21, 33 (M3). */
VELA_API(int32_t) VELA_DisableSwLimit(AxisHandle axis);

/* ---- Status and waits --------------------------------------------------- */

/** (40) Servo ready. 0, 1, 6, 10, 22. */
VELA_API(int32_t) VELA_IsReady(AxisHandle axis, VelaFlag* ready);
/** (41) Homed. 0, 1, 6, 10, 22. */
VELA_API(int32_t) VELA_IsHomed(AxisHandle axis, VelaFlag* homed);
/** (42) Stopped (always true while the servo is off). 0, 1, 6, 10, 22. */
VELA_API(int32_t) VELA_IsStopped(AxisHandle axis, VelaFlag* stopped);
/** (43) Moving. 0, 1, 6, 10, 22. */
VELA_API(int32_t) VELA_IsMoving(AxisHandle axis, VelaFlag* moving);
/** (44) The drive reports a fault or alarm. 0, 1, 4 (RUNE), 6, 10, 22. */
VELA_API(int32_t) VELA_IsError(AxisHandle axis, VelaFlag* error);
/** (45) Software-limit protection on (stored value). 0, 1, 6, 10, 33 (M3). */
VELA_API(int32_t) VELA_IsSwLimitEn(AxisHandle axis, VelaFlag* enabled);
/** (46) Hardware limit switches; both are read even when the first fails. 0, 1, 6, 10, 22. */
VELA_API(int32_t) VELA_IsHwLimit(AxisHandle axis, VelaFlag* negative, VelaFlag* positive);
/** (47) Software limits reached, lower first. 0, 1, 6, 10, 22, 33 (M3). */
VELA_API(int32_t) VELA_IsSwLimit(AxisHandle axis, VelaFlag* lower, VelaFlag* upper);
/** (48) Waits for servo ready; time-outs below 10 ms count as 10, and a ready state first
 *  seen after the time-out is a time-out too. 0, 1, 10, 22, 30. */
VELA_API(int32_t) VELA_WaitServoReady(AxisHandle axis, uint32_t timeoutMs);
/** (49) Waits for the end of homing, as VELA_WaitServoReady waits. 0, 1, 10, 22, 30. */
VELA_API(int32_t) VELA_WaitHomeOver(AxisHandle axis, uint32_t timeoutMs);
/** (50) Waits for the end of a move (stopped and the commanded velocity within 1), as
 *  VELA_WaitServoReady waits. 0, 1, 10, 20, 22, 30. */
VELA_API(int32_t) VELA_WaitMoveOver(AxisHandle axis, uint32_t timeoutMs);

/* ---- Digital inputs and outputs ------------------------------------------ */

/** (51) State of input point number input (from 1; below 1 gives 6). 0, 1, 6, 10, 22. */
VELA_API(int32_t) VELA_GetInputStatus(AxisHandle axis, int32_t input, VelaFlag* on);
/** (52) State of output point number output (from 1; RUNE: 1 to 32, others give 6). 0, 1, 6, 10, 22. */
VELA_API(int32_t) VELA_GetOutputStatus(AxisHandle axis, int32_t output, VelaFlag* on);
/** (53) Switches an output on (numbers as for VELA_GetOutputStatus). 0, 1, 6, 10, 23. */
VELA_API(int32_t) VELA_SetOutput(AxisHandle axis, int32_t output);
/** (54) Switches an output off. 0, 1, 6, 10, 23. */
VELA_API(int32_t) VELA_ClearOutput(AxisHandle axis, int32_t output);
/** (55) Toggles an output. 0, 1, 6, 10, 23. */
VELA_API(int32_t) VELA_ToggleOutput(AxisHandle axis, int32_t output);

/* ---- Position trigger (K5R, M3) ------------------------------------------- */

/** (56) Trigger positions from start to end every interval (0: one span from start to end).
 *  0, 1, 4, 10, 21. */
VELA_API(int32_t) VELA_SetTriggerPosition(AxisHandle axis, double start, double end, double interval);
/** (57) Trigger interval. 0, 1, 4, 10, 21. */
VELA_API(int32_t) VELA_SetTriggerInterval(AxisHandle axis, double interval);
/** (58) Enables the trigger output of a homed axis with polarity and pulse width (1 to 4095,
 *  others give 4095; M3 ignores both). 0, 1, 4, 10, 21, 31. */
VELA_API(int32_t) VELA_EnableTrigger(AxisHandle axis, int32_t polarity, int32_t pulseWidth);
/** (59) Disables the trigger output. 0, 1, 4, 10, 21. */
VELA_API(int32_t) VELA_DisableTrigger(AxisHandle axis);

/* ---- Drive variables, states and tasks ------------------------------------- */

/** (60) Writes a drive variable by name. 0, 1, 6, 10, 21. */
VELA_API(int32_t) VELA_SetVar(AxisHandle axis, const char* name, double value);
/** (61) Writes a drive state by name: on only for a value of exactly 1. 0, 1, 6, 10, 23. */
VELA_API(int32_t) VELA_SetState(AxisHandle axis, const char* name, VelaFlag value);
/** (62) Reads a drive variable by name (value cleared first). 0, 1, 6, 10, 20. */
VELA_API(int32_t) VELA_GetVar(AxisHandle axis, const char* name, double* value);
/** (63) Reads a drive state by name (value cleared first). 0, 1, 6, 10, 22, 36. */
VELA_API(int32_t) VELA_GetState(AxisHandle axis, const char* name, VelaFlag* value);
/** (64) Starts a drive function; task receives its task slot (-1 when none). 0, 1, 6, 10, 24. */
VELA_API(int32_t) VELA_RunFuncPDL(AxisHandle axis, const char* name, int32_t* task);
/** (65) Stops the task in slot task (1 to 3) with mode. 0, 1, 6, 10, 22, 26, 27, 28. */
VELA_API(int32_t) VELA_KillTask(AxisHandle axis, int32_t task, int32_t mode);
/** (66) Bit of the first active fault (K5, K6, K5R; 0 when none). 0, 1, 4, 6, 10, 22, 33. */
VELA_API(int32_t) VELA_GetErrorData(AxisHandle axis, int32_t* bits);
/** (67) Whether task slot task (0 to 3) is busy. 0, 1, 6, 10, 22, 27. */
VELA_API(int32_t) VELA_IsTaskRunning(AxisHandle axis, int32_t task, VelaFlag* running);
/** (68) Sets the states the network reports by callback. 0, 10. */
VELA_API(int32_t) VELA_SetCallBackStates(int32_t states);
/** (69) The M3 alarm set into words[0..2]: every alarm this axis has reported, while one is
 *  active; all zero when none is. 0, 1, 4, 6, 10, 22, 33. */
VELA_API(int32_t) VELA_GetErrorDataArray(AxisHandle axis, uint32_t* words);
/** (70) Drive ready (M3 only). 0, 1, 6, 10, 22, 33. */
VELA_API(int32_t) VELA_IsDriveReady(AxisHandle axis, VelaFlag* ready);
/** (71) Sets the three communication parameters of the next connect (initially 200, 200, 6). */
VELA_API(void) VELA_SetComunicationPar(int32_t first, int32_t second, int32_t third);
/** (72) Same function as VELA_SendRAMtoFlash, under its historical name. */
VELA_API(int32_t) VELA_SendRAMtoFalsh(AxisHandle axis);
/** (73) Saves the drive's parameters to flash and waits up to 3 s for the drive to confirm
 *  (servo must be off: 100). 21 when the save order could not be written. 0, 1, 10, 21, 22, 30,
 *  100, 101. */
VELA_API(int32_t) VELA_SendRAMtoFlash(AxisHandle axis);
/** (74) Re-establishes the link and checks it after waitMs. 0, 10. */
VELA_API(int32_t) VELA_Reconnect(int32_t waitMs);

/* ---- Trigger tables (M3) ------------------------------------------------------ */

/** (75) Entry index (0 to 255) of the trigger position table; waits up to 1 s for the drive.
 *  0, 1, 4, 6, 10, 21, 30. */
VELA_API(int32_t) VELA_SetTriggerPositionArray(AxisHandle axis, int32_t index, double position);
/** (76) First table index of the trigger. 0, 1, 4, 6, 10, 21. */
VELA_API(int32_t) VELA_SetTriggerPositionStartIndex(AxisHandle axis, int32_t index);
/** (77) Last table index of the trigger. 0, 1, 4, 6, 10, 21. */
VELA_API(int32_t) VELA_SetTriggerPositionEndIndex(AxisHandle axis, int32_t index);
/** (78) Entry index (0 to 7) of the trigger state table; waits up to 1 s for the drive.
 *  0, 1, 4, 6, 10, 21, 30. */
VELA_API(int32_t) VELA_SetTriggerPositionStateArray(AxisHandle axis, int32_t index, int32_t state);

/* ---- Variable arrays, texts, adapters ------------------------------------------- */

/** (79) Reads count values of a drive variable. 0, 1, 6, 10, 20. */
VELA_API(int32_t) VELA_GetVarArray(AxisHandle axis, const char* name, double* values, int32_t count);
/** (80) Writes count values of a drive variable. 0, 1, 6, 10, 21. */
VELA_API(int32_t) VELA_SetVarArray(AxisHandle axis, const char* name, const double* values, int32_t count);
/** (81) The drive's text of its active fault or alarm into text (256 bytes; empty when none).
 *  0, 1, 4, 6, 10, 20, 22, 37. */
VELA_API(int32_t) VELA_GetErrorMessage(AxisHandle axis, char* text);
/** (82) Connects through one network adapter (firstText of a list entry). As VELA_ConnectLumabus, and 6. */
VELA_API(int32_t) VELA_ConnectLumabusByNetworkAdapter(const void* adapter);
/** (83) Fills list with the network adapters. 0, 6, 38. */
VELA_API(int32_t) VELA_GetNetworkAdapterInfo(NetworkAdapterList* list);
/** (84) Frees the entries of list. 0, 6. */
VELA_API(int32_t) VELA_ClearNetworkAdapterInfo(NetworkAdapterList* list);

#endif /* VELA_AXIS_H */
