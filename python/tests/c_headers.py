"""The public C headers as a C compiler reads them, for the tests that hold the package to them.

The headers go through the C compiler's preprocessor (so the X-macro lists, the
export macros and the includes come out as a compiler sees them) and are parsed
with pycparser. The standard headers are replaced by stubs that only name the
fixed-width types, because the ctypes mirror of a type follows its C name
(``int32_t`` is ``c_int32``) and the parser does not need the C library's own
headers.
"""
from __future__ import annotations

import ctypes
import os
import subprocess
import tempfile
from dataclasses import dataclass
from pathlib import Path
from typing import Dict, List, Optional, Tuple

from pycparser import c_ast, c_generator, c_parser

#: C type names and the ctypes type that mirrors each.
FIXED_WIDTH = {
    "int8_t": ctypes.c_int8,
    "uint8_t": ctypes.c_uint8,
    "int16_t": ctypes.c_int16,
    "uint16_t": ctypes.c_uint16,
    "int32_t": ctypes.c_int32,
    "uint32_t": ctypes.c_uint32,
    "int64_t": ctypes.c_int64,
    "uint64_t": ctypes.c_uint64,
    "size_t": ctypes.c_size_t,
    "float": ctypes.c_float,
    "double": ctypes.c_double,
    "char": ctypes.c_char,
}

_STUBS = {
    "stdint.h": "".join(f"typedef int {name};\n" for name in FIXED_WIDTH if name.endswith("_t") and name != "size_t"),
    "stddef.h": "typedef int size_t;\n#define NULL ((void*)0)\n",
}


#: The rows of vela/axis_model_list.h, each kind made a C array the parser reads.
_MODEL_LIST_ROWS = """
#define VELA_MODEL(code, name, errors, axis, homes_servo_off, any_unit, active_low_enable, scale_mm, scale_deg, \\
                   tag_variable, tag) \\
    int vela_model_row[] = {code, name, errors, axis, homes_servo_off, any_unit, active_low_enable, scale_mm, \\
                            scale_deg, tag_variable, tag};
#define VELA_FAULT_BIT(bit, state, text) int vela_fault_bit_row[] = {bit, state, text};
#define VELA_ALARM_BIT(position, state) int vela_alarm_bit_row[] = {position, state};
#include "vela/axis_model_list.h"
"""


_MODEL_LIST_KINDS = ("vela_model_row", "vela_fault_bit_row", "vela_alarm_bit_row")


@dataclass
class Function:
    """A function declared by a header: its result and its parameters (declaration nodes)."""

    name: str
    where: str
    result: c_ast.Node
    parameters: List[c_ast.Decl]


class Headers:
    """Functions, typedefs, structures, enums and the switch tables of the headers read together."""

    def __init__(self) -> None:
        self.axis_h = Path(os.environ["VELA_AXIS_H"])
        self.sim_h = Path(os.environ["VELA_SIM_H"])
        self.functions: Dict[str, Function] = {}
        self.typedefs: Dict[str, c_ast.Node] = {}
        self.structs: Dict[str, c_ast.Struct] = {}
        self.enums: Dict[str, List[Tuple[str, int]]] = {}
        self.switches: Dict[str, Tuple[Dict[str, str], Optional[str]]] = {}
        #: The rows of the model list by kind ("vela_model_row", "vela_fault_bit_row",
        #: "vela_alarm_bit_row"), each row its values: numbers, enumerators resolved, strings.
        self.model_list: Dict[str, List[Tuple[object, ...]]] = {}
        self._read(self._preprocess())

    def _preprocess(self) -> str:
        compiler = os.environ.get("VELA_C_COMPILER", "cc")
        folders = [self.axis_h.parent.parent, self.sim_h.parent.parent]
        source = '#include "vela/axis_results.h"\n#include "vela/sim.h"\n' + _MODEL_LIST_ROWS
        with tempfile.TemporaryDirectory() as stubs:
            for name, text in _STUBS.items():
                Path(stubs, name).write_text(text)
            command = [compiler, "-E", "-nostdinc", "-std=c99", "-D__attribute__(x)=", "-I", stubs]
            for folder in folders:
                command += ["-I", str(folder)]
            done = subprocess.run(command + ["-"], input=source, capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError(f"the C preprocessor failed on the headers:\n{done.stderr}")
        return done.stdout

    def _read(self, text: str) -> None:
        tree = c_parser.CParser().parse(text, "headers")
        for node in tree.ext:
            if isinstance(node, c_ast.Typedef):
                self.typedefs[node.name] = node.type
                self._note_struct(node.type)
            elif isinstance(node, c_ast.Decl) and isinstance(node.type, c_ast.FuncDecl):
                parameters = [p for p in (node.type.args.params if node.type.args else []) if _is_parameter(p)]
                where = f"{Path(node.coord.file).name}:{node.coord.line}"
                self.functions[node.name] = Function(node.name, where, node.type.type, parameters)
            elif isinstance(node, c_ast.Decl) and isinstance(node.type, c_ast.Enum) and node.type.values:
                self.enums[node.type.name] = [
                    (value.name, _integer(value.value)) for value in node.type.values.enumerators
                ]
            elif isinstance(node, c_ast.FuncDef):
                self.switches[node.decl.name] = _switch_returns(node)
            elif isinstance(node, c_ast.Decl) and node.name in _MODEL_LIST_KINDS:
                self.model_list.setdefault(node.name, []).append(tuple(self._row_value(e) for e in node.init.exprs))

    def _row_value(self, node: c_ast.Node) -> object:
        """A value of a model list row: a string, a number, or an enumerator's number."""
        if isinstance(node, c_ast.Constant) and node.type == "string":
            return node.value[1:-1]
        if isinstance(node, c_ast.ID):
            return next(number for values in self.enums.values() for name, number in values if name == node.name)
        return _integer(node)

    def _note_struct(self, node: c_ast.Node) -> None:
        if isinstance(node, c_ast.TypeDecl) and isinstance(node.type, c_ast.Struct) and node.type.decls:
            self.structs[node.type.name] = node.type

    def ctype(self, node: c_ast.Node, mirrors: Dict[str, type]) -> object:
        """The ctypes type that mirrors a C type; mirrors names the Python class of each structure."""
        if isinstance(node, c_ast.Decl):
            return self.ctype(node.type, mirrors)
        if isinstance(node, c_ast.PtrDecl):
            target = self._resolve(node.type)
            if _names(target) == "char":
                return ctypes.c_char_p
            if _names(target) == "void":
                return ctypes.c_void_p
            if isinstance(target, c_ast.TypeDecl) and isinstance(target.type, c_ast.Struct):
                name = target.type.name
                return ctypes.POINTER(mirrors[name]) if name in mirrors else ctypes.c_void_p
            return ctypes.POINTER(self.ctype(node.type, mirrors))
        if isinstance(node, c_ast.ArrayDecl):
            return self.ctype(node.type, mirrors) * int(node.dim.value, 0)
        if isinstance(node, c_ast.TypeDecl) and isinstance(node.type, c_ast.Struct):
            return mirrors[node.type.name]
        name = _names(node)
        if name == "void":
            return None
        if name in FIXED_WIDTH:
            return FIXED_WIDTH[name]
        if name in self.typedefs:
            return self.ctype(self.typedefs[name], mirrors)
        raise ValueError(f"no ctypes mirror is known for the C type {spell(node)!r}")

    def _resolve(self, node: c_ast.Node) -> c_ast.Node:
        """A type with its header typedefs replaced until a fixed-width name, a struct or a pointer."""
        name = _names(node)
        while name in self.typedefs and name not in FIXED_WIDTH:
            node = self.typedefs[name]
            name = _names(node)
        return node


def _integer(node: c_ast.Node) -> int:
    """The value of an enumerator: a constant, negated or summed (`-2147483647 - 1`)."""
    if isinstance(node, c_ast.Constant):
        return int(node.value, 0)
    if isinstance(node, c_ast.UnaryOp) and node.op == "-":
        return -_integer(node.expr)
    if isinstance(node, c_ast.BinaryOp) and node.op in "+-":
        left, right = _integer(node.left), _integer(node.right)
        return left + right if node.op == "+" else left - right
    raise ValueError(f"not an integer constant: {spell(node)}")


def _is_parameter(node: c_ast.Node) -> bool:
    # `(void)` is a parameter list with one unnamed void parameter.
    return not (isinstance(node, c_ast.Typename) and _names(node.type) == "void")


def _names(node: c_ast.Node) -> Optional[str]:
    if isinstance(node, c_ast.TypeDecl) and isinstance(node.type, c_ast.IdentifierType):
        return " ".join(node.type.names)
    return None


def _switch_returns(function: c_ast.FuncDef) -> Tuple[Dict[str, str], Optional[str]]:
    """A function made of one switch that returns a string per case: case label -> text, and the default's."""
    cases: Dict[str, str] = {}
    default: Optional[str] = None
    for statement in function.body.block_items or []:
        if not isinstance(statement, c_ast.Switch):
            continue
        for item in statement.stmt.block_items or []:
            returned = _returned_string(item.stmts)
            if isinstance(item, c_ast.Case) and isinstance(item.expr, c_ast.ID):
                cases[item.expr.name] = returned
            elif isinstance(item, c_ast.Default):
                default = returned
    return cases, default


def _returned_string(statements: List[c_ast.Node]) -> Optional[str]:
    for statement in statements or []:
        if isinstance(statement, c_ast.Return) and isinstance(statement.expr, c_ast.Constant):
            if statement.expr.type == "string":
                return statement.expr.value[1:-1]
    return None


def spell(node: c_ast.Node) -> str:
    """A type or declaration as C writes it (`const double *values`)."""
    return c_generator.CGenerator().visit(node)


def describe(ctype: object) -> str:
    """A ctypes type as Python writes it (c_int, POINTER(c_double), c_char_Array_250)."""
    if ctype is None:
        return "None (void)"
    if getattr(ctype, "__name__", "").startswith("LP_"):
        return f"POINTER({describe(ctype._type_)})"
    return getattr(ctype, "__name__", repr(ctype))
