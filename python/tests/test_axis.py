"""The Axis class and the connection over the simulated network, checked on the bus."""
import os
import re
from pathlib import Path

import pytest

import vela
from vela import sim
from vela._library import PROTOTYPES


def writes(network, op, name):
    return [entry for entry in sim.read_trace(network.trace_path) if entry["op"] == op and entry.get("name") == name]


def test_home_and_move_read_ninety_back(vela_network):
    x = vela_network.axis("X")
    with vela_network.connected():
        x.servo_on()
        x.home()
        x.move(90.0)
        assert f"{x.feedback_pos():.3f}" == "90.000"
        assert x.is_homed() is True
    # 90 degrees at 10000 counts per turn went to the drive as one target
    assert [(w["slave"], w["value"]) for w in writes(vela_network, "BusSetVar", "X_trg")] == [(0, 2500)]


def test_missing_axis_raises_code_13(vela_network):
    vela_network.axis("X")
    vela_network.axis("Z")
    with pytest.raises(vela.VelaError) as raised:
        with vela_network.connected():
            pass
    error = raised.value
    assert (error.code, error.name) == (13, "VELA_ERR_AXIS_NOT_FOUND")
    assert isinstance(error, vela.AxisNotFoundError) and error.text
    assert "VELA_ConnectLumabus" in str(error)
    assert vela.com_success() == 0


def test_move_before_homing_raises_not_homed_and_sends_no_target(vela_network):
    x = vela_network.axis("X")
    with vela_network.connected():
        x.servo_on()
        with pytest.raises(vela.NotHomedError) as raised:
            x.move_absolute(10.0)
        assert raised.value.code == 31
    assert writes(vela_network, "BusSetVar", "X_trg") == []


def test_flags_are_bool_and_out_parameters_are_returned(vela_network):
    x = vela_network.axis("X")
    with vela_network.connected():
        assert x.is_ready() is False
        x.servo_on()
        assert x.is_ready() is True
        assert x.is_hw_limit() == (False, False)
        # the default software limits, +-10000000 counts, in degrees
        assert x.get_sw_limit_pos() == pytest.approx((-360000.0, 360000.0))
        assert (x.slave_id(), x.axis_name()) == (0, "X")
        assert vela.slave_amount() == 2


def test_variables_states_and_outputs_reach_the_drive(vela_network):
    x = vela_network.axis("X")
    with vela_network.connected():
        x.set_var_array("sim_note", [1.0, 2.0, 3.0])
        assert sim.get_var_array(0, "sim_note") == [1.0, 2.0, 3.0]
        assert x.get_var_array("sim_note", 2) == [1.0, 2.0]
        x.set_var("X_tr", 25.0)
        assert sim.get_var(0, "X_tr") == 25.0
        x.set_output(2)
        assert sim.get_state(0, "O2") == 1 and x.output_status(2) is True
        with pytest.raises(vela.UnknownStateError):
            x.get_state("no_such_state")


def test_injected_failure_raises_and_the_next_call_works(vela_network):
    x = vela_network.axis("X")
    with vela_network.connected():
        sim.fail(0, "BusSetVar", "X_vel_max", count=1)
        with pytest.raises(vela.DriveAccessError) as raised:
            x.set_vel(45.0)
        assert raised.value.code == 21
        x.set_vel(45.0)
        assert sim.get_var(0, "X_vel_max") == pytest.approx(1250.0)


def test_fault_shows_as_error_and_clears(vela_network):
    x = vela_network.axis("X")
    with vela_network.connected():
        assert x.is_error() is False
        sim.raise_fault(0, "X_pe")
        assert x.is_error() is True
        assert x.error_message() != ""
        x.clear_error()
        assert x.is_error() is False


@pytest.mark.vela_network(slaves=[{"name": "Z", "model": "M3", "vars": {"X_rotaryType": 0}}])
def test_marked_network_connects_an_m3_in_millimetres(vela_network):
    z = vela_network.axis("Z", unit="mm")
    with vela_network.connected():
        assert z.is_drive_ready() is True
        with pytest.raises(vela.NotAvailableError):
            z.get_sw_limit_pos()
    reads = {e["name"] for e in sim.read_trace(vela_network.trace_path) if e["op"] == "BusGetVar"}
    assert "X_display_permm" in reads


def test_connect_block_disconnects_after_an_error(vela_network):
    vela_network.axis("X")
    with pytest.raises(RuntimeError):
        with vela_network.connected():
            assert vela.com_success() == 1
            raise RuntimeError("machine code failed")
    assert vela.com_success() == 0


def test_adapters_listed_and_failure_is_code_38(vela_network):
    adapters = vela.network_adapters()
    assert adapters and all(isinstance(first, str) and isinstance(second, str) for first, second in adapters)
    sim.fail_operation("BusGetAdapterCount", 1)
    with pytest.raises(vela.VelaError) as raised:
        vela.network_adapters()
    assert raised.value.code == 38


@pytest.mark.parametrize("name, unit, model", [("ABCDEFGHIJKLM", "deg", "K5"), ("X", "inch", "K5"), ("X", "deg", "K9")])
def test_bad_axis_arguments_are_refused(vela_network, name, unit, model):
    with pytest.raises(ValueError):
        vela.Axis(name, unit=unit, model=model)


def test_every_export_is_bound_and_wrapped():
    header = Path(os.environ["VELA_AXIS_H"]).read_text()
    exported = set(re.findall(r"VELA_API\(\w+\)\s+(VELA_\w+)\(", header))
    assert len(exported) == 84 and set(PROTOTYPES) == exported
    wrappers = (Path(vela.__file__).parent / "axis.py").read_text()
    assert [name for name in sorted(exported) if name not in wrappers] == []


def test_version_is_the_project_version():
    assert vela.version() == os.environ["VELA_PROJECT_VERSION"]


def test_library_found_beside_the_package_or_where_vela_library_says(monkeypatch, tmp_path):
    from vela._library import find_axis_library

    # the suite runs the build tree's copy of the package, laid out as an installation
    monkeypatch.delenv("VELA_LIBRARY", raising=False)
    beside = Path(vela.__file__).resolve().parents[4] / "lib" / "libaxis.so"
    assert beside.is_file() and find_axis_library() == beside
    monkeypatch.setenv("VELA_LIBRARY", str(tmp_path / "libaxis.so"))
    assert find_axis_library() == tmp_path / "libaxis.so"
