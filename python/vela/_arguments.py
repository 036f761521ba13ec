"""Checks of the arguments that go to the library, made before the call.

ctypes converts silently: it cuts an integer to 32 bits, turns a NUL inside a
name into the end of the name, and hands NaN to the drive. These checks refuse
such a value with an exception that names the parameter instead.
"""
from __future__ import annotations

import math
import operator
from numbers import Real
from typing import Tuple

INT32: Tuple[int, int] = (-(2**31), 2**31 - 1)
UINT32: Tuple[int, int] = (0, 2**32 - 1)

#: The longest axis name the library takes (VELA_CreateAxis), in bytes.
AXIS_NAME_BYTES = 12


def number(value: object, parameter: str) -> float:
    """value as a finite float; TypeError for a non-number, ValueError for NaN or an infinity."""
    if isinstance(value, bool) or not isinstance(value, Real):
        raise TypeError(f"{parameter} must be a number, not {type(value).__name__}")
    result = float(value)
    if not math.isfinite(result):
        raise ValueError(f"{parameter} must be a finite number, not {result}")
    return result


def _index(value: object, parameter: str) -> int:
    """Any integer (int, numpy.int32, whatever has __index__) as an int; a bool is no integer here."""
    if isinstance(value, bool):
        raise TypeError(f"{parameter} must be an integer, not bool")
    try:
        return operator.index(value)  # type: ignore[arg-type]
    except TypeError:
        raise TypeError(f"{parameter} must be an integer, not {type(value).__name__}") from None


def integer(value: object, parameter: str, bounds: Tuple[int, int] = INT32) -> int:
    """value as an int within bounds (a C type's range); TypeError or OverflowError otherwise."""
    value = _index(value, parameter)
    low, high = bounds
    if not low <= value <= high:
        raise OverflowError(f"{parameter} = {value} is out of range {low} .. {high}")
    return value


def flag(value: object, parameter: str) -> int:
    """A bool, or 0 or 1, as 0 or 1."""
    if isinstance(value, bool):
        return int(value)
    if hasattr(value, "__index__") and _index(value, parameter) in (0, 1):
        return _index(value, parameter)
    raise ValueError(f"{parameter} must be True, False, 0 or 1, not {value!r}")


def name(value: object, parameter: str, max_bytes: int = 0) -> bytes:
    """A name as the library's bytes: a non-empty str without NUL, at most max_bytes (0: any length)."""
    if not isinstance(value, str):
        raise TypeError(f"{parameter} must be a str, not {type(value).__name__}")
    if value == "":
        raise ValueError(f"{parameter} is empty")
    if "\0" in value:
        raise ValueError(f"{parameter} {value!r} holds a NUL character")
    encoded = value.encode()
    if max_bytes and len(encoded) > max_bytes:
        raise ValueError(f"{parameter} {value!r} is longer than {max_bytes} bytes")
    return encoded
