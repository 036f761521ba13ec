"""The package says when the machine did not do what was asked, and refuses
arguments that ctypes would change silently. One row per case: what the user
does, the exception and the words it must carry; the bus shows nothing went out
where nothing may."""
import math
import os
import re

import pytest

import vela
from vela import sim

EVENT_NETWORK_FILES = ("C/ARVEN/dce/ethercat.dce", "C/Vorlin/dce/ethercat.dce")


def with_events(network, slaves, events):
    """The network file of slaves plus timed events (TOML lines), in both network folders."""
    network.write(slaves)
    text = sim.network_text(slaves) + "\n" + "\n".join(f"[[event]]\n{event}\n" for event in events)
    for name in EVENT_NETWORK_FILES:
        (network.root / name).write_text(text, encoding="utf-8")


def targets(network):
    return [entry for entry in sim.read_trace(network.trace_path) if entry.get("name") == "X_trg"]


def servo_off_move(network):
    x = network.axis("X")
    with network.connected():
        x.servo_on()
        x.home()
        x.servo_off()
        x.move(90)


def alarm_during_move(network):
    with_events(network, [{"name": "X", "model": "K5"}, {"name": "Y", "model": "M3"}],
                ['at_ms = 20000\nslave = "Y"\nraise_alarm = "AL024"\nlog_text = "AL024 overload"'])
    y = network.axis("Y")
    with network.connected():
        y.servo_on()
        y.home()
        y.move(72000, vel=360)


def fault_during_move(network):
    with_events(network, [{"name": "X", "model": "K5"}], ['at_ms = 8000\nslave = "X"\nraise_fault = "X_pe"'])
    x = network.axis("X")
    with network.connected():
        x.servo_on()
        x.home()
        x.move(36000, vel=360)


def limit_during_move(network):
    with_events(network, [{"name": "X", "model": "K5"}], ['at_ms = 8000\nslave = "X"\nset_state = { X_RL = 1 }'])
    x = network.axis("X")
    with network.connected():
        x.servo_on()
        x.home()
        x.move(36000, vel=360)


def ready_lost_during_move(network):
    with_events(network, [{"name": "X", "model": "K5"}], ['at_ms = 8000\nslave = "X"\nset_state = { X_ready = 0 }'])
    x = network.axis("X")
    with network.connected():
        x.servo_on()
        x.home()
        x.move(36000, vel=360)


def on_connected_x(action):
    def run(network):
        x = network.axis("X")
        with network.connected():
            x.servo_on()
            x.home()
            action(x)
    return run


def connect_with_file(text):
    def run(network):
        for name in EVENT_NETWORK_FILES:
            (network.root / name).write_text(text, encoding="utf-8")
        network.axis("X")
        with network.connected():
            pass
    return run


def connect_missing_axis(network):
    network.axis("X")
    network.axis("Z")
    with network.connected():
        pass


def connect_missing_root(network):
    network.axis("X")
    with sim.use_root(network.root / "nonexistent"):
        with network.connected():
            pass


NAN, INF = math.nan, math.inf

CASES = [
    # what happened, where the axis stands and why
    ("servo-off move", servo_off_move, vela.ServoOffError, r"^move X 90: not started at 0\.000 deg: the servo is off$"),
    ("alarm during move", alarm_during_move, vela.DriveFaultError,
     r"^move Y 72000: stopped at \d+\.\d{3} deg of 72000: alarm .*AL024.*overload"),
    ("fault during move", fault_during_move, vela.DriveFaultError,
     r"^move X 36000: stopped at \d+\.\d{3} deg of 36000: fault \d+ \(.+\)"),
    ("limit during move", limit_during_move, vela.LimitSwitchError,
     r"^move X 36000: stopped at .* of 36000: positive limit switch on"),
    ("servo ready lost during move", ready_lost_during_move, vela.MotionError, r"^move X 36000: .* of 36000: "),
    ("move without an end in time", on_connected_x(lambda x: x.move(3600, wait_ms=1)), vela.NotInPositionError,
     r"^move X 3600: still moving at \d+\.\d{3} deg of 3600: no end within 1 ms \(.*VELA_ERR_TIMEOUT"),
    ("stop without an end in time", on_connected_x(lambda x: (x.jog_positive(90), x.stop(wait_ms=1))),
     vela.NotInPositionError, r"^stop X: still moving at .*: no end within 1 ms"),
    # non-finite numbers, before the call
    ("move nan", on_connected_x(lambda x: x.move(NAN)), ValueError, r"position must be a finite number"),
    ("move inf", on_connected_x(lambda x: x.move(INF)), ValueError, r"position"),
    ("move vel nan", on_connected_x(lambda x: x.move(10, vel=NAN)), ValueError, r"vel must be a finite number"),
    ("jog nan", on_connected_x(lambda x: x.jog_positive(NAN)), ValueError, r"vel"),
    ("acc inf", on_connected_x(lambda x: x.set_acc(-INF)), ValueError, r"acc"),
    ("width nan", on_connected_x(lambda x: x.set_in_pos_width(NAN)), ValueError, r"width"),
    ("limit nan", on_connected_x(lambda x: x.set_sw_limit_pos(NAN, 0)), ValueError, r"upper"),
    # finite numbers the drive cannot hold, refused by the library with nothing sent
    ("move 1e308", on_connected_x(lambda x: x.move(1e308)), vela.DriveRangeError,
     r"^VELA_MoveAbsolute X: VELA_ERR_BAD_ARGUMENT \(6\): .*: position, vel, acc or dec gives the drive a value "
     r"beyond its range of -2147483648 to 2147483647, or a speed or ramp it would hold as 0 \(VELA_LOG names "
     r"the value and the lowest usable one\)$"),
    ("relative -1e300", on_connected_x(lambda x: x.move(-1e300, relative=True)), ValueError, r"^VELA_MoveRelative X: .*distance"),
    ("move vel 1e300", on_connected_x(lambda x: x.move(10, vel=1e300)), vela.DriveRangeError, r"position, vel"),
    ("jog 1e300", on_connected_x(lambda x: x.jog_negative(1e300)), vela.DriveRangeError, r"^VELA_JogNegative X: .*vel gives"),
    # integers that ctypes would cut to 32 bits
    ("set_output 2**32+1", on_connected_x(lambda x: x.set_output(2**32 + 1)), OverflowError, r"point"),
    ("clear_output 2**32+1", on_connected_x(lambda x: x.clear_output(2**32 + 1)), OverflowError, r"point"),
    ("input_status 2**32+3", on_connected_x(lambda x: x.input_status(2**32 + 3)), OverflowError, r"point"),
    ("set_smooth_time 2**32+5", on_connected_x(lambda x: x.set_smooth_time(2**32 + 5)), OverflowError,
     r"milliseconds"),
    ("trigger array 2**32", on_connected_x(lambda x: x.set_trigger_position_array(2**32, 0.0)), OverflowError,
     r"index"),
    ("reconnect 2**31", on_connected_x(lambda x: vela.reconnect(2**31)), OverflowError, r"wait_ms"),
    ("root_folder 2**32", lambda network: vela.Axis("X", root_folder=2**32), OverflowError, r"root_folder"),
    ("wait_move_over -1", on_connected_x(lambda x: x.wait_move_over(-1)), OverflowError, r"timeout_ms"),
    ("set_state 2", on_connected_x(lambda x: x.set_state("I3", 2)), ValueError, r"on must be"),
    # names
    ("name with NUL", lambda network: vela.Axis("X\0junk"), ValueError, r"NUL"),
    ("empty name", lambda network: vela.Axis(""), ValueError, r"name is empty"),
    ("long name", lambda network: vela.Axis("ABCDEFGHIJKLM"), ValueError, r"longer than 12 bytes"),
    ("variable name with NUL", on_connected_x(lambda x: x.get_var("X_trg\0x")), ValueError, r"NUL"),
    # types
    ("Axis(5)", lambda network: vela.Axis(5), TypeError, r"name must be a str, not int"),
    ('move("90")', on_connected_x(lambda x: x.move("90")), TypeError, r"position must be a number, not str"),
    ("set_output(1.5)", on_connected_x(lambda x: x.set_output(1.5)), TypeError, r"point must be an integer"),
    # causes
    ("bad network file", connect_with_file("[[slave]]\nname = 5\n"), vela.ConnectError,
     r"no slave answered.*ethercat\.dce:2: slave\[0\]\.name: expected a string"),
    ("missing axis", connect_missing_axis, vela.AxisNotFoundError, r'axis "Z" is on no slave \(names found: 0 "X"'),
    ("missing root", connect_missing_root, vela.ConnectError, r"root folder .*nonexistent \(VELA_ROOT\) does not exist"),
    ("unknown variable", on_connected_x(lambda x: x.get_var("nope")), vela.DriveAccessError,
     r"^VELA_GetVar X 'nope': VELA_ERR_VAR_READ"),
    ("unknown state", on_connected_x(lambda x: x.get_state("nope")), vela.VelaError, r"^VELA_GetState X 'nope': "),
]


@pytest.mark.parametrize("what, action, error, message", CASES, ids=[case[0] for case in CASES])
def test_failure_is_raised_and_says_why(vela_network, what, action, error, message):
    with pytest.raises(error) as raised:
        action(vela_network)
    assert re.search(message, str(raised.value)), str(raised.value)


def test_refused_move_sends_no_target(vela_network):
    with pytest.raises(vela.ServoOffError):
        servo_off_move(vela_network)
    assert targets(vela_network) == []
    with pytest.raises(ValueError):
        on_connected_x(lambda x: x.move(NAN))(vela_network)
    assert all(not math.isnan(entry["value"] or 0) and entry["value"] is not None for entry in targets(vela_network))


def test_target_beyond_the_drive_is_not_sent(vela_network):
    with pytest.raises(vela.DriveRangeError):
        on_connected_x(lambda x: x.move_absolute(-1e12))(vela_network)
    assert targets(vela_network) == []


def test_fire_and_forget_keeps_the_old_behaviour(vela_network):
    x = vela_network.axis("X")
    with vela_network.connected():
        x.servo_on()
        x.home()
        x.servo_off()
        x.move(90, wait=False)  # the drive takes the target; nobody checks
    assert [entry["value"] for entry in targets(vela_network)] == [2500]


def test_good_commands_still_pass_and_stand_at_the_target(vela_network):
    x = vela_network.axis("X")
    with vela_network.connected():
        x.servo_on()
        x.home()
        x.move(90)
        x.move(-45, relative=True)
        assert x.feedback_pos() == pytest.approx(45.0)
        x.jog_negative(30)
        x.stop(wait_ms=10000)


def test_alarm_error_carries_the_position(vela_network):
    with pytest.raises(vela.DriveFaultError) as raised:
        alarm_during_move(vela_network)
    assert 0 < raised.value.position < 72000
    assert raised.value.code == 0


def test_pairs_are_named_lower_upper(vela_network):
    x = vela_network.axis("X")
    with vela_network.connected():
        limits = x.get_sw_limit_pos()
        assert (limits.lower, limits.upper) == pytest.approx((-360000.0, 360000.0))
        assert x.is_hw_limit()._fields == ("lower", "upper")
        assert x.is_sw_limit()._fields == ("lower", "upper")


def test_version_is_the_projects(vela_network):
    import os

    assert vela.__version__ == os.environ["VELA_PROJECT_VERSION"]


def test_every_public_method_has_a_docstring():
    undocumented = [name for name in dir(vela.Axis) if not name.startswith("_") and not getattr(vela.Axis, name).__doc__]
    functions = [name for name in vela.__all__ if callable(getattr(vela, name)) and not getattr(vela, name).__doc__]
    assert undocumented == [] and functions == []


def test_connect_cause_with_a_log_pipe_nobody_reads(vela_network, tmp_path, monkeypatch):
    """The connect's log lines are passed on to the user's VELA_LOG without waiting for a reader."""
    pipe = tmp_path / "log.fifo"
    os.mkfifo(pipe)
    monkeypatch.setenv("VELA_LOG", str(pipe))
    with pytest.raises(vela.AxisNotFoundError, match=r'axis "Z" is on no slave'):
        connect_missing_axis(vela_network)
