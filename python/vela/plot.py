"""Plots of a trace: position and velocity of each slave against time, with the
commanded targets and the moments the servo, homing and faults changed.

    python3 -m vela.plot TRACE -o move.png

Positions come from the library's reads of "X_enc_pos" and velocities from
"X_vel_fbf", so a trace shows motion where something polled it (a wait, a
status display, a script). They are drawn in user units when the trace holds
the unit set-up of a connect (the reads of "X_rotaryType", "X_cntperunit",
... ), else in drive counts.
"""
from __future__ import annotations

import argparse
import sys
from dataclasses import dataclass, field
from pathlib import Path
from typing import Any, Dict, List, Optional, Sequence, Tuple

from .sim import read_trace

SERVO_READY_STATES = {"X_ready", "S_RDY"}
SERVO_COMMANDS = {"in_xor", "X_en"}
HOMED_STATE = "X_homed"
HOMING_STARTS = {("BusRunFunction", "X_init_exec"), ("BusSetVar", "app.home_cmd")}


def _is_fault_state(name: str) -> bool:
    lowered = name.lower()
    return name == "ALM" or name == "X_pe" or "flt" in lowered or lowered.endswith("_err") or name.startswith("AL0")


@dataclass
class Event:
    t_s: float
    kind: str  # "servo", "homing" or "fault"
    label: str


@dataclass
class SlaveSeries:
    """What a trace says about one slave, in user units where it can."""

    index: int
    name: str = ""
    unit: str = "counts"
    position: List[Tuple[float, float]] = field(default_factory=list)
    velocity: List[Tuple[float, float]] = field(default_factory=list)
    targets: List[Tuple[float, float]] = field(default_factory=list)
    events: List[Event] = field(default_factory=list)


class _UnitSetup:
    """Follows one slave's unit set-up reads in the order a connect makes them."""

    def __init__(self) -> None:
        self.motor_type: Optional[float] = None
        self.counts: Optional[float] = None
        self.pitch: Optional[float] = None
        self.unit = "counts"
        self.pos_scale = 1.0
        self.vel_scale = 1.0  # drive velocity -> user units per second
        self.m3 = False
        self.firmware_variant1 = False

    def read(self, name: str, value: float) -> None:
        if name == "X_rotaryType":
            self.motor_type = value
        elif name == "X_cntperunit" and value:
            self.counts = value
            if self.motor_type == 0:
                self._set("mm", 100.0 / value)
            elif self.motor_type in (1, 2):
                self._set("deg", 360.0 / value)
        elif name == "X_pitchScrew":
            self.pitch = value
        elif name == "X_gearRatyio" and value and self.pitch and self.counts:
            self._set("mm", (1.0 / self.counts) / value * self.pitch)
        elif name == "X_display_perrev" and value:
            counts = 1.0 / value if self.firmware_variant1 else value
            self.m3 = True
            self.unit, self.pos_scale, self.vel_scale = "deg", 360.0 / counts, 6.0
        elif name == "X_display_permm" and value:
            counts = 1.0 / value if self.firmware_variant1 else value
            self.m3 = True
            self.unit, self.pos_scale, self.vel_scale = "mm", 1.0 / counts, 1.0
        elif name == "X_umperrev_act" and value and self.m3 and self.unit == "mm":
            self.vel_scale = value * 0.001 / 60.0

    def _set(self, unit: str, scale: float) -> None:
        self.unit, self.pos_scale, self.vel_scale = unit, scale, scale


def _name_from_code(values: Sequence[float]) -> str:
    name = bytearray()
    for piece in values:
        word = int(piece) & 0xFFFFFFFF
        for k in range(4):
            byte = (word >> (8 * k)) & 0xFF
            if byte == 0:
                return name.decode("latin-1")
            name.append(byte)
    return name.decode("latin-1")


def _succeeded(entry: Dict[str, Any]) -> bool:
    result = entry.get("result", 0)
    if entry.get("op") == "BusRunFunction":
        return result != -1  # answers the task number
    if entry.get("op") == "BusGetErrorCode":
        return True  # answers the error code itself
    return result == 0


def load(entries: Sequence[Dict[str, Any]]) -> Dict[int, SlaveSeries]:
    """Sorts the calls of a trace into one series per slave."""
    series: Dict[int, SlaveSeries] = {}
    setups: Dict[int, _UnitSetup] = {}
    states: Dict[Tuple[int, str], int] = {}
    start_ms = entries[0].get("t_ms", 0.0) if entries else 0.0  # time counts from the trace's first call
    for entry in entries:
        slave = entry.get("slave")
        if slave is None or not _succeeded(entry):
            continue
        one = series.setdefault(slave, SlaveSeries(slave))
        setup = setups.setdefault(slave, _UnitSetup())
        op, name, t_s = entry.get("op"), entry.get("name", ""), (entry.get("t_ms", 0.0) - start_ms) / 1000.0
        value = entry.get("value")
        if op == "BusGetVarArray" and name == "X_name" and entry.get("values"):
            one.name = _name_from_code(entry["values"])
        elif op == "BusGetWordArray" and name == "ver_mdp_new" and len(entry.get("values", [])) == 3:
            a, b, c = entry["values"]
            setup.firmware_variant1 = a * 100000 + b * 1000 + c == 102512
        elif op == "BusGetVar" and value is not None:
            if name == "X_enc_pos":
                one.position.append((t_s, value * setup.pos_scale))
            elif name == "X_vel_fbf":
                one.velocity.append((t_s, value * setup.vel_scale))
            else:
                setup.read(name, value)
                one.unit = setup.unit
        elif op in ("BusSetVar", "BusSetVarLong") and name == "X_trg" and value is not None:
            one.targets.append((t_s, value * setup.pos_scale))
        elif op in ("BusSetVar",) and name in SERVO_COMMANDS:
            one.events.append(Event(t_s, "servo", f"servo {name}={value:g}"))
        elif op == "BusGetState" and "state" in entry:
            state = entry["state"]
            before = states.get((slave, name))
            states[(slave, name)] = state
            if before is None or before == state:
                continue
            if name in SERVO_READY_STATES:
                one.events.append(Event(t_s, "servo", "servo ready" if state == 1 else "servo not ready"))
            elif name == HOMED_STATE:
                one.events.append(Event(t_s, "homing", "homed" if state == 1 else "not homed"))
            elif _is_fault_state(name):
                one.events.append(Event(t_s, "fault", f"{name} {'on' if state == 1 else 'off'}"))
        if (op, name) in HOMING_STARTS:
            one.events.append(Event(t_s, "homing", "homing"))
        if op == "BusGetErrorCode" and entry.get("code"):
            one.events.append(Event(t_s, "fault", f"error code {entry['code']}"))
    return {index: one for index, one in sorted(series.items()) if one.position or one.velocity or one.targets}


_EVENT_COLOURS = {"servo": "tab:green", "homing": "tab:purple", "fault": "tab:red"}


def render(series: Dict[int, SlaveSeries], output: Path, title: str = "") -> None:
    """Draws every slave's position (with its targets) and velocity into a PNG."""
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    rows = max(1, len(series))
    figure, axes = plt.subplots(rows * 2, 1, figsize=(10, 4.2 * rows), sharex=True, squeeze=False)
    if not series:
        axes[0][0].text(0.5, 0.5, "no motion in this trace", ha="center", va="center")
    for row, one in enumerate(series.values()):
        position_axes, velocity_axes = axes[2 * row][0], axes[2 * row + 1][0]
        label = f"slave {one.index}" + (f" ({one.name})" if one.name else "")
        if one.position:
            times, values = zip(*one.position)
            position_axes.plot(times, values, color="tab:blue", label="position")
        if one.targets:
            end = max([t for t, _ in one.position + one.velocity + one.targets])
            times = [t for t, _ in one.targets] + [end]
            values = [v for _, v in one.targets] + [one.targets[-1][1]]
            position_axes.step(times, values, where="post", color="tab:orange", linestyle="--", label="target")
        if one.velocity:
            times, values = zip(*one.velocity)
            velocity_axes.plot(times, values, color="tab:cyan", label="velocity")
        position_axes.set_ylabel(f"position [{one.unit}]")
        velocity_axes.set_ylabel(f"velocity [{one.unit}/s]")
        position_axes.set_title(label)
        shown = set()
        times = [t for t, _ in one.position + one.velocity + one.targets] + [e.t_s for e in one.events]
        close = 0.03 * (max(times) - min(times)) if times else 0.0
        level, last = 0, None
        for event in one.events:
            colour = _EVENT_COLOURS[event.kind]
            for panel in (position_axes, velocity_axes):
                panel.axvline(event.t_s, color=colour, linestyle=":", linewidth=1,
                              label=event.kind if event.kind not in shown and panel is position_axes else None)
            shown.add(event.kind)
            # Labels of events close together go to alternate sides of their lines, then lower down,
            # so they do not cover each other.
            level = (level + 1) % 4 if last is not None and event.t_s - last < close else 0
            last = event.t_s
            position_axes.annotate(event.label, (event.t_s, 0.98 if level < 2 else 0.45), xycoords=("data", "axes fraction"),
                                   rotation=90, fontsize=7, va="top", ha="right" if level % 2 == 0 else "left",
                                   color=colour)
        for panel in (position_axes, velocity_axes):
            panel.grid(True, alpha=0.3)
            handles, _ = panel.get_legend_handles_labels()
            if handles:
                panel.legend(loc="lower right", fontsize=8)
    axes[-1][0].set_xlabel("time from the first call of the trace [s]")
    if title:
        figure.suptitle(title)
    figure.tight_layout()
    figure.savefig(output, dpi=100)
    plt.close(figure)


def main(arguments: Optional[Sequence[str]] = None) -> int:
    parser = argparse.ArgumentParser(prog="python3 -m vela.plot", description=__doc__.split("\n\n")[0])
    parser.add_argument("trace", type=Path, help="trace file (VELA_TRACE, velactl --trace)")
    parser.add_argument("-o", "--output", type=Path, default=Path("move.png"), help="PNG to write (default move.png)")
    parser.add_argument("--slave", type=int, action="append", help="only this slave (repeatable)")
    options = parser.parse_args(arguments)
    try:
        series = load(read_trace(options.trace))
    except (OSError, ValueError) as error:
        print(f"vela.plot: {error}", file=sys.stderr)
        return 1
    if options.slave:
        series = {index: one for index, one in series.items() if index in options.slave}
    render(series, options.output, title=options.trace.name)
    print(f"{options.output}: {len(series)} slave(s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
