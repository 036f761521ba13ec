"""velactl gives up safely: whatever ends a command early stops what it set moving,
then closes the network, and says why as a person would. One row per finding."""
import json
import os
import signal
import subprocess
import time

import pytest

from test_velactl import K5_M3, VELACTL, calls, root_with, velactl
from vela import sim

RUNE_IO = [{"name": "X", "model": "K5"}, {"name": "IO1", "model": "RUNE"}]
ALARM_Y_AT_20S = '[[event]]\nat_ms = 20000\nslave = "Y"\nraise_alarm = "AL024"\nlog_text = "AL024 overload"\n'
LINK_LOSS_AT_20S = '[[event]]\nat_ms = 20000\nlink = "down"\n\n[[event]]\nat_ms = 20500\nlink = "up"\n'
HOMED = "servo X on\nhome X\n"


def stopped_then_closed(trace, slave):
    """Whether the trace holds a stop of the slave and a BusCloseNetwork after it."""
    ops = [(e["op"], e.get("name"), e.get("slave"), e.get("result")) for e in sim.read_trace(trace)]
    stops = [i for i, op in enumerate(ops) if op[:3] == ("BusSetVar", "X_stop_m", slave) and op[3] == 0]
    closes = [i for i, op in enumerate(ops) if op[0] == "BusCloseNetwork"]
    return bool(stops) and bool(closes) and closes[-1] > stops[-1]


# arguments, network (slaves, events), script on stdin, exit status, text in stderr, slave left moving (or None)
CASES = [
    # a script whose later line fails stops what an earlier line set moving
    ("later line fails", ["run", "-"], (K5_M3, ALARM_Y_AT_20S),
     HOMED + "servo Y on\nhome Y\nmove X 300000 --no-wait\nmove Y 72000 --vel 360\n", 1,
     "stdin:6: move Y 72000: stopped at", 0),
    ("move time-out 0", ["run", "-"], (K5_M3, ""), HOMED + "move X 900 --timeout 0\n", 1,
     "move X 900: at ", 0),
    ("home time-out 0", ["run", "-"], (K5_M3, ""), "servo X on\nhome X --timeout 0\n", 1,
     "stdin:2: home X: VELA_ERR_TIMEOUT (30)", 0),
    ("link loss", ["run", "-"], (K5_M3, LINK_LOSS_AT_20S), HOMED + "move X 3600000\n", 1,
     "the drive does not answer, the link to it may be lost", 0),
    # hangs and numbers the drive would hold as 0
    ("watch on the virtual clock", ["run", "-"], (K5_M3, ""), "servo X on\nwatch X\n", 2,
     "stdin:2: watch on the virtual clock needs --count N", None),
    ("vel 1e-300", ["run", "-"], (K5_M3, ""), HOMED + "move X 90 --vel 1e-300\n", 1,
     "stdin:3: move X 90: refused: the target, the speed or a ramp is beyond the drive's range", None),
    ("acc 1e-300", ["run", "-"], (K5_M3, ""), HOMED + "move X 90 --acc 1e-300\n", 1, "move X 90: refused:", None),
    ("dec 1e-300", ["run", "-"], (K5_M3, ""), HOMED + "move X 90 --dec 1e-300\n", 1, "move X 90: refused:", None),
    ("jog 1e-300", ["run", "-"], (K5_M3, ""), "servo X on\njog X + 1e-300\n", 1, "jog X +: refused:", None),
    ("vel -10", ["move", "X", "90", "--vel", "-10"], (K5_M3, ""), None, 2, "--vel: must be above 0: -10", None),
    ("vel 0", ["move", "X", "90", "--vel", "0"], (K5_M3, ""), None, 2, "--vel: must be above 0: 0", None),
    ("jog -5", ["jog", "X", "+", "-5"], (K5_M3, ""), None, 2,
     "SPEED: must not be negative (the direction is + or -): -5", None),
    # failures that read as success
    ("refused network file", ["slaves"], ([{"name": 5}], ""), None, 1,
     "velactl: the network file C:\\ARVEN\\dce\\ethercat.dce cannot be used: ", None),
    ("home with the servo off", ["home", "X"], (K5_M3, ""), None, 1, "home X: refused: the servo is off", None),
    ("servo on an I/O module", ["servo", "IO1", "on"], (RUNE_IO, ""), None, 1,
     "servo IO1 on: refused: IO1 is an I/O module (model RUNE): it has no servo", None),
    ("home an I/O module", ["home", "IO1"], (RUNE_IO, ""), None, 1, "home IO1: refused: IO1 is an I/O module", None),
    # causes named
    ("beyond a software limit", ["run", "-"], ([{"name": "X", "model": "K5", "vars": {"X_sw_pos_prot_en": 1}}], ""),
     HOMED + "move X 400000\n", 1, "move X 400000: refused: the target lies beyond the upper software limit 360000 deg",
     None),
    # smaller
    ("nested run", ["run", "-"], (K5_M3, ""), "run other.txt\n", 2, "stdin:1: run is no script command", None),
    ("byte order mark", ["run", "-"], (K5_M3, ""), "\ufeffget X X_cntperunit\n", 0, "", None),
]


@pytest.mark.parametrize("what, arguments, network, script, status, message, left_moving", CASES,
                         ids=[case[0] for case in CASES])
def test_velactl_gives_up_safely(tmp_path, what, arguments, network, script, status, message, left_moving):
    root = root_with(tmp_path, *network)
    trace = tmp_path / "trace.jsonl"
    done = velactl(*arguments, stdin=script, root=root, trace=trace)
    assert (done.returncode, message in done.stderr) == (status, True), done.stderr
    if left_moving is not None:
        assert stopped_then_closed(trace, left_moving), sim.read_trace(trace)[-8:]
    if "refused" in message and "move X" in message:
        assert calls(trace, "BusSetVar", "X_trg") == []  # nothing sent
    if "refused: IO1" in message or "servo is off" in message:
        assert calls(trace, "BusRunFunction") == [] and calls(trace, "BusSetVar", "X_trg") == []


def test_a_refused_network_file_is_a_failure_in_json_too(tmp_path):
    root = root_with(tmp_path, [{"name": 5}])
    done = velactl("--json", "slaves", root=root)
    assert done.returncode == 1
    record = json.loads(done.stdout)
    assert record["command"] == "discover" and "cannot be used" in record["error"]


def test_a_missing_root_in_the_environment_is_refused(tmp_path):
    environment = dict(os.environ, VELA_ROOT=str(tmp_path / "missing"))
    done = subprocess.run([VELACTL, "--virtual-clock", "slaves"], capture_output=True, text=True, env=environment)
    assert (done.returncode, f"VELA_ROOT: {tmp_path / 'missing'} is not a folder" in done.stderr) == (2, True)


def test_an_empty_script_does_not_connect(tmp_path):
    root = root_with(tmp_path, K5_M3)
    trace = tmp_path / "trace.jsonl"
    done = velactl("run", "-", stdin="# nothing\n\n", root=root, trace=trace)
    assert done.returncode == 0, done.stderr
    assert not trace.exists() or calls(trace, "BusOpenNetwork") == []


def test_help_of_a_subcommand_and_usage_errors_in_velactls_words(tmp_path):
    done = velactl("help", "move")
    assert done.returncode == 0 and "Usage: move [OPTIONS] AXIS POS" in done.stdout and "--relative" in done.stdout
    done = velactl("move", "X", "90", "--vel", "-1")
    assert done.returncode == 2 and done.stderr.startswith("velactl: --vel: must be above 0: -1")
    assert "ValidationError" not in done.stderr
    done = velactl("--json", "move", "X", "90", "--vel", "-1")
    assert done.returncode == 2
    assert json.loads(done.stdout) == {"command": "move", "usage_error": True, "error": "--vel: must be above 0: -1"}


# --- signals: the signal arrives while the machine moves, velactl stops it and closes ------
def start(root, trace, script, *global_options, virtual=True):
    command = [VELACTL, *global_options, "--root", str(root), "--trace", str(trace), "run", "-"]
    environment = {key: value for key, value in os.environ.items()
                   if key not in ("VELA_ROOT", "VELA_TRACE", "VELA_VIRTUAL_CLOCK")}
    if virtual:
        environment["VELA_VIRTUAL_CLOCK"] = "1"
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True, env=environment)
    process.stdin.write(script)
    process.stdin.close()
    return process


JOG_AND_WATCH = "servo X on\njog X + 30\nwatch X --count 100000000\n"


@pytest.mark.parametrize("sent, status, last_line", [
    (signal.SIGHUP, 129, "velactl: the terminal was closed (SIGHUP)"),
    (signal.SIGTERM, 143, "velactl: interrupted"),
])
def test_a_signal_during_a_jog_stops_it_within_half_a_second(tmp_path, sent, status, last_line):
    root = root_with(tmp_path, K5_M3)
    trace = tmp_path / "trace.jsonl"
    process = start(root, trace, JOG_AND_WATCH)
    process.stdout.readline(), process.stdout.readline()  # the watch's heading and first sample
    signalled = time.monotonic()
    process.send_signal(sent)
    process.stdout.read()
    process.wait(timeout=10)
    assert time.monotonic() - signalled < 0.5
    assert (process.returncode, process.stderr.read().strip().splitlines()[-1]) == (status, last_line)
    assert stopped_then_closed(trace, 0)


def test_a_closed_output_pipe_stops_the_jog(tmp_path):
    root = root_with(tmp_path, K5_M3)
    trace = tmp_path / "trace.jsonl"
    process = start(root, trace, JOG_AND_WATCH)
    process.stdout.readline(), process.stdout.readline()
    closed = time.monotonic()
    process.stdout.close()  # as `| head -2` does
    process.wait(timeout=10)
    assert time.monotonic() - closed < 0.5
    assert (process.returncode, process.stderr.read().strip().splitlines()[-1]) == (
        141, "velactl: the output was closed (SIGPIPE)")
    assert stopped_then_closed(trace, 0)


def test_a_second_signal_ends_velactl_at_once(tmp_path):
    root = root_with(tmp_path, K5_M3)
    trace = tmp_path / "trace.jsonl"
    # On the real clock, during the look at the network: the first signal is seen
    # there at once; the second comes before the orderly end could finish.
    process = start(root, trace, "servo X on\n", virtual=False)
    time.sleep(0.3)
    process.send_signal(signal.SIGINT)
    process.send_signal(signal.SIGTERM)
    process.wait(timeout=2)
    assert process.returncode in (130, 143)


def test_ctrl_c_during_the_connect_sends_nothing_after_it(tmp_path):
    # On the real clock: the count of the slaves costs seconds, the interrupt ends it.
    root = root_with(tmp_path, K5_M3)
    trace = tmp_path / "trace.jsonl"
    process = start(root, trace, "out X 1 on\nservo X on\n", virtual=False)
    time.sleep(0.3)
    signalled = time.monotonic()
    process.send_signal(signal.SIGINT)
    process.wait(timeout=5)
    assert time.monotonic() - signalled < 0.5
    assert (process.returncode, process.stderr.read().strip().splitlines()[-1]) == (130, "velactl: interrupted")
    ops = [e["op"] for e in sim.read_trace(trace)]
    assert ops.count("BusOpenNetwork") == 1 and ops[-1] == "BusCloseNetwork"  # no connect followed
    assert calls(trace, "BusSetState") == [] and calls(trace, "BusSetVar") == []


def test_ctrl_c_while_the_script_is_read_is_an_interrupt(tmp_path):
    root = root_with(tmp_path, K5_M3)
    process = subprocess.Popen([VELACTL, "--virtual-clock", "--root", str(root), "run", "-"], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    time.sleep(0.2)
    process.send_signal(signal.SIGINT)
    process.wait(timeout=5)
    stderr = process.stderr.read()
    process.stdin.close()
    assert (process.returncode, stderr.strip()) == (130, "velactl: interrupted")


def test_a_failed_connect_names_its_cause_as_the_log_has_it(tmp_path):
    root = root_with(tmp_path, K5_M3)
    (root / "registry" / "HKLM/software/korel").rmdir()
    environment = dict(os.environ, TMPDIR=str(tmp_path))
    environment.pop("VELA_LOG", None)
    done = subprocess.run([VELACTL, "--virtual-clock", "--root", str(root), "--model", "K5", "--unit", "deg", "servo",
                           "X", "on"], capture_output=True, text=True, env=environment)
    assert done.returncode == 1
    assert ('connect: VELA_ERR_TOOL_MISSING (14): Connect: the drive configuration tool is not installed: registry '
            'key "software\\korel" of the drive configuration tool is missing (looked for ') in done.stderr
    assert list(tmp_path.glob("velactl-*")) == []  # the private log is gone
