"""The simulated Lumabus network from Python: network files, virtual time,
injected failures and faults, and the calls that went over the bus.

>>> from vela import sim
>>> sim.use_virtual_clock()
>>> with sim.temporary_root([{"name": "X", "model": "K5"}, {"name": "Z", "model": "M3"}]):
...     ...  # connect and work as on a real network

The control functions act on the network opened last (by a connect); they use
the simulator's own interface (``vela/sim.h``), which the axis library never sees.
"""
from __future__ import annotations

import contextlib
import ctypes
import json
import math
import os
import re
import tempfile
from dataclasses import dataclass
from pathlib import Path
from typing import Any, Dict, Iterator, List, Mapping, Optional, Sequence, Tuple, Union

from . import _arguments as arg
from ._library import LIBRARIES

Slave = Mapping[str, Any]

#: Registry keys a connect looks for, as folders under the root's registry.
REGISTRY_KEYS = ("HKLM/software/korel", "HKLM/software/ARVEN TEKVANO/Vorlin")
NETWORK_FOLDERS = ("C/ARVEN/dce", "C/Vorlin/dce")
DEFAULT_SLAVES: List[Dict[str, Any]] = [{"name": "X", "model": "K5"}, {"name": "Y", "model": "K5"}]

_BARE_KEY = re.compile(r"^[A-Za-z0-9_-]+$")


# --- network files ----------------------------------------------------------------------
def _toml_key(key: str) -> str:
    return key if _BARE_KEY.match(key) else _toml_string(key)


def _toml_string(text: str) -> str:
    return json.dumps(text)  # a JSON string is a valid TOML basic string


def _toml_value(value: Any, where: str) -> str:
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        if not math.isfinite(value):
            raise ValueError(f"{where}: {value} is not a finite number")
        return repr(value)
    if isinstance(value, str):
        return _toml_string(value)
    if isinstance(value, (list, tuple)):
        return "[" + ", ".join(_toml_value(item, where) for item in value) + "]"
    raise ValueError(f"{where}: cannot write a {type(value).__name__} into a network file")


def network_text(slaves: Sequence[Slave]) -> str:
    """The network file (TOML) for slaves given as dicts in network order.

    Each dict holds the keys of a ``[[slave]]`` table (docs/network-file.md):
    ``name``, ``model``, ``answers``, ``fail_first_reads``, and the tables
    ``vars`` and ``states`` and the list of tables ``fail``.
    """
    lines: List[str] = []
    for position, slave in enumerate(slaves):
        lines.append("[[slave]]")
        tables = {key: slave[key] for key in ("vars", "states") if key in slave}
        fails = slave.get("fail", [])
        for key, value in slave.items():
            if key in ("vars", "states", "fail"):
                continue
            lines.append(f"{_toml_key(key)} = {_toml_value(value, f'slave[{position}].{key}')}")
        for table, values in tables.items():
            lines.append(f"[slave.{table}]")
            for key, value in values.items():
                lines.append(f"{_toml_key(key)} = {_toml_value(value, f'slave[{position}].{table}.{key}')}")
        for number, rule in enumerate(fails):
            lines.append("[[slave.fail]]")
            for key, value in rule.items():
                lines.append(f"{_toml_key(key)} = {_toml_value(value, f'slave[{position}].fail[{number}].{key}')}")
        lines.append("")
    return "\n".join(lines)


def write_root(root: Union[str, Path], slaves: Sequence[Slave] = DEFAULT_SLAVES) -> Path:
    """Writes a root: the network file in both network folders and both registry keys."""
    root = Path(root)
    text = network_text(slaves)
    for folder in NETWORK_FOLDERS:
        (root / folder).mkdir(parents=True, exist_ok=True)
        (root / folder / "ethercat.dce").write_text(text, encoding="utf-8")
    for key in REGISTRY_KEYS:
        (root / "registry" / key).mkdir(parents=True, exist_ok=True)
    return root


@contextlib.contextmanager
def _environment(name: str, value: str) -> Iterator[None]:
    """Sets the environment variable for the block and puts back what was there."""
    before = os.environ.get(name)
    os.environ[name] = value
    try:
        yield
    finally:
        if before is None:
            os.environ.pop(name, None)
        else:
            os.environ[name] = before


@contextlib.contextmanager
def use_root(root: Union[str, Path]) -> Iterator[Path]:
    """Points VELA_ROOT at root for the block (the next connect reads its network file)."""
    with _environment("VELA_ROOT", str(root)):
        yield Path(root)


@contextlib.contextmanager
def temporary_root(slaves: Sequence[Slave] = DEFAULT_SLAVES) -> Iterator[Path]:
    """A root of its own in a temporary folder, holding slaves, as VELA_ROOT for the block."""
    with tempfile.TemporaryDirectory(prefix="vela-root-") as folder:
        with use_root(write_root(folder, slaves)) as root:
            yield root


# --- time -----------------------------------------------------------------------------------
def use_virtual_clock() -> None:
    """Puts this process on virtual time (VELA_VIRTUAL_CLOCK=1).

    The libraries read the setting once, so this must come before the first
    connect or wait; afterwards it raises RuntimeError if it is too late.
    """
    before = os.environ.get("VELA_VIRTUAL_CLOCK")
    os.environ["VELA_VIRTUAL_CLOCK"] = "1"
    if LIBRARIES.loaded and not LIBRARIES.virtual_clock_at_load and not _clock_is_virtual():
        if before is None:
            os.environ.pop("VELA_VIRTUAL_CLOCK")
        else:
            os.environ["VELA_VIRTUAL_CLOCK"] = before
        raise RuntimeError("vela: the clock is already running on real time; "
                           "set VELA_VIRTUAL_CLOCK=1 before the first connect or wait")


def _clock_is_virtual() -> bool:
    """Whether the loaded libraries run on virtual time: only there does a second pass at once."""
    before = now_ms()
    advance_ms(1000.0)
    return now_ms() - before >= 1000.0


def advance_ms(milliseconds: float) -> None:
    """Moves virtual time forward (no effect on the real clock); ValueError for a negative amount."""
    if _sim().velasim_advance_ms(arg.number(milliseconds, "milliseconds")) != 0:
        raise ValueError(f"milliseconds must not be negative, not {milliseconds}")


def now_ms() -> float:
    """The simulator's current time in milliseconds."""
    return float(_sim().velasim_now_ms())


def share_clock(threads: int) -> None:
    """Counts `threads` more threads as sharing virtual time: time then moves on only
    once every one of them sleeps (in a library wait or :func:`sleep_ms`), so a test
    with several threads runs the same way each time. Each calls :func:`leave_clock`
    once it will sleep no more; ValueError for a count below 1."""
    if _sim().velasim_share_clock(arg.integer(threads, "threads")) != 0:
        raise ValueError(f"threads must be at least 1, not {threads}")


def leave_clock() -> None:
    """This thread is done with the shared clock; RuntimeError when no thread shares it."""
    if _sim().velasim_leave_clock() != 0:
        raise RuntimeError("vela.sim: no thread shares the clock")


def sleep_ms(milliseconds: int) -> None:
    """Sleeps as the library's waits do: on virtual time it moves the clock (taking turns
    with the threads that share it), on the real clock it sleeps. Not interrupted by Ctrl-C."""
    _sim().velasim_sleep_ms(arg.integer(milliseconds, "milliseconds", arg.UINT32))


# --- the open network -------------------------------------------------------------------
def _sim() -> ctypes.CDLL:
    library = LIBRARIES.sim
    if not getattr(library, "_vela_typed", False):
        _declare(library)
        setattr(library, "_vela_typed", True)
    return library


class _CallRecord(ctypes.Structure):
    """One recorded bus call, field for field the C struct VelaSimCall of vela/sim.h."""

    _fields_ = [
        ("t_ms", ctypes.c_double),
        ("op", ctypes.c_char_p),
        ("slave", ctypes.c_int64),
        ("name", ctypes.c_char_p),
        ("value", ctypes.c_double),
        ("values", ctypes.POINTER(ctypes.c_double)),
        ("value_count", ctypes.c_int32),
        ("state", ctypes.c_int32),
        ("task", ctypes.c_int32),
        ("mode", ctypes.c_int32),
        ("code", ctypes.c_uint32),
        ("text", ctypes.c_char_p),
        ("result", ctypes.c_int64),
    ]


_D, _I32, _U32, _TEXT = ctypes.c_double, ctypes.c_int32, ctypes.c_uint32, ctypes.c_char_p

#: The functions of vela/sim.h the package calls: name -> (result type, argument types).
PROTOTYPES: Dict[str, Tuple[object, List[object]]] = {
    "velasim_slave_count": (_I32, []),
    "velasim_network_handle": (ctypes.c_uint64, []),
    "velasim_last_load_error": (_TEXT, []),
    "velasim_set_link": (_I32, [_I32]),
    "velasim_set_var": (_I32, [_U32, _TEXT, _D]),
    "velasim_set_var_array": (_I32, [_U32, _TEXT, ctypes.POINTER(_D), _I32]),
    "velasim_get_var": (_I32, [_U32, _TEXT, ctypes.POINTER(_D)]),
    "velasim_get_var_array": (_I32, [_U32, _TEXT, ctypes.POINTER(_D), _I32]),
    "velasim_set_state": (_I32, [_U32, _TEXT, _I32]),
    "velasim_get_state": (_I32, [_U32, _TEXT, ctypes.POINTER(_I32)]),
    "velasim_remove_var": (_I32, [_U32, _TEXT]),
    "velasim_remove_state": (_I32, [_U32, _TEXT]),
    "velasim_fail": (_I32, [_U32, _TEXT, _TEXT, _I32]),
    "velasim_fail_operation": (_I32, [_TEXT, _I32]),
    "velasim_fail_call_number": (None, [ctypes.c_uint64]),
    "velasim_clear_failures": (None, []),
    "velasim_set_answers": (_I32, [_U32, _I32]),
    "velasim_set_adapter_count": (None, [_I32]),
    "velasim_reset_adapters": (None, []),
    "velasim_raise_fault": (_I32, [_U32, _TEXT]),
    "velasim_raise_alarm": (_I32, [_U32, _TEXT, _TEXT]),
    "velasim_advance_ms": (_I32, [_D]),
    "velasim_now_ms": (_D, []),
    "velasim_share_clock": (_I32, [_I32]),
    "velasim_leave_clock": (_I32, []),
    "velasim_sleep_ms": (None, [_U32]),
    "velasim_record_calls": (None, [_I32]),
    "velasim_call_count": (ctypes.c_size_t, []),
    "velasim_call_at": (_I32, [ctypes.c_size_t, ctypes.POINTER(_CallRecord)]),
    "velasim_clear_calls": (None, []),
}


def _declare(library: ctypes.CDLL) -> None:
    for name, (result, arguments) in PROTOTYPES.items():
        function = getattr(library, name)
        function.restype = result
        function.argtypes = arguments


def _ok(result: int, what: str) -> None:
    if result != 0:
        raise ValueError(f"vela.sim: {what} failed (is a network open, and does the slave or name exist?)")


def slave_count() -> int:
    """Slaves of the open network (answering or not); 0 when none is open."""
    return int(_sim().velasim_slave_count())


def last_load_error() -> str:
    """The message of the last network-file error, "" when the file was read cleanly."""
    return (_sim().velasim_last_load_error() or b"").decode("utf-8", "replace")


def set_link(up: bool) -> None:
    """Takes the network link down (False) or up again (True)."""
    _ok(_sim().velasim_set_link(1 if up else 0), "set_link")


def set_var(slave: int, name: str, value: Union[float, Sequence[float]]) -> None:
    """Sets a drive variable (one value, or all values of an array), creating it when absent."""
    if isinstance(value, (list, tuple)):
        array = (ctypes.c_double * len(value))(*value)
        _ok(_sim().velasim_set_var_array(slave, name.encode(), array, len(value)), f"set_var {name}")
    else:
        _ok(_sim().velasim_set_var(slave, name.encode(), arg.number(value, "value")), f"set_var {name}")


def get_var(slave: int, name: str) -> float:
    """Reads the first value of a drive variable, with the drive brought up to now."""
    value = ctypes.c_double()
    _ok(_sim().velasim_get_var(slave, name.encode(), ctypes.byref(value)), f"get_var {name}")
    return value.value


def get_var_array(slave: int, name: str) -> List[float]:
    """All values of a drive variable."""
    count = _sim().velasim_get_var_array(slave, name.encode(), None, 0)
    if count < 0:
        raise ValueError(f"vela.sim: no variable {name} on slave {slave}")
    values = (ctypes.c_double * count)()
    _sim().velasim_get_var_array(slave, name.encode(), values, count)
    return list(values)


def set_state(slave: int, name: str, value: Union[bool, int]) -> None:
    _ok(_sim().velasim_set_state(slave, name.encode(), int(value)), f"set_state {name}")


def get_state(slave: int, name: str) -> int:
    value = ctypes.c_int32()
    _ok(_sim().velasim_get_state(slave, name.encode(), ctypes.byref(value)), f"get_state {name}")
    return value.value


def remove_var(slave: int, name: str) -> None:
    _ok(_sim().velasim_remove_var(slave, name.encode()), f"remove_var {name}")


def remove_state(slave: int, name: str) -> None:
    _ok(_sim().velasim_remove_state(slave, name.encode()), f"remove_state {name}")


def fail(slave: int, op: str, name: Optional[str] = None, count: int = -1) -> None:
    """Makes calls of op ("BusSetVar", ...) on slave fail: only those naming name, count times (-1: always)."""
    _ok(_sim().velasim_fail(slave, op.encode(), name.encode() if name else None, count), f"fail {op}")


def fail_operation(op: str, count: int = -1) -> None:
    """Makes calls of an operation that addresses no slave fail ("BusStartNetwork", ...)."""
    _ok(_sim().velasim_fail_operation(op.encode(), count), f"fail_operation {op}")


def fail_call_number(n: int) -> None:
    """Makes the n-th bus call from now fail (1: the next); 0 disarms."""
    _sim().velasim_fail_call_number(n)


def clear_failures() -> None:
    """Removes every injected failure."""
    _sim().velasim_clear_failures()


def set_answers(slave: int, answers: bool) -> None:
    """False: the slave stops answering; True: it answers again."""
    _ok(_sim().velasim_set_answers(slave, 1 if answers else 0), "set_answers")


def set_adapter_count(count: Optional[int]) -> None:
    """Makes the adapter count report count; None reports the real number again."""
    if count is None:
        _sim().velasim_reset_adapters()
    else:
        _sim().velasim_set_adapter_count(count)


def raise_fault(slave: int, state: str) -> None:
    """Raises a fault (K5 family, e.g. "X_pe") or an alarm (M3, e.g. "AL024") by its state name."""
    _ok(_sim().velasim_raise_fault(slave, state.encode()), f"raise_fault {state}")


def raise_alarm(slave: int, alarm: str, log_text: Optional[str] = None) -> None:
    """Raises an M3 alarm, logging log_text (None: the alarm's own text)."""
    _ok(_sim().velasim_raise_alarm(slave, alarm.encode(), log_text.encode() if log_text else None), f"raise_alarm {alarm}")


# --- recorded calls and traces ---------------------------------------------------------
@dataclass
class Call:
    """One bus call as it went over the bus (fields the call lacks are 0, None or empty)."""

    t_ms: float
    op: str
    slave: Optional[int]
    name: Optional[str]
    value: float
    values: List[float]
    state: int
    task: int
    mode: int
    code: int
    text: Optional[str]
    result: int


def _decode(raw: Optional[bytes]) -> Optional[str]:
    return raw.decode("latin-1") if raw is not None else None


def calls() -> List[Call]:
    """The calls recorded since recording started (see :func:`recording`)."""
    library = _sim()
    found: List[Call] = []
    raw = _CallRecord()
    for index in range(library.velasim_call_count()):
        if library.velasim_call_at(index, ctypes.byref(raw)) != 0:
            break
        found.append(Call(raw.t_ms, _decode(raw.op) or "", raw.slave if raw.slave >= 0 else None, _decode(raw.name),
                          raw.value, [raw.values[k] for k in range(raw.value_count)], raw.state, raw.task, raw.mode,
                          raw.code, _decode(raw.text), raw.result))
    return found


@contextlib.contextmanager
def recording() -> Iterator[List[Call]]:
    """Records the bus calls of the block; the list is filled when the block ends."""
    library = _sim()
    library.velasim_record_calls(1)
    recorded: List[Call] = []
    try:
        yield recorded
    finally:
        recorded.extend(calls())
        library.velasim_record_calls(0)


@contextlib.contextmanager
def trace(path: Union[str, Path]) -> Iterator[Path]:
    """Appends every bus call of the block to the trace file path (VELA_TRACE)."""
    with _environment("VELA_TRACE", str(path)):
        yield Path(path)


def read_trace_up_to_a_cut_end(path: Union[str, Path]) -> Tuple[List[Dict[str, Any]], Optional[str]]:
    """The calls of a trace file, and what is wrong with its last line when that line is cut
    short (a trace being written, or left by a crash): the lines before it are kept. A bad
    line before the last one raises ValueError."""
    entries = []
    with open(path, encoding="utf-8", errors="replace") as file:
        lines = [(number, line) for number, line in enumerate(file, start=1) if line.strip()]
    for position, (number, line) in enumerate(lines):
        try:
            entries.append(json.loads(line))
        except json.JSONDecodeError as error:
            problem = f"{path}:{number}: not a trace line: {error.msg}"
            if position == len(lines) - 1 and not line.endswith("\n"):
                return entries, problem
            raise ValueError(problem) from None
    return entries, None


def read_trace(path: Union[str, Path]) -> List[Dict[str, Any]]:
    """The calls of a trace file, one dict per line (t_ms, op, slave, name, value, ...)."""
    entries, problem = read_trace_up_to_a_cut_end(path)
    if problem:
        raise ValueError(problem)
    return entries
