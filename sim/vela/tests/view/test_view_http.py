"""The live view's HTTP side, without a browser: what it refuses and why, and
what it serves, against a running program with VELA_SIM_VIEW set."""
import contextlib
import http.client
import itertools
import json
import os
import select
import socket
import stat
import subprocess
import threading
import time
import tomllib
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


def raw_exchange(program, head, filler_bytes=0):
    """Sends `head` and then up to `filler_bytes` of further header lines on a socket of
    its own, until the view answers; the answer's status line."""
    answer = b""
    with socket.create_connection(program.address(), timeout=10) as client:
        client.sendall(head)
        line = b"X-Filler: " + b"a" * 1000 + b"\r\n"
        with contextlib.suppress(OSError):
            for _ in range(filler_bytes // len(line)):
                if select.select([client], [], [], 0)[0]:
                    break
                client.sendall(line)
            while b"\r\n" not in answer:
                got = client.recv(4096)
                if not got:
                    break
                answer += got
    return answer.split(b"\r\n")[0].decode()


def test_refusals(program):
    token = program.token
    with_token = {"X-Vela-Token": token}
    raise_on_y = action({"action": "raise_fault", "slave": 1, "name": "X_pe"})
    cases = [
        ("no token on the stream", "GET", "/events", {}, None, None, 403, "token is missing or wrong"),
        ("wrong token", "GET", "/events", {"X-Vela-Token": "0" * 32}, None, None, 403, "token is missing or wrong"),
        ("token in the query only", "GET", "/events?token=" + token, {}, None, None, 403, "token"),
        ("token in a cookie only", "GET", "/scenario", {"Cookie": f"vela_view_{program.port}={token}"}, None, None,
         403, "token"),
        ("foreign Host", "GET", "/", with_token, "attacker.example:80", None, 403, "Host"),
        ("two Host headers", "GET", "/scenario", {"Host": "attacker.example:80", **with_token}, None, None, 400,
         "one Host"),
        ("GET of an action", "GET", "/action?" + raise_on_y, with_token, None, None, 405, "POST only"),
        ("action with the token in the query only", "POST", "/action?token=" + token, {}, None, raise_on_y, 403,
         "X-Vela-Token"),
        ("action from another site's page", "POST", "/action", {**with_token, "Origin": "http://evil.example"},
         None, raise_on_y, 403, "own page"),
        ("oversized action", "POST", "/action", with_token, None, raise_on_y + "&log_text=" + "a" * 10000, 413, ""),
        ("a file that is not the view's", "GET", "/../../etc/passwd", with_token, None, None, 404, ""),
        ("a request line of 5,000 characters", "GET", "/?" + "a" * 5000, with_token, None, None, 414, "too long"),
        ("a header of 5,000 bytes", "GET", "/", {**with_token, "X-Long": "a" * 5000}, None, None, 431, "too large"),
        ("headers of 9 KB in all", "GET", "/", {**with_token, **{f"X-{i}": "a" * 1000 for i in range(9)}}, None,
         None, 431, "too large"),
    ]
    for name, method, path, headers, host, body, status, says in cases:
        got, text, _ = request(program, method, path, host, headers, body)
        assert got == status, f"{name}: {got} {text}"
        assert says in text, f"{name}: {text}"
    # A header block of 9 MB is answered as soon as its first 8 KB are in.
    assert raw_exchange(program, f"GET / HTTP/1.1\r\nHost: {program.host}\r\n".encode(), 9 << 20).startswith(
        "HTTP/1.1 431")
    # None of them reached the network.
    program.wait_for(lambda t, pos, in1, error: t > 0, "a cycle")
    assert program.latest()[3] == 0


def test_page_files_and_an_action(program):
    # The page's own files are the same for everyone (they are installed for reading too):
    # they need the right Host, not the token, and no answer sets a cookie.
    for path in ("/", "/index.html", "/view.js", "/view.css"):
        status, page, response = request(program, "GET", path)
        assert status == 200, path
        assert response.getheader("Set-Cookie") is None, path
        assert "default-src 'self'" in response.getheader("Content-Security-Policy")
    with_token = {"X-Vela-Token": program.token}
    status, text, _ = request(program, "POST", "/action", headers=with_token,
                              body=action({"action": "raise_alarm", "slave": 1, "name": "AL024"}))
    assert status == 400 and "alarms belong to M3 drives" in text
    status, text, response = request(program, "POST", "/action", headers=with_token,
                                     body=action({"action": "raise_fault", "slave": 1, "name": "X_pe"}))
    assert status == 200, text
    assert response.getheader("Set-Cookie") is None
    program.wait_for(lambda t, pos, in1, error: error == 1, "Y in error")
    status, scenario, _ = request(program, "GET", "/scenario", headers=with_token)
    assert status == 200 and "raise_fault = 'X_pe'" in scenario and "slave = 'Y'" in scenario
    # The scenario's time is, to the last bit, the time the action took effect.
    connection, response = open_stream(program)
    data = b""
    while b"\n\n" not in data:
        data += response.read1(65536)
    connection.close()
    applied = json.loads(data.split(b"data: ", 1)[1].split(b"\n\n")[0])["actions"]
    assert [event["at_ms"] for event in tomllib.loads(scenario)["event"]] == [applied[0]["at_ms"]]


def open_stream(program):
    connection = http.client.HTTPConnection(program.host, timeout=10)
    connection.request("GET", "/events", headers={"X-Vela-Token": program.token})
    response = connection.getresponse()
    assert response.status == 200
    return connection, response


def test_stream_sends_snapshots(program):
    connection, response = open_stream(program)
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
        stream, response = open_stream(program)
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


def trickle(program, stop, every=0.2):
    """A client that sends its request a byte at a time and never finishes it; True once the view closed it."""
    client = socket.create_connection(program.address(), timeout=10)
    request_bytes = itertools.cycle(f"GET /events HTTP/1.1\r\nHost: {program.host}\r\nX-Pad: ".encode())
    try:
        while not stop.is_set():
            client.sendall(bytes([next(request_bytes)]))
            if select.select([client], [], [], every)[0] and not client.recv(4096):
                return True
    except OSError:
        return True
    finally:
        client.close()
    return False


def test_twenty_slow_clients_hold_neither_the_page_nor_the_end(tmp_path):
    program = ViewProgram(tmp_path)
    stop = threading.Event()
    slow = [threading.Thread(target=trickle, args=(program, stop)) for _ in range(20)]
    try:
        for client in slow:
            client.start()
        time.sleep(0.5)
        for path, headers in (("/", {}), ("/view.js", {}), ("/scenario", {"X-Vela-Token": program.token})):
            status, _, _ = request(program, "GET", path, headers=headers)
            assert status == 200, path
        connection, response = open_stream(program)
        assert b"data: " in response.read1(65536)
        # The program ends within a second, the slow clients and an open stream notwithstanding.
        assert program.time_to_stop() < 1.0
        connection.close()
    finally:
        stop.set()
        for client in slow:
            client.join()


def test_a_request_that_trickles_is_cut_at_its_deadline(program):
    stop = threading.Event()
    cut = []
    client = threading.Thread(target=lambda: cut.append(trickle(program, stop, every=0.25)))
    client.start()
    client.join(timeout=7)  # the whole request has 5 s
    stop.set()
    client.join()
    assert cut == [True]


def test_huge_header_blocks_leave_memory_flat(program):
    """Four clients sending 32 MB of headers, with a foreign Host and no token."""
    program.wait_for(lambda t, pos, in1, error: t > 0, "a cycle")
    before = program.rss_kb()
    head = b"GET / HTTP/1.1\r\nHost: attacker.example:80\r\n"
    answers = []
    senders = [threading.Thread(target=lambda: answers.append(raw_exchange(program, head, 32 << 20)))
               for _ in range(4)]
    for sender in senders:
        sender.start()
    for sender in senders:
        sender.join()
    assert answers == ["HTTP/1.1 431 Request Header Fields Too Large"] * 4
    assert program.rss_kb() - before < 4096, (before, program.rss_kb())


def test_a_flood_without_the_token_leaves_the_owner_his_rate(program):
    for _ in range(150):
        request(program, "GET", "/events", host="attacker.example:80")
    for _ in range(150):
        request(program, "GET", "/scenario")
    status, text, _ = request(program, "GET", "/scenario", headers={"X-Vela-Token": program.token})
    assert status == 200, text
    status, text, _ = request(program, "POST", "/action", headers={"X-Vela-Token": program.token},
                              body=action({"action": "set_state", "slave": 0, "name": "I1", "value": 1}))
    assert status == 200, text
    # The flood itself is held to its own rate: a burst well beyond the bucket, sent
    # faster than it refills, meets 429 however slowly the flood above was sent.
    statuses = {request(program, "GET", "/", host="attacker.example:80")[0] for _ in range(200)}
    assert 429 in statuses, statuses


TOKEN_FILE = "vela-view-token"
PLANTED = "0123456789abcdef0123456789abcdef"


def plant_link(folder):
    target = folder / "target"
    target.write_text("keep me\n")
    target.chmod(0o644)
    (folder / TOKEN_FILE).symlink_to(target)
    return lambda: target.read_text() == "keep me\n" and stat.S_IMODE(target.stat().st_mode) == 0o644


def plant_dangling_link(folder):
    (folder / TOKEN_FILE).symlink_to(folder / "made-by-the-view")
    return lambda: not (folder / "made-by-the-view").exists()


def plant_folder(folder):
    (folder / TOKEN_FILE).mkdir(mode=0o755)
    return lambda: stat.S_IMODE((folder / TOKEN_FILE).stat().st_mode) == 0o755


def plant_open_file(mode):
    def plant(folder):
        (folder / TOKEN_FILE).write_text(PLANTED + "\n")
        (folder / TOKEN_FILE).chmod(mode)
        return lambda: (folder / TOKEN_FILE).read_text() == PLANTED + "\n"
    return plant


def plant_foreign_file(folder):
    (folder / TOKEN_FILE).write_text(PLANTED + "\n")
    (folder / TOKEN_FILE).chmod(0o600)
    os.chown(folder / TOKEN_FILE, 65534, 65534)
    return lambda: (folder / TOKEN_FILE).read_text() == PLANTED + "\n"


@pytest.mark.parametrize("plant, says", [
    (plant_link, "is a symbolic link"),
    (plant_dangling_link, "is a symbolic link"),
    (plant_folder, "is a folder"),
    (plant_open_file(0o666), "is open to other users (mode 0666)"),
    (plant_open_file(0o644), "is open to other users (mode 0644)"),
    pytest.param(plant_foreign_file, "belongs to another user",
                 marks=pytest.mark.skipif(os.geteuid() != 0, reason="only root can give a file away")),
])
def test_a_token_file_not_the_users_alone_is_left_as_it_is(tmp_path, plant, says):
    runtime = tmp_path / "runtime"
    runtime.mkdir(mode=0o700)
    unchanged = plant(runtime)
    tokens = set()
    for _ in range(2):
        program = ViewProgram(tmp_path, runtime=runtime)
        program.stop()
        notices = [line for line in program.stderr if "token file" in line]
        assert notices == [f"vela: the token file {runtime / TOKEN_FILE} {says}: it is left as it is, and the "
                           "view's token lasts this run only\n"], program.stderr
        tokens.add(program.token)
    assert unchanged()
    assert PLANTED not in tokens and len(tokens) == 2


def test_the_token_file_is_made_for_the_user_alone_and_kept(tmp_path):
    tokens = []
    for _ in range(2):
        program = ViewProgram(tmp_path)
        program.stop()
        assert not any("token file" in line for line in program.stderr), program.stderr
        tokens.append(program.token)
    kept = tmp_path / TOKEN_FILE
    assert stat.S_IMODE(kept.stat().st_mode) == 0o600
    assert kept.read_text() == tokens[0] + "\n" and tokens[1] == tokens[0]


def test_every_interface_announces_its_port_and_admits_its_own_address(tmp_path):
    running = ViewProgram(tmp_path, address="0.0.0.0:0")
    try:
        port = running.port
        assert port != 0
        warning = f"warning: the view listens on 0.0.0.0:{port}, which other machines may reach"
        assert warning in "".join(running.stderr)
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        connection.request("GET", "/scenario", headers={"X-Vela-Token": running.token})
        assert connection.getresponse().status == 200
        connection.close()
    finally:
        running.stop()
