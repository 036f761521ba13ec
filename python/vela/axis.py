"""Axes and the connection: the 84 exports of the axis library, the Python way.

Out-parameters come back as return values, flags as ``bool``, and a result
code other than 0 raises :class:`vela.VelaError` (or one of its subclasses).
"""
from __future__ import annotations

import contextlib
import ctypes
import warnings
from enum import IntEnum
from types import TracebackType
from typing import Any, List, Literal, NamedTuple, Optional, Sequence, Tuple, Type, Union

from . import _arguments as arg
from . import _motion
from ._connect_log import connecting
from ._library import LIBRARIES, NetworkAdapterList
from ._motion import MotionChecks, _number_text
from .models import MODELS, model_list_text
from .results import (
    HIGHEST_DRIVE_COUNT,
    LOWEST_DRIVE_COUNT,
    BadArgumentError,
    DriveRangeError,
    Result,
    ServoOffError,
    VelaError,
    WrongModelError,
    check,
)

#: The default wait of move(): from the move's profile, as velactl takes it.
FROM_PROFILE: Literal["profile"] = "profile"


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

    lower: Any  #: a position (float) or a flag (bool)
    upper: Any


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
            raise ValueError(f"unknown model {model!r}: {model_list_text()}") from None
    if isinstance(model, bool) or not isinstance(model, int) or model not in MODELS:
        names = ", ".join(row.name for row in MODELS.values())
        raise ValueError(f"model must be {names} or {min(MODELS)} to {max(MODELS)}, not {model!r}")
    return int(model)


def _call(name: str, *arguments: object, subject: Optional[str] = None) -> None:
    check(getattr(LIBRARIES.axis, name)(*arguments), name, subject)


def _timeout(wait_ms: Optional[int], parameter: str = "wait_ms") -> Optional[int]:
    return None if wait_ms is None else arg.integer(wait_ms, parameter, arg.UINT32)


class Axis(MotionChecks):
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
        with _motion.RECORD_LOCK:  # two threads closing the axis destroy it once
            handle, self._handle = self._handle, None
            if handle is not None:
                _motion.forget(handle)
        if handle is not None and LIBRARIES.loaded:
            LIBRARIES.axis.VELA_DestroyAxis(handle)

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

    def _out(self, name: str, kind: type, *arguments: object, subject: Optional[str] = None) -> Any:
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
        self._refuse_without_servo(f"servo on {self.name}")
        self._do("VELA_ServoOn")
        if wait and wait_ms is not None:
            what = f"servo on {self.name}"
            code = _motion.wait_in_slices("VELA_WaitServoReady", self.handle, wait_ms)
            if code != Result.VELA_OK:
                error = VelaError.for_code(code, "VELA_WaitServoReady", self.name)
                raise self._failure(ServoOffError, what, "not ready", f"the servo did not get ready ({error})",
                                    code)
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
        with _motion.starting(self.handle, self.name):
            self._do_within_drive(f"{parameter}, vel, acc or dec", operation, *arguments)

    def _refuse_without_servo(self, what: str) -> None:
        """The I/O module has no servo: a command of motion names the model instead of waiting for nothing."""
        if not MODELS[self.model].is_axis:
            raise WrongModelError(4, what, self.name, f"{self.name} is an I/O module (model {self.model.name}): it has"
                                                      " no servo and no motion")

    def _do_within_drive(self, parameters: str, operation: str, *arguments: float) -> None:
        try:
            self._do(operation, *arguments)
        except BadArgumentError as error:
            # Every number is finite here: 6 means a value the drive cannot hold.
            raise DriveRangeError(error.code, operation, self.name,
                                  f"{parameters} gives the drive a value beyond its range of {LOWEST_DRIVE_COUNT} to "
                                  f"{HIGHEST_DRIVE_COUNT}, or a speed or ramp it would hold as 0 (VELA_LOG names "
                                  "the value and the lowest usable one)") from None

    def move(self, position: float, vel: float = 0.0, acc: float = 0.0, dec: float = 0.0, relative: bool = False,
             wait_ms: Union[int, None, Literal["profile"]] = FROM_PROFILE, wait: bool = True) -> None:
        """Moves to position (by it with relative=True), waits for the end and checks where the axis stands.

        Before the move the servo must be ready (else :class:`ServoOffError`, nothing
        is sent). After the wait the drive must report no fault or alarm
        (:class:`DriveFaultError`, naming it with its text), no hardware limit switch
        may be on and no software limit reached (:class:`LimitSwitchError`; a target
        beyond the enabled software limits is refused with it before the move), and the axis must stand within the
        in-position width of the target (:class:`NotInPositionError`); a drive that
        stops answering raises :class:`LinkLostError`. The wait is three times the
        profile's time plus 10 s unless ``wait_ms`` says otherwise. With
        ``wait=False`` (or ``wait_ms=None``) only the move is started, as
        :meth:`move_absolute` and :meth:`move_relative` do. Whatever ends the wait
        early (an error, KeyboardInterrupt) stops the axis first.
        """
        position = arg.number(position, "position")
        vel, acc, dec = arg.number(vel, "vel"), arg.number(acc, "acc"), arg.number(dec, "dec")
        for value, parameter in ((vel, "vel"), (acc, "acc"), (dec, "dec")):
            if value < 0.0:
                raise ValueError(f"{parameter} must not be negative (0: the stored value), not {value}")
        timeout = None if wait_ms is None or wait_ms == FROM_PROFILE else _timeout(wait_ms)
        if not (wait and wait_ms is not None):
            (self.move_relative if relative else self.move_absolute)(position, vel, acc, dec)
            return
        what = f"move {self.name} {_number_text(position)}"
        self._refuse_without_servo(what)
        if not self.is_ready():
            raise self._failure(ServoOffError, what, "not started", "the servo is off")
        start = self.feedback_pos()
        target = start + position if relative else position
        self._refuse_beyond_software_limits(what, target)
        (self.move_relative if relative else self.move_absolute)(position, vel, acc, dec)
        with self._giving_up():
            if timeout is None:
                timeout = _motion.move_timeout_ms(target - start, vel or self.get_vel(), acc or self.get_acc(),
                                                  dec or self.get_dec())
            self._wait_for_end("VELA_WaitMoveOver", timeout, what, "still moving", target)
            self._check_outcome(what, "stopped", target)

    def jog_positive(self, vel: float) -> None:
        """Jogs in the positive direction at |vel| until stopped; a speed beyond the drive: DriveRangeError."""
        self._jog("VELA_JogPositive", vel)

    def _jog(self, operation: str, vel: float) -> None:
        vel = arg.number(vel, "vel")
        with _motion.starting(self.handle, self.name) if vel != 0 else contextlib.nullcontext():
            self._do_within_drive("vel", operation, vel)

    def jog_negative(self, vel: float) -> None:
        """Jogs in the negative direction at |vel| until stopped; a speed beyond the drive: DriveRangeError."""
        self._jog("VELA_JogNegative", vel)

    def stop(self, wait_ms: Optional[int] = None) -> None:
        """Stops the motion (VELA_StopMotion).

        With wait_ms, also waits for the axis to stand and checks the drive reports
        no fault or alarm and no limit switch is on (as :meth:`move` does).
        """
        wait_ms = _timeout(wait_ms)
        with _motion.RECORD_LOCK:  # no other thread's start between the stop and its record
            self._do("VELA_StopMotion")
            _motion.forget(self.handle)
        if wait_ms is not None:
            what = f"stop {self.name}"
            self._wait_for_end("VELA_WaitMoveOver", wait_ms, what, "still moving")
            self._check_fault_and_limits(what)

    def start_home(self) -> None:
        """Starts homing (M3: switches the servo on first). Does not wait."""
        with _motion.starting(self.handle, self.name):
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
        self._refuse_without_servo(what)
        # A drive that switches its servo on as the first step of homing may start with it off.
        if not MODELS[self.model].homes_servo_off and not self.is_ready():
            raise self._failure(ServoOffError, what, "not started", "the servo is off")
        self.start_home()
        with self._giving_up():
            self._wait_for_end("VELA_WaitHomeOver", wait_ms, what, "not homed")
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


def connect_lumabus(first_setting: bool = False) -> None:
    """Connects the network and binds every axis created since the last disconnect.

    A failed connect raises a :class:`ConnectError` (or another VelaError) whose
    ``cause`` says why, as the log has it: the network file's error, a missing
    root folder, an axis name on no slave with the names found.
    """
    connecting("VELA_ConnectLumabus", arg.flag(first_setting, "first_setting"))


def connect_by_adapter(adapter: Union[str, bytes]) -> None:
    """Connects through one network adapter (the first text of its entry)."""
    if isinstance(adapter, str):
        adapter = arg.name(adapter, "adapter")
    elif not isinstance(adapter, bytes):
        raise TypeError(f"adapter must be a str or bytes, not {type(adapter).__name__}")
    elif b"\0" in adapter:
        raise ValueError("adapter holds a NUL byte")
    connecting("VELA_ConnectLumabusByNetworkAdapter", adapter)


def disconnect() -> None:
    """Closes the network; axes must be created again before the next connect."""
    _call("VELA_Disconnect")
    _motion.forget_all()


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


class Connection:
    """The connection of a ``with`` block: connected on entering, and on leaving
    (normally or by an exception) every axis this process set moving that still
    moves is stopped, then the network is closed. A connection dropped while
    open does the same, with a ResourceWarning."""

    def __init__(self, first_setting: bool = False, adapter: Optional[Union[str, bytes]] = None) -> None:
        self._first_setting = first_setting
        self._adapter = adapter
        self._open = False

    def __enter__(self) -> "Connection":
        """Connects (VELA_ConnectLumabus, or through the adapter)."""
        self._open = True
        try:
            if self._adapter is None:
                connect_lumabus(self._first_setting)
            else:
                connect_by_adapter(self._adapter)
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind: Optional[Type[BaseException]], error: Optional[BaseException],
                 traceback: Optional[TracebackType]) -> None:
        """Stops what this process set moving and disconnects."""
        self.close()

    def close(self) -> None:
        """Stops every axis this process set moving that still moves (from any thread), then disconnects.

        Under the record's lock: a motion another thread starts meanwhile is either stopped here or
        refused by the closed network.
        """
        with _motion.RECORD_LOCK:
            if not self._open:
                return
            self._open = False
            try:
                _motion.stop_what_moves()
            finally:
                disconnect()

    def __del__(self) -> None:
        """The last resort of a connection nobody closed."""
        if self._open and LIBRARIES.loaded:
            warnings.warn("a vela connection was dropped while open: stopping what moves and disconnecting",
                          ResourceWarning, stacklevel=2)
            self.close()


def connect(first_setting: bool = False, adapter: Optional[Union[str, bytes]] = None) -> Connection:
    """Connects for the ``with`` block; on leaving it, also after an error, stops every axis this
    process set moving that still moves and disconnects."""
    return Connection(first_setting, adapter)


def library() -> ctypes.CDLL:
    """The loaded axis library, for calling an export directly."""
    return LIBRARIES.axis
