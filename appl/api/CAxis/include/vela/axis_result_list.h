/*
 * The result codes of the axis library, one row each: the enumerator's name, its
 * number (fixed by the interface) and its one-line meaning. This list is the one
 * home of all three: the enum VelaResult of vela/axis.h, vela_result_name() and
 * vela_result_text() of vela/axis_results.h and the reference are made from it,
 * and the Python package's table is compared with it by its tests.
 *
 * It is an X-macro list: include it with VELA_RESULT(name, number, text) defined
 * to what one row should become, and #undef it after. There is no include guard
 * because each including place wants the rows again.
 */
/* clang-format off */
VELA_RESULT(VELA_OK, 0, "The operation did all its steps")
VELA_RESULT(VELA_ERR_NO_AXIS, 1, "The axis handle is null")
VELA_RESULT(VELA_ERR_MOTOR_TYPE, 2, "The drive's motor type does not fit (connect)")
VELA_RESULT(VELA_ERR_UNIT_TYPE, 3, "The axis's unit choice is neither 0 nor 1")
VELA_RESULT(VELA_ERR_WRONG_MODEL, 4, "The device is not of the axis's model, or the model lacks the operation")
VELA_RESULT(VELA_ERR_ROOT_FOLDER, 5, "The root-folder choice is neither 0 nor 1 (connect)")
VELA_RESULT(VELA_ERR_BAD_ARGUMENT, 6, "A required pointer is null, a number not finite, or an index out of range")
VELA_RESULT(VELA_ERR_NOT_CONNECTED, 10, "The network is not connected, or the binding is out of date")
VELA_RESULT(VELA_ERR_NO_SLAVES, 11, "Connect: no slave answered")
VELA_RESULT(VELA_ERR_DUPLICATE_NAME, 12, "Connect: two slaves carry the same name")
VELA_RESULT(VELA_ERR_AXIS_NOT_FOUND, 13, "Connect: an axis's name is on no slave")
VELA_RESULT(VELA_ERR_TOOL_MISSING, 14, "Connect: the drive configuration tool is not installed")
VELA_RESULT(VELA_ERR_VAR_READ, 20, "A drive variable could not be read")
VELA_RESULT(VELA_ERR_VAR_WRITE, 21, "A drive variable could not be written, or a step of a setting failed")
VELA_RESULT(VELA_ERR_STATE_READ, 22, "A drive state could not be read, or the connection went during a poll")
VELA_RESULT(VELA_ERR_STATE_WRITE, 23, "A drive state or output could not be written")
VELA_RESULT(VELA_ERR_FUNCTION_FAILED, 24, "A drive function could not be started")
VELA_RESULT(VELA_ERR_FUNCTION_NOT_MAPPED, 25, "The drive has the needed input function on no input")
VELA_RESULT(VELA_ERR_KILL_FAILED, 26, "A task could not be stopped")
VELA_RESULT(VELA_ERR_BAD_TASK, 27, "Task number out of range")
VELA_RESULT(VELA_ERR_TASK_NOT_RUNNING, 28, "The task slot is idle")
VELA_RESULT(VELA_ERR_TIMEOUT, 30, "A wait, reset, flash save or table write ran out of time")
VELA_RESULT(VELA_ERR_NOT_HOMED, 31, "The axis is not homed")
VELA_RESULT(VELA_ERR_FIRMWARE_TOO_OLD, 32, "Connect: an M3 drive's firmware is older than 102512")
VELA_RESULT(VELA_ERR_NOT_AVAILABLE, 33, "The operation does not exist for this model")
VELA_RESULT(VELA_ERR_SCALE_ZERO, 34, "Unit set-up: a scale variable of the drive is 0")
VELA_RESULT(VELA_ERR_DISPLAY_UNIT_ZERO, 35, "Unit set-up: the M3 display-unit variable is 0")
VELA_RESULT(VELA_ERR_UNKNOWN_STATE, 36, "The drive does not know the state name")
VELA_RESULT(VELA_ERR_TEXT_UNAVAILABLE, 37, "The drive gave no error text")
VELA_RESULT(VELA_ERR_ADAPTER_LIST, 38, "The network adapters could not be listed")
VELA_RESULT(VELA_ERR_SERVO_ON, 100, "Flash save refused: the servo is on")
VELA_RESULT(VELA_ERR_FLASH_NOT_CONFIRMED, 101, "Flash save: the drive did not confirm the save")
/* clang-format on */
