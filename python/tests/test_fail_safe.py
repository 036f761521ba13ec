"""The package gives up safely: whatever ends a call early stops the axes it set
moving before the error goes on, leaving ``with vela.connect()`` stops them before
the network closes, and the error names the cause. One row per finding."""
import copy
import gc
import os
import pickle
import signal
import threading
import time

import numpy
import pytest

import vela
from vela import sim

LINK_LOSS_AT_20S = 'at_ms = 20000\nlink = "down"\n\n[[event]]\nat_ms = 20500\nlink = "up"'
IO_MODULE = [{"name": "X", "model": "K5"}, {"name": "IO1", "model": "RUNE"}]


def with_events(network, slaves, events):
    network.write(slaves)
    text = sim.network_text(slaves) + "\n" + "\n".join(f"[[event]]\n{event}\n" for event in events)
    for name in ("C/ARVEN/dce/ethercat.dce", "C/Vorlin/dce/ethercat.dce"):
        (network.root / name).write_text(text, encoding="utf-8")


def stopped_then_closed(network, slave=0):
    """Whether the trace holds a stop of the slave and a BusCloseNetwork after it."""
    ops = [(e["op"], e.get("name"), e.get("slave"), e.get("result")) for e in sim.read_trace(network.trace_path)]
    stops = [i for i, op in enumerate(ops) if op == ("BusSetVar", "X_stop_m", slave, 0)]
    closes = [i for i, op in enumerate(ops) if op[0] == "BusCloseNetwork"]
    return bool(stops) and bool(closes) and closes[-1] > stops[-1]


def targets(network):
    return [e for e in sim.read_trace(network.trace_path) if e.get("name") == "X_trg"]


def homed(network, action):
    """Connects X, switches its servo on, homes it, then does action(x) inside the block."""
    def run():
        x = network.axis("X")
        with network.connected():
            x.servo_on()
            x.home()
            action(x)
    return run


def raise_inside(action):
    def run(x):
        action(x)
        raise RuntimeError("the user's own error")
    return run


def home_without_time(network):
    x = network.axis("X")
    with network.connected():
        x.servo_on()
        x.home(wait_ms=0)


def limits_on(network, action):
    network.write([{"name": "X", "model": "K5", "vars": {"X_sw_pos_prot_en": 1}}])
    homed(network, action)()


def link_loss_move(network):
    with_events(network, [{"name": "X", "model": "K5"}], [LINK_LOSS_AT_20S])
    homed(network, lambda x: x.move(3600000))()


def on_io_module(action):
    def run(network):
        network.write(IO_MODULE)
        io = network.axis("IO1")
        with network.connected():
            action(io)
    return run


# what the user does, the exception (None: none), words it carries, whether X was left moving before the fix
CASES = [
    ("with block left while jogging", lambda n: homed(n, lambda x: x.jog_positive(30))(), None, "", True),
    ("with block left by an exception", lambda n: homed(n, raise_inside(lambda x: x.move(90000, wait=False)))(),
     RuntimeError, "the user's own error", True),
    ("move that times out", lambda n: homed(n, lambda x: x.move(90000, wait_ms=10))(), vela.NotInPositionError,
     r"move X 90000: still moving at .* of 90000: no end within 10 ms", True),
    ("home that times out", lambda n: home_without_time(n), vela.NotInPositionError, r"home X: not homed", True),
    ("lost link", link_loss_move, vela.LinkLostError, r"move X 3600000: .*the drive does not answer", True),
    ("vel 1e-300", lambda n: homed(n, lambda x: x.move(90, vel=1e-300))(), vela.DriveRangeError,
     r"would hold as 0", False),
    ("acc 1e-300", lambda n: homed(n, lambda x: x.move(90, acc=1e-300))(), vela.DriveRangeError, r"hold as 0", False),
    ("dec 1e-300", lambda n: homed(n, lambda x: x.move(90, dec=1e-300))(), vela.DriveRangeError, r"hold as 0", False),
    ("jog 1e-300", lambda n: homed(n, lambda x: x.jog_positive(1e-300))(), vela.DriveRangeError, r"hold as 0", False),
    ("negative vel", lambda n: homed(n, lambda x: x.move(90, vel=-10))(), ValueError, r"vel must not be negative",
     False),
    ("beyond a software limit", lambda n: limits_on(n, lambda x: x.move(400000)), vela.LimitSwitchError,
     r"move X 400000: not started at 0.000 deg of 400000: the target lies beyond the upper software limit 360000 deg",
     False),
    ("servo on an I/O module", on_io_module(lambda io: io.servo_on()), vela.WrongModelError,
     r"IO1 is an I/O module \(model RUNE\)", False),
    ("home an I/O module", on_io_module(lambda io: io.home()), vela.WrongModelError, r"I/O module", False),
]


@pytest.mark.parametrize("what, action, error, message, left_moving", CASES, ids=[case[0] for case in CASES])
def test_the_package_gives_up_safely(vela_network, what, action, error, message, left_moving):
    if error is None:
        action(vela_network)
    else:
        with pytest.raises(error, match=message):
            action(vela_network)
    if left_moving:
        assert stopped_then_closed(vela_network), sim.read_trace(vela_network.trace_path)[-6:]
    elif error is not None:
        assert targets(vela_network) == []  # nothing sent


def test_a_long_move_waits_for_its_profile(vela_network):
    # 300000 deg at the default speed takes 83 s: longer than any fixed time-out.
    homed(vela_network, lambda x: x.move(300000))()
    assert [e["value"] for e in targets(vela_network)] == [pytest.approx(300000 / 0.036)]


def test_keyboard_interrupt_during_a_move_stops_it_within_half_a_second(vela_network):
    x = vela_network.axis("X")
    interrupted_at = []

    def interrupt():
        interrupted_at.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    with pytest.raises(KeyboardInterrupt):
        with vela_network.connected():
            x.servo_on()
            x.home()
            threading.Timer(0.2, interrupt).start()
            x.move(3.6e6, vel=10, wait_ms=2**32 - 1)
    assert time.monotonic() - interrupted_at[0] < 0.5
    assert stopped_then_closed(vela_network)


def test_a_connection_nobody_closed_stops_and_disconnects_with_a_warning(vela_network):
    x = vela_network.axis("X")
    connection = vela.connect()
    connection.__enter__()
    x.servo_on()
    x.home()
    x.jog_positive(30)
    with pytest.warns(ResourceWarning, match="dropped while open"):
        del connection
        gc.collect()
    assert stopped_then_closed(vela_network)


def test_errors_survive_pickling_and_copying():
    error = vela.VelaError.for_code(13, "VELA_ConnectLumabus", cause="no Z")
    again = pickle.loads(pickle.dumps(error))
    assert (type(again), str(again), again.cause) == (vela.AxisNotFoundError, str(error), "no Z")
    motion = vela.NotInPositionError("move X 90: stopped at 1.000 deg of 90: why", "why", 1.0, 0, "move X 90")
    for twin in (pickle.loads(pickle.dumps(motion)), copy.copy(motion), copy.deepcopy(motion)):
        assert (type(twin), str(twin), twin.reason, twin.position) == (type(motion), str(motion), "why", 1.0)
    assert (motion.name, motion.text, motion.message) == ("VELA_OK", "The operation did all its steps", str(motion))


def test_result_codes_are_an_enum():
    assert vela.Result.VELA_ERR_WRONG_MODEL == 4 and vela.Result(33).name == "VELA_ERR_NOT_AVAILABLE"


def test_numpy_integers_are_integers(vela_network):
    x = vela_network.axis("X")
    with vela_network.connected():
        x.set_output(numpy.int32(1))
        assert x.output_status(numpy.int64(1)) is True
        x.set_state("O2", numpy.uint8(1))


def test_a_trace_deleted_between_two_connects_is_made_again(vela_network):
    x = vela_network.axis("X")
    with vela_network.connected():
        x.servo_on()
    vela_network.trace_path.unlink()
    x = vela_network.axis("X")  # axes are made again for each connect
    with vela_network.connected():
        x.servo_on()
    assert [e["op"] for e in sim.read_trace(vela_network.trace_path)][0] == "BusOpenNetwork"
