"""tools/stop-latency on small traces: the delay of the first stop after the click,
and the exit codes when there is none or the trace cannot be read."""
import json
import subprocess
import sys
from pathlib import Path

import pytest

TOOL = Path(__file__).resolve().parents[1] / "stop-latency"


def record(t_ms, name="X_stop_m", slave=0, value=1, op="BusSetVar"):
    return json.dumps({"t_ms": t_ms, "op": op, "slave": slave, "name": name, "value": value, "result": 0})


def run(tmp_path, lines, *arguments):
    trace = tmp_path / "trace.jsonl"
    trace.write_text("".join(line + "\n" for line in lines))
    return subprocess.run([sys.executable, str(TOOL), str(trace), *arguments], capture_output=True, text=True,
                          timeout=30)


@pytest.mark.parametrize("lines, arguments, code, text", [
    ([record(90.0), record(105.5), record(300.0)], ["100"], 0, "went over the bus 5.5 ms after the click"),
    ([record(100.0)], ["100"], 0, "0.0 ms after the click"),
    ([record(90.0)], ["100"], 1, "no stop of slave 0 went over the bus after the click"),
    ([record(150.0, slave=1)], ["100"], 1, "no stop of slave 0"),
    ([record(150.0, slave=1)], ["100", "--slave", "1"], 0, "stop of slave 1 went over the bus 50.0 ms"),
    ([record(150.0, value=0), record(150.0, name="X_trg"), record(150.0, op="BusGetVar")], ["100"], 1,
     "no stop"),
    ([record(2100.0)], ["100", "--within", "2000"], 0, "2000.0 ms after the click"),
    ([record(2100.5)], ["100", "--within", "2000"], 1, "later than 2000 ms: no stop of the click's"),
], ids=["first after the click", "at the click", "only before", "another slave", "--slave", "not a stop",
        "within the bound", "beyond the bound"])
def test_the_first_stop_after_the_click(tmp_path, lines, arguments, code, text):
    result = run(tmp_path, lines, *arguments)
    assert result.returncode == code
    assert text in result.stdout


def test_a_trace_that_cannot_be_read_exits_2(tmp_path):
    missing = subprocess.run([sys.executable, str(TOOL), str(tmp_path / "none.jsonl"), "100"],
                             capture_output=True, text=True, timeout=30)
    assert missing.returncode == 2
    assert "none.jsonl" in missing.stderr and "No such file" in missing.stderr
    broken = run(tmp_path, [record(90.0), "{not json"], "100")
    assert broken.returncode == 2
    assert "line 2 is no JSON record" in broken.stderr


@pytest.mark.parametrize("arguments, text", [
    (["soon"], "invalid finite value"),
    (["nan"], "not a finite number: nan"),
    (["100", "--within", "inf"], "not a finite number: inf"),
])
def test_a_time_that_is_no_finite_number_exits_2(tmp_path, arguments, text):
    result = run(tmp_path, [record(90.0)], *arguments)
    assert result.returncode == 2
    assert text in result.stderr
