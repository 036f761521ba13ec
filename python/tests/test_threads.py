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


def test_on_a_shared_clock_a_stop_50_ms_into_a_homing_wait_is_on_the_bus_10_ms_later(vela_network):
    x = vela_network.axis("X")
    with vela_network.connected():
        x.servo_on()
        sim.share_clock(2)

        def homing():
            try:
                x.home(wait_ms=2000)
            finally:
                sim.leave_clock()

        homer, raised = in_thread(homing)
        sim.sleep_ms(50)
        x.stop()
        sim.leave_clock()
        homer.join(timeout=10.0)
        assert not homer.is_alive()
    [error] = raised
    assert isinstance(error, vela.NotInPositionError)  # a stopped homing never reports homed
    trace = [e for e in sim.read_trace(vela_network.trace_path) if e.get("slave") == 0]
    [started] = [e["t_ms"] for e in trace if e["op"] == "BusRunFunction"]  # the homing's start
    stops = [e["t_ms"] for e in trace if e["op"] == "BusSetVar" and e.get("name") == "X_stop_m"]
    assert stops and 50.0 <= stops[0] - started <= 60.0


def test_sharing_the_clock_refuses_no_threads_and_a_leave_without_a_share():
    with pytest.raises(ValueError, match="at least 1"):
        sim.share_clock(0)
    with pytest.raises(RuntimeError, match="no thread shares the clock"):
        sim.leave_clock()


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
