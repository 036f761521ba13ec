"""vela.sim: network files from Python data, virtual time, recorded calls, traces."""
import os
import tomllib

import pytest

import vela
from vela import sim


def test_network_text_reads_back_as_the_data():
    slaves = [
        {"name": "X", "model": "K5", "fail_first_reads": 3, "vars": {"X_cntperunit": 20000, "X_dualloop.all": 17,
                                                                      "ver_mdp_new": [1, 2, 512]},
         "states": {"I3": 1}, "fail": [{"op": "BusSetVar", "name": "X_acc", "count": 1}]},
        {"name": "IO1", "model": "RUNE", "answers": False},
    ]
    assert tomllib.loads(sim.network_text(slaves)) == {"slave": slaves}


@pytest.mark.parametrize("slaves", [[{"name": "X", "vars": {"X_acc": float("nan")}}], [{"name": "X", "vars": {"a": {1, 2}}}]])
def test_network_text_refuses_values_a_file_cannot_hold(slaves):
    with pytest.raises(ValueError):
        sim.network_text(slaves)


def test_recorded_calls_and_virtual_time(vela_network):
    x = vela_network.axis("X")
    with vela_network.connected():
        x.servo_on()
        start = sim.now_ms()
        sim.advance_ms(250.0)
        assert sim.now_ms() == pytest.approx(start + 250.0)
        with pytest.raises(ValueError, match="must not be negative"):
            sim.advance_ms(-1.0)
        assert sim.now_ms() == pytest.approx(start + 250.0)
        with sim.recording() as calls:
            x.set_acc(36.0)
    assert [(c.op, c.slave, c.name, c.value) for c in calls] == [("BusSetVar", 0, "X_acc", pytest.approx(1000.0))]


@pytest.mark.vela_network(slaves=[{"name": "X", "model": "K9"}])
def test_bad_network_file_names_the_key(vela_network):
    vela_network.axis("X", model="K5")
    with pytest.raises(vela.ConnectError) as raised:
        with vela_network.connected():
            pass
    assert raised.value.code == 11
    assert "slave[0].model" in sim.last_load_error()


def test_slave_that_stops_answering(vela_network):
    x = vela_network.axis("X")
    with vela_network.connected():
        sim.set_answers(0, False)
        with pytest.raises(vela.DriveAccessError):
            x.feedback_pos()


def test_read_trace_names_a_bad_line(tmp_path):
    trace = tmp_path / "trace.jsonl"
    trace.write_text('{"t_ms":1,"op":"BusInitialise","result":0}\nnot json\n')
    with pytest.raises(ValueError, match="trace.jsonl:2"):
        sim.read_trace(trace)


def _fresh_python(code):
    """Runs code in a new interpreter (the libraries loaded afresh), without virtual time set."""
    import subprocess
    import sys

    environment = {key: value for key, value in os.environ.items() if key != "VELA_VIRTUAL_CLOCK"}
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=environment, timeout=60)


def test_clock_calls_are_typed_from_the_first_call():
    done = _fresh_python("import vela.sim as s; s.use_virtual_clock(); s.advance_ms(1234.5); print(repr(s.now_ms()))")
    assert done.returncode == 0, done.stderr
    assert float(done.stdout) == pytest.approx(1234.5, abs=1.0)


def test_virtual_clock_after_the_real_clock_ran_raises():
    # The real clock has run once something read it; a connect does that first.
    done = _fresh_python("import vela.sim as s; s.now_ms(); s.use_virtual_clock()")
    assert done.returncode != 0
    assert "RuntimeError: vela: the clock is already running on real time" in done.stderr
