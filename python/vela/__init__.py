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
__version__ = "2.1.7.0"  # the project's version; a test holds it to CMakeLists.txt

from .axis import (
    Axis,
    Limits,
    Model,
    Unit,
    Connection,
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
    DriveFaultError,
    DriveRangeError,
    LimitSwitchError,
    LinkLostError,
    MotionError,
    NotAvailableError,
    NotConnectedError,
    NotHomedError,
    NotInPositionError,
    ServoOffError,
    UnknownStateError,
    Result,
    VelaError,
    WaitTimeoutError,
    WrongModelError,
    result_name,
    result_text,
)

__all__ = [
    "__version__", "Axis", "Limits", "Model", "Unit", "com_success", "connect", "connect_by_adapter", "connect_lumabus", "disconnect",
    "library", "network_adapters", "reconnect", "set_callback_states", "set_communication_par", "slave_amount",
    "version", "AxisNotFoundError", "BadArgumentError", "ConnectError", "DriveAccessError", "NotAvailableError",
    "NotConnectedError", "NotHomedError", "UnknownStateError", "VelaError", "WaitTimeoutError", "WrongModelError",
    "result_name", "result_text", "MotionError", "ServoOffError", "DriveFaultError", "LimitSwitchError",
    "NotInPositionError", "DriveRangeError", "LinkLostError", "Result", "Connection",
]
