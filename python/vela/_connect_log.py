"""The log lines of a connect (VELA_LOG), captured to say why a connect failed."""
from __future__ import annotations

import contextlib
import os
import sys
import tempfile
import threading
from pathlib import Path
from typing import Iterator, List, Optional

from ._library import LIBRARIES
from .results import VelaError


def connect_cause(log_lines: List[str]) -> Optional[str]:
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
def connect_log() -> Iterator[List[str]]:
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
                append_without_waiting(setting, text)


def append_without_waiting(path: str, text: str) -> None:
    """Appends to the user's VELA_LOG as the library does: a pipe without a reader or a
    device that cannot take the text loses it, and nothing waits."""
    with contextlib.suppress(OSError):
        descriptor = os.open(path, os.O_WRONLY | os.O_APPEND | os.O_CREAT | getattr(os, "O_NONBLOCK", 0), 0o644)
        try:
            os.write(descriptor, text.encode("utf-8"))
        finally:
            os.close(descriptor)


#: One connect at a time captures the log: the capture changes VELA_LOG for the whole process.
_CONNECT_LOCK = threading.Lock()


def connecting(name: str, *arguments: object) -> None:
    with _CONNECT_LOCK, connect_log() as lines:
        code = getattr(LIBRARIES.axis, name)(*arguments)
    if code != 0:
        raise VelaError.for_code(code, name, cause=connect_cause(lines))
