"""The device models, one row each, and the bits their error words report.

This mirrors the library's model table (vela/axis_model_list.h) row for row; the
package asks these rows instead of testing model names, and the declarations test
compares them whole with the header.
"""
from __future__ import annotations

from enum import IntEnum
from typing import Dict, NamedTuple, Tuple


class ErrorKind(IntEnum):
    """How a device model reports its errors."""

    NONE = 0  #: no error reporting: the I/O module
    FAULT_TABLE = 1  #: one drive state per fault, the bits of error_data()
    ALARM_TABLE = 2  #: one drive state per alarm, the words of error_data_array()


class ModelRow(NamedTuple):
    """What the package may know of a model without asking the library."""

    name: str  #: as network files and tools write it
    errors: ErrorKind
    is_axis: bool  #: False for the I/O module: no servo, no motion
    homes_servo_off: bool  #: homing may start with the servo off (the drive switches it on first)
    any_unit: bool  #: the drive takes either unit whatever its motor type
    active_low_enable: bool  #: the servo is on with the enable input's inversion bit cleared
    scale_mm: str  #: the drive variable holding the scale of a millimetre
    scale_deg: str  #: ... and of a degree
    tag_variable: str  #: the variable the type tag is read from (two 32-bit words)
    tag: str  #: the first bytes the tag carries


#: The models by code.
MODELS: Dict[int, ModelRow] = {
    0: ModelRow("K5", ErrorKind.FAULT_TABLE, True, False, False, False, "X_cntperunit", "X_cntperunit", "page6[16262]",
                "selva"),
    1: ModelRow("K6", ErrorKind.FAULT_TABLE, True, False, False, False, "X_cntperunit", "X_cntperunit", "page6[16262]",
                "k6"),
    2: ModelRow("K5R", ErrorKind.FAULT_TABLE, True, False, False, True, "X_cntperunit", "X_cntperunit", "page6[16262]",
                "K5R"),
    3: ModelRow("RUNE", ErrorKind.NONE, False, False, False, False, "X_cntperunit", "X_cntperunit", "page6[16262]",
                "RUNE"),
    4: ModelRow("M3", ErrorKind.ALARM_TABLE, True, True, True, False, "X_display_permm", "X_display_perrev", "page7[8]",
                "V8QXT"),
}

#: Fault bits of error_data() on the fault-table models: bit -> (drive state, what the fault means).
#: Bits 15 and 20 carry no fault.
FAULT_BITS: Dict[int, Tuple[str, str]] = {
    0: ("X_DRV_OC_FLT", "Drive over-current"),
    1: ("X_DRV_OV_FLT", "Drive over-voltage"),
    2: ("X_pe", "Position error too large"),
    3: ("X_Ae_err", "Encoder signal error"),
    4: ("X_tmpovr", "Over-temperature"),
    5: ("X_mot_discon", "Motor disconnected"),
    6: ("X_Temp_Drv", "Drive temperature too high"),
    7: ("X_Temp_Mot", "Motor temperature too high"),
    8: ("under_hv", "DC bus under-voltage"),
    9: ("X_5V_ENC_FAIL", "Encoder 5 V supply failure"),
    10: ("X_ph_err", "Motor phase error"),
    11: ("X_Serial_ENC_Err", "Serial encoder error"),
    12: ("X_Hall_Sensor_Err", "Hall sensor error"),
    13: ("X_Hall_PH_Err", "Hall phase error"),
    14: ("X_Cur_Err", "Current measurement error"),
    16: ("X_Hyb_Dev_Err", "Dual-loop deviation too large"),
    17: ("X_sto_on", "Safe torque off active"),
    18: ("X_FLT_inconsist", "Inconsistent fault state"),
    19: ("X_ATOPH", "Automatic phasing failed"),
    21: ("X_DC_Bus_Abnormal", "DC bus abnormal"),
    22: ("X_Ecat_Err", "Lumabus communication error"),
    23: ("X_HM_Err", "Homing failed"),
    24: ("X_Fan_Fault", "Fan fault"),
    25: ("X_OL", "Overload"),
}

#: The alarm states of error_data_array() on the alarm-table model; position i is bit i % 32 of word i // 32.
ALARM_BITS: Tuple[str, ...] = (
    "AL020", "AL021", "AL022", "AL024", "AL025", "AL030", "AL040", "AL041", "AL042", "AL044", "AL050", "AL070", "AL080",
    "AL0b0", "AL100", "AL320", "AL400", "AL410", "AL510", "AL511", "AL520", "AL521", "AL550", "AL710", "AL720", "AL730",
    "AL731", "AL740", "AL7A1", "AL7A2", "AL7A3", "AL7Ab", "AL800", "AL810", "AL820", "AL830", "AL840", "AL850", "AL860",
    "AL870", "AL880", "AL890", "AL8A0", "AL8b0", "AL8C0", "AL8d0", "AL8E0", "AL8F0", "AL861", "ALb10", "ALb11", "ALb20",
    "ALb33", "ALC10", "ALC20", "ALC21", "ALC22", "ALC50", "ALC51", "ALC52", "ALC53", "ALd00", "ALd01", "ALd02", "ALd10",
    "ALd30", "ALEb1", "ALEb2", "ALF10", "ALF50", "ALFA0", "ALFB0", "ALFB1", "ALFC0", "ALFC1", "AL891", "ALFB2",
)


def model_list_text() -> str:
    """The model names as a sentence lists them: "K5, K6, K5R, RUNE or M3"."""
    names = [row.name for row in MODELS.values()]
    return ", ".join(names[:-1]) + " or " + names[-1]
