#!/usr/bin/env python3
"""Doxygen's input filter for vela/axis.h: writes out the result codes' enumerators.

The header makes the enum VelaResult from the X-macro list vela/axis_result_list.h,
which Doxygen's preprocessor does not expand into documented enumerators. This
filter puts each row in its place as `name = number, /**< meaning */`, so the
reference documents every code with the same text vela_result_text() returns.
"""
import re
import sys
from pathlib import Path

ROW = re.compile(r'^VELA_RESULT\((\w+), (\d+), "((?:[^"\\]|\\.)*)"\)$')
INCLUDE = '#include "vela/axis_result_list.h"'


def enumerators(list_file: Path) -> str:
    rows = [ROW.match(line) for line in list_file.read_text().splitlines() if line.startswith("VELA_RESULT(")]
    bad = [row for row in rows if row is None]
    if bad or not rows:
        sys.exit(f"{list_file}: a row is not of the form VELA_RESULT(NAME, number, \"text\")")
    return " ".join(f"{row[1]} = {row[2]}, /**< {row[3]} */" for row in rows)


def main() -> None:
    header = Path(sys.argv[1])
    for line in header.read_text().splitlines():
        if line.strip() == INCLUDE:
            print(enumerators(header.parent / "axis_result_list.h"))
        elif line.startswith(("#define VELA_RESULT(", "#undef VELA_RESULT")):
            print()  # keeps the line numbers of Doxygen's messages
        else:
            print(line)


if __name__ == "__main__":
    main()
