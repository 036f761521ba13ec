"""How velactl names and identifies slaves: the library's own rules, the same text everywhere."""
import json
import os
import subprocess

import pytest

from vela import sim

VELACTL = os.environ["VELACTL"]


def velactl(*arguments, root, log=None):
    environment = {key: value for key, value in os.environ.items() if key not in ("VELA_ROOT", "VELA_TRACE", "VELA_LOG")}
    if log is not None:
        environment["VELA_LOG"] = str(log)
    return subprocess.run([VELACTL, "--virtual-clock", "--root", str(root), *arguments], capture_output=True,
                          check=False, timeout=120, env=environment)


@pytest.mark.parametrize("name", ["Été", "Ω", "日本語", "Zürich-1"])
def test_non_ascii_names_are_shown_and_accepted_alike_everywhere(tmp_path, name):
    root = sim.write_root(tmp_path / "root", [{"name": name, "model": "K5"}, {"name": "Y", "model": "K6"}])
    listed = velactl("slaves", root=root)
    assert listed.returncode == 0, listed.stderr
    assert listed.stdout.decode().splitlines()[1].split()[:3] == ["0", name, "K5"]
    as_json = velactl("--json", "slaves", root=root)
    assert json.loads(as_json.stdout.decode().splitlines()[0])["name"] == name
    log = tmp_path / "connect.log"
    read = velactl("get", name, "X_cntperunit", root=root, log=log)
    assert (read.returncode, read.stdout) == (0, b"10000\n"), read.stderr
    text = log.read_text(encoding="utf-8")
    assert f'slave(s) answered: 0 "{name}", 1 "Y"' in text
    assert f'axis "{name}" bound to slave 0 (K5, motor type 1)' in text


@pytest.mark.parametrize("code", ["[1e300, 0, 0]", "[88.5, 0, 0]", "[-1e12, 0, 0]", "[88, 3e9, 0]"])
def test_a_name_code_no_name_makes_is_shown_as_no_name(tmp_path, code):
    root = sim.write_root(tmp_path / "root", [{"name": "X", "model": "K5"}, {"name": "Y", "model": "K5"}])
    network = root / "C" / "ARVEN" / "dce" / "ethercat.dce"
    network.write_text(network.read_text() + f"[slave.vars]\nX_name = {code}\n")
    listed = velactl("--json", "slaves", root=root)
    assert listed.returncode == 0, listed.stderr
    assert [json.loads(line)["name"] for line in listed.stdout.decode().splitlines()] == ["X", ""]
    log = tmp_path / "connect.log"
    missing = velactl("get", "Y", "X_cntperunit", root=root, log=log)
    assert missing.returncode == 1
    assert b'no axis named "Y" on the network; the names on it are: X, (unnamed)' in missing.stderr
    done = velactl("--model", "K5", "--unit", "deg", "get", "Y", "X_cntperunit", root=root, log=log)
    assert done.returncode == 1
    assert '1 (no name: the name code is not one a name makes)' in log.read_text(encoding="utf-8")


def test_models_are_told_by_the_library_s_tags(tmp_path):
    root = sim.write_root(tmp_path / "root", [{"name": "A", "model": "M3", "vars": {"ver_mdp_new": [1, 2, 600]}},
                                              {"name": "B", "model": "K5", "vars": {"page6[16262]": [0x41414141, 0]}}])
    found = [json.loads(line) for line in velactl("--json", "slaves", root=root).stdout.decode().splitlines()]
    assert [(s["name"], s["model"], s["tag"], s["firmware"]) for s in found] == [("A", "M3", "V8QXT", 102600),
                                                                                 ("B", None, "AAAA", 102600)]
    refused = velactl("get", "B", "X_cntperunit", root=root)
    assert refused.returncode == 1
    assert b'has the type tag "AAAA", which is none of K5, K6, K5R, RUNE, M3: give --model' in refused.stderr
