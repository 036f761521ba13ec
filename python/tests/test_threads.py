"""Threads sharing one connection: a stop from one thread ends another thread's
wait with its honest outcome, and leaving ``with vela.connect()`` (normally or
by KeyboardInterrupt, which reaches only the main thread) stops what any of
its threads set moving before the network closes."""
import os
import signal
import threading
import time

import pytest

import vela
from vela import sim

# At 10 deg/s this move takes 100 hours of virtual time: it moves until stopped.
FAR = 3.6e6


def in_thread(action):
    """Runs action in a thread of its own; the list receives what it raised."""
    raised = []

    def run():
        try:
            action()
        except BaseException as error:  # the outcome the test checks
            raised.append(error)

    thread = threading.Thread(target=run)
    thread.start()
    return thread, raised


def until_moving(axis):
    """Returns once the other thread's command has set the axis moving (at most 2 s of real time)."""
    deadline = time.monotonic() + 2.0
    while not axis.is_moving():
        assert time.monotonic() < deadline, f"{axis.name} never started moving"
        time.sleep(0.001)


def ops(network):
    return [(e["op"], e.get("name"), e.get("slave")) for e in sim.read_trace(network.trace_path)]


def test_a_stop_from_another_thread_ends_a_move_being_waited_for(vela_network):
    x = vela_network.axis("X")
    with vela_network.connected():
        x.servo_on()
        x.home()
        mover, raised = in_thread(lambda: x.move(FAR, vel=10, wait_ms=2**32 - 1))
        until_moving(x)
        x.stop()
        mover.join(timeout=2.0)
        assert not mover.is_alive()
        stopped_at = x.feedback_pos()
    [error] = raised
    assert isinstance(error, vela.NotInPositionError)
    assert str(error).startswith(f"move X 3600000: stopped at {stopped_at:.3f} deg of 3600000: outside the in-position")
    assert 0 < stopped_at < FAR
    trace = ops(vela_network)
    target = trace.index(("BusSetVar", "X_trg", 0))
    stops = [i for i, op in enumerate(trace) if op == ("BusSetVar", "X_stop_m", 0)]
    assert len(stops) == 1 and stops[0] > target  # the waiter's giving up found its motion stopped already


@pytest.mark.parametrize("leave", ["normally", "by KeyboardInterrupt"])
def test_leaving_the_block_stops_another_threads_axis_before_closing(vela_network, leave):
    y = vela_network.axis("Y")
    moving = {}

    def block():
        with vela_network.connected():
            y.servo_on()
            y.home()
            moving["thread"], moving["raised"] = in_thread(lambda: y.move(FAR, vel=10, wait_ms=2**32 - 1))
            until_moving(y)
            if leave != "normally":
                os.kill(os.getpid(), signal.SIGINT)  # Python raises it in the main thread only
                time.sleep(2.0)  # interrupted at once

    if leave == "normally":
        block()
    else:
        with pytest.raises(KeyboardInterrupt):
            block()
    moving["thread"].join(timeout=2.0)
    assert not moving["thread"].is_alive()
    trace = ops(vela_network)
    stop = trace.index(("BusSetVar", "X_stop_m", 1))
    close = next(i for i in range(stop, len(trace)) if trace[i][0] == "BusCloseNetwork")
    assert not [op for op in trace[close:] if op[2] == 1]  # nothing reaches Y after the close
    [error] = moving["raised"]
    assert isinstance(error, vela.VelaError)  # the waiter found its axis stopped or the network closed
