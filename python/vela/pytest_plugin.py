"""A pytest plugin: the ``vela_network`` fixture gives a test its own simulated
network on virtual time, so machine code can be tested without hardware.

Installed with the package, pytest loads it by itself; else add
``pytest_plugins = ["vela.pytest_plugin"]`` to a conftest.py.

    def test_moves_to_ninety(vela_network):
        x = vela_network.axis("X")
        with vela_network.connected():
            x.servo_on(); x.home(); x.move(90.0)
            assert x.feedback_pos() == pytest.approx(90.0)

    @pytest.mark.vela_network(slaves=[{"name": "Z", "model": "M3"}])
    def test_on_an_m3(vela_network): ...
"""
from __future__ import annotations

import contextlib
from pathlib import Path
from typing import Any, Dict, Iterator, List, Optional, Sequence, Union

import pytest

from . import axis as _axis
from . import sim


class VelaNetwork:
    """A test's simulated network: its root, its axes and its connection."""

    def __init__(self, root: Path, slaves: Sequence[Dict[str, Any]]) -> None:
        self.root = root
        self.slaves: List[Dict[str, Any]] = [dict(slave) for slave in slaves]
        self.trace_path = root / "trace.jsonl"
        self._axes: List[_axis.Axis] = []
        sim.write_root(root, self.slaves)

    def write(self, slaves: Sequence[Dict[str, Any]]) -> None:
        """Replaces the network file; the next connect finds these slaves."""
        self.slaves = [dict(slave) for slave in slaves]
        sim.write_root(self.root, self.slaves)

    def axis(self, name: str, unit: Union[str, int] = "deg", model: Optional[Union[str, int]] = None) -> _axis.Axis:
        """Creates an axis; its model defaults to the model of the slave of that name."""
        if model is None:
            model = next((slave.get("model", "K5") for slave in self.slaves if slave.get("name") == name), "K5")
        created = _axis.Axis(name, unit=unit, model=model)
        self._axes.append(created)
        return created

    @contextlib.contextmanager
    def connected(self, first_setting: bool = False) -> Iterator["VelaNetwork"]:
        """Connects the axes created so far for the block."""
        with _axis.connect(first_setting):
            yield self

    def close(self) -> None:
        _axis.disconnect()
        for created in self._axes:
            created.close()
        self._axes.clear()
        sim.clear_failures()
        sim.set_adapter_count(None)


def pytest_configure(config: pytest.Config) -> None:
    config.addinivalue_line("markers", "vela_network(slaves): the slaves of the vela_network fixture's network file")


@pytest.fixture
def vela_network(request: pytest.FixtureRequest, tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> Iterator[VelaNetwork]:
    """A root of the test's own (two K5 drives X and Y unless marked otherwise), on virtual time,
    with a trace in ``vela_network.trace_path``; disconnected and cleaned up afterwards."""
    marker = request.node.get_closest_marker("vela_network")
    slaves = marker.kwargs.get("slaves", sim.DEFAULT_SLAVES) if marker else sim.DEFAULT_SLAVES
    root = tmp_path / "vela-root"
    monkeypatch.setenv("VELA_ROOT", str(root))
    monkeypatch.setenv("VELA_TRACE", str(root / "trace.jsonl"))
    sim.use_virtual_clock()
    network = VelaNetwork(root, slaves)
    try:
        yield network
    finally:
        network.close()
