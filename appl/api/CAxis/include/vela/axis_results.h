/**
 * @file axis_results.h
 * @brief Names and one-line meanings of the axis library's result codes, and the
 * names of its device models.
 *
 * For messages and logs. Header-only, usable from C and C++; it adds no export
 * to the library.
 *
 * @code
 *   int32_t result = VELA_ServoOn(axis);
 *   if (result != VELA_OK)
 *       fprintf(stderr, "servo on: %s (%d): %s\n",
 *               vela_result_name(result), (int)result, vela_result_text(result));
 * @endcode
 */
#ifndef VELA_AXIS_RESULTS_H
#define VELA_AXIS_RESULTS_H

#include <stdint.h>

#include "vela/axis.h"

/** The enumerator's name of a result code ("VELA_ERR_AXIS_NOT_FOUND"), or
 *  "VELA_UNKNOWN_RESULT" for a number the interface does not define. */
static inline const char* vela_result_name(int32_t code) {
    switch (code) {
    case VELA_OK: return "VELA_OK";
    case VELA_ERR_NO_AXIS: return "VELA_ERR_NO_AXIS";
    case VELA_ERR_MOTOR_TYPE: return "VELA_ERR_MOTOR_TYPE";
    case VELA_ERR_UNIT_TYPE: return "VELA_ERR_UNIT_TYPE";
    case VELA_ERR_WRONG_MODEL: return "VELA_ERR_WRONG_MODEL";
    case VELA_ERR_ROOT_FOLDER: return "VELA_ERR_ROOT_FOLDER";
    case VELA_ERR_BAD_ARGUMENT: return "VELA_ERR_BAD_ARGUMENT";
    case VELA_ERR_NOT_CONNECTED: return "VELA_ERR_NOT_CONNECTED";
    case VELA_ERR_NO_SLAVES: return "VELA_ERR_NO_SLAVES";
    case VELA_ERR_DUPLICATE_NAME: return "VELA_ERR_DUPLICATE_NAME";
    case VELA_ERR_AXIS_NOT_FOUND: return "VELA_ERR_AXIS_NOT_FOUND";
    case VELA_ERR_TOOL_MISSING: return "VELA_ERR_TOOL_MISSING";
    case VELA_ERR_VAR_READ: return "VELA_ERR_VAR_READ";
    case VELA_ERR_VAR_WRITE: return "VELA_ERR_VAR_WRITE";
    case VELA_ERR_STATE_READ: return "VELA_ERR_STATE_READ";
    case VELA_ERR_STATE_WRITE: return "VELA_ERR_STATE_WRITE";
    case VELA_ERR_FUNCTION_FAILED: return "VELA_ERR_FUNCTION_FAILED";
    case VELA_ERR_FUNCTION_NOT_MAPPED: return "VELA_ERR_FUNCTION_NOT_MAPPED";
    case VELA_ERR_KILL_FAILED: return "VELA_ERR_KILL_FAILED";
    case VELA_ERR_BAD_TASK: return "VELA_ERR_BAD_TASK";
    case VELA_ERR_TASK_NOT_RUNNING: return "VELA_ERR_TASK_NOT_RUNNING";
    case VELA_ERR_TIMEOUT: return "VELA_ERR_TIMEOUT";
    case VELA_ERR_NOT_HOMED: return "VELA_ERR_NOT_HOMED";
    case VELA_ERR_FIRMWARE_TOO_OLD: return "VELA_ERR_FIRMWARE_TOO_OLD";
    case VELA_ERR_NOT_AVAILABLE: return "VELA_ERR_NOT_AVAILABLE";
    case VELA_ERR_SCALE_ZERO: return "VELA_ERR_SCALE_ZERO";
    case VELA_ERR_DISPLAY_UNIT_ZERO: return "VELA_ERR_DISPLAY_UNIT_ZERO";
    case VELA_ERR_UNKNOWN_STATE: return "VELA_ERR_UNKNOWN_STATE";
    case VELA_ERR_TEXT_UNAVAILABLE: return "VELA_ERR_TEXT_UNAVAILABLE";
    case VELA_ERR_ADAPTER_LIST: return "VELA_ERR_ADAPTER_LIST";
    case VELA_ERR_SERVO_ON: return "VELA_ERR_SERVO_ON";
    case VELA_ERR_FLASH_NOT_CONFIRMED: return "VELA_ERR_FLASH_NOT_CONFIRMED";
    default: return "VELA_UNKNOWN_RESULT";
    }
}

/** The one-line meaning of a result code, or "unknown result code". */
static inline const char* vela_result_text(int32_t code) {
    switch (code) {
    case VELA_OK: return "The operation did all its steps";
    case VELA_ERR_NO_AXIS: return "The axis handle is null";
    case VELA_ERR_MOTOR_TYPE: return "The drive's motor type does not fit (connect)";
    case VELA_ERR_UNIT_TYPE: return "The axis's unit choice is neither 0 nor 1";
    case VELA_ERR_WRONG_MODEL: return "The device is not of the axis's model, or the model lacks the operation";
    case VELA_ERR_ROOT_FOLDER: return "The root-folder choice is neither 0 nor 1 (connect)";
    case VELA_ERR_BAD_ARGUMENT: return "A required pointer is null, a number not finite, or an index out of range";
    case VELA_ERR_NOT_CONNECTED: return "The network is not connected, or the binding is out of date";
    case VELA_ERR_NO_SLAVES: return "Connect: no slave answered";
    case VELA_ERR_DUPLICATE_NAME: return "Connect: two slaves carry the same name";
    case VELA_ERR_AXIS_NOT_FOUND: return "Connect: an axis's name is on no slave";
    case VELA_ERR_TOOL_MISSING: return "Connect: the drive configuration tool is not installed";
    case VELA_ERR_VAR_READ: return "A drive variable could not be read";
    case VELA_ERR_VAR_WRITE: return "A drive variable could not be written, or a step of a setting failed";
    case VELA_ERR_STATE_READ: return "A drive state could not be read, or the connection went during a poll";
    case VELA_ERR_STATE_WRITE: return "A drive state or output could not be written";
    case VELA_ERR_FUNCTION_FAILED: return "A drive function could not be started";
    case VELA_ERR_FUNCTION_NOT_MAPPED: return "The drive has the needed input function on no input";
    case VELA_ERR_KILL_FAILED: return "A task could not be stopped";
    case VELA_ERR_BAD_TASK: return "Task number out of range";
    case VELA_ERR_TASK_NOT_RUNNING: return "The task slot is idle";
    case VELA_ERR_TIMEOUT: return "A wait, reset, flash save or table write ran out of time";
    case VELA_ERR_NOT_HOMED: return "The axis is not homed";
    case VELA_ERR_FIRMWARE_TOO_OLD: return "Connect: an M3 drive's firmware is older than 102512";
    case VELA_ERR_NOT_AVAILABLE: return "The operation does not exist for this model";
    case VELA_ERR_SCALE_ZERO: return "Unit set-up: a scale variable of the drive is 0";
    case VELA_ERR_DISPLAY_UNIT_ZERO: return "Unit set-up: the M3 display-unit variable is 0";
    case VELA_ERR_UNKNOWN_STATE: return "The drive does not know the state name";
    case VELA_ERR_TEXT_UNAVAILABLE: return "The drive gave no error text";
    case VELA_ERR_ADAPTER_LIST: return "The network adapters could not be listed";
    case VELA_ERR_SERVO_ON: return "Flash save refused: the servo is on";
    case VELA_ERR_FLASH_NOT_CONFIRMED: return "Flash save: the drive did not confirm the save";
    default: return "unknown result code";
    }
}

/** The name of a device model as network files and tools write it ("K5"), or
 *  null for a number that is no model: counting up from 0 until null lists
 *  every model. */
static inline const char* vela_model_name(int32_t model) {
    switch (model) {
    case VELA_MODEL_K5: return "K5";
    case VELA_MODEL_K6: return "K6";
    case VELA_MODEL_K5R: return "K5R";
    case VELA_MODEL_RUNE: return "RUNE";
    case VELA_MODEL_M3: return "M3";
    default: return 0;
    }
}

#endif
