"""The live view of vela.dll under wine: the Windows driver program with
VELA_SIM_VIEW set, asked from Linux over loopback."""
import os
import stat
import subprocess
from pathlib import Path

import pytest

from test_view_http import action, request
from view_program import RUN_DRIVER, WINE_PREFIX, WINE_RUN, ViewProgram

DIST = Path(os.environ["VELA_VIEW_DIST"])


@pytest.fixture(scope="module")
def program(tmp_path_factory):
    # The default network and registry keys on the prefix's C:, as a Windows user installs them.
    subprocess.run([WINE_RUN, "--prefix=" + WINE_PREFIX, "cmd", "/c", "install-root.cmd"], cwd=DIST, check=True,
                   capture_output=True, timeout=60)
    running = ViewProgram(tmp_path_factory.mktemp("view"))
    yield running
    running.stop()


def test_page_refusals_and_an_action(program):
    status, page, response = request(program, "GET", "/")
    assert status == 200 and "view.js" in page and response.getheader("Set-Cookie") is None
    with_token = {"X-Vela-Token": program.token}
    assert request(program, "GET", "/scenario", headers=with_token)[0] == 200
    for name, path, headers, host, says in [
        ("no token", "/scenario", {}, None, "token is missing or wrong"),
        ("wrong token", "/scenario", {"X-Vela-Token": "0" * 32}, None, "token is missing or wrong"),
        ("foreign Host", "/", with_token, "attacker.example:80", "Host"),
    ]:
        status, text, _ = request(program, "GET", path, host, headers)
        assert status == 403 and says in text, f"{name}: {status} {text}"
    status, text, _ = request(program, "GET", "/action", headers=with_token)
    assert status == 405 and "POST only" in text
    assert request(program, "GET", "/?" + "a" * 5000, headers=with_token)[0] == 414

    program.wait_for(lambda t, pos, in1, error: pos > 0 and in1 == 0, "X moving with input 1 off")
    status, text, _ = request(program, "POST", "/action", headers={"X-Vela-Token": program.token},
                              body=action({"action": "set_state", "slave": 0, "name": "I1", "value": 1}))
    assert status == 200, text
    program.wait_for(lambda t, pos, in1, error: in1 == 1, "input 1 on")


def test_the_token_is_kept_for_the_user_alone(program):
    kept = list(Path(WINE_PREFIX).glob("drive_c/users/*/AppData/Local/vela/view-token"))
    assert len(kept) == 1
    assert kept[0].read_text().strip() == program.token
    # Wine keeps a file's access rules as its mode: others may not read it.
    assert not kept[0].stat().st_mode & stat.S_IROTH


def test_an_address_in_use_is_refused_and_the_program_runs_on(program):
    env = dict(os.environ, VELA_SIM_VIEW=program.host)
    done = subprocess.run(RUN_DRIVER + ["K5", "3"], env=env, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert f"cannot listen on {program.host}" in done.stderr
    assert len(done.stdout.splitlines()) == 3
