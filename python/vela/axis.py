"""Axes and the connection: the 84 exports of the axis library, the Python way.

Out-parameters come back as return values, flags as ``bool``, and a result
code other than 0 raises :class:`vela.VelaError` (or one of its subclasses).
"""
from __future__ import annotations

import contextlib
import ctypes
import os
import sys
import tempfile
from enum import IntEnum
from pathlib import Path
from typing import Callable, Iterator, List, NamedTuple, Optional, Sequence, Tuple, Union

from . import _arguments as arg
from ._library import LIBRARIES, NetworkAdapterList
from .results import (
    HIGHEST_DRIVE_COUNT,
    LOWEST_DRIVE_COUNT,
    BadArgumentError,
    ConnectError,
    DriveFaultError,
    DriveRangeError,
    LimitSwitchError,
    MotionError,
    NotInPositionError,
    ServoOffError,
    VelaError,
    check,
)


class Unit(IntEnum):
    """Unit choice of an axis."""

    DEG = 0  #: rotary axis, positions in degrees
    MM = 1  #: linear axis, positions in millimetres


class Model(IntEnum):
    """Device models."""

    K5 = 0
    K6 = 1
    K5R = 2
    RUNE = 3  #: I/O module
    M3 = 4


class Limits(NamedTuple):
    """A pair of limits or limit flags, lower first."""

    lower: object
    upper: object


def _unit(unit: Union[str, int, Unit]) -> int:
    if isinstance(unit, str):
        try:
            return Unit[unit.upper()]
        except KeyError:
            raise ValueError(f"unknown unit {unit!r}: deg or mm") from None
    if unit not in (0, 1) or isinstance(unit, bool) or not isinstance(unit, int):
        raise ValueError(f"unit must be deg, mm, 0 or 1, not {unit!r}")
    return int(unit)


def _model(model: Union[str, int, Model]) -> int:
    if isinstance(model, str):
        try:
            return Model[model.upper()]
        except KeyError:
            raise ValueError(f"unknown model {model!r}: K5, K6, K5R, RUNE or M3") from None
    if model not in range(5) or isinstance(model, bool) or not isinstance(model, int):
        raise ValueError(f"model must be K5, K6, K5R, RUNE, M3 or 0 to 4, not {model!r}")
    return int(model)


def _call(name: str, *arguments: object, subject: Optional[str] = None) -> None:
    check(getattr(LIBRARIES.axis, name)(*arguments), name, subject)


def _timeout(wait_ms: Optional[int], parameter: str = "wait_ms") -> Optional[int]:
    return None if wait_ms is None else arg.integer(wait_ms, parameter, arg.UINT32)


class Axis:
    """One servo axis or I/O module, named by the name stored in the device.

    >>> x = vela.Axis("X", unit="deg", model="K5")
    >>> with vela.connect():
    ...     x.servo_on(); x.home(); x.move(90.0)
    ...     x.feedback_pos()
    90.0

    Create every axis before connecting: an axis created while connected
    makes every per-axis call fail with 10 until the next connect.
    """

    def __init__(self, name: str, unit: Union[str, int, Unit] = "deg", model: Union[str, int, Model] = "K5",
                 root_folder: int = 0) -> None:
        """Creates the axis (VELA_CreateAxis): a name of 1 to 12 bytes, the unit and the model."""
        self._handle: Optional[int] = None
        encoded = arg.name(name, "name", arg.AXIS_NAME_BYTES)
        self.name = name
        self.unit = Unit(_unit(unit))
        self.model = Model(_model(model))
        root_folder = arg.integer(root_folder, "root_folder")
        handle = LIBRARIES.axis.VELA_CreateAxis(encoded, self.unit, self.model, root_folder)
        if not handle:
            raise ValueError(f"cannot create an axis named {name!r} (1 to 12 characters)")
        self._handle = handle

    def __repr__(self) -> str:
        """Axis('X', unit='deg', model='K5')."""
        return f"Axis({self.name!r}, unit={self.unit.name.lower()!r}, model={self.model.name!r})"

    @property
    def handle(self) -> int:
        """The library's handle of this axis (for calls through ``vela.library()``)."""
        if self._handle is None:
            raise ValueError(f"axis {self.name!r} is closed")
        return self._handle

    def close(self) -> None:
        """Destroys the axis in the library (VELA_DestroyAxis); nothing goes to the drive."""
        if self._handle is not None and LIBRARIES.loaded:
            LIBRARIES.axis.VELA_DestroyAxis(self._handle)
        self._handle = None

    def __enter__(self) -> "Axis":
        """The axis itself; it is closed when the block ends."""
        return self

    def __exit__(self, *exc: object) -> None:
        """Closes the axis."""
        self.close()

    def __del__(self) -> None:
        """Closes the axis when Python drops it."""
        try:
            self.close()
        except Exception:  # interpreter shutdown: the library may be gone already
            pass

    # --- helpers -------------------------------------------------------------
    def _do(self, name: str, *arguments: object, subject: Optional[str] = None) -> None:
        _call(name, self.handle, *arguments, subject=subject or self.name)

    def _out(self, name: str, kind: type, *arguments: object, subject: Optional[str] = None) -> object:
        value = kind()
        _call(name, self.handle, *arguments, ctypes.byref(value), subject=subject or self.name)
        return value.value

    def _flag(self, name: str, *arguments: object, subject: Optional[str] = None) -> bool:
        return bool(self._out(name, ctypes.c_uint8, *arguments, subject=subject))

    def _variable(self, variable: str) -> Tuple[bytes, str]:
        return arg.name(variable, "name"), f"{self.name} {variable!r}"

    def _flags(self, name: str) -> Tuple[bool, bool]:
        first, second = ctypes.c_uint8(), ctypes.c_uint8()
        _call(name, self.handle, ctypes.byref(first), ctypes.byref(second))
        return bool(first.value), bool(second.value)

    # --- identity ----------------------------------------------------------------
    def slave_id(self) -> int:
        """Position of the axis's slave on the network."""
        return int(self._out("VELA_GetSlaveID", ctypes.c_int32))

    def axis_name(self) -> str:
        """The name the library holds for the axis."""
        buffer = ctypes.create_string_buffer(13)
        self._do("VELA_GetAxisName", buffer)
        return buffer.value.decode("latin-1")

    # --- feedback and motion parameters -------------------------------------------
    def feedback_pos(self) -> float:
        """Actual position in user units."""
        return float(self._out("VELA_GetFeedbackPos", ctypes.c_double))

    def feedback_vel(self) -> float:
        """Actual velocity in user units per second."""
        return float(self._out("VELA_GetFeedbackVel", ctypes.c_double))

    def get_vel(self) -> float:
        """Stored velocity (the drive is not read)."""
        return float(self._out("VELA_GetVel", ctypes.c_double))

    def get_acc(self) -> float:
        """Stored acceleration."""
        return float(self._out("VELA_GetAcc", ctypes.c_double))

    def get_dec(self) -> float:
        """Stored deceleration."""
        return float(self._out("VELA_GetDec", ctypes.c_double))

    def get_dec_kill(self) -> float:
        """Stored kill deceleration."""
        return float(self._out("VELA_GetDecKill", ctypes.c_double))

    def get_smooth_time(self) -> int:
        """Stored smoothing time in ms."""
        return int(self._out("VELA_GetSmoothTime", ctypes.c_int32))

    def get_in_pos_width(self) -> float:
        """Stored in-position width."""
        return float(self._out("VELA_GetInPosWidth", ctypes.c_double))

    def get_sw_limit_pos(self) -> Limits:
        """Stored software limits as (lower, upper)."""
        upper, lower = ctypes.c_double(), ctypes.c_double()
        self._do("VELA_GetSwLimitPos", ctypes.byref(upper), ctypes.byref(lower))
        return Limits(lower.value, upper.value)

    def set_vel(self, vel: float) -> None:
        """Sets the velocity (its magnitude) in user units per second."""
        self._do("VELA_SetVel", arg.number(vel, "vel"))

    def set_acc(self, acc: float) -> None:
        """Sets the acceleration in user units per second squared."""
        self._do("VELA_SetAcc", arg.number(acc, "acc"))

    def set_dec(self, dec: float) -> None:
        """Sets the deceleration."""
        self._do("VELA_SetDec", arg.number(dec, "dec"))

    def set_dec_kill(self, dec_kill: float) -> None:
        """Sets the kill (emergency) deceleration."""
        self._do("VELA_SetDecKill", arg.number(dec_kill, "dec_kill"))

    def set_smooth_time(self, milliseconds: int) -> None:
        """Sets the smoothing time in ms (a 32-bit integer)."""
        self._do("VELA_SetSmoothTime", arg.integer(milliseconds, "milliseconds"))

    def set_in_pos_width(self, width: float) -> None:
        """Sets the in-position width in user units."""
        self._do("VELA_SetInPosWidth", arg.number(width, "width"))

    def set_sw_limit_pos(self, upper: float, lower: float) -> None:
        """Software limits; upper must exceed lower."""
        self._do("VELA_SetSwLimitPos", arg.number(upper, "upper"), arg.number(lower, "lower"))

    def initial(self, vel: float, acc: float, dec: float, dec_kill: float, smooth_time: int, in_pos_width: float,
                sw_limit_upper: float, sw_limit_lower: float) -> None:
        """Writes all motion parameters at once (VELA_InitialAxis)."""
        self._do("VELA_InitialAxis", arg.number(vel, "vel"), arg.number(acc, "acc"), arg.number(dec, "dec"),
                 arg.number(dec_kill, "dec_kill"), arg.integer(smooth_time, "smooth_time"),
                 arg.number(in_pos_width, "in_pos_width"), arg.number(sw_limit_upper, "sw_limit_upper"),
                 arg.number(sw_limit_lower, "sw_limit_lower"))

    def enable_sw_limit(self) -> None:
        """Switches software-limit protection on."""
        self._do("VELA_EnableSwLimit")

    def disable_sw_limit(self) -> None:
        """Switches software-limit protection off."""
        self._do("VELA_DisableSwLimit")

    # --- commands -------------------------------------------------------------------
    def servo_on(self, wait_ms: Optional[int] = 5000, wait: bool = True) -> None:
        """Switches the servo on and waits until it is ready, then checks the drive reports no fault.

        With ``wait=False`` (or ``wait_ms=None``) only the command is sent. Raises
        :class:`ServoOffError` when the servo did not get ready and
        :class:`DriveFaultError` when the drive reports a fault or an alarm.
        """
        wait_ms = _timeout(wait_ms)
        self._do("VELA_ServoOn")
        if wait and wait_ms is not None:
            what = f"servo on {self.name}"
            try:
                self.wait_servo_ready(wait_ms)
            except VelaError as error:
                raise self._failure(ServoOffError, what, "not ready", f"the servo did not get ready ({error})",
                                    error.code) from error
            self._check_fault_and_limits(what)

    def servo_off(self) -> None:
        """Switches the servo off."""
        self._do("VELA_ServoOff")

    def move_absolute(self, position: float, vel: float = 0.0, acc: float = 0.0, dec: float = 0.0) -> None:
        """Starts a move to position; 0 for vel, acc or dec uses the stored value. Does not wait.

        A position or speed beyond what the drive holds raises :class:`DriveRangeError`, nothing sent.
        """
        self._start_move("VELA_MoveAbsolute", "position", position, vel, acc, dec)

    def move_relative(self, distance: float, vel: float = 0.0, acc: float = 0.0, dec: float = 0.0) -> None:
        """Starts a move by distance from the commanded position. Does not wait.

        A target or speed beyond what the drive holds raises :class:`DriveRangeError`; no target is written.
        """
        self._start_move("VELA_MoveRelative", "distance", distance, vel, acc, dec)

    def _start_move(self, operation: str, parameter: str, value: float, vel: float, acc: float, dec: float) -> None:
        arguments = (arg.number(value, parameter), arg.number(vel, "vel"), arg.number(acc, "acc"),
                     arg.number(dec, "dec"))
        self._do_within_drive(f"{parameter}, vel, acc or dec", operation, *arguments)

    def _do_within_drive(self, parameters: str, operation: str, *arguments: float) -> None:
        try:
            self._do(operation, *arguments)
        except BadArgumentError as error:
            # Every number is finite here: 6 means a value the drive cannot hold.
            raise DriveRangeError(error.code, operation, self.name,
                                  f"{parameters} gives the drive a value beyond its range of {LOWEST_DRIVE_COUNT} to "
                                  f"{HIGHEST_DRIVE_COUNT} (VELA_LOG names it)") from None

    def move(self, position: float, vel: float = 0.0, acc: float = 0.0, dec: float = 0.0, relative: bool = False,
             wait_ms: Optional[int] = 60000, wait: bool = True) -> None:
        """Moves to position (by it with relative=True), waits for the end and checks where the axis stands.

        Before the move the servo must be ready (else :class:`ServoOffError`, nothing
        is sent). After the wait the drive must report no fault or alarm
        (:class:`DriveFaultError`, naming it with its text), no hardware limit switch
        may be on (:class:`LimitSwitchError`), and the axis must stand within the
        in-position width of the target (:class:`NotInPositionError`). With
        ``wait=False`` (or ``wait_ms=None``) only the move is started, as
        :meth:`move_absolute` and :meth:`move_relative` do.
        """
        position = arg.number(position, "position")
        vel, acc, dec = arg.number(vel, "vel"), arg.number(acc, "acc"), arg.number(dec, "dec")
        wait_ms = _timeout(wait_ms)
        if not (wait and wait_ms is not None):
            (self.move_relative if relative else self.move_absolute)(position, vel, acc, dec)
            return
        what = f"move {self.name} {_number_text(position)}"
        if not self.is_ready():
            raise self._failure(ServoOffError, what, "not started", "the servo is off")
        target = self.feedback_pos() + position if relative else position
        (self.move_relative if relative else self.move_absolute)(position, vel, acc, dec)
        self._wait_for_end(self.wait_move_over, wait_ms, what, "still moving", target)
        self._check_outcome(what, "stopped", target)

    def jog_positive(self, vel: float) -> None:
        """Jogs in the positive direction at |vel| until stopped; a speed beyond the drive: DriveRangeError."""
        self._do_within_drive("vel", "VELA_JogPositive", arg.number(vel, "vel"))

    def jog_negative(self, vel: float) -> None:
        """Jogs in the negative direction at |vel| until stopped; a speed beyond the drive: DriveRangeError."""
        self._do_within_drive("vel", "VELA_JogNegative", arg.number(vel, "vel"))

    def stop(self, wait_ms: Optional[int] = None) -> None:
        """Stops the motion (VELA_StopMotion).

        With wait_ms, also waits for the axis to stand and checks the drive reports
        no fault or alarm and no limit switch is on (as :meth:`move` does).
        """
        wait_ms = _timeout(wait_ms)
        self._do("VELA_StopMotion")
        if wait_ms is not None:
            what = f"stop {self.name}"
            self._wait_for_end(self.wait_move_over, wait_ms, what, "still moving")
            self._check_fault_and_limits(what)

    def start_home(self) -> None:
        """Starts homing (M3: switches the servo on first). Does not wait."""
        self._do("VELA_StartHome")

    def home(self, wait_ms: Optional[int] = 60000, wait: bool = True) -> None:
        """Homes, waits for the end and checks the axis is homed.

        Raises :class:`ServoOffError` when the servo is not ready, and after the wait
        :class:`DriveFaultError`, :class:`LimitSwitchError` or, when the drive does not
        report the axis homed, :class:`NotInPositionError`. With ``wait=False`` (or
        ``wait_ms=None``) only homing is started.
        """
        wait_ms = _timeout(wait_ms)
        if not (wait and wait_ms is not None):
            self.start_home()
            return
        what = f"home {self.name}"
        # M3 switches its servo on as the first step of homing.
        if self.model != Model.M3 and not self.is_ready():
            raise self._failure(ServoOffError, what, "not started", "the servo is off")
        self.start_home()
        self._wait_for_end(self.wait_home_over, wait_ms, what, "not homed")
        self._check_outcome(what, "homed")

    def set_zero(self) -> None:
        """Declares the current position zero."""
        self._do("VELA_SetZero")

    def reset_drive(self) -> None:
        """Resets the drive and waits up to 5 s for it to return."""
        self._do("VELA_ResetDrive")

    def clear_error(self) -> None:
        """Clears the drive's fault or alarm."""
        self._do("VELA_ClearError")

    def send_ram_to_flash(self) -> None:
        """Saves the drive's parameters to flash (servo off) and waits for the drive to confirm."""
        self._do("VELA_SendRAMtoFlash")

    def send_ram_to_falsh(self) -> None:
        """The same as send_ram_to_flash, under the library's historical export name."""
        self._do("VELA_SendRAMtoFalsh")

    # --- outcome of the commands that wait ---------------------------------------
    def _where(self) -> Optional[float]:
        try:
            return self.feedback_pos()
        except VelaError:
            return None

    def _wait_for_end(self, wait: Callable[[int], None], wait_ms: int, what: str, happened: str,
                      target: Optional[float] = None) -> None:
        """Waits; a wait that fails is told as a fault or limit when there is one, else as no end in time."""
        try:
            wait(wait_ms)
        except VelaError as error:
            self._check_fault_and_limits(what, target)
            raise self._failure(NotInPositionError, what, happened, f"no end within {wait_ms} ms ({error})",
                                error.code, target) from error

    def _failure(self, kind: Callable[..., MotionError], what: str, happened: str, reason: str, code: int = 0,
                 target: Optional[float] = None) -> MotionError:
        """The exception for a command that did not do what was asked: what, where, why."""
        position = self._where()
        unit = self.unit.name.lower()
        where = "at an unknown position" if position is None else f"at {position:.3f} {unit}"
        of = f" of {_number_text(target)}" if target is not None else ""
        return kind(f"{what}: {happened} {where}{of}: {reason}", reason, position, code, what)

    def _fault(self) -> Optional[str]:
        """The active fault or alarm in words, None when the drive reports none."""
        try:
            if not self.is_error():
                return None
        except VelaError as error:
            if error.code in (4, 33):  # the model reports no faults (RUNE)
                return None
            return f"the error flag cannot be read ({error})"
        try:
            text = self.error_message()
        except VelaError:
            text = ""
        if self.model == Model.M3:
            return f"alarm {text}" if text else "an alarm (no text)"
        try:
            bit = self.error_data()
        except VelaError:
            bit = 0
        return f"fault {bit} ({text})" if text else f"fault {bit}"

    def _check_outcome(self, what: str, happened: str, target: Optional[float] = None) -> None:
        """After a wait: the error flag, the hardware limits, then the position against the target."""
        self._check_fault_and_limits(what, target)
        if happened == "homed" and not self.is_homed():
            raise self._failure(NotInPositionError, what, "stopped", "the drive does not report the axis homed")
        if target is not None:
            if not self.is_ready():
                raise self._failure(ServoOffError, what, "stopped", "the servo went off", target=target)
            position = self.feedback_pos()
            width = max(self.get_in_pos_width(), 1e-9 * max(1.0, abs(target)))
            if abs(position - target) > width:
                raise self._failure(NotInPositionError, what, "stopped",
                                    f"outside the in-position width {_number_text(width)}", target=target)

    def _check_fault_and_limits(self, what: str, target: Optional[float] = None) -> None:
        """A fault or alarm, then a hardware limit switch, each raised with what, where and why."""
        fault = self._fault()
        if fault:
            raise self._failure(DriveFaultError, what, "stopped", fault, target=target)
        negative, positive = self.is_hw_limit()
        if negative or positive:
            side = "negative" if negative else "positive"
            raise self._failure(LimitSwitchError, what, "stopped", f"{side} limit switch on", target=target)

    # --- status and waits ---------------------------------------------------------
    def is_ready(self) -> bool:
        """Servo ready."""
        return self._flag("VELA_IsReady")

    def is_homed(self) -> bool:
        """Homed."""
        return self._flag("VELA_IsHomed")

    def is_stopped(self) -> bool:
        """Stopped (always true while the servo is off)."""
        return self._flag("VELA_IsStopped")

    def is_moving(self) -> bool:
        """Moving."""
        return self._flag("VELA_IsMoving")

    def is_error(self) -> bool:
        """The drive reports a fault (K5, K6, K5R) or an alarm (M3)."""
        return self._flag("VELA_IsError")

    def is_sw_limit_en(self) -> bool:
        """Software-limit protection on (the stored setting)."""
        return self._flag("VELA_IsSwLimitEn")

    def is_drive_ready(self) -> bool:
        """Drive ready (M3 only)."""
        return self._flag("VELA_IsDriveReady")

    def is_hw_limit(self) -> Limits:
        """Hardware limit switches as (lower, upper): the negative and the positive side."""
        negative, positive = self._flags("VELA_IsHwLimit")
        return Limits(negative, positive)

    def is_sw_limit(self) -> Limits:
        """Software limits reached as (lower, upper)."""
        lower, upper = self._flags("VELA_IsSwLimit")
        return Limits(lower, upper)

    def wait_servo_ready(self, timeout_ms: int) -> None:
        """Waits for servo ready; a time-out raises WaitTimeoutError."""
        self._do("VELA_WaitServoReady", arg.integer(timeout_ms, "timeout_ms", arg.UINT32))

    def wait_home_over(self, timeout_ms: int) -> None:
        """Waits for the end of homing; a time-out raises WaitTimeoutError."""
        self._do("VELA_WaitHomeOver", arg.integer(timeout_ms, "timeout_ms", arg.UINT32))

    def wait_move_over(self, timeout_ms: int) -> None:
        """Waits for the end of a move; a time-out raises WaitTimeoutError. Checks nothing else."""
        self._do("VELA_WaitMoveOver", arg.integer(timeout_ms, "timeout_ms", arg.UINT32))

    # --- digital inputs and outputs ---------------------------------------------
    def input_status(self, point: int) -> bool:
        """State of input point (from 1)."""
        return self._flag("VELA_GetInputStatus", arg.integer(point, "point"))

    def output_status(self, point: int) -> bool:
        """State of output point (from 1)."""
        return self._flag("VELA_GetOutputStatus", arg.integer(point, "point"))

    def set_output(self, point: int) -> None:
        """Switches output point (from 1) on."""
        self._do("VELA_SetOutput", arg.integer(point, "point"))

    def clear_output(self, point: int) -> None:
        """Switches output point (from 1) off."""
        self._do("VELA_ClearOutput", arg.integer(point, "point"))

    def toggle_output(self, point: int) -> None:
        """Switches output point (from 1) over."""
        self._do("VELA_ToggleOutput", arg.integer(point, "point"))

    # --- position trigger ---------------------------------------------------------
    def set_trigger_position(self, start: float, end: float, interval: float) -> None:
        """Programs the trigger positions from start to end every interval (0: end - start)."""
        self._do("VELA_SetTriggerPosition", arg.number(start, "start"), arg.number(end, "end"),
                 arg.number(interval, "interval"))

    def set_trigger_interval(self, interval: float) -> None:
        """Sets the distance between trigger positions."""
        self._do("VELA_SetTriggerInterval", arg.number(interval, "interval"))

    def enable_trigger(self, polarity: int, pulse_width: int) -> None:
        """Switches the trigger on (homed axes only)."""
        self._do("VELA_EnableTrigger", arg.integer(polarity, "polarity"), arg.integer(pulse_width, "pulse_width"))

    def disable_trigger(self) -> None:
        """Switches the trigger off."""
        self._do("VELA_DisableTrigger")

    def set_trigger_position_array(self, index: int, position: float) -> None:
        """Writes entry index (0 to 255) of the M3 trigger table."""
        self._do("VELA_SetTriggerPositionArray", arg.integer(index, "index"), arg.number(position, "position"))

    def set_trigger_position_start_index(self, index: int) -> None:
        """First entry of the M3 trigger table in use."""
        self._do("VELA_SetTriggerPositionStartIndex", arg.integer(index, "index"))

    def set_trigger_position_end_index(self, index: int) -> None:
        """Last entry of the M3 trigger table in use."""
        self._do("VELA_SetTriggerPositionEndIndex", arg.integer(index, "index"))

    def set_trigger_position_state_array(self, index: int, state: int) -> None:
        """Writes entry index (0 to 7) of the M3 trigger state table."""
        self._do("VELA_SetTriggerPositionStateArray", arg.integer(index, "index"), arg.integer(state, "state"))

    # --- drive variables, states and tasks -------------------------------------------
    def get_var(self, name: str) -> float:
        """Reads a drive variable by name."""
        encoded, subject = self._variable(name)
        return float(self._out("VELA_GetVar", ctypes.c_double, encoded, subject=subject))

    def set_var(self, name: str, value: float) -> None:
        """Writes a drive variable by name."""
        encoded, subject = self._variable(name)
        self._do("VELA_SetVar", encoded, arg.number(value, "value"), subject=subject)

    def get_var_array(self, name: str, count: int) -> List[float]:
        """Reads count values of a drive variable."""
        encoded, subject = self._variable(name)
        count = arg.integer(count, "count", (1, arg.INT32[1]))
        values = (ctypes.c_double * count)()
        self._do("VELA_GetVarArray", encoded, values, count, subject=subject)
        return list(values)

    def set_var_array(self, name: str, values: Sequence[float]) -> None:
        """Writes the values of a drive variable."""
        encoded, subject = self._variable(name)
        numbers = [arg.number(value, f"values[{index}]") for index, value in enumerate(values)]
        arg.integer(len(numbers), "len(values)", (1, arg.INT32[1]))
        array = (ctypes.c_double * len(numbers))(*numbers)
        self._do("VELA_SetVarArray", encoded, array, len(numbers), subject=subject)

    def get_state(self, name: str) -> bool:
        """Reads a drive state by name (True when it is 1)."""
        encoded, subject = self._variable(name)
        return self._flag("VELA_GetState", encoded, subject=subject)

    def set_state(self, name: str, on: bool) -> None:
        """Switches a drive state by name: True, False, 1 or 0."""
        encoded, subject = self._variable(name)
        self._do("VELA_SetState", encoded, arg.flag(on, "on"), subject=subject)

    def run_func_pdl(self, name: str) -> int:
        """Starts a drive function; returns its task slot."""
        encoded, subject = self._variable(name)
        return int(self._out("VELA_RunFuncPDL", ctypes.c_int32, encoded, subject=subject))

    def kill_task(self, task: int, mode: int = 0) -> None:
        """Stops the task in slot task."""
        _call("VELA_KillTask", self.handle, arg.integer(task, "task"), arg.integer(mode, "mode"),
              subject=f"{self.name} task {task}")

    def is_task_running(self, task: int) -> bool:
        """Whether the task slot runs a task."""
        return self._flag("VELA_IsTaskRunning", arg.integer(task, "task"), subject=f"{self.name} task {task}")

    # --- error data --------------------------------------------------------------------
    def error_data(self) -> int:
        """Bit of the first active fault (K5, K6, K5R)."""
        return int(self._out("VELA_GetErrorData", ctypes.c_int32))

    def error_data_array(self) -> Tuple[int, int, int]:
        """The M3 alarm set as three words."""
        words = (ctypes.c_uint32 * 3)()
        self._do("VELA_GetErrorDataArray", words)
        return words[0], words[1], words[2]

    def error_message(self) -> str:
        """The drive's text of its active fault or alarm ("" when none)."""
        buffer = ctypes.create_string_buffer(256)
        self._do("VELA_GetErrorMessage", buffer)
        return buffer.value.decode("latin-1")


# --- the network -----------------------------------------------------------------------
def version() -> str:
    """The axis library's version text."""
    buffer = ctypes.create_string_buffer(256)
    LIBRARIES.axis.VELA_GetVersion(buffer)
    return buffer.value.decode("latin-1")


def _connect_cause(log_lines: List[str]) -> Optional[str]:
    """Why the last connect failed, from its log lines and the simulated network."""
    causes: List[str] = []
    root = os.environ.get("VELA_ROOT")
    if root and not Path(root).is_dir():
        causes.append(f"the root folder {root} (VELA_ROOT) does not exist")
    try:
        from .sim import last_load_error  # the simulated network's own report of a bad network file

        load_error = last_load_error()
    except (AttributeError, OSError):  # a lower library that is not the simulator
        load_error = ""
    if load_error:
        causes.append(load_error)
    for line in log_lines:
        marker = line.find("connect failed with ")
        if marker >= 0 and "): " in line[marker:]:
            causes.append(line[marker:].split("): ", 1)[1].strip())
    return "; ".join(causes) or None


@contextlib.contextmanager
def _connect_log() -> Iterator[List[str]]:
    """Collects the log lines of a connect (VELA_LOG), passing them on to the user's own setting."""
    lines: List[str] = []
    setting = os.environ.get("VELA_LOG")
    with tempfile.TemporaryDirectory(prefix="vela-connect-") as folder:
        path = Path(folder) / "connect.log"
        os.environ["VELA_LOG"] = str(path)
        try:
            yield lines
        finally:
            if setting is None:
                os.environ.pop("VELA_LOG", None)
            else:
                os.environ["VELA_LOG"] = setting
            # A logLine that finds a changed setting closes our file before it opens the next one.
            text = path.read_text(encoding="utf-8", errors="replace") if path.exists() else ""
            lines.extend(text.splitlines())
            if setting == "stderr":
                sys.stderr.write(text)
            elif setting and text:
                _append_without_waiting(setting, text)


def _append_without_waiting(path: str, text: str) -> None:
    """Appends to the user's VELA_LOG as the library does: a pipe without a reader or a
    device that cannot take the text loses it, and nothing waits."""
    with contextlib.suppress(OSError):
        descriptor = os.open(path, os.O_WRONLY | os.O_APPEND | os.O_CREAT | getattr(os, "O_NONBLOCK", 0), 0o644)
        try:
            os.write(descriptor, text.encode("utf-8"))
        finally:
            os.close(descriptor)


def _connecting(name: str, *arguments: object) -> None:
    with _connect_log() as lines:
        code = getattr(LIBRARIES.axis, name)(*arguments)
    if code != 0:
        raise VelaError.for_code(code, name, cause=_connect_cause(lines))


def connect_lumabus(first_setting: bool = False) -> None:
    """Connects the network and binds every axis created since the last disconnect.

    A failed connect raises a :class:`ConnectError` (or another VelaError) whose
    ``cause`` says why, as the log has it: the network file's error, a missing
    root folder, an axis name on no slave with the names found.
    """
    _connecting("VELA_ConnectLumabus", arg.flag(first_setting, "first_setting"))


def connect_by_adapter(adapter: Union[str, bytes]) -> None:
    """Connects through one network adapter (the first text of its entry)."""
    if isinstance(adapter, str):
        adapter = arg.name(adapter, "adapter")
    elif not isinstance(adapter, bytes):
        raise TypeError(f"adapter must be a str or bytes, not {type(adapter).__name__}")
    elif b"\0" in adapter:
        raise ValueError("adapter holds a NUL byte")
    _connecting("VELA_ConnectLumabusByNetworkAdapter", adapter)


def disconnect() -> None:
    """Closes the network; axes must be created again before the next connect."""
    _call("VELA_Disconnect")


def reconnect(wait_ms: int) -> None:
    """Reconnects the open network, waiting wait_ms (a 32-bit integer) first."""
    _call("VELA_Reconnect", arg.integer(wait_ms, "wait_ms"))


def slave_amount() -> int:
    """Number of slaves found by the last connect."""
    count = ctypes.c_int32()
    _call("VELA_GetSlaveAmount", ctypes.byref(count))
    return count.value


def com_success() -> int:
    """The connection state: 0 not connected, 1 connected, 2 out of date."""
    state = ctypes.c_int32()
    return int(LIBRARIES.axis.VELA_GetComSuccess(ctypes.byref(state)))


def set_callback_states(states: int) -> None:
    """Passes the callback states (a 32-bit integer) to the bus library."""
    _call("VELA_SetCallBackStates", arg.integer(states, "states"))


def set_communication_par(first: int, second: int, third: int) -> None:
    """The three communication parameters of the next connect (initially 200, 200, 6)."""
    LIBRARIES.axis.VELA_SetComunicationPar(arg.integer(first, "first"), arg.integer(second, "second"),
                                          arg.integer(third, "third"))


def network_adapters() -> List[Tuple[str, str]]:
    """The network adapters as (identifier, description)."""
    adapters = NetworkAdapterList()
    try:
        _call("VELA_GetNetworkAdapterInfo", ctypes.byref(adapters))
        return [(adapters.entries[i].firstText.decode("latin-1"), adapters.entries[i].secondText.decode("latin-1"))
                for i in range(adapters.count)]
    finally:
        _call("VELA_ClearNetworkAdapterInfo", ctypes.byref(adapters))


@contextlib.contextmanager
def connect(first_setting: bool = False, adapter: Optional[Union[str, bytes]] = None) -> Iterator[None]:
    """Connects for the ``with`` block and disconnects on leaving it, also after an error."""
    try:
        if adapter is None:
            connect_lumabus(first_setting)
        else:
            connect_by_adapter(adapter)
        yield
    finally:
        disconnect()


def _number_text(value: Optional[float]) -> str:
    """A number as a person writes it: 90, not 90.0; 0.5 as 0.5; 1e+308, not 309 digits."""
    if value is None:
        return "?"
    return f"{value:.6f}".rstrip("0").rstrip(".") if abs(value) < 1e15 else f"{value:.15g}"


def library() -> ctypes.CDLL:
    """The loaded axis library, for calling an export directly."""
    return LIBRARIES.axis
