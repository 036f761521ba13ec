"""The live view's HTTP side, without a browser: what it refuses and why, and
what it serves, against a running program with VELA_SIM_VIEW set."""
import contextlib
import http.client
import json
import os
import subprocess
import threading
import time
import urllib.parse

import pytest

from view_program import DRIVER, ViewProgram


@pytest.fixture
def program(tmp_path):
    running = ViewProgram(tmp_path)
    yield running
    running.stop()


def request(program, method, path, host=None, headers=None, body=None):
    connection = http.client.HTTPConnection(program.host, timeout=10)
    # The Host header is the client's to choose: a page of another site resolving to this address sends its own.
    connection.putrequest(method, path, skip_host=True)
    connection.putheader("Host", host or program.host)
    for key, value in (headers or {}).items():
        connection.putheader(key, value)
    if body is not None:
        connection.putheader("Content-Type", "application/x-www-form-urlencoded")
        connection.putheader("Content-Length", str(len(body)))
    connection.endheaders(body.encode() if body is not None else None)
    response = connection.getresponse()
    text = response.read().decode(errors="replace")
    connection.close()
    return response.status, text, response


def action(fields):
    return urllib.parse.urlencode(fields)


def test_refusals(program):
    token = program.token
    raise_on_y = action({"action": "raise_fault", "slave": 1, "name": "X_pe"})
    cases = [
        ("no token", "GET", "/", {}, None, None, 403, "token is missing or wrong"),
        ("wrong token", "GET", "/?token=" + "0" * 32, {}, None, None, 403, "token is missing or wrong"),
        ("wrong token on the stream", "GET", "/events?token=abc", {}, None, None, 403, "token"),
        ("foreign Host", "GET", "/?token=" + token, {}, "attacker.example:80", None, 403, "Host"),
        ("GET of an action", "GET", "/action?token=" + token + "&" + raise_on_y, {}, None, None, 405, "POST only"),
        ("action with the token in the query only", "POST", "/action?token=" + token, {}, None, raise_on_y, 403,
         "X-Vela-Token"),
        ("action with the cookie only", "POST", "/action", {"Cookie": f"vela_view_{program.host.split(':')[1]}={token}"},
         None, raise_on_y, 403, "X-Vela-Token"),
        ("action from another site's page", "POST", "/action", {"X-Vela-Token": token, "Origin": "http://evil.example"},
         None, raise_on_y, 403, "own page"),
        ("oversized action", "POST", "/action", {"X-Vela-Token": token}, None, raise_on_y + "&log_text=" + "a" * 10000,
         413, ""),
        ("a file that is not the view's", "GET", "/../../etc/passwd?token=" + token, {}, None, None, 404, ""),
    ]
    for name, method, path, headers, host, body, status, says in cases:
        got, text, _ = request(program, method, path, host, headers, body)
        assert got == status, f"{name}: {got} {text}"
        assert says in text, f"{name}: {text}"
    # None of them reached the network.
    program.wait_for(lambda t, pos, in1, error: t > 0, "a cycle")
    assert program.latest()[3] == 0


def test_page_files_and_an_action(program):
    status, page, response = request(program, "GET", "/?token=" + program.token)
    assert status == 200 and "view.js" in page
    cookie = response.getheader("Set-Cookie").split(";")[0]
    assert "HttpOnly" in response.getheader("Set-Cookie")
    assert "default-src 'self'" in response.getheader("Content-Security-Policy")
    for path in ("/view.js", "/view.css"):
        status, _, _ = request(program, "GET", path, headers={"Cookie": cookie})
        assert status == 200, path

    status, text, _ = request(program, "POST", "/action", headers={"X-Vela-Token": program.token},
                              body=action({"action": "raise_alarm", "slave": 1, "name": "AL024"}))
    assert status == 400 and "alarms belong to M3 drives" in text
    status, text, _ = request(program, "POST", "/action", headers={"X-Vela-Token": program.token},
                              body=action({"action": "raise_fault", "slave": 1, "name": "X_pe"}))
    assert status == 200, text
    program.wait_for(lambda t, pos, in1, error: error == 1, "Y in error")
    status, scenario, _ = request(program, "GET", "/scenario", headers={"Cookie": cookie})
    assert status == 200 and "raise_fault = 'X_pe'" in scenario and "slave = 'Y'" in scenario


def test_stream_sends_snapshots(program):
    connection = http.client.HTTPConnection(program.host, timeout=10)
    connection.request("GET", "/events?token=" + program.token)
    response = connection.getresponse()
    assert response.status == 200
    assert response.getheader("Content-Type").startswith("text/event-stream")
    data = b""
    while data.count(b"data: ") < 2:
        data += response.read1(65536)
    connection.close()
    assert b'"name":"X"' in data and b'"virtual_clock":true' in data


def test_trace_file_is_the_same_with_the_view_on(tmp_path):
    """The view keeps the tail of the calls without changing a byte of the trace."""
    traces = {}
    for view in ("", "127.0.0.1:0"):
        trace = tmp_path / f"trace{len(traces)}.jsonl"
        env = dict(os.environ, VELA_SIM_VIEW=view, XDG_RUNTIME_DIR=str(tmp_path), VELA_TRACE=str(trace))
        done = subprocess.run([DRIVER, "K5", "50"], env=env, capture_output=True, text=True, timeout=60)
        assert done.returncode == 0, done.stderr
        assert ("live view" in done.stderr) == bool(view), done.stderr
        traces[view] = trace.read_bytes()
    assert traces[""].count(b"\n") > 1000
    assert traces["127.0.0.1:0"] == traces[""]


def test_trace_tail_is_the_trace_files_lines(tmp_path):
    """The page's tail of the trace is, line for line, the last calls and events of
    the trace file as they stood at the snapshot (the file also holds the drives'
    motion lines, which the page does not show)."""
    trace = tmp_path / "trace.jsonl"
    program = ViewProgram(tmp_path, trace=trace)
    snapshots = []
    try:
        program.wait_for(lambda t, pos, in1, error: t > 0, "a cycle")
        stream = http.client.HTTPConnection(program.host, timeout=10)
        stream.request("GET", "/events?token=" + program.token)
        response = stream.getresponse()
        assert response.status == 200
        data = b""

        def next_snapshot():
            nonlocal data
            while b"\n\n" not in data:
                data += response.read1(65536)
            message, data = data.split(b"\n\n", 1)
            return json.loads(message[message.index(b"data: ") + len(b"data: "):])

        # An action's event stays in the tail for 40 lines, two cycles of the program,
        # and snapshots come every 100 ms: toggle input 1 at times spread over that
        # period until a snapshot comes while its event is in the tail.
        for toggle in range(20):
            time.sleep(toggle * 0.037 % 0.1)
            status, text, _ = request(program, "POST", "/action", headers={"X-Vela-Token": program.token},
                                      body=action({"action": "set_state", "slave": 0, "name": "I1",
                                                   "value": 1 - toggle % 2}))
            assert status == 200, text
            snapshots += [next_snapshot() for _ in range(3)]
            if any('"op":"event"' in line for snapshot in snapshots for line in snapshot["trace"]):
                break
        else:
            raise AssertionError("no snapshot showed an action's event in the tail")
        stream.close()
    finally:
        program.stop()
    lines = [line for line in trace.read_text().splitlines() if '"op":"motion"' not in line]
    for snapshot in snapshots:
        tail = snapshot["trace"]
        assert len(tail) == 40
        assert tail[-1] in lines, tail[-1]
        end = lines.index(tail[-1]) + 1
        assert lines[end - 40:end] == tail


@pytest.mark.parametrize("setting, says", [
    ("nonsense", "is not an address and port"),
    ("127.0.0.1:99999", "is not an address and port"),
    ("192.0.2.1:8765", "cannot listen on 192.0.2.1:8765"),
])
def test_bad_settings_leave_the_program_running(tmp_path, setting, says):
    env = dict(os.environ, VELA_SIM_VIEW=setting, XDG_RUNTIME_DIR=str(tmp_path))
    done = subprocess.run([DRIVER, "K5", "3"], env=env, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert says in done.stderr
    assert len(done.stdout.splitlines()) == 3


def test_an_address_in_use_is_refused_and_the_program_runs_on(program, tmp_path):
    """A second program on the view's address gets no share of its connections."""
    env = dict(os.environ, VELA_SIM_VIEW=program.host, XDG_RUNTIME_DIR=str(tmp_path))
    done = subprocess.run([DRIVER, "K5", "3"], env=env, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert f"cannot listen on {program.host}" in done.stderr
    assert len(done.stdout.splitlines()) == 3


def test_another_address_than_loopback_is_warned_of(tmp_path):
    running = ViewProgram(tmp_path, address="0.0.0.0:0")
    running.stop()
    assert "warning: the view listens on 0.0.0.0:0, which other machines may reach" in "".join(running.stderr)


def test_without_the_setting_nothing_listens(tmp_path):
    env = dict(os.environ, XDG_RUNTIME_DIR=str(tmp_path))
    env.pop("VELA_SIM_VIEW", None)
    done = subprocess.run([DRIVER, "K5", "3"], env=env, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0 and "view" not in done.stderr
    assert not any(tmp_path.iterdir()), "no token is made without a view"


def test_a_program_that_ends_right_after_the_view_starts_is_not_held(tmp_path):
    """The view stops with the program even when its server has not begun to listen yet."""
    env = dict(os.environ, VELA_SIM_VIEW="127.0.0.1:0", XDG_RUNTIME_DIR=str(tmp_path))
    for _ in range(10):
        done = subprocess.run([DRIVER, "K5", "100000", "paced"], env=env, input="stop\n", capture_output=True,
                              text=True, timeout=10)
        assert done.returncode == 0, done.stderr


def test_a_program_that_ends_while_pages_keep_asking_ends_cleanly(tmp_path):
    """Requests still arriving while the program ends are answered or cut off, never served
    from the HTTP library's tables after the program's end destroyed them (the sanitizer
    build reports that as a use after free and a failed exit)."""
    for _ in range(5):
        running = ViewProgram(tmp_path)
        asking = True

        def ask():
            while asking:
                with contextlib.suppress(OSError, http.client.HTTPException):
                    request(running, "GET", "/")

        askers = [threading.Thread(target=ask) for _ in range(3)]
        for asker in askers:
            asker.start()
        time.sleep(0.2)
        try:
            running.stop()
        finally:
            asking = False
            for asker in askers:
                asker.join()
