"""Result codes of the axis library: names, meanings and the exceptions raised for them.

The table is the list of ``vela/axis_result_list.h`` in Python; a test reads that list through
the C headers and names any code, name or text that differs.
"""
from __future__ import annotations

from enum import IntEnum
from typing import Any, Dict, Optional, Tuple, Type


class Result(IntEnum):
    """The result codes of the axis library, named as vela/axis_result_list.h names them."""

    VELA_OK = 0
    VELA_ERR_NO_AXIS = 1
    VELA_ERR_MOTOR_TYPE = 2
    VELA_ERR_UNIT_TYPE = 3
    VELA_ERR_WRONG_MODEL = 4
    VELA_ERR_ROOT_FOLDER = 5
    VELA_ERR_BAD_ARGUMENT = 6
    VELA_ERR_NOT_CONNECTED = 10
    VELA_ERR_NO_SLAVES = 11
    VELA_ERR_DUPLICATE_NAME = 12
    VELA_ERR_AXIS_NOT_FOUND = 13
    VELA_ERR_TOOL_MISSING = 14
    VELA_ERR_VAR_READ = 20
    VELA_ERR_VAR_WRITE = 21
    VELA_ERR_STATE_READ = 22
    VELA_ERR_STATE_WRITE = 23
    VELA_ERR_FUNCTION_FAILED = 24
    VELA_ERR_FUNCTION_NOT_MAPPED = 25
    VELA_ERR_KILL_FAILED = 26
    VELA_ERR_BAD_TASK = 27
    VELA_ERR_TASK_NOT_RUNNING = 28
    VELA_ERR_TIMEOUT = 30
    VELA_ERR_NOT_HOMED = 31
    VELA_ERR_FIRMWARE_TOO_OLD = 32
    VELA_ERR_NOT_AVAILABLE = 33
    VELA_ERR_SCALE_ZERO = 34
    VELA_ERR_DISPLAY_UNIT_ZERO = 35
    VELA_ERR_UNKNOWN_STATE = 36
    VELA_ERR_TEXT_UNAVAILABLE = 37
    VELA_ERR_ADAPTER_LIST = 38
    VELA_ERR_SERVO_ON = 100
    VELA_ERR_FLASH_NOT_CONFIRMED = 101


#: the one-line meaning of each result code
_TEXTS: Dict[Result, str] = {
    Result.VELA_OK: "The operation did all its steps",
    Result.VELA_ERR_NO_AXIS: "The axis handle is null",
    Result.VELA_ERR_MOTOR_TYPE: "The drive's motor type does not fit (connect)",
    Result.VELA_ERR_UNIT_TYPE: "The axis's unit choice is neither 0 nor 1",
    Result.VELA_ERR_WRONG_MODEL: "The device is not of the axis's model, or the model lacks the operation",
    Result.VELA_ERR_ROOT_FOLDER: "The root-folder choice is neither 0 nor 1 (connect)",
    Result.VELA_ERR_BAD_ARGUMENT: "A required pointer is null, a number not finite, or an index out of range",
    Result.VELA_ERR_NOT_CONNECTED: "The network is not connected, or the binding is out of date",
    Result.VELA_ERR_NO_SLAVES: "Connect: no slave answered",
    Result.VELA_ERR_DUPLICATE_NAME: "Connect: two slaves carry the same name",
    Result.VELA_ERR_AXIS_NOT_FOUND: "Connect: an axis's name is on no slave",
    Result.VELA_ERR_TOOL_MISSING: "Connect: the drive configuration tool is not installed",
    Result.VELA_ERR_VAR_READ: "A drive variable could not be read",
    Result.VELA_ERR_VAR_WRITE: "A drive variable could not be written, or a step of a setting failed",
    Result.VELA_ERR_STATE_READ: "A drive state could not be read, or the connection went during a poll",
    Result.VELA_ERR_STATE_WRITE: "A drive state or output could not be written",
    Result.VELA_ERR_FUNCTION_FAILED: "A drive function could not be started",
    Result.VELA_ERR_FUNCTION_NOT_MAPPED: "The drive has the needed input function on no input",
    Result.VELA_ERR_KILL_FAILED: "A task could not be stopped",
    Result.VELA_ERR_BAD_TASK: "Task number out of range",
    Result.VELA_ERR_TASK_NOT_RUNNING: "The task slot is idle",
    Result.VELA_ERR_TIMEOUT: "A wait, reset, flash save or table write ran out of time",
    Result.VELA_ERR_NOT_HOMED: "The axis is not homed",
    Result.VELA_ERR_FIRMWARE_TOO_OLD: "Connect: an M3 drive's firmware is older than 102512",
    Result.VELA_ERR_NOT_AVAILABLE: "The operation does not exist for this model",
    Result.VELA_ERR_SCALE_ZERO: "Unit set-up: a scale variable of the drive is 0",
    Result.VELA_ERR_DISPLAY_UNIT_ZERO: "Unit set-up: the M3 display-unit variable is 0",
    Result.VELA_ERR_UNKNOWN_STATE: "The drive does not know the state name",
    Result.VELA_ERR_TEXT_UNAVAILABLE: "The drive gave no error text",
    Result.VELA_ERR_ADAPTER_LIST: "The network adapters could not be listed",
    Result.VELA_ERR_SERVO_ON: "Flash save refused: the servo is on",
    Result.VELA_ERR_FLASH_NOT_CONFIRMED: "Flash save: the drive did not confirm the save",
}

#: code -> (name, one-line meaning)
RESULTS: Dict[int, Tuple[str, str]] = {int(code): (code.name, _TEXTS[code]) for code in Result}

UNKNOWN_NAME = "VELA_UNKNOWN_RESULT"
UNKNOWN_TEXT = "unknown result code"


def result_name(code: int) -> str:
    """The name of a result code ("VELA_ERR_AXIS_NOT_FOUND"), as vela_result_name gives it."""
    return RESULTS.get(code, (UNKNOWN_NAME, UNKNOWN_TEXT))[0]


def result_text(code: int) -> str:
    """The one-line meaning of a result code, as vela_result_text gives it."""
    return RESULTS.get(code, (UNKNOWN_NAME, UNKNOWN_TEXT))[1]


class VelaError(Exception):
    """A call of the axis library answered a result code other than 0.

    Attributes:
        code: the result code (``13``).
        name: its name (``"VELA_ERR_AXIS_NOT_FOUND"``).
        text: its meaning.
        operation: the exported function that answered it (``"VELA_ConnectLumabus"``).
    """

    def __init__(self, code: int, operation: Optional[str] = None, subject: Optional[str] = None,
                 cause: Optional[str] = None) -> None:
        self.code = code
        self.name = result_name(code)
        self.text = result_text(code)
        self.operation = operation
        self.subject = subject
        self.cause = cause
        where = " ".join(part for part in (operation, subject) if part)
        because = f": {cause}" if cause else ""
        super().__init__(f"{where + ': ' if where else ''}{self.name} ({code}): {self.text}{because}")

    def __reduce__(self) -> Tuple[Any, ...]:
        """Pickled and copied with the arguments it was made of, so its text survives."""
        return type(self), (self.code, self.operation, self.subject, self.cause)

    @staticmethod
    def for_code(code: int, operation: Optional[str] = None, subject: Optional[str] = None,
                 cause: Optional[str] = None) -> "VelaError":
        """The exception for a code: its own subclass where there is one, else VelaError."""
        return _CLASSES.get(code, VelaError)(code, operation, subject, cause)


class MotionError(VelaError):
    """A command that waits did not do what was asked: the axis stands elsewhere.

    The text says what happened, where the axis stands and why, e.g.
    ``move X 90: stopped at 5906.281 deg of 36000: alarm AL024 (overload)``.

    Attributes:
        code: the library's result code behind it, or 0 when every call succeeded
            and the outcome itself was wrong; ``name`` and ``text`` are its name and meaning.
        message: the whole message (also ``str(error)``).
        position: where the axis stood when the failure was seen (None when unknown).
        reason: why, in words (``"the servo is off"``).
    """

    def __init__(self, message: str, reason: str, position: Optional[float] = None, code: int = 0,
                 operation: Optional[str] = None) -> None:
        Exception.__init__(self, message)
        self.message = message
        self.code = code
        self.name = result_name(code)
        self.text = result_text(code)
        self.operation = operation
        self.subject = None
        self.cause = reason
        self.reason = reason
        self.position = position

    def __reduce__(self) -> Tuple[Any, ...]:
        """Pickled and copied with the arguments it was made of."""
        return type(self), (self.message, self.reason, self.position, self.code, self.operation)


class ServoOffError(MotionError):
    """A motion was refused or ended because the servo is not ready."""


class DriveFaultError(MotionError):
    """The drive reports a fault or an alarm after the command."""


class LimitSwitchError(MotionError):
    """A hardware limit switch is on after the command."""


class NotInPositionError(MotionError):
    """The axis stands outside the in-position width of its target, or the wait ran out."""


class LinkLostError(MotionError):
    """The drive stopped answering during the command: the link to it is lost (or the drive is gone)."""


class BadArgumentError(VelaError):
    """6: a required pointer is null, a number not finite, or an index out of range."""


# The range of a drive's registers: positions in counts, speeds, ramps (VelaDriveCounts of vela/axis.h).
LOWEST_DRIVE_COUNT = -2147483648
HIGHEST_DRIVE_COUNT = 2147483647


class DriveRangeError(BadArgumentError, ValueError):
    """6 for finite numbers: a target or speed lies beyond the drive's 32-bit range.

    Nothing was sent. Also a ValueError, as the package's own refusals of numbers are.
    """


class WrongModelError(VelaError):
    """4: the device is not of the axis's model, or the model lacks the operation."""


class NotConnectedError(VelaError):
    """10: the network is not connected, or the binding is out of date."""


class ConnectError(VelaError):
    """A connect failed: no slaves (11), duplicate names (12), tool missing (14), firmware (32)."""


class AxisNotFoundError(ConnectError):
    """13: an axis's name is on no slave of the network."""


class DriveAccessError(VelaError):
    """20 to 23: a drive variable or state could not be read or written."""


class NotHomedError(VelaError):
    """31: the operation needs a homed axis."""


class WaitTimeoutError(VelaError):
    """30: a wait, reset, flash save or table write ran out of time."""


class NotAvailableError(VelaError):
    """33: the operation does not exist for this model."""


class UnknownStateError(VelaError):
    """36: the drive does not know the state name."""


_CLASSES: Dict[int, Type[VelaError]] = {
    Result.VELA_ERR_WRONG_MODEL: WrongModelError,
    Result.VELA_ERR_BAD_ARGUMENT: BadArgumentError,
    Result.VELA_ERR_NOT_CONNECTED: NotConnectedError,
    Result.VELA_ERR_NO_SLAVES: ConnectError,
    Result.VELA_ERR_DUPLICATE_NAME: ConnectError,
    Result.VELA_ERR_AXIS_NOT_FOUND: AxisNotFoundError,
    Result.VELA_ERR_TOOL_MISSING: ConnectError,
    Result.VELA_ERR_VAR_READ: DriveAccessError,
    Result.VELA_ERR_VAR_WRITE: DriveAccessError,
    Result.VELA_ERR_STATE_READ: DriveAccessError,
    Result.VELA_ERR_STATE_WRITE: DriveAccessError,
    Result.VELA_ERR_TIMEOUT: WaitTimeoutError,
    Result.VELA_ERR_NOT_HOMED: NotHomedError,
    Result.VELA_ERR_FIRMWARE_TOO_OLD: ConnectError,
    Result.VELA_ERR_NOT_AVAILABLE: NotAvailableError,
    Result.VELA_ERR_UNKNOWN_STATE: UnknownStateError,
}


def check(code: int, operation: str, subject: Optional[str] = None) -> None:
    """Raises the VelaError of code unless it is 0; subject names what the call was about."""
    if code != 0:
        raise VelaError.for_code(code, operation, subject)
