"""The package's ctypes declarations and tables against the C headers they mirror.

Each test compares a whole table and names every difference (which function and
parameter, which field, which code), so a header change the package does not
follow fails here instead of as a wrong value at run time.
"""
from __future__ import annotations

from typing import Dict, List

import pytest

import vela
from c_headers import Headers, describe, spell
from vela import _library, sim
from vela.axis import Model
from vela.models import ALARM_BITS, FAULT_BITS, MODELS
from vela.results import RESULTS, UNKNOWN_NAME, UNKNOWN_TEXT

#: The C structures the package mirrors, and the Python class of each.
MIRRORS = {
    "NetworkAdapterEntry": _library.NetworkAdapterEntry,
    "NetworkAdapterList": _library.NetworkAdapterList,
    "VelaSimCall": sim._CallRecord,
}


@pytest.fixture(scope="module")
def headers() -> Headers:
    return Headers()


def prototype_differences(headers: Headers, prototypes: Dict[str, tuple], header_name: str) -> List[str]:
    differences = []
    for name, (result, arguments) in prototypes.items():
        function = headers.functions.get(name)
        if function is None:
            differences.append(f"{name}: declared by the package, but {header_name} has no such function")
            continue
        expected = headers.ctype(function.result, MIRRORS)
        if result != expected:
            differences.append(f"{name} ({function.where}): returns {spell(function.result)} ({describe(expected)}),"
                               f" the package declares {describe(result)}")
        if len(arguments) != len(function.parameters):
            differences.append(f"{name} ({function.where}): takes {len(function.parameters)} parameters,"
                               f" the package declares {len(arguments)}")
        for number, (parameter, declared) in enumerate(zip(function.parameters, arguments), start=1):
            try:
                expected = headers.ctype(parameter, MIRRORS)
            except ValueError as error:
                differences.append(f"{name} ({function.where}): parameter {number} `{spell(parameter)}`: {error}")
                continue
            if declared != expected:
                differences.append(f"{name} ({function.where}): parameter {number} `{spell(parameter)}` is"
                                   f" {describe(expected)}, the package declares {describe(declared)}")
    return differences


def test_every_axis_export_is_declared_as_the_header_declares_it(headers):
    exports = {name for name in headers.functions if name.startswith("VELA_")}
    assert sorted(exports ^ set(_library.PROTOTYPES)) == [], "exports missing from or extra in PROTOTYPES"
    assert prototype_differences(headers, _library.PROTOTYPES, "vela/axis.h") == []


def test_simulator_functions_are_declared_as_the_header_declares_them(headers):
    assert prototype_differences(headers, sim.PROTOTYPES, "vela/sim.h") == []


@pytest.mark.parametrize("struct", sorted(MIRRORS))
def test_structures_have_the_fields_of_the_c_struct_in_order(headers, struct):
    mirror = MIRRORS[struct]
    c_fields = [(field.name, spell(field), headers.ctype(field, MIRRORS)) for field in headers.structs[struct].decls]
    python_fields = mirror._fields_
    differences = [
        f"{struct} field {number}: `{c_text}` ({describe(c_type)}), {mirror.__name__} has {py_name} {describe(py_type)}"
        for number, ((c_name, c_text, c_type), (py_name, py_type)) in enumerate(zip(c_fields, python_fields), start=1)
        if (c_name, c_type) != (py_name, py_type)
    ]
    if len(c_fields) != len(python_fields):
        differences.append(f"{struct} has {len(c_fields)} fields, {mirror.__name__} {len(python_fields)}")
    assert differences == []


def test_result_table_is_the_header_list(headers):
    names, unknown_name = headers.switches["vela_result_name"]
    texts, unknown_text = headers.switches["vela_result_text"]
    header = {number: (names[enumerator], texts[enumerator]) for enumerator, number in headers.enums["VelaResult"]}
    differences = [f"code {code}: only in the header, as {header[code]}" for code in header if code not in RESULTS]
    differences += [f"code {code}: only in vela.results, as {RESULTS[code]}" for code in RESULTS if code not in header]
    for code in sorted(header.keys() & RESULTS.keys()):
        for field, c_value, python_value in zip(("name", "text"), header[code], RESULTS[code]):
            if c_value != python_value:
                differences.append(f"code {code}: {field} is {c_value!r} in the header, {python_value!r} in vela.results")
    assert differences == []
    assert (UNKNOWN_NAME, UNKNOWN_TEXT) == (unknown_name, unknown_text)
    assert (vela.result_name(7), vela.result_text(7)) == ("VELA_UNKNOWN_RESULT", "unknown result code")
    # The enum itself, whole: the enumerators of VelaResult with their numbers.
    assert [(member.name, int(member)) for member in vela.Result] == list(headers.enums["VelaResult"])


def test_model_enum_is_the_header_model_list(headers):
    model_names, _ = headers.switches["vela_model_name"]
    header = {model_names[enumerator]: number for enumerator, number in headers.enums["VelaModel"]}
    python = {member.name: member.value for member in Model}
    assert python == header


def table_differences(what: str, header: Dict[object, tuple], python: Dict[object, tuple], fields: List[str]) -> List[str]:
    """Every row only one side has, and every field the two sides give differently."""
    differences = [f"{what} {key}: only in the header, as {header[key]}" for key in header if key not in python]
    differences += [f"{what} {key}: only in vela.models, as {python[key]}" for key in python if key not in header]
    for key in sorted(header.keys() & python.keys()):
        for field, c_value, python_value in zip(fields, header[key], python[key]):
            if c_value != python_value:
                differences.append(f"{what} {key}: {field} is {c_value!r} in the header, {python_value!r} in vela.models")
    return differences


def test_model_table_is_the_header_model_list(headers):
    rows = headers.model_list
    header_models = {row[0]: row[1:] for row in rows["vela_model_row"]}
    python_models = {code: tuple(row) for code, row in MODELS.items()}
    differences = table_differences("model", header_models, python_models, list(MODELS[0]._fields))
    header_faults = {row[0]: row[1:] for row in rows["vela_fault_bit_row"]}
    differences += table_differences("fault bit", header_faults, dict(FAULT_BITS), ["state", "text"])
    header_alarms = {row[0]: row[1:] for row in rows["vela_alarm_bit_row"]}
    python_alarms = {position: (state,) for position, state in enumerate(ALARM_BITS)}
    differences += table_differences("alarm position", header_alarms, python_alarms, ["state"])
    assert differences == []


def test_drive_count_range_is_the_headers(headers):
    header = dict(headers.enums["VelaDriveCounts"])
    assert (vela.results.LOWEST_DRIVE_COUNT, vela.results.HIGHEST_DRIVE_COUNT) == (
        header["VELA_LOWEST_DRIVE_COUNT"], header["VELA_HIGHEST_DRIVE_COUNT"])
