"""Axes and the connection: the 84 exports of the axis library, the Python way.

Out-parameters come back as return values, flags as ``bool``, and a result
code other than 0 raises :class:`vela.VelaError` (or one of its subclasses).
"""
from __future__ import annotations

import contextlib
import ctypes
from enum import IntEnum
from typing import Iterator, List, Optional, Sequence, Tuple, Union

from ._library import LIBRARIES, NetworkAdapterList
from .results import check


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


def _unit(unit: Union[str, int, Unit]) -> int:
    if isinstance(unit, str):
        try:
            return Unit[unit.upper()]
        except KeyError:
            raise ValueError(f"unknown unit {unit!r}: deg or mm") from None
    return int(unit)


def _model(model: Union[str, int, Model]) -> int:
    if isinstance(model, str):
        try:
            return Model[model.upper()]
        except KeyError:
            raise ValueError(f"unknown model {model!r}: K5, K6, K5R, RUNE or M3") from None
    return int(model)


def _call(name: str, *arguments: object) -> None:
    check(getattr(LIBRARIES.axis, name)(*arguments), name)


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
        self.name = name
        self.unit = Unit(_unit(unit))
        self.model = Model(_model(model))
        handle = LIBRARIES.axis.VELA_CreateAxis(name.encode(), self.unit, self.model, root_folder)
        if not handle:
            raise ValueError(f"cannot create an axis named {name!r} (1 to 12 characters)")
        self._handle: Optional[int] = handle

    def __repr__(self) -> str:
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
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __del__(self) -> None:
        try:
            self.close()
        except Exception:  # interpreter shutdown: the library may be gone already
            pass

    # --- helpers -------------------------------------------------------------
    def _do(self, name: str, *arguments: object) -> None:
        _call(name, self.handle, *arguments)

    def _out(self, name: str, kind: type, *arguments: object) -> object:
        value = kind()
        _call(name, self.handle, *arguments, ctypes.byref(value))
        return value.value

    def _flag(self, name: str, *arguments: object) -> bool:
        return bool(self._out(name, ctypes.c_uint8, *arguments))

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

    def get_sw_limit_pos(self) -> Tuple[float, float]:
        """Stored software limits as (upper, lower)."""
        upper, lower = ctypes.c_double(), ctypes.c_double()
        self._do("VELA_GetSwLimitPos", ctypes.byref(upper), ctypes.byref(lower))
        return upper.value, lower.value

    def set_vel(self, vel: float) -> None:
        self._do("VELA_SetVel", vel)

    def set_acc(self, acc: float) -> None:
        self._do("VELA_SetAcc", acc)

    def set_dec(self, dec: float) -> None:
        self._do("VELA_SetDec", dec)

    def set_dec_kill(self, dec_kill: float) -> None:
        self._do("VELA_SetDecKill", dec_kill)

    def set_smooth_time(self, milliseconds: int) -> None:
        self._do("VELA_SetSmoothTime", milliseconds)

    def set_in_pos_width(self, width: float) -> None:
        self._do("VELA_SetInPosWidth", width)

    def set_sw_limit_pos(self, upper: float, lower: float) -> None:
        """Software limits; upper must exceed lower."""
        self._do("VELA_SetSwLimitPos", upper, lower)

    def initial(self, vel: float, acc: float, dec: float, dec_kill: float, smooth_time: int, in_pos_width: float,
                sw_limit_upper: float, sw_limit_lower: float) -> None:
        """Writes all motion parameters at once (VELA_InitialAxis)."""
        self._do("VELA_InitialAxis", vel, acc, dec, dec_kill, smooth_time, in_pos_width, sw_limit_upper, sw_limit_lower)

    def enable_sw_limit(self) -> None:
        self._do("VELA_EnableSwLimit")

    def disable_sw_limit(self) -> None:
        self._do("VELA_DisableSwLimit")

    # --- commands -------------------------------------------------------------------
    def servo_on(self, wait_ms: Optional[int] = 5000) -> None:
        """Switches the servo on and, unless wait_ms is None, waits until it is ready."""
        self._do("VELA_ServoOn")
        if wait_ms is not None:
            self.wait_servo_ready(wait_ms)

    def servo_off(self) -> None:
        self._do("VELA_ServoOff")

    def move_absolute(self, position: float, vel: float = 0.0, acc: float = 0.0, dec: float = 0.0) -> None:
        """Starts a move to position; 0 for vel, acc or dec uses the stored value."""
        self._do("VELA_MoveAbsolute", position, vel, acc, dec)

    def move_relative(self, distance: float, vel: float = 0.0, acc: float = 0.0, dec: float = 0.0) -> None:
        """Starts a move by distance from the commanded position."""
        self._do("VELA_MoveRelative", distance, vel, acc, dec)

    def move(self, position: float, vel: float = 0.0, acc: float = 0.0, dec: float = 0.0, relative: bool = False,
             wait_ms: Optional[int] = 60000) -> None:
        """Moves to position (by it with relative=True) and, unless wait_ms is None, waits for the end."""
        (self.move_relative if relative else self.move_absolute)(position, vel, acc, dec)
        if wait_ms is not None:
            self.wait_move_over(wait_ms)

    def jog_positive(self, vel: float) -> None:
        self._do("VELA_JogPositive", vel)

    def jog_negative(self, vel: float) -> None:
        self._do("VELA_JogNegative", vel)

    def stop(self) -> None:
        """Stops the motion (VELA_StopMotion)."""
        self._do("VELA_StopMotion")

    def start_home(self) -> None:
        self._do("VELA_StartHome")

    def home(self, wait_ms: Optional[int] = 60000) -> None:
        """Starts homing and, unless wait_ms is None, waits for its end."""
        self.start_home()
        if wait_ms is not None:
            self.wait_home_over(wait_ms)

    def set_zero(self) -> None:
        self._do("VELA_SetZero")

    def reset_drive(self) -> None:
        """Resets the drive and waits up to 5 s for it to return."""
        self._do("VELA_ResetDrive")

    def clear_error(self) -> None:
        self._do("VELA_ClearError")

    def send_ram_to_flash(self) -> None:
        """Saves the drive's parameters to flash (servo off) and waits for the drive to confirm."""
        self._do("VELA_SendRAMtoFlash")

    def send_ram_to_falsh(self) -> None:
        """The same as send_ram_to_flash, under the library's historical export name."""
        self._do("VELA_SendRAMtoFalsh")

    # --- status and waits ---------------------------------------------------------
    def is_ready(self) -> bool:
        return self._flag("VELA_IsReady")

    def is_homed(self) -> bool:
        return self._flag("VELA_IsHomed")

    def is_stopped(self) -> bool:
        return self._flag("VELA_IsStopped")

    def is_moving(self) -> bool:
        return self._flag("VELA_IsMoving")

    def is_error(self) -> bool:
        return self._flag("VELA_IsError")

    def is_sw_limit_en(self) -> bool:
        return self._flag("VELA_IsSwLimitEn")

    def is_drive_ready(self) -> bool:
        """Drive ready (M3 only)."""
        return self._flag("VELA_IsDriveReady")

    def is_hw_limit(self) -> Tuple[bool, bool]:
        """Hardware limit switches as (negative, positive)."""
        return self._flags("VELA_IsHwLimit")

    def is_sw_limit(self) -> Tuple[bool, bool]:
        """Software limits reached as (lower, upper)."""
        return self._flags("VELA_IsSwLimit")

    def wait_servo_ready(self, timeout_ms: int) -> None:
        self._do("VELA_WaitServoReady", timeout_ms)

    def wait_home_over(self, timeout_ms: int) -> None:
        self._do("VELA_WaitHomeOver", timeout_ms)

    def wait_move_over(self, timeout_ms: int) -> None:
        self._do("VELA_WaitMoveOver", timeout_ms)

    # --- digital inputs and outputs ---------------------------------------------
    def input_status(self, point: int) -> bool:
        """State of input point (from 1)."""
        return self._flag("VELA_GetInputStatus", point)

    def output_status(self, point: int) -> bool:
        """State of output point (from 1)."""
        return self._flag("VELA_GetOutputStatus", point)

    def set_output(self, point: int) -> None:
        self._do("VELA_SetOutput", point)

    def clear_output(self, point: int) -> None:
        self._do("VELA_ClearOutput", point)

    def toggle_output(self, point: int) -> None:
        self._do("VELA_ToggleOutput", point)

    # --- position trigger ---------------------------------------------------------
    def set_trigger_position(self, start: float, end: float, interval: float) -> None:
        self._do("VELA_SetTriggerPosition", start, end, interval)

    def set_trigger_interval(self, interval: float) -> None:
        self._do("VELA_SetTriggerInterval", interval)

    def enable_trigger(self, polarity: int, pulse_width: int) -> None:
        self._do("VELA_EnableTrigger", polarity, pulse_width)

    def disable_trigger(self) -> None:
        self._do("VELA_DisableTrigger")

    def set_trigger_position_array(self, index: int, position: float) -> None:
        self._do("VELA_SetTriggerPositionArray", index, position)

    def set_trigger_position_start_index(self, index: int) -> None:
        self._do("VELA_SetTriggerPositionStartIndex", index)

    def set_trigger_position_end_index(self, index: int) -> None:
        self._do("VELA_SetTriggerPositionEndIndex", index)

    def set_trigger_position_state_array(self, index: int, state: int) -> None:
        self._do("VELA_SetTriggerPositionStateArray", index, state)

    # --- drive variables, states and tasks -------------------------------------------
    def get_var(self, name: str) -> float:
        """Reads a drive variable by name."""
        return float(self._out("VELA_GetVar", ctypes.c_double, name.encode()))

    def set_var(self, name: str, value: float) -> None:
        self._do("VELA_SetVar", name.encode(), value)

    def get_var_array(self, name: str, count: int) -> List[float]:
        """Reads count values of a drive variable."""
        values = (ctypes.c_double * count)()
        self._do("VELA_GetVarArray", name.encode(), values, count)
        return list(values)

    def set_var_array(self, name: str, values: Sequence[float]) -> None:
        array = (ctypes.c_double * len(values))(*values)
        self._do("VELA_SetVarArray", name.encode(), array, len(values))

    def get_state(self, name: str) -> bool:
        return self._flag("VELA_GetState", name.encode())

    def set_state(self, name: str, on: bool) -> None:
        self._do("VELA_SetState", name.encode(), 1 if on else 0)

    def run_func_pdl(self, name: str) -> int:
        """Starts a drive function; returns its task slot."""
        return int(self._out("VELA_RunFuncPDL", ctypes.c_int32, name.encode()))

    def kill_task(self, task: int, mode: int = 0) -> None:
        _call("VELA_KillTask", self.handle, task, mode)

    def is_task_running(self, task: int) -> bool:
        return self._flag("VELA_IsTaskRunning", task)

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
    """Connects the network and binds every axis created since the last disconnect."""
    _call("VELA_ConnectLumabus", 1 if first_setting else 0)


def connect_by_adapter(adapter: Union[str, bytes]) -> None:
    """Connects through one network adapter (the first text of its entry)."""
    _call("VELA_ConnectLumabusByNetworkAdapter", adapter.encode() if isinstance(adapter, str) else adapter)


def disconnect() -> None:
    """Closes the network; axes must be created again before the next connect."""
    _call("VELA_Disconnect")


def reconnect(wait_ms: int) -> None:
    _call("VELA_Reconnect", wait_ms)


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
    _call("VELA_SetCallBackStates", states)


def set_communication_par(first: int, second: int, third: int) -> None:
    """The three communication parameters of the next connect (initially 200, 200, 6)."""
    LIBRARIES.axis.VELA_SetComunicationPar(first, second, third)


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


def library() -> ctypes.CDLL:
    """The loaded axis library, for calling an export directly."""
    return LIBRARIES.axis
