"""The plot of a homing and two moves recorded on the default network."""
import csv
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

from vela import plot, sim

MOVES = [(90.0, 90.0, 180.0), (-45.0, 120.0, 240.0)]  # target, velocity, acceleration


def poll_until_stopped(axis):
    # What a status display does: position and velocity every 10 ms.
    while True:
        axis.feedback_pos()
        axis.feedback_vel()
        if not axis.is_moving():
            break
        sim.advance_ms(10.0)
    axis.wait_move_over(1000)
    for _ in range(20):
        axis.feedback_pos()
        axis.feedback_vel()
        sim.advance_ms(10.0)


@pytest.fixture
def recorded_trace(vela_network):
    x = vela_network.axis("X")
    vela_network.axis("Y")
    with vela_network.connected():
        x.servo_on()
        x.home()
        for target, velocity, acceleration in MOVES:
            x.move_absolute(target, velocity, acceleration, acceleration)
            poll_until_stopped(x)
    return vela_network.trace_path


@pytest.fixture
def waiting_trace(vela_network):
    # A script that only waits: no position is ever read.
    x = vela_network.axis("X")
    with vela_network.connected():
        x.servo_on()
        x.home()
        for target, velocity, acceleration in MOVES:
            x.move_absolute(target, velocity, acceleration, acceleration)
            x.wait_move_over(10000)
    return vela_network.trace_path


def run_plot(*arguments):
    return subprocess.run([sys.executable, "-m", "vela.plot", *map(str, arguments)],
                          capture_output=True, text=True, check=False)


def test_a_script_that_only_waits_plots_the_trapezoids_from_the_drives_motion(waiting_trace, tmp_path):
    assert not [e for e in sim.read_trace(waiting_trace) if e.get("name") == "X_enc_pos"]
    done = run_plot(waiting_trace, "-o", tmp_path / "move.png", "--csv", tmp_path / "move.csv")
    assert done.returncode == 0, done.stderr
    with open(tmp_path / "move.csv", newline="") as stream:
        rows = list(csv.reader(stream))
    assert rows[0] == ["time_s", "slave", "position_deg", "velocity_deg_per_s"]
    samples = [(float(t), float(p), float(v)) for t, _, p, v in rows[1:]]
    velocities = [v for _, _, v in samples]
    # Both cruises at their velocity, both ramps between, and the rest at the last target.
    assert max(velocities) == pytest.approx(90.0, abs=1e-6)
    assert min(velocities) == pytest.approx(-120.0, abs=1e-6)
    assert sum(abs(v - 90.0) < 1e-6 for v in velocities) > 100
    assert any(10.0 < v < 80.0 for v in velocities)
    assert samples[-1][1] == pytest.approx(-45.0, abs=1e-9)
    assert max(p for _, p, _ in samples) == pytest.approx(90.0, abs=1e-6)
    # The plot starts at the first motion (the homing), not at the connect.
    homing = next(e for e in sim.read_trace(waiting_trace) if e.get("op") == "motion")
    first_call = sim.read_trace(waiting_trace)[0]["t_ms"]
    assert samples[0][0] == pytest.approx((homing["t_ms"] - first_call) / 1000.0, abs=1e-6)


def test_events_are_in_words(waiting_trace):
    labels = [e.label for e in plot.load(sim.read_trace(waiting_trace))[0].events]
    assert "servo on" in labels and "homing" in labels and "homed" in labels
    assert not [label for label in labels if "in_xor" in label]


@pytest.mark.parametrize("case, lines, options, message", [
    ("empty trace", [], [], "the trace is empty"),
    ("slave not in the trace", [{"t_ms": 1, "op": "BusGetVar", "slave": 0, "name": "X_acc", "value": 1, "result": 0}],
     ["--slave", "5"], "slave 5 is not in"),
    ("output without extension", [], ["-o", "{tmp}/noext"], "has no extension"),
    ("output of no picture format", [], ["-o", "{tmp}/plot.txt2"], "no picture format"),
    ("unwritable output", [{"t_ms": 1, "op": "BusGetVar", "slave": 0, "name": "X_acc", "value": 1, "result": 0}],
     ["-o", "/nonexistent/x.png"], "cannot write /nonexistent/x.png"),
])
def test_plot_command_refuses_with_one_line(tmp_path, case, lines, options, message):
    trace = tmp_path / "t.jsonl"
    trace.write_text("".join(json.dumps(line) + "\n" for line in lines))
    options = [option.replace("{tmp}", str(tmp_path)) for option in options]
    if "-o" not in options:
        options += ["-o", str(tmp_path / "p.png")]
    done = run_plot(trace, *options)
    assert done.returncode == 1, case
    assert done.stderr.count("\n") == 1 and message in done.stderr, done.stderr
    assert not (tmp_path / "p.png").exists() and not (tmp_path / "noext.png").exists()


def test_a_trace_without_motion_says_so(tmp_path):
    trace = tmp_path / "t.jsonl"
    trace.write_text(json.dumps({"t_ms": 1, "op": "BusInitialise", "result": 0}) + "\n")
    done = run_plot(trace, "-o", tmp_path / "p.png")
    assert done.returncode == 0 and "no motion in this trace" in done.stdout
    assert (tmp_path / "p.png").read_bytes()[:4] == b"\x89PNG"


def test_trace_of_two_moves_gives_both_trapezoids(recorded_trace):
    series = plot.load(sim.read_trace(recorded_trace))
    x = series[0]
    assert (x.name, x.unit) == ("X", "deg")
    assert [target for _, target in x.targets] == pytest.approx([90.0, -45.0])
    velocities = [v for _, v in x.velocity]
    assert max(velocities) == pytest.approx(90.0, abs=0.5)
    assert min(velocities) == pytest.approx(-120.0, abs=0.5)
    # each move cruises: many samples at its top speed
    assert sum(abs(v - 90.0) < 0.5 for v in velocities) > 20
    assert sum(abs(v + 120.0) < 0.5 for v in velocities) > 20
    assert x.position[-1][1] == pytest.approx(-45.0)
    kinds = [(e.kind, e.label) for e in x.events]
    assert ("servo", "servo ready") in kinds and ("homing", "homing") in kinds and ("homing", "homed") in kinds


def test_plot_command_writes_a_png(recorded_trace, tmp_path):
    folder = Path(os.environ.get("VELA_PLOT_DIR", tmp_path))
    folder.mkdir(parents=True, exist_ok=True)
    output = folder / "move.png"
    done = subprocess.run([sys.executable, "-m", "vela.plot", str(recorded_trace), "-o", str(output)],
                          capture_output=True, text=True, check=False)
    assert done.returncode == 0, done.stderr
    assert output.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n" and output.stat().st_size > 20000


def test_plot_command_reports_a_missing_trace(tmp_path):
    done = subprocess.run([sys.executable, "-m", "vela.plot", str(tmp_path / "none.jsonl"), "-o", str(tmp_path / "p.png")],
                          capture_output=True, text=True, check=False)
    assert done.returncode == 1 and "none.jsonl" in done.stderr
    assert not (tmp_path / "p.png").exists()


def csv_position_at(rows, t_s):
    """The plotted position at t_s of an axis that stands: that of the last sample before it."""
    return max((row for row in rows if row[0] <= t_s), key=lambda row: row[0])[1]


def test_the_plot_draws_the_positions_the_library_read(vela_network, tmp_path):
    """Through a fault, a servo off, a limit stop and a set zero, the CSV holds what the drive reported."""
    limit_ms = 60000.0
    text = sim.network_text(sim.DEFAULT_SLAVES) + f'\n[[event]]\nat_ms = {limit_ms:.0f}\nslave = "X"\nhit_limit = "positive"\n'
    for folder in sim.NETWORK_FOLDERS:
        (vela_network.root / folder / "ethercat.dce").write_text(text, encoding="utf-8")
    x = vela_network.axis("X")
    read = []  # (virtual ms, position the library read) while the axis stands

    def settle_and_read():
        for _ in range(100):
            sim.advance_ms(50.0)
            if not x.is_moving():
                break
        assert not x.is_moving()
        sim.advance_ms(500.0)
        read.append((sim.now_ms(), x.feedback_pos()))

    opened_ms = sim.now_ms()  # the events count from the network's open
    with vela_network.connected():
        x.servo_on()
        x.home()
        x.jog_positive(90)
        sim.advance_ms(1500.0)
        sim.raise_fault(0, "X_pe")
        settle_and_read()
        x.clear_error()
        x.servo_on()
        x.jog_positive(90)
        sim.advance_ms(1000.0)
        x.servo_off()
        settle_and_read()
        x.servo_on()
        x.jog_positive(45)
        sim.advance_ms(opened_ms + limit_ms - sim.now_ms())  # the positive limit switch comes on
        settle_and_read()
        x.set_zero()
        settle_and_read()
    trace = vela_network.trace_path
    first_ms = sim.read_trace(trace)[0]["t_ms"]
    table = tmp_path / "samples.csv"
    done = run_plot(trace, "-o", tmp_path / "plot.png", "--csv", table, "--slave", "0")
    assert done.returncode == 0, done.stderr
    with open(table, newline="") as stream:
        rows = [(float(row[0]), float(row[2])) for row in list(csv.reader(stream))[1:]]
    plotted = [csv_position_at(rows, (t_ms - first_ms) / 1000.0) for t_ms, _ in read]
    assert plotted == [pytest.approx(position, abs=0.001) for _, position in read]


def test_from_beyond_the_end_is_refused(recorded_trace, tmp_path):
    done = run_plot(recorded_trace, "-o", tmp_path / "plot.png", "--from", "100000")
    assert (done.returncode, "--from 100000 s lies beyond the end of" in done.stderr) == (1, True), done.stderr
    assert not (tmp_path / "plot.png").exists()


def test_a_cut_last_line_is_plotted_up_to_it_with_one_warning(recorded_trace, tmp_path):
    cut = tmp_path / "cut.jsonl"
    cut.write_text(recorded_trace.read_text() + '{"t_ms":99999,"op":"BusGe')
    done = run_plot(cut, "-o", tmp_path / "plot.png")
    assert done.returncode == 0, done.stderr
    assert done.stderr.count("vela.plot:") == 1 and "the last line is cut short" in done.stderr
