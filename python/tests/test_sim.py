"""vela.sim: network files from Python data, virtual time, recorded calls, traces."""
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
