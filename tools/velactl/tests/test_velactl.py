"""velactl on the simulated network, on virtual time."""
import json
import os
import signal
import subprocess
import time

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
    done = velactl("run", "-", stdin="servo X on\nmove X 90\n", root=root, trace=trace)
    assert done.returncode == 1
    assert "stdin:2: move X 90: VELA_ERR_NOT_HOMED (31): The axis is not homed" in done.stderr
    assert calls(trace, "BusSetVar", "X_trg") == []


def test_failure_as_json(root):
    done = velactl("--json", "run", "-", stdin="servo X on\nmove X 90\n", root=root)
    assert done.returncode == 1
    assert json.loads(done.stdout.splitlines()[-1]) == {"command": "move", "axis": "X", "line": 2, "result": 31,
                                                        "name": "VELA_ERR_NOT_HOMED", "text": "The axis is not homed"}


@pytest.mark.parametrize("global_options", [[], ["--model", "K5", "--unit", "deg"]])
def test_unknown_axis_lists_the_names_on_the_network(root, global_options):
    done = velactl(*global_options, "get", "Z", "X_enc_pos", root=root)
    assert done.returncode == 1
    assert 'no axis named "Z" on the network; the names on it are: X, Y' in done.stderr


def test_model_and_unit_given_skip_the_look_at_the_network(root, tmp_path):
    trace = tmp_path / "trace.jsonl"
    done = velactl("--model", "K5", "--unit", "deg", "get", "X", "X_cntperunit", root=root, trace=trace)
    assert (done.returncode, done.stdout) == (0, "10000\n"), done.stderr
    assert len(calls(trace, "BusStartNetwork")) == 1


@pytest.mark.parametrize("arguments", [["move", "X"], ["servo", "X", "maybe"], ["--root-folder", "3", "slaves"],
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
        assert f"{script}:3: move X 10: VELA_ERR_NOT_HOMED" in done.stderr
        assert [(c["name"], c["state"]) for c in calls(trace, "BusSetState", "O2")] == switched


def test_script_usage_error_names_the_line_and_connects_nothing(root, tmp_path):
    trace = tmp_path / "trace.jsonl"
    done = velactl("run", "-", stdin="servo X on\nmove X\n", root=root, trace=trace)
    assert done.returncode == 2 and "stdin:2" in done.stderr
    assert not trace.exists() or trace.read_text() == ""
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


def test_watch_on_the_virtual_clock_moves_that_clock(root):
    # a jog at 90 deg/s: samples 100 ms apart on the libraries' clock are 9 deg apart
    done = velactl("--json", "run", "-", stdin="servo X on\njog X + 90\nwatch X --count 3\n", root=root)
    samples = [json.loads(line) for line in done.stdout.splitlines() if '"watch"' in line]
    times = [s["t_s"] for s in samples]
    assert [b - a for a, b in zip(times, times[1:])] == [pytest.approx(0.1, abs=0.01)] * 2
    assert samples[2]["position"] - samples[1]["position"] == pytest.approx(9.0, abs=0.3)
    assert "X still moves" in done.stderr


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


# --- what the machine did, and what velactl says about it ------------------------------
SCENARIOS = os.path.join(os.path.dirname(__file__), "..", "..", "..", "sim", "root", "scenarios")


def root_with(tmp_path, slaves, events=""):
    """A root of the given slaves, with [[event]] tables appended to its network file."""
    root = sim.write_root(tmp_path / "root", slaves)
    for folder in sim.NETWORK_FOLDERS:
        path = root / folder / "ethercat.dce"
        path.write_text(path.read_text() + "\n" + events)
    return root


K5_M3 = [{"name": "X", "model": "K5"}, {"name": "Y", "model": "M3"}]
ALARM_AT_20S = '[[event]]\nat_ms = 20000\nslave = "Y"\nraise_alarm = "AL024"\nlog_text = "AL024 overload"\n'
FAULT_AT_8S = '[[event]]\nat_ms = 8000\nslave = "X"\nraise_fault = "X_pe"\n'
LIMIT_AT_8S = '[[event]]\nat_ms = 8000\nslave = "X"\nhit_limit = "positive"\n'
READY_OFF_AT_8S = '[[event]]\nat_ms = 8000\nslave = "X"\nset_state = { X_ready = 0 }\n'
HOMED = "servo X on\nhome X\n"

# arguments (or a script on stdin), network (slaves, events), exit status, text in stderr
CASES = [
    # commands that wait check the outcome
    (["run", "-"], (K5_M3, ""), "servo X on\nhome X\nservo X off\nmove X 90\n", 1,
     "stdin:4: move X 90: refused: the servo is off"),
    (["run", "-"], (K5_M3, ALARM_AT_20S), "servo Y on\nhome Y\nmove Y 72000 --vel 360\n", 1,
     "stdin:3: move Y 72000: stopped at 4420.512 deg of 72000: alarm AL024 overload"),
    (["run", "-"], (K5_M3, FAULT_AT_8S), HOMED + "move X 3600 --vel 90\n", 1, "move X 3600: stopped at "),
    (["run", "-"], (K5_M3, FAULT_AT_8S), HOMED + "move X 3600 --vel 90\n", 1, ": fault X_pe ("),
    (["run", "-"], (K5_M3, LIMIT_AT_8S), HOMED + "move X 3600 --vel 90\n", 1, "of 3600: positive hardware limit reached"),
    (["run", "-"], (K5_M3, READY_OFF_AT_8S), HOMED + "move X 3600 --vel 90\n", 1, "of 3600: the servo went off"),
    (["run", "-"], (K5_M3, FAULT_AT_8S), "servo X on\njog X + 90\nwatch X --count 30\nstop X\n", 1,
     "stop X: stopped at "),
    (["run", "-"], (K5_M3, ""), "servo X on\njog X + 30\n", 0, "the script ended while X still moves"),
    # numbers
    (["move", "X", "nan"], (K5_M3, ""), None, 2, "POS: not a finite number: nan"),
    (["move", "X", "10", "--vel", "nan"], (K5_M3, ""), None, 2, "--vel: not a finite number: nan"),
    (["move", "X", "10", "--acc", "inf"], (K5_M3, ""), None, 2, "--acc: not a finite number: inf"),
    (["jog", "X", "+", "nan"], (K5_M3, ""), None, 2, "SPEED: not a finite number: nan"),
    (["set", "X", "X_tr", "1", "nan"], (K5_M3, ""), None, 2, "VALUE: not a finite number: nan"),
    (["run", "-"], (K5_M3, ""), HOMED + "move X 1e308\n", 1,
     "stdin:3: move X 1e+308: refused: the target, the speed or a ramp is beyond the drive's range of -2147483648 to "
     "2147483647"),
    (["run", "-"], (K5_M3, ""), HOMED + "move X 10 --vel 1e300\n", 1, "move X 10: refused: the target, the speed or"),
    (["run", "-"], (K5_M3, ""), "servo X on\njog X - 1e300\n", 1, "stdin:2: jog X -: refused: the speed is beyond"),
    # input and exits
    (["run", "/tmp"], (K5_M3, ""), None, 2, "run: cannot read /tmp: Is a directory"),
    (["run", "/dev/zero"], (K5_M3, ""), None, 2, "line 1 is longer than 4096 characters"),
    (["run", "-"], (K5_M3, ""), "servo X on\n" * 100000, 2, "standard input: longer than 1048576 bytes"),
    (["--root", "/nonexistent", "slaves"], None, None, 2, "--root: /nonexistent is not a folder"),
    (["--root", "/nonexistent", "info", "X"], None, None, 2, "--root: /nonexistent is not a folder"),
    (["--trace", "/nonexistent/t.jsonl", "slaves"], None, None, 2,
     "--trace: cannot write /nonexistent/t.jsonl: No such file or directory"),
    (["--unit", "mm", "info", "X"], (K5_M3, ""), None, 1, "the unit set-up of X failed: unit mm does not fit its rotary motor"),
    (["bogus"], (K5_M3, ""), None, 2, 'unknown subcommand "bogus"; the nearest is'),
    (["run", "-"], (K5_M3, ""), "servo X on\nmvoe X 90\n", 2, 'stdin:2: unknown subcommand "mvoe"; the nearest is "move"'),
    (["watch", "X", "--count", "0"], (K5_M3, ""), None, 2, "--count: Value 0 not in range 1 to 2147483647"),
    (["run", "-"], (K5_M3, ""), "get X X_enc_pos 3 ; rm -rf /\n", 2, "not expected: ; rm -rf /"),
    # names
    (["--model", "K5", "--unit", "deg", "run", "-"], (K5_M3, ""), "get X\0Y X_enc_pos\n", 2, "a NUL character"),
    (["--model", "K5", "--unit", "deg", "run", "-"], (K5_M3, ""), "set '' marker 5\n", 2, "AXIS: a name cannot be empty"),
]


@pytest.mark.parametrize("arguments, network, script, status, message", CASES,
                         ids=[f"{i}-{' '.join(c[0])}" for i, c in enumerate(CASES)])
def test_velactl_says_what_happened(tmp_path, arguments, network, script, status, message):
    root = root_with(tmp_path, *network) if network else None
    trace = tmp_path / "trace.jsonl"
    done = velactl(*arguments, stdin=script, root=root, trace=trace if network else None)
    assert (done.returncode, message in done.stderr) == (status, True), done.stderr
    if status == 2 and network and trace.exists():
        assert calls(trace, "BusOpenNetwork") == []  # refused before connecting


def test_closed_and_unreadable_standard_input(root):
    done = subprocess.run(f"{VELACTL} --virtual-clock --root {root} run - <&-", shell=True, capture_output=True, text=True)
    assert (done.returncode, "cannot read standard input: Bad file descriptor" in done.stderr) == (2, True), done.stderr
    done = subprocess.run(f"{VELACTL} --virtual-clock --root {root} run - < /tmp", shell=True, capture_output=True, text=True)
    assert (done.returncode, "cannot read standard input: Is a directory" in done.stderr) == (2, True), done.stderr


def test_output_that_cannot_be_written_fails(root):
    with open("/dev/full", "w") as full:
        done = subprocess.run([VELACTL, "--virtual-clock", "--root", str(root), "slaves"], stdout=full,
                              stderr=subprocess.PIPE, text=True)
    assert (done.returncode, "cannot write the output: No space left on device" in done.stderr) == (1, True)


def test_failed_reads_are_failures(tmp_path):
    root = root_with(tmp_path, [{"name": "X", "model": "K5", "fail": [{"op": "BusGetState", "name": "I3", "count": 1}]},
                                {"name": "Y", "model": "M3", "fail": [{"op": "BusGetState", "name": "ALM"}]}])
    done = velactl("io", "X", root=root)
    assert (done.returncode, "io X: input 3: VELA_ERR_STATE_READ (22)" in done.stderr) == (1, True), done.stderr
    done = velactl("watch", "Y", "--count", "1", root=root)
    assert (done.returncode, "watch Y: VELA_ERR_STATE_READ (22)" in done.stderr) == (1, True), done.stderr


def test_help_version_and_numbers_without_binary_noise(tmp_path):
    assert velactl("--version").stdout.startswith("velactl ")
    done = velactl("help")
    assert done.returncode == 0 and "Subcommands:" in done.stdout and "130 or 143 interrupted" in done.stdout
    assert "129 the terminal was closed (SIGHUP), 141 the output was closed (SIGPIPE)" in done.stdout
    root = sim.write_root(tmp_path / "root", [{"name": "X", "model": "K5", "vars": {"sim_note": 3599.9999999999995}}])
    done = velactl("get", "X", "sim_note", root=root)
    assert done.stdout == "3600\n", done.stderr


def test_sigterm_stops_what_velactl_set_in_motion(root, tmp_path):
    trace = tmp_path / "trace.jsonl"
    process = subprocess.Popen([VELACTL, "--virtual-clock", "--root", str(root), "--trace", str(trace), "run", "-"],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    process.stdin.write("servo X on\njog X + 30\nwatch X --count 100000000\n")
    process.stdin.close()
    process.stdout.readline(), process.stdout.readline()  # the watch's heading and first sample
    process.send_signal(signal.SIGTERM)
    process.wait(timeout=60)
    stderr = process.stderr.read()
    assert (process.returncode, stderr.strip().splitlines()[-1]) == (143, "velactl: interrupted")
    ops = [(e["op"], e.get("name")) for e in sim.read_trace(trace)]
    last_close = len(ops) - 1 - ops[::-1].index(("BusCloseNetwork", None))  # the first closes the look at the network
    assert ops.index(("BusSetVar", "X_jvl")) < ops.index(("BusSetVar", "X_stop_m")) < last_close


def test_ctrl_c_on_the_real_clock_stops_the_move_and_disconnects(root, tmp_path):
    # The one test on the real clock: the connect costs about 6 s.
    trace = tmp_path / "trace.jsonl"
    environment = {key: value for key, value in os.environ.items()
                   if key not in ("VELA_ROOT", "VELA_TRACE", "VELA_VIRTUAL_CLOCK")}
    process = subprocess.Popen([VELACTL, "--model", "K5", "--unit", "deg", "--root", str(root), "--trace", str(trace),
                                "run", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True, env=environment)
    process.stdin.write("servo X on\nmove X 36000 --relative --vel 10\n")
    process.stdin.close()
    deadline = time.monotonic() + 60
    while not (trace.exists() and '"X_trg"' in trace.read_text()):
        assert time.monotonic() < deadline and process.poll() is None
        time.sleep(0.05)
    process.send_signal(signal.SIGINT)
    process.wait(timeout=30)
    stderr = process.stderr.read()
    assert (process.returncode, stderr.strip().splitlines()[-1]) == (130, "velactl: interrupted")
    ops = [(e["op"], e.get("name")) for e in sim.read_trace(trace)]
    assert ops.index(("BusSetVarLong", "X_trg")) < ops.index(("BusSetVar", "X_stop_m")) < ops.index(("BusCloseNetwork", None))
