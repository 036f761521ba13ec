"""velactl on the simulated network, on virtual time."""
import json
import os
import subprocess

import pytest

from vela import sim

VELACTL = os.environ["VELACTL"]


def velactl(*arguments, stdin=None, root=None, trace=None):
    command = [VELACTL, "--virtual-clock"]
    if root is not None:
        command += ["--root", str(root)]
    if trace is not None:
        command += ["--trace", str(trace)]
    environment = {key: value for key, value in os.environ.items() if key not in ("VELA_ROOT", "VELA_TRACE")}
    return subprocess.run(command + list(arguments), input=stdin, capture_output=True, text=True, env=environment,
                          check=False, timeout=120)


def calls(trace, op, name=None):
    return [e for e in sim.read_trace(trace) if e["op"] == op and (name is None or e.get("name") == name)]


@pytest.fixture
def root(tmp_path):
    return sim.write_root(tmp_path / "root", sim.DEFAULT_SLAVES)


def test_slaves_of_the_default_root():
    done = velactl("slaves")
    assert done.returncode == 0, done.stderr
    rows = [line.split() for line in done.stdout.splitlines()]
    assert rows[0][:4] == ["index", "name", "model", "tag"]
    assert [row[:6] for row in rows[1:]] == [["0", "X", "K5", "selva", "102600", "rotary"],
                                            ["1", "Y", "K5", "selva", "102600", "rotary"]]


def test_slaves_as_json_and_of_every_model(tmp_path):
    root = sim.write_root(tmp_path, [{"name": "A", "model": "M3", "vars": {"X_rotaryType": 0}}, {"name": "B", "model": "K5R"},
                                     {"name": "IO", "model": "RUNE"}, {"name": "C", "model": "K6"}])
    done = velactl("--json", "slaves", root=root)
    assert done.returncode == 0, done.stderr
    found = [json.loads(line) for line in done.stdout.splitlines()]
    assert [(s["name"], s["model"], s["motor"]) for s in found] == [("A", "M3", "linear"), ("B", "K5R", "rotary"),
                                                                    ("IO", "RUNE", "rotary"), ("C", "K6", "rotary")]
    assert found[0]["firmware"] == 102600


def test_run_script_homes_moves_and_reads_on_one_connection(root, tmp_path):
    trace = tmp_path / "trace.jsonl"
    done = velactl("run", "-", stdin="servo X on\nhome X\nmove X 90\nget X X_enc_pos\n", root=root, trace=trace)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == ["X at 0.000 deg", "X at 90.000 deg", "2500"]
    assert [(w["slave"], w["value"]) for w in calls(trace, "BusSetVar", "X_trg")] == [(0, 2500)]
    # one look at the network and one connect, whatever the number of lines
    assert len(calls(trace, "BusStartNetwork")) == 2


def test_failing_command_prints_the_result_and_exits_non_zero(root, tmp_path):
    trace = tmp_path / "trace.jsonl"
    done = velactl("move", "X", "90", root=root, trace=trace)
    assert done.returncode == 1
    assert "VELA_ERR_NOT_HOMED (31): The axis is not homed" in done.stderr
    assert calls(trace, "BusSetVar", "X_trg") == []


def test_failure_as_json(root):
    done = velactl("--json", "move", "X", "90", root=root)
    assert done.returncode == 1
    assert json.loads(done.stdout) == {"command": "move", "axis": "X", "result": 31, "name": "VELA_ERR_NOT_HOMED",
                                       "text": "The axis is not homed"}


@pytest.mark.parametrize("global_options", [[], ["--model", "K5", "--unit", "deg"]])
def test_unknown_axis_lists_the_names_on_the_network(root, global_options):
    done = velactl(*global_options, "get", "Z", "X_enc_pos", root=root)
    assert done.returncode == 1
    assert 'no axis named "Z" on the network; the names on it are: X, Y' in done.stderr


def test_model_and_unit_given_skip_the_look_at_the_network(root, tmp_path):
    trace = tmp_path / "trace.jsonl"
    done = velactl("--model", "K5", "--unit", "mm", "get", "X", "X_cntperunit", root=root, trace=trace)
    assert (done.returncode, done.stdout) == (0, "10000\n"), done.stderr
    assert len(calls(trace, "BusStartNetwork")) == 1


@pytest.mark.parametrize("arguments", [["move", "X"], ["frobnicate"], ["servo", "X", "maybe"], ["--root-folder", "3", "slaves"],
                                       ["out", "X", "1", "up"]])
def test_usage_errors_exit_2_with_the_usage(arguments):
    done = velactl(*arguments)
    assert done.returncode == 2
    assert "Usage" in done.stderr or "usage" in done.stderr.lower()


def test_script_stops_at_the_first_failure_unless_keep_going(root, tmp_path):
    script = tmp_path / "lines.txt"
    script.write_text("# a comment\nservo X on\nmove X 10\nout X 2 on\n")
    for extra, switched in (([], []), (["--keep-going"], [("O2", 1)])):
        trace = tmp_path / f"trace{len(extra)}.jsonl"
        done = velactl("run", str(script), *extra, root=root, trace=trace)
        assert done.returncode == 1
        assert "line 3: move X: VELA_ERR_NOT_HOMED" in done.stderr
        assert [(c["name"], c["state"]) for c in calls(trace, "BusSetState", "O2")] == switched


def test_script_usage_error_names_the_line_and_connects_nothing(root, tmp_path):
    trace = tmp_path / "trace.jsonl"
    done = velactl("run", "-", stdin="servo X on\nmove X\n", root=root, trace=trace)
    assert done.returncode == 2 and "stdin:2" in done.stderr
    assert not trace.exists()
    done = velactl("run", "-", stdin="run other.txt\n", root=root)
    assert done.returncode == 2


def test_script_lines_are_split_without_a_shell(root, tmp_path):
    marker = tmp_path / "not-created"
    done = velactl("run", "-", stdin=f"get X 'X_enc_pos' # comment\nget X X_enc_pos; touch {marker}\n", root=root)
    assert done.returncode == 2
    assert not marker.exists()


@pytest.mark.parametrize("line, op, name, value", [
    ("set X X_tr 25", "BusSetVar", "X_tr", 25),
    ("set X sim_note 1 -2.5 3", "BusSetVarArray", "sim_note", [1, -2.5, 3]),
    ("state X I3 1", "BusSetState", "I3", 1),
    ("out X 2 toggle", "BusSetState", "O2", 1),
    ("jog X - 10", "BusSetVar", "X_jvl", -10000 / 36),
    ("stop X", "BusSetVar", "X_stop_m", 1),
])
def test_commands_reach_the_drive(root, tmp_path, line, op, name, value):
    trace = tmp_path / "trace.jsonl"
    done = velactl("run", "-", stdin=f"servo X on\n{line}\n", root=root, trace=trace)
    assert done.returncode == 0, done.stderr
    sent = calls(trace, op, name)[-1]
    field = {"BusSetVarArray": "values", "BusSetState": "state"}.get(op, "value")
    assert sent[field] == pytest.approx(value)


def test_reading_commands_print_what_the_drive_holds(root):
    script = "servo X on\nhome X\nmove X -45 --relative --vel 90\nget X X_name 3\nstate X X_homed\nio X\ninfo X\nerrors X\n"
    done = velactl("run", "-", stdin=script, root=root)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    # the K5's 12 inputs and 5 outputs; the speed of the move stays the axis's velocity
    assert lines[:6] == ["X at 0.000 deg", "X at -45.000 deg", "88 0 0", "1", "inputs   " + " ".join(["0"] * 12),
                         "outputs  " + " ".join(["0"] * 5)]
    assert lines[6:9] == ["axis X: slave 0, model K5, unit deg, motor rotary", "X_cntperunit     10000",
                          "velocity         90 deg/s"]
    assert lines[-3:] == ["error        no", "fault bit    0", "message      "]


def test_watch_samples_as_json(root):
    done = velactl("--json", "watch", "X", "Y", "--count", "2", root=root)
    assert done.returncode == 0, done.stderr
    samples = [json.loads(line) for line in done.stdout.splitlines()]
    assert [s["axis"] for s in samples] == ["X", "Y", "X", "Y"]
    assert all(s["unit"] == "deg" and s["ready"] is False for s in samples)


def test_version_and_adapters():
    done = velactl("--json", "version")
    assert done.returncode == 0 and json.loads(done.stdout)["library"] == json.loads(done.stdout)["velactl"]
    done = velactl("adapters")
    assert done.returncode == 0 and done.stdout.strip()


def test_no_progress_when_output_is_not_a_terminal(root):
    done = velactl("run", "-", stdin="servo X on\nhome X\n", root=root)
    assert "\r" not in done.stderr and "\033" not in done.stdout + done.stderr


def test_adapter_option_connects_through_that_adapter(root, tmp_path):
    first = velactl("adapters").stdout.splitlines()[0].split()[1]
    trace = tmp_path / "trace.jsonl"
    done = velactl("--adapter", first, "servo", "X", "on", root=root, trace=trace)
    assert done.returncode == 0, done.stderr
    assert [c["result"] for c in calls(trace, "BusSelectAdapter")] == [0, 0]  # the look at the network, the connect
    done = velactl("--adapter", "no-such-adapter", "servo", "X", "on", root=root)
    assert done.returncode == 1 and 'adapter "no-such-adapter" was refused' in done.stderr
