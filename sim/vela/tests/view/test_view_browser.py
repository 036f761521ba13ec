"""The live view in a real browser (headless Chromium): the page follows the
program, and what is clicked there reaches the program at its next bus call."""
import http.server
import os
import socket
import threading
import time
from pathlib import Path

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

from view_program import ViewProgram, default_network, large_network, root_with_network, run_unpaced

CHROMIUM_ARGUMENTS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                      "--disable-background-networking", "--disable-component-update", "--disable-sync",
                      "--window-size=1280,1000"]


@pytest.fixture
def browser(tmp_path):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in CHROMIUM_ARGUMENTS + [f"--user-data-dir={tmp_path / 'chromium-profile'}"]:
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    yield driver
    driver.quit()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def text_of(browser, element_id):
    return browser.find_element(By.ID, element_id).text


def until(browser, condition, what, seconds=15):
    WebDriverWait(browser, seconds, poll_frequency=0.05).until(lambda _: condition(), message=what)


def shown_position(browser):
    counts = text_of(browser, "slave-0-position")
    return float(counts.replace(",", "")) if counts else None


def test_page_follows_the_jog_and_its_input_reaches_the_program(tmp_path, browser):
    port = free_port()
    program = ViewProgram(tmp_path, address=f"127.0.0.1:{port}")
    try:
        browser.get(program.url)
        until(browser, lambda: text_of(browser, "connection") == "connected", "the page connects")
        until(browser, lambda: browser.find_elements(By.ID, "slave-0-position") and shown_position(browser) is not None,
              "X's position shows")
        first = shown_position(browser)
        until(browser, lambda: shown_position(browser) > first, "X's position moves on the page")
        assert "lamp on" in browser.find_element(By.ID, "slave-0-moving").get_attribute("class")

        browser.find_element(By.ID, "slave-0-input-1").click()
        program.wait_for(lambda t, pos, in1, error: in1 == 1, "input 1 on after the click")
        until(browser, lambda: "on" in browser.find_element(By.ID, "slave-0-input-1").get_attribute("class").split(),
              "input 1 lit on the page")
        screenshot = os.environ.get("VELA_VIEW_SCREENSHOT")
        if screenshot:
            browser.save_screenshot(screenshot)
    finally:
        program.stop()

    # The program ends: the page says so, and finds the program again when it comes back on its address.
    until(browser, lambda: text_of(browser, "connection") == "disconnected", "the page shows disconnected")
    again = ViewProgram(tmp_path, address=f"127.0.0.1:{port}")
    try:
        until(browser, lambda: text_of(browser, "connection") == "connected", "the page reconnects")
    finally:
        again.stop()


class RecordingServer(http.server.ThreadingHTTPServer):
    """Another local web server, as a developer runs one beside the view: it keeps every
    request's line and headers."""

    def __init__(self):
        self.seen = []
        recording = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                recording.seen.append(self.requestline + "\n" + str(self.headers))
                body = b"<html><body>another server</body></html>"
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *_):
                pass

        super().__init__(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.serve_forever, daemon=True).start()


def test_another_local_server_never_receives_the_token(tmp_path, browser):
    other = RecordingServer()
    program = ViewProgram(tmp_path)
    try:
        browser.get(program.url)
        until(browser, lambda: browser.find_elements(By.ID, "slave-0-input-1"), "X's inputs show")
        browser.find_element(By.ID, "slave-0-input-1").click()
        program.wait_for(lambda t, pos, in1, error: in1 == 1, "input 1 on after the click")
        other_address = f"http://127.0.0.1:{other.server_address[1]}"
        browser.get(other_address + "/after-the-view")
        browser.execute_script("return fetch(arguments[0], {credentials: 'include'}).then(r => r.text())",
                               other_address + "/fetched")
        until(browser, lambda: len(other.seen) >= 2, "the other server asked twice")
    finally:
        program.stop()
        other.shutdown()
    assert all(program.token not in request for request in other.seen), other.seen
    assert not any("cookie" in request.lower() for request in other.seen), other.seen


def test_alarm_from_the_page_and_its_scenario_replays(tmp_path, browser):
    network = default_network().replace('name  = "Y"\nmodel = "K5"', 'name  = "Y"\nmodel = "M3"')
    assert 'model = "M3"' in network
    root = root_with_network(tmp_path / "live", network)
    program = ViewProgram(tmp_path, model_of_y="M3", root=root)
    try:
        browser.get(program.url)
        until(browser, lambda: text_of(browser, "connection") == "connected", "the page connects")
        until(browser, lambda: browser.find_elements(By.ID, "slave-1-fault"), "Y's alarms are offered")
        program.wait_for(lambda t, pos, in1, error: t > 0, "a cycle")
        browser.find_element(By.ID, "slave-0-input-1").click()
        program.wait_for(lambda t, pos, in1, error: in1 == 1, "input 1 on after the click")
        Select(browser.find_element(By.ID, "slave-1-fault")).select_by_value("AL024")
        browser.find_element(By.ID, "slave-1-log-text").send_keys("overcurrent by hand")
        browser.find_element(By.ID, "slave-1-raise").click()
        program.wait_for(lambda t, pos, in1, error: error == 1, "VELA_IsError of Y reading 1")
        until(browser, lambda: "AL024" in text_of(browser, "slave-1-faults"), "the alarm listed with its text")
        until(browser, lambda: 'event raise_alarm 1 Y AL024 text="overcurrent by hand"' in
              " ".join(text_of(browser, "trace").split()), "the alarm in the trace")
        # The jog of X ends at its limit, from the very time the limit is hit.
        browser.find_element(By.ID, "slave-0-hit-positive").click()
        until(browser, lambda: "event hit_limit" in text_of(browser, "trace"), "the limit in the trace")
        time.sleep(0.2)  # a few more cycles after the last action
        browser.find_element(By.ID, "save-scenario").click()
        until(browser, lambda: "raise_alarm" in browser.find_element(By.ID, "scenario").get_attribute("value"),
              "the scenario shows")
        scenario = browser.find_element(By.ID, "scenario").get_attribute("value")
    finally:
        lines = program.stop()

    assert scenario.count("[[event]]") == 3, scenario
    replay_root = root_with_network(tmp_path / "replay", network + "\n" + scenario)
    assert run_unpaced("M3", len(lines), replay_root) == lines


def test_a_network_of_a_thousand_slaves(tmp_path, browser):
    """Every card is there, those on screen drawn; a card far down comes when scrolled to,
    and a click on it shows. The times are printed (pytest -s); docs/view.md has them."""
    program = ViewProgram(tmp_path, root=root_with_network(tmp_path / "large", large_network()))
    try:
        asked = time.monotonic()
        browser.get(program.url)
        until(browser, lambda: browser.find_elements(By.ID, "slave-0-position") and shown_position(browser) is not None,
              "the first card shows")
        ready = time.monotonic() - asked
        assert browser.execute_script("return document.querySelectorAll('main > section.slave').length") == 1000
        built = browser.execute_script("return document.querySelectorAll('main canvas').length")
        assert 0 < built < 100, "only the cards on screen are built"
        browser.execute_script("document.getElementById('slave-500').scrollIntoView()")
        until(browser, lambda: browser.find_elements(By.ID, "slave-500-input-1"), "slave 500's card is built")
        point = browser.find_element(By.ID, "slave-500-input-1")
        clicked = time.monotonic()
        point.click()
        until(browser, lambda: "on" in point.get_attribute("class").split(), "input 1 of slave 500 lit")
        shown = time.monotonic() - clicked
        print(f"\n1,000 slaves: the page ready in {ready:.2f} s, a click shown in {shown * 1000:.0f} ms")
    finally:
        program.stop()
