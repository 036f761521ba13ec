"""Waits, what the package does when it gives up on a motion, and why a command failed.

Every motion the package starts (a move, a jog, homing) is remembered by the
axis's handle. When a call gives up on it (an error, a time-out, a lost link,
an exception, KeyboardInterrupt, leaving ``with vela.connect()``), the axes
that still move are stopped at the stop deceleration before the error goes on.
Waits run in slices of ``WAIT_SLICE_MS`` so that KeyboardInterrupt is acted on
while the drive moves.

The record is the process's one connection's, shared by its threads and kept
under ``RECORD_LOCK``: a motion is started and recorded under it, and leaving
``with vela.connect()`` stops and disconnects under it, so whatever any thread
started before is stopped, and whatever it starts after finds the network
closed. Waits run without it.
"""
from __future__ import annotations

import contextlib
import ctypes
import math
import os
import threading
import time
import warnings
from enum import IntEnum
from typing import TYPE_CHECKING, Dict, Iterator, Optional, Type

from ._library import LIBRARIES
from .models import MODELS, ErrorKind

if TYPE_CHECKING:
    from .axis import Limits
from .results import (
    DriveAccessError,
    DriveFaultError,
    LimitSwitchError,
    LinkLostError,
    MotionError,
    NotConnectedError,
    NotInPositionError,
    Result,
    ServoOffError,
    VelaError,
)

#: The longest single wait of the library: Python sees KeyboardInterrupt between two.
WAIT_SLICE_MS = 50
#: How long a stop that cannot be sent (a lost link) is tried again.
STOP_RETRY_MS = 1000
STOP_RETRY_PAUSE_MS = 100

#: handle -> axis name of every motion this process started and has not seen end
_in_motion: Dict[int, str] = {}
#: Guards _in_motion; held across a motion's start and its record, and across the stop and disconnect of a
#: connection (re-entrant: the stop of a connection goes through stop_if_moving).
RECORD_LOCK = threading.RLock()


def profile_seconds(distance: float, vel: float, acc: float, dec: float) -> float:
    """Seconds a trapezoid (or triangle) of the given distance takes; 0 for a speed or ramp of 0."""
    distance = abs(distance)
    if vel <= 0.0 or acc <= 0.0 or dec <= 0.0:
        return 0.0
    ramp_distance = vel * vel / (2.0 * acc) + vel * vel / (2.0 * dec)
    if distance >= ramp_distance:
        return distance / vel + vel / (2.0 * acc) + vel / (2.0 * dec)
    peak = math.sqrt(2.0 * distance * acc * dec / (acc + dec))
    return peak / acc + peak / dec


def move_timeout_ms(distance: float, vel: float, acc: float, dec: float) -> int:
    """The default wait of a move, as velactl takes it: three times the profile plus 10 s, at most 4e9 ms."""
    roomy = 3.0 * profile_seconds(distance, vel, acc, dec) * 1000.0 + 10000.0
    return int(roomy) if math.isfinite(roomy) and roomy < 4.0e9 else 4_000_000_000


@contextlib.contextmanager
def starting(handle: int, name: str) -> Iterator[None]:
    """The block sends a command of motion: once it has gone through, the axis is remembered as set moving.

    The lock keeps a connection from closing between the command and its record.
    """
    with RECORD_LOCK:
        yield
        _in_motion[handle] = name


def forget(handle: int) -> None:
    """The axis is destroyed or stopped: nothing more is to be stopped for it."""
    with RECORD_LOCK:
        _in_motion.pop(handle, None)


def forget_all() -> None:
    """The network is closed: nothing this process set moving can be reached any more."""
    with RECORD_LOCK:
        _in_motion.clear()


def _pause_ms(milliseconds: float) -> None:
    """A pause on the clock the libraries run on."""
    if os.environ.get("VELA_VIRTUAL_CLOCK") == "1":
        from . import sim  # the simulated network's clock moves only when asked

        sim.advance_ms(milliseconds)
    else:
        time.sleep(milliseconds / 1000.0)


def stop_if_moving(handle: int, name: str) -> None:
    """Stops the axis if this process set it moving and it still moves (or its motion cannot be read).

    A stop that cannot be sent is tried again for STOP_RETRY_MS (a short loss of
    the link), then said with a RuntimeWarning that names the axis.
    """
    with RECORD_LOCK:
        if _in_motion.pop(handle, None) is None:
            return
    axis = LIBRARIES.axis
    moving = ctypes.c_uint8()
    if axis.VELA_IsMoving(handle, ctypes.byref(moving)) == 0 and not moving.value:
        return
    code = axis.VELA_StopMotion(handle)
    waited = 0
    # Only a write that did not go through (a lost link) is tried again.
    while code == Result.VELA_ERR_VAR_WRITE and waited < STOP_RETRY_MS:
        _pause_ms(STOP_RETRY_PAUSE_MS)
        waited += STOP_RETRY_PAUSE_MS
        code = axis.VELA_StopMotion(handle)
    if code != Result.VELA_OK:
        warnings.warn(f"the stop of {name} could not be sent ({VelaError.for_code(code, 'VELA_StopMotion', name)}): "
                      f"{name} may still move", RuntimeWarning, stacklevel=3)


def stop_what_moves() -> None:
    """Stops every axis this process set moving that still moves, whichever thread started it."""
    with RECORD_LOCK:
        for handle, name in list(_in_motion.items()):
            stop_if_moving(handle, name)


def wait_in_slices(export: str, handle: int, timeout_ms: int) -> int:
    """A wait of the library in slices: its result, 30 after timeout_ms; KeyboardInterrupt gets in between."""
    wait = getattr(LIBRARIES.axis, export)
    waited = 0
    while True:
        piece = min(WAIT_SLICE_MS, timeout_ms - waited)
        code = int(wait(handle, piece))
        waited += piece
        if code != Result.VELA_ERR_TIMEOUT or waited >= timeout_ms:
            return code


def _number_text(value: Optional[float]) -> str:
    """A number as a person writes it: 90, not 90.0; 0.5 as 0.5; 1e+308, not 309 digits."""
    if value is None:
        return "?"
    return f"{value:.6f}".rstrip("0").rstrip(".") if abs(value) < 1e15 else f"{value:.15g}"


class MotionChecks:
    """What a careful user checks after a command that waits, and the stop when the package gives up.

    Mixed into :class:`vela.Axis`, whose one-to-one wrappers it uses.
    """

    name: str
    unit: IntEnum
    model: IntEnum

    if TYPE_CHECKING:  # the wrappers of vela.Axis that the checks call
        @property
        def handle(self) -> int: ...
        def is_error(self) -> bool: ...
        def error_message(self) -> str: ...
        def error_data(self) -> int: ...
        def is_hw_limit(self) -> Limits: ...
        def is_sw_limit(self) -> Limits: ...
        def is_sw_limit_en(self) -> bool: ...
        def get_sw_limit_pos(self) -> Limits: ...
        def is_homed(self) -> bool: ...
        def is_ready(self) -> bool: ...
        def feedback_pos(self) -> float: ...
        def get_in_pos_width(self) -> float: ...

    @contextlib.contextmanager
    def _giving_up(self) -> Iterator[None]:
        """Anything that ends the block early (an error, KeyboardInterrupt) first stops this axis."""
        try:
            yield
        except BaseException:
            stop_if_moving(self.handle, self.name)
            raise

    def _where(self) -> Optional[float]:
        try:
            return self.feedback_pos()
        except VelaError:
            return None

    def _wait_for_end(self, export: str, wait_ms: int, what: str, happened: str,
                      target: Optional[float] = None) -> None:
        """Waits in slices; a wait that fails is told as a fault, a limit or a lost link when there is one,
        else as no end in time."""
        code = wait_in_slices(export, self.handle, wait_ms)
        if code == Result.VELA_OK:
            return
        error = VelaError.for_code(code, export, self.name)
        self._check_fault_and_limits(what, target)
        if code != Result.VELA_ERR_TIMEOUT:
            raise self._failure(LinkLostError, what, happened, f"the drive does not answer ({error})", code, target)
        raise self._failure(NotInPositionError, what, happened, f"no end within {wait_ms} ms ({error})", code,
                            target)

    def _failure(self, kind: Type[MotionError], what: str, happened: str, reason: str, code: int = 0,
                 target: Optional[float] = None) -> MotionError:
        """The exception for a command that did not do what was asked: what, where, why."""
        position = self._where()
        unit = self.unit.name.lower()
        where = "at an unknown position" if position is None else f"at {position:.3f} {unit}"
        of = f" of {_number_text(target)}" if target is not None else ""
        return kind(f"{what}: {happened} {where}{of}: {reason}", reason, position, code, what)

    def _fault(self, what: str, target: Optional[float]) -> Optional[str]:
        """The active fault or alarm in words, None when the drive reports none; a drive that does not
        answer raises LinkLostError."""
        try:
            if not self.is_error():
                return None
        except (DriveAccessError, NotConnectedError) as error:
            raise self._failure(LinkLostError, what, "stopped", f"the drive does not answer ({error})", error.code,
                                target) from error
        except VelaError as error:
            if error.code in (Result.VELA_ERR_WRONG_MODEL, Result.VELA_ERR_NOT_AVAILABLE):  # no faults (RUNE)
                return None
            return f"the error flag cannot be read ({error})"
        try:
            text = self.error_message()
        except VelaError:
            text = ""
        if MODELS[self.model].errors == ErrorKind.ALARM_TABLE:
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
            side = self._software_limit_reached()
            if side:
                raise self._failure(LimitSwitchError, what, "stopped", f"{side} software limit reached", target=target)
            position = self.feedback_pos()
            width = max(self.get_in_pos_width(), 1e-9 * max(1.0, abs(target)))
            if abs(position - target) > width:
                unit = self.unit.name.lower()
                raise self._failure(NotInPositionError, what, "stopped",
                                    f"outside the in-position width {_number_text(width)} {unit}", target=target)

    def _software_limit_reached(self) -> Optional[str]:
        """"lower" or "upper" when the drive reports that software limit reached; None for none (or an M3)."""
        try:
            lower, upper = self.is_sw_limit()
        except VelaError:
            return None
        return "lower" if lower else "upper" if upper else None

    def _refuse_beyond_software_limits(self, what: str, target: float) -> None:
        """A target outside the enabled software limits is refused before anything moves."""
        try:
            if not self.is_sw_limit_en():
                return
            lower, upper = self.get_sw_limit_pos()
        except VelaError:  # an M3 has no software limits
            return
        unit = self.unit.name.lower()
        for side, limit, beyond in (("upper", upper, target > upper), ("lower", lower, target < lower)):
            if beyond:
                raise self._failure(LimitSwitchError, what, "not started",
                                    f"the target lies beyond the {side} software limit {_number_text(limit)} {unit}",
                                    target=target)

    def _check_fault_and_limits(self, what: str, target: Optional[float] = None) -> None:
        """A fault or alarm, then a hardware limit switch, each raised with what, where and why."""
        fault = self._fault(what, target)
        if fault:
            raise self._failure(DriveFaultError, what, "stopped", fault, target=target)
        negative, positive = self.is_hw_limit()
        if negative or positive:
            side = "negative" if negative else "positive"
            raise self._failure(LimitSwitchError, what, "stopped", f"{side} limit switch on", target=target)
