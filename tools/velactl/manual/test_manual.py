"""velactl's man page and bash completion against velactl's own help: every
subcommand is in both, and the completion completes what a user types."""
import os
import re
import subprocess
from pathlib import Path

import pytest

VELACTL = os.environ["VELACTL"]
MAN_PAGE = Path(os.environ["VELACTL_MAN_PAGE"])
COMPLETION = Path(os.environ["VELACTL_COMPLETION"])


def subcommands():
    """The subcommands velactl --help lists, read independently of the generator."""
    text = subprocess.run([VELACTL, "--help"], capture_output=True, text=True, check=True).stdout
    listed = text.split("Subcommands:\n", 1)[1]
    return [match.group(1) for match in re.finditer(r"^  (\S+)\s", listed, re.MULTILINE)]


def complete(*words):
    """What the completion offers for the command line `velactl WORDS...` (the last word being typed)."""
    line = [VELACTL, *words]
    script = (f"source {COMPLETION}; COMP_WORDS=({' '.join(repr(word) for word in line)}); "
              f"COMP_CWORD={len(line) - 1}; _velactl; printf '%s\\n' \"${{COMPREPLY[@]}}\"")
    done = subprocess.run(["bash", "-c", script], capture_output=True, text=True, check=True)
    return done.stdout.split()


def test_velactl_lists_subcommands():
    assert {"slaves", "move", "run", "version"} <= set(subcommands())


def test_man_page_has_a_section_for_every_subcommand():
    page = MAN_PAGE.read_text()
    assert '.TH VELACTL "1"' in page
    missing = [name for name in subcommands() if f"\n.SS {name}\n" not in page]
    assert missing == []


def test_man_page_documents_the_options_of_a_subcommand():
    page = MAN_PAGE.read_text()
    section = page.split("\n.SS move\n", 1)[1].split("\n.SS ", 1)[0]
    assert "\\-\\-relative" in section and "\\-\\-no\\-wait" in section


def test_completion_offers_every_subcommand():
    assert complete("") == subcommands()


@pytest.mark.parametrize("words, expected", [
    (("mo",), ["move"]),
    (("--virtual-clock", "s"), ["set", "slaves", "state", "stop", "servo"]),
    (("move", "X", "--re"), ["--relative"]),
    (("watch", "X", "--c"), ["--count"]),
    (("--js",), ["--json"]),
    (("slaves", "--vir"), ["--virtual-clock"]),
])
def test_completion_completes_what_is_typed(words, expected):
    assert sorted(complete(*words)) == sorted(expected)


def test_man_page_names_the_environment_and_every_exit_status():
    page = MAN_PAGE.read_text()
    assert "VELA_LOG" in page and "129" in page and "141" in page
    assert "in share/doc/vela\\-axis of the prefix velactl is installed in" in page


def test_completion_offers_the_values_of_an_option_and_the_axis_names(tmp_path):
    assert complete("--model", "") == ["K5", "K6", "K5R", "RUNE", "M3"]
    assert complete("--unit", "") == ["deg", "mm"]
    assert complete("--model", "K5", "mo") == ["move"]
    assert complete("--virtual-clock", "move", "") == ["X", "Y"]
    assert complete("--virtual-clock", "watch", "X", "") == ["X", "Y"]


def test_completion_offers_files_where_a_file_is_due(tmp_path):
    script = tmp_path / "moves.txt"
    script.write_text("move X 90\n")
    assert complete("run", str(tmp_path / "mo")) == [str(script)]
    assert complete("--trace", str(tmp_path / "mo")) == [str(script)]
    assert complete("--root", str(tmp_path) + "/") == []
