"""vela: the axis library of a Lumabus network from Python, and its simulator.

>>> import vela
>>> x = vela.Axis("X", unit="deg", model="K5")
>>> with vela.connect():
...     x.servo_on()
...     x.home()
...     x.move(90.0)
...     print(f"{x.feedback_pos():.3f}")
90.000

See ``vela.sim`` for simulated networks, ``python -m vela.plot`` for plots of
a trace and the ``vela_network`` pytest fixture (``vela.pytest_plugin``).
"""
from .axis import (
    Axis,
    Model,
    Unit,
    com_success,
    connect,
    connect_by_adapter,
    connect_lumabus,
    disconnect,
    library,
    network_adapters,
    reconnect,
    set_callback_states,
    set_communication_par,
    slave_amount,
    version,
)
from .results import (
    AxisNotFoundError,
    BadArgumentError,
    ConnectError,
    DriveAccessError,
    NotAvailableError,
    NotConnectedError,
    NotHomedError,
    UnknownStateError,
    VelaError,
    WaitTimeoutError,
    WrongModelError,
    result_name,
    result_text,
)

__all__ = [
    "Axis", "Model", "Unit", "com_success", "connect", "connect_by_adapter", "connect_lumabus", "disconnect",
    "library", "network_adapters", "reconnect", "set_callback_states", "set_communication_par", "slave_amount",
    "version", "AxisNotFoundError", "BadArgumentError", "ConnectError", "DriveAccessError", "NotAvailableError",
    "NotConnectedError", "NotHomedError", "UnknownStateError", "VelaError", "WaitTimeoutError", "WrongModelError",
    "result_name", "result_text",
]
