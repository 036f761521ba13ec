"""The plot of a homing and two moves recorded on the default network."""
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
