"""Loading the axis library and the simulated network with ctypes.

The axis library is looked for, in this order:

1. the file named by ``VELA_LIBRARY``;
2. beside this package's installed place: the package lives in
   ``<prefix>/share/vela/python/vela`` (an installation, or the build tree, which
   has the same layout), the library in ``<prefix>/lib`` (``lib64``, ``lib/<triplet>``)
   or, on Windows, ``<prefix>/bin`` or ``<prefix>``;
3. where the installation that built this package's wheel put it
   (``vela/_installed.py``, written by ``make install`` and ``make package``),
   so the wheel installed into any environment finds it;
4. the system's library search (``ctypes.util.find_library("axis")``).

The simulated network (``libvela.so`` / ``vela.dll``, with the same version
suffix) is the one beside the axis library, so both share one simulator. On Windows the functions use the
stdcall convention (``ctypes.WinDLL``).
"""
from __future__ import annotations

import ctypes
import ctypes.util
import importlib
import os
import sys
from pathlib import Path
from typing import Dict, Iterator, List, Optional, Tuple

try:  # written into the wheel at install time (cmake/InstallPythonWheel.cmake)
    INSTALLED_AXIS_LIBRARY: Optional[str] = importlib.import_module(f"{__package__}._installed").AXIS_LIBRARY
except ImportError:  # a source tree or the build tree: no installation recorded
    INSTALLED_AXIS_LIBRARY = None

IS_WINDOWS = sys.platform == "win32"
AXIS_FILE = "axis.dll" if IS_WINDOWS else "libaxis.so"
SIM_FILE = "vela.dll" if IS_WINDOWS else "libvela.so"

_HANDLE = ctypes.c_void_p
_I32 = ctypes.c_int32
_U32 = ctypes.c_uint32
_F64 = ctypes.c_double
_FLAG = ctypes.c_uint8
_TEXT = ctypes.c_char_p
_BUFFER = ctypes.c_char_p
_ANY = ctypes.c_void_p  # `const void*` of the header; ctypes passes bytes through it as a char pointer
_P = ctypes.POINTER


class NetworkAdapterEntry(ctypes.Structure):
    """One network adapter: two texts of the bus library (the first identifies it)."""

    _fields_ = [("firstText", ctypes.c_char * 250), ("secondText", ctypes.c_char * 250)]


class NetworkAdapterList(ctypes.Structure):
    """The adapter list the library fills and frees."""

    _fields_ = [
        ("entries", _P(NetworkAdapterEntry)),
        ("count", ctypes.c_int32),
        ("message", ctypes.c_char * 256),
    ]


#: Every export of the axis library: name -> (result type, argument types).
PROTOTYPES: Dict[str, Tuple[object, List[object]]] = {
    "VELA_CreateAxis": (_HANDLE, [_TEXT, _I32, _I32, _I32]),
    "VELA_DestroyAxis": (None, [_HANDLE]),
    "VELA_InitialAxis": (_I32, [_HANDLE, _F64, _F64, _F64, _F64, _I32, _F64, _F64, _F64]),
    "VELA_GetVersion": (None, [_BUFFER]),
    "VELA_ConnectLumabus": (_I32, [_FLAG]),
    "VELA_Disconnect": (_I32, []),
    "VELA_GetSlaveAmount": (_I32, [_P(_I32)]),
    "VELA_GetComSuccess": (_I32, [_P(_I32)]),
    "VELA_GetSlaveID": (_I32, [_HANDLE, _P(_I32)]),
    "VELA_GetAxisName": (_I32, [_HANDLE, _BUFFER]),
    "VELA_GetFeedbackPos": (_I32, [_HANDLE, _P(_F64)]),
    "VELA_GetFeedbackVel": (_I32, [_HANDLE, _P(_F64)]),
    "VELA_GetVel": (_I32, [_HANDLE, _P(_F64)]),
    "VELA_GetAcc": (_I32, [_HANDLE, _P(_F64)]),
    "VELA_GetDec": (_I32, [_HANDLE, _P(_F64)]),
    "VELA_GetDecKill": (_I32, [_HANDLE, _P(_F64)]),
    "VELA_GetSmoothTime": (_I32, [_HANDLE, _P(_I32)]),
    "VELA_GetInPosWidth": (_I32, [_HANDLE, _P(_F64)]),
    "VELA_GetSwLimitPos": (_I32, [_HANDLE, _P(_F64), _P(_F64)]),
    "VELA_SetVel": (_I32, [_HANDLE, _F64]),
    "VELA_SetAcc": (_I32, [_HANDLE, _F64]),
    "VELA_SetDec": (_I32, [_HANDLE, _F64]),
    "VELA_SetDecKill": (_I32, [_HANDLE, _F64]),
    "VELA_SetSmoothTime": (_I32, [_HANDLE, _I32]),
    "VELA_SetInPosWidth": (_I32, [_HANDLE, _F64]),
    "VELA_SetSwLimitPos": (_I32, [_HANDLE, _F64, _F64]),
    "VELA_ServoOn": (_I32, [_HANDLE]),
    "VELA_ServoOff": (_I32, [_HANDLE]),
    "VELA_MoveAbsolute": (_I32, [_HANDLE, _F64, _F64, _F64, _F64]),
    "VELA_MoveRelative": (_I32, [_HANDLE, _F64, _F64, _F64, _F64]),
    "VELA_JogPositive": (_I32, [_HANDLE, _F64]),
    "VELA_JogNegative": (_I32, [_HANDLE, _F64]),
    "VELA_StopMotion": (_I32, [_HANDLE]),
    "VELA_StartHome": (_I32, [_HANDLE]),
    "VELA_SetZero": (_I32, [_HANDLE]),
    "VELA_ResetDrive": (_I32, [_HANDLE]),
    "VELA_ClearError": (_I32, [_HANDLE]),
    "VELA_EnableSwLimit": (_I32, [_HANDLE]),
    "VELA_DisableSwLimit": (_I32, [_HANDLE]),
    "VELA_IsReady": (_I32, [_HANDLE, _P(_FLAG)]),
    "VELA_IsHomed": (_I32, [_HANDLE, _P(_FLAG)]),
    "VELA_IsStopped": (_I32, [_HANDLE, _P(_FLAG)]),
    "VELA_IsMoving": (_I32, [_HANDLE, _P(_FLAG)]),
    "VELA_IsError": (_I32, [_HANDLE, _P(_FLAG)]),
    "VELA_IsSwLimitEn": (_I32, [_HANDLE, _P(_FLAG)]),
    "VELA_IsHwLimit": (_I32, [_HANDLE, _P(_FLAG), _P(_FLAG)]),
    "VELA_IsSwLimit": (_I32, [_HANDLE, _P(_FLAG), _P(_FLAG)]),
    "VELA_WaitServoReady": (_I32, [_HANDLE, _U32]),
    "VELA_WaitHomeOver": (_I32, [_HANDLE, _U32]),
    "VELA_WaitMoveOver": (_I32, [_HANDLE, _U32]),
    "VELA_GetInputStatus": (_I32, [_HANDLE, _I32, _P(_FLAG)]),
    "VELA_GetOutputStatus": (_I32, [_HANDLE, _I32, _P(_FLAG)]),
    "VELA_SetOutput": (_I32, [_HANDLE, _I32]),
    "VELA_ClearOutput": (_I32, [_HANDLE, _I32]),
    "VELA_ToggleOutput": (_I32, [_HANDLE, _I32]),
    "VELA_SetTriggerPosition": (_I32, [_HANDLE, _F64, _F64, _F64]),
    "VELA_SetTriggerInterval": (_I32, [_HANDLE, _F64]),
    "VELA_EnableTrigger": (_I32, [_HANDLE, _I32, _I32]),
    "VELA_DisableTrigger": (_I32, [_HANDLE]),
    "VELA_SetVar": (_I32, [_HANDLE, _TEXT, _F64]),
    "VELA_SetState": (_I32, [_HANDLE, _TEXT, _FLAG]),
    "VELA_GetVar": (_I32, [_HANDLE, _TEXT, _P(_F64)]),
    "VELA_GetState": (_I32, [_HANDLE, _TEXT, _P(_FLAG)]),
    "VELA_RunFuncPDL": (_I32, [_HANDLE, _TEXT, _P(_I32)]),
    "VELA_KillTask": (_I32, [_HANDLE, _I32, _I32]),
    "VELA_GetErrorData": (_I32, [_HANDLE, _P(_I32)]),
    "VELA_IsTaskRunning": (_I32, [_HANDLE, _I32, _P(_FLAG)]),
    "VELA_SetCallBackStates": (_I32, [_I32]),
    "VELA_GetErrorDataArray": (_I32, [_HANDLE, _P(_U32)]),
    "VELA_IsDriveReady": (_I32, [_HANDLE, _P(_FLAG)]),
    "VELA_SetComunicationPar": (None, [_I32, _I32, _I32]),
    "VELA_SendRAMtoFalsh": (_I32, [_HANDLE]),
    "VELA_SendRAMtoFlash": (_I32, [_HANDLE]),
    "VELA_Reconnect": (_I32, [_I32]),
    "VELA_SetTriggerPositionArray": (_I32, [_HANDLE, _I32, _F64]),
    "VELA_SetTriggerPositionStartIndex": (_I32, [_HANDLE, _I32]),
    "VELA_SetTriggerPositionEndIndex": (_I32, [_HANDLE, _I32]),
    "VELA_SetTriggerPositionStateArray": (_I32, [_HANDLE, _I32, _I32]),
    "VELA_GetVarArray": (_I32, [_HANDLE, _TEXT, _P(_F64), _I32]),
    "VELA_SetVarArray": (_I32, [_HANDLE, _TEXT, _P(_F64), _I32]),
    "VELA_GetErrorMessage": (_I32, [_HANDLE, _BUFFER]),
    "VELA_ConnectLumabusByNetworkAdapter": (_I32, [_ANY]),
    "VELA_GetNetworkAdapterInfo": (_I32, [_P(NetworkAdapterList)]),
    "VELA_ClearNetworkAdapterInfo": (_I32, [_P(NetworkAdapterList)]),
}


def _library_candidates() -> Iterator[Path]:
    package = Path(__file__).resolve().parent
    if len(package.parents) >= 4:
        prefix = package.parents[3]
        folders = ["bin", ""] if IS_WINDOWS else ["lib", "lib64"]
        for folder in folders:
            yield prefix / folder / AXIS_FILE
        if not IS_WINDOWS:
            yield from sorted((prefix / "lib").glob(f"*/{AXIS_FILE}"))
    if INSTALLED_AXIS_LIBRARY:
        yield Path(INSTALLED_AXIS_LIBRARY)


def find_axis_library() -> Optional[Path]:
    """The path of the axis library that would be loaded, or None when there is none."""
    given = os.environ.get("VELA_LIBRARY")
    if given:
        return Path(given)
    for candidate in _library_candidates():
        if candidate.is_file():
            return candidate
    found = ctypes.util.find_library("axis")
    return Path(found) if found else None


class _Libraries:
    """The two libraries, loaded on first use."""

    def __init__(self) -> None:
        self._axis: Optional[ctypes.CDLL] = None
        self._sim: Optional[ctypes.CDLL] = None
        self.axis_path: Optional[Path] = None
        self.virtual_clock_at_load = False

    def _open(self, path: Path) -> ctypes.CDLL:
        if sys.platform == "win32":
            os.add_dll_directory(str(path.parent))  # vela.dll and the platform DLL beside it
            return ctypes.WinDLL(str(path))
        # The libraries find the ones they need themselves (RUNPATH $ORIGIN when installed).
        return ctypes.CDLL(str(path))

    @property
    def loaded(self) -> bool:
        return self._axis is not None

    @property
    def axis(self) -> ctypes.CDLL:
        return self._load_axis()

    def _load_axis(self) -> ctypes.CDLL:
        if self._axis is None:
            path = find_axis_library()
            if path is None:
                raise OSError(
                    f"vela: cannot find {AXIS_FILE}: set VELA_LIBRARY to its path, "
                    "or install the package beside the library (make install)"
                )
            self.virtual_clock_at_load = os.environ.get("VELA_VIRTUAL_CLOCK") == "1"
            library = self._open(path)
            for name, (result, arguments) in PROTOTYPES.items():
                function = getattr(library, name)
                function.restype = result
                function.argtypes = arguments
            self._axis, self.axis_path = library, path
        return self._axis

    @property
    def sim(self) -> ctypes.CDLL:
        if self._sim is None:
            self._load_axis()
            assert self.axis_path is not None
            # libaxis.so.2 sits beside libvela.so.2, libaxis.so beside libvela.so.
            name = self.axis_path.name
            version_suffix = name[len(AXIS_FILE):] if name.startswith(AXIS_FILE) else ""
            self._sim = self._open(self.axis_path.with_name(SIM_FILE + version_suffix))
        return self._sim


LIBRARIES = _Libraries()
