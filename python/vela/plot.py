"""Plots of a trace: position and velocity of each slave against time, with the
commanded targets and the moments the servo, homing and faults changed.

    python3 -m vela.plot TRACE -o move.png [--csv samples.csv] [--from SECONDS]

The trajectory comes from the drives' own motion lines ("op":"motion"): each
change of a drive's motion with what determines it from there, so the curve is
the true one at any resolution, however often the application looked. A trace
without them (an older one) is drawn from the library's reads of "X_enc_pos"
and "X_vel_fbf". Values are in user units when the trace holds the unit set-up
of a connect (the reads of "X_rotaryType", "X_cntperunit", ...), else in
drive counts.
"""
from __future__ import annotations

import argparse
import bisect
import csv
import sys
from dataclasses import dataclass, field
from pathlib import Path
from typing import Any, Dict, List, Optional, Sequence, Tuple

from .models import MODELS
from .sim import read_trace_up_to_a_cut_end

SERVO_READY_STATES = {"X_ready", "S_RDY"}
HOMED_STATE = "X_homed"
HOMING_STARTS = {("BusRunFunction", "X_init_exec"), ("BusSetVar", "app.home_cmd")}
TYPE_TAGS = {row.tag_variable for row in MODELS.values()}
# Motion changes that are events in their own right, and their kind.
_MOTION_EVENTS = {"homing": "homing", "homed": "homing", "homing stopped": "homing", "quick stop": "stop",
                  "servo off": "servo", "reset": "fault", "set zero": "homing", "position set": "homing"}
_EVENT_WORDS = {"raise_fault": "fault", "raise_alarm": "alarm", "clear_faults": "faults cleared",
                "hit_limit": "limit switch"}


def _is_fault_state(name: str) -> bool:
    lowered = name.lower()
    return name == "ALM" or name == "X_pe" or "flt" in lowered or lowered.endswith("_err") or name.startswith("AL0")


@dataclass
class Event:
    t_s: float
    kind: str  # "servo", "homing" or "fault"
    label: str


@dataclass
class MotionChange:
    """One motion line: from t_s on, the commanded motion starts at position (drive
    counts, reported) with velocity and runs through phases of (duration s,
    acceleration); held: nothing before it enters the smoothing."""

    t_s: float
    action: str
    position: float
    velocity: float
    offset: float
    smoothing_s: float
    held: bool
    phases: List[Tuple[float, float]]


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
    motion: List[MotionChange] = field(default_factory=list)
    scale: float = 1.0  # drive counts -> user units
    end_s: float = 0.0  # the last moment the trace saw


class _Trajectory:
    """The commanded (raw) motion of one drive, in physical counts, as the motion
    lines so far describe it: pieces of constant acceleration, standing still
    before the first and after the last."""

    def __init__(self) -> None:
        self.starts: List[float] = []
        self.pieces: List[Tuple[float, float, float, float]] = []  # start, end, p0, v0 ... a below
        self.accelerations: List[float] = []
        self.before = 0.0
        self.after = 0.0

    def change(self, motion: MotionChange) -> None:
        start, position, velocity = motion.t_s, motion.position - motion.offset, motion.velocity
        if motion.held or not self.pieces:
            self.starts, self.pieces, self.accelerations, self.before = [], [], [], position
        else:
            keep = bisect.bisect_left(self.starts, start)
            del self.starts[keep:], self.pieces[keep:], self.accelerations[keep:]
            if self.pieces and self.pieces[-1][1] > start:
                piece_start, _, p0, v0 = self.pieces[-1]
                self.pieces[-1] = (piece_start, start, p0, v0)
            elif self.pieces and self.pieces[-1][1] < start:
                self._append(self.pieces[-1][1], start, self.after, 0.0, 0.0)
        t = start
        for duration, acceleration in motion.phases:
            self._append(t, t + duration, position, velocity, acceleration)
            position += velocity * duration + 0.5 * acceleration * duration * duration
            velocity += acceleration * duration
            t += duration
        self.after = position

    def _append(self, start: float, end: float, p0: float, v0: float, acceleration: float) -> None:
        self.starts.append(start)
        self.pieces.append((start, end, p0, v0))
        self.accelerations.append(acceleration)

    def end(self) -> float:
        return self.pieces[-1][1] if self.pieces else float("-inf")

    def position(self, t: float) -> float:
        k = bisect.bisect_right(self.starts, t) - 1
        if k < 0:
            return self.before
        start, end, p0, v0 = self.pieces[k]
        if t >= end:
            return self.after if k == len(self.pieces) - 1 else self._at(k, end - start)
        return self._at(k, t - start)

    def _at(self, k: int, tau: float) -> float:
        _, _, p0, v0 = self.pieces[k]
        return p0 + v0 * tau + 0.5 * self.accelerations[k] * tau * tau

    def integral(self, a: float, b: float) -> float:
        """The integral of the position over [a, b], exact for the pieces."""
        if not self.pieces:  # standing all along (a held line without phases)
            return self.before * (b - a)
        total = 0.0
        first = self.starts[0]
        if a < first:
            total += self.before * (min(b, first) - a)
        last = self.end()
        if b > last:
            total += self.after * (b - max(a, last))
        for k, (start, end, p0, v0) in enumerate(self.pieces):
            lo, hi = max(a, start), min(b, end)
            if hi <= lo:
                continue
            t1, t2, acc = lo - start, hi - start, self.accelerations[k]
            total += (t2 - t1) * (p0 + v0 * (t1 + t2) / 2.0 + acc * (t1 * t1 + t1 * t2 + t2 * t2) / 6.0)
        return total

    def velocity(self, t: float) -> float:
        k = bisect.bisect_right(self.starts, t) - 1
        if k < 0:
            return 0.0
        start, end, _, v0 = self.pieces[k]
        return 0.0 if t >= end else v0 + self.accelerations[k] * (t - start)


def samples(one: SlaveSeries, step_s: float) -> List[Tuple[float, float, float]]:
    """(time s, position, velocity) of the drive's own motion in user units: every
    step_s and at each corner of the profile, from its first motion line to its rest
    (or the trace's end, whichever is later)."""
    rows: List[Tuple[float, float, float]] = []
    trajectory = _Trajectory()
    changes = sorted(one.motion, key=lambda change: change.t_s)
    for k, change in enumerate(changes):
        trajectory.change(change)
        smoothing = change.smoothing_s
        until = changes[k + 1].t_s if k + 1 < len(changes) else max(one.end_s, trajectory.end() + smoothing)
        corners = {change.t_s, until}
        for start in trajectory.starts + [trajectory.end()]:
            for corner in (start, start + smoothing):
                if change.t_s < corner < until:
                    corners.add(corner)
        count = int((until - change.t_s) / step_s) if step_s > 0 else 0
        times = sorted(corners.union(change.t_s + i * step_s for i in range(1, count)))
        if k + 1 < len(changes):
            times = times[:-1]  # the next change starts there
        for t in times:
            if smoothing > 0:
                position = trajectory.integral(t - smoothing, t) / smoothing
                velocity = (trajectory.position(t) - trajectory.position(t - smoothing)) / smoothing
            else:
                position, velocity = trajectory.position(t), trajectory.velocity(t)
            rows.append((t, (position + change.offset) * one.scale, velocity * one.scale))
    return rows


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


def _motion_change(entry: Dict[str, Any], t_s: float) -> MotionChange:
    flat = entry.get("phases", [])
    phases = [(flat[i] / 1000.0, flat[i + 1]) for i in range(0, len(flat) - 1, 2)]
    return MotionChange(t_s, entry.get("action", ""), entry.get("position", 0.0), entry.get("velocity", 0.0),
                        entry.get("offset", 0.0), entry.get("smooth_ms", 0.0) / 1000.0, bool(entry.get("held")),
                        phases)


def _servo_words(name: str, value: float, tag: str, enable_bit: int) -> str:
    """A servo command in words: "X_en" on M3; the enable input's inversion bit in
    "in_xor" on the K5 family, active low on the models whose row says so."""
    if name == "X_en":
        on = value != 0
    else:
        active_low = any(row.active_low_enable and tag == row.tag for row in MODELS.values())
        on = bool(int(value) >> enable_bit & 1) != active_low
    return "servo on" if on else "servo off"


def load(entries: Sequence[Dict[str, Any]]) -> Dict[int, SlaveSeries]:
    """Sorts the lines of a trace into one series per slave."""
    series: Dict[int, SlaveSeries] = {}
    setups: Dict[int, _UnitSetup] = {}
    states: Dict[Tuple[int, str], int] = {}
    tags: Dict[int, str] = {}
    enable_bits: Dict[int, int] = {}
    start_ms = entries[0].get("t_ms", 0.0) if entries else 0.0  # time counts from the trace's first line
    end_s = (max(entry.get("t_ms", 0.0) for entry in entries) - start_ms) / 1000.0 if entries else 0.0
    for entry in entries:
        slave = entry.get("slave")
        op = entry.get("op")
        if slave is None or (op not in ("motion", "event") and not _succeeded(entry)):
            continue
        one = series.setdefault(slave, SlaveSeries(slave))
        setup = setups.setdefault(slave, _UnitSetup())
        name, t_s = entry.get("name", ""), (entry.get("t_ms", 0.0) - start_ms) / 1000.0
        value = entry.get("value")
        if op == "motion":
            change = _motion_change(entry, t_s)
            one.motion.append(change)
            words = change.action
            if words in _MOTION_EVENTS or words.startswith(("fault", "limit")):
                kind = _MOTION_EVENTS.get(words, "fault")
                one.events.append(Event(t_s, kind, words))
            continue
        if op == "event":
            action = entry.get("action", "")
            if action in _EVENT_WORDS:
                detail = entry.get("name") or entry.get("text") or ""
                one.events.append(Event(t_s, "fault", f"{_EVENT_WORDS[action]} {detail}".strip()))
            elif action == "answers":
                one.events.append(Event(t_s, "fault", "answers again" if entry.get("state") else "stops answering"))
            continue
        if op in ("BusGetVarArray", "BusGetWordArray") and name in TYPE_TAGS and entry.get("values"):
            tags[slave] = _name_from_code(entry["values"])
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
            elif name == "X_StIdenext" and 80 <= value < 112:
                enable_bits[slave] = int(value) - 80
            else:
                setup.read(name, value)
                one.unit, one.scale = setup.unit, setup.pos_scale
        elif op in ("BusSetVar", "BusSetVarLong") and name == "X_trg" and value is not None:
            one.targets.append((t_s, value * setup.pos_scale))
        elif op == "BusSetVar" and name in ("in_xor", "X_en") and value is not None:
            one.events.append(Event(t_s, "servo", _servo_words(name, value, tags.get(slave, ""),
                                                               enable_bits.get(slave, 1))))
        elif op == "BusGetState" and "state" in entry:
            state = entry["state"]
            before = states.get((slave, name))
            states[(slave, name)] = state
            if before is None or before == state:
                continue
            if name in SERVO_READY_STATES:
                one.events.append(Event(t_s, "servo", "servo ready" if state == 1 else "servo not ready"))
            elif name == HOMED_STATE and not one.motion:
                one.events.append(Event(t_s, "homing", "homed" if state == 1 else "not homed"))
            elif _is_fault_state(name):
                one.events.append(Event(t_s, "fault", f"{name} {'on' if state == 1 else 'off'}"))
        if (op, name) in HOMING_STARTS and not one.motion:
            one.events.append(Event(t_s, "homing", "homing"))
        if op == "BusGetErrorCode" and entry.get("code"):
            one.events.append(Event(t_s, "fault", f"error code {entry['code']}"))
    for one in series.values():
        one.end_s = end_s
        one.events.sort(key=lambda event: event.t_s)
    return {index: one for index, one in sorted(series.items())
            if one.motion or one.position or one.velocity or one.targets}


def curves(one: SlaveSeries, step_s: float) -> Tuple[List[Tuple[float, float]], List[Tuple[float, float]]]:
    """Position and velocity to draw: the drive's own motion when the trace has it, else the reads."""
    if not one.motion:
        return one.position, one.velocity
    rows = samples(one, step_s)
    return [(t, p) for t, p, _ in rows], [(t, v) for t, _, v in rows]


def first_motion_s(series: Dict[int, SlaveSeries]) -> Optional[float]:
    """When the first drive starts to move: its first move, jog or homing."""
    starts = [change.t_s for one in series.values() for change in one.motion
              if change.action in ("move", "jog", "homing")]
    starts += [t for one in series.values() if not one.motion for t, _ in one.targets]
    return min(starts) if starts else None


_EVENT_COLOURS = {"servo": "tab:green", "homing": "tab:purple", "fault": "tab:red", "stop": "tab:brown"}
# Samples across the plotted time, besides every corner of the profile.
_SAMPLES = 4000


def sample_step(series: Dict[int, SlaveSeries], from_s: Optional[float]) -> float:
    starts = [c.t_s for one in series.values() for c in one.motion]
    ends = [one.end_s for one in series.values()]
    if not starts:
        return 0.0
    begin = max(min(starts), from_s) if from_s is not None else min(starts)
    return max(max(ends) - begin, 0.001) / _SAMPLES


def render(series: Dict[int, SlaveSeries], output: Path, title: str = "", from_s: Optional[float] = None,
           step_s: float = 0.0) -> None:
    """Draws every slave's position (with its targets) and velocity into a picture
    (its format from the extension), from from_s on (default: the first motion)."""
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    rows = max(1, len(series))
    figure, axes = plt.subplots(rows * 2, 1, figsize=(11, 4.2 * rows), sharex=True, squeeze=False)
    start = from_s if from_s is not None else first_motion_s(series)
    if not series:
        axes[0][0].text(0.5, 0.5, "no motion in this trace", ha="center", va="center", transform=axes[0][0].transAxes)
    for row, one in enumerate(series.values()):
        position_axes, velocity_axes = axes[2 * row][0], axes[2 * row + 1][0]
        label = f"slave {one.index}" + (f" ({one.name})" if one.name else "")
        position, velocity = curves(one, step_s)
        if start is not None:
            position = [(t, v) for t, v in position if t >= start] or position
            velocity = [(t, v) for t, v in velocity if t >= start] or velocity
        if position:
            times, values = zip(*position)
            position_axes.plot(times, values, color="tab:blue", label="position")
        if one.targets:
            end = max([t for t, _ in position + velocity + one.targets])
            times = [t for t, _ in one.targets] + [end]
            values = [v for _, v in one.targets] + [one.targets[-1][1]]
            position_axes.step(times, values, where="post", color="tab:orange", linestyle="--", label="target")
        if velocity:
            times, values = zip(*velocity)
            velocity_axes.plot(times, values, color="tab:cyan", label="velocity")
        if not position and not velocity:
            position_axes.text(0.5, 0.5, "no motion of this slave in the trace", ha="center", va="center",
                               transform=position_axes.transAxes)
        position_axes.set_ylabel(f"position [{one.unit}]")
        velocity_axes.set_ylabel(f"velocity [{one.unit}/s]")
        position_axes.set_title(label)
        shown = set()
        events = [e for e in one.events if start is None or e.t_s >= start]
        times = [t for t, _ in position + velocity + one.targets] + [e.t_s for e in events]
        close = 0.03 * (max(times) - min(times)) if times else 0.0
        level, last = 0, None
        for event in events:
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
                # Beside the panel, so that it never covers a curve.
                panel.legend(loc="upper left", bbox_to_anchor=(1.01, 1.0), borderaxespad=0.0, fontsize=8)
    if start is not None:
        axes[-1][0].set_xlim(left=start)
    axes[-1][0].set_xlabel("time from the first line of the trace [s]")
    if title:
        figure.suptitle(title)
    figure.tight_layout()
    try:
        figure.savefig(output, dpi=100, bbox_inches="tight")
    finally:
        plt.close(figure)


def write_csv(series: Dict[int, SlaveSeries], output: Path, from_s: Optional[float], step_s: float) -> int:
    """Writes the samples the plot draws (time s, slave, position, velocity); the number of rows."""
    count = 0
    start = from_s if from_s is not None else first_motion_s(series)
    with open(output, "w", newline="", encoding="utf-8") as stream:
        writer = csv.writer(stream)
        units = sorted({one.unit for one in series.values()}) or ["counts"]
        unit = units[0] if len(units) == 1 else "user units"
        writer.writerow(["time_s", "slave", f"position_{unit}", f"velocity_{unit}_per_s"])
        for one in series.values():
            position, velocity = curves(one, step_s)
            speeds = dict(velocity)
            for t, value in position:
                if start is None or t >= start:
                    writer.writerow([f"{t:.6f}", one.index, repr(value), repr(speeds.get(t, ""))])
                    count += 1
    return count


def _picture_formats() -> Dict[str, str]:
    import matplotlib

    matplotlib.use("Agg")
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.figure import Figure

    return FigureCanvasAgg(Figure()).get_supported_filetypes()


class _Refused(Exception):
    """A reason to stop with one line and exit status 1."""


def _check_output(output: Path) -> None:
    extension = output.suffix.lower().lstrip(".")
    formats = _picture_formats()
    if not extension:
        raise _Refused(f"{output}: the name has no extension; give one of .{', .'.join(sorted(formats))}")
    if extension not in formats:
        raise _Refused(f"{output}: .{extension} is no picture format; give one of .{', .'.join(sorted(formats))}")


def _run(options: argparse.Namespace) -> str:
    _check_output(options.output)
    try:
        entries, cut_end = read_trace_up_to_a_cut_end(options.trace)
    except (OSError, ValueError) as error:
        raise _Refused(str(error)) from None
    if cut_end:
        print(f"vela.plot: {cut_end} (the last line is cut short: plotted up to it)", file=sys.stderr)
    if not entries:
        raise _Refused(f"{options.trace}: the trace is empty")
    trace_end_s = (max(entry.get("t_ms", 0.0) for entry in entries) - entries[0].get("t_ms", 0.0)) / 1000.0
    if options.start is not None and options.start > trace_end_s:
        raise _Refused(f"--from {options.start:g} s lies beyond the end of {options.trace} at {trace_end_s:.3f} s")
    present = sorted({entry["slave"] for entry in entries if isinstance(entry.get("slave"), int)})
    series = load(entries)
    if options.slave:
        missing = [index for index in options.slave if index not in present]
        if missing:
            found = ", ".join(str(index) for index in present) or "none"
            raise _Refused(f"slave {missing[0]} is not in {options.trace} (its slaves: {found})")
        series = {index: one for index, one in series.items() if index in options.slave}
    step = sample_step(series, options.start)
    try:
        render(series, options.output, title=options.trace.name, from_s=options.start, step_s=step)
    except OSError as error:
        raise _Refused(f"cannot write {options.output}: {error.strerror or error}") from None
    said = f"{options.output}: {len(series)} slave(s)" if series else f"{options.output}: no motion in this trace"
    if options.csv:
        try:
            rows = write_csv(series, options.csv, options.start, step)
        except OSError as error:
            raise _Refused(f"cannot write {options.csv}: {error.strerror or error}") from None
        said += f"; {options.csv}: {rows} sample(s)"
    return said


def main(arguments: Optional[Sequence[str]] = None) -> int:
    parser = argparse.ArgumentParser(prog="python3 -m vela.plot", description=__doc__.split("\n\n")[0])
    parser.add_argument("trace", type=Path, help="trace file (VELA_TRACE, velactl --trace)")
    parser.add_argument("-o", "--output", type=Path, default=Path("move.png"),
                        help="picture to write, its format from the extension (default move.png)")
    parser.add_argument("--slave", type=int, action="append", help="only this slave (repeatable)")
    parser.add_argument("--csv", type=Path, help="also write the plotted samples (time, slave, position, velocity)")
    parser.add_argument("--from", dest="start", type=float, metavar="SECONDS",
                        help="start the plot here (seconds from the trace's first line; default: the first motion)")
    options = parser.parse_args(arguments)
    try:
        print(_run(options))
    except _Refused as refusal:
        print(f"vela.plot: {refusal}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
