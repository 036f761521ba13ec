"""A machine program with the live view on, for the view's tests.

Runs view_driver (it jogs X and prints, every 10 ms of virtual time, X's
position, X's input 1 and whether Y is in error) with VELA_SIM_VIEW set, and
reads the address the simulator announces on stderr.
"""
import os
import re
import shutil
import subprocess
import threading
import time
import urllib.parse
from pathlib import Path

DRIVER = os.environ["VELA_VIEW_DRIVER"]
# Under wine (the Windows build's test) the driver is a Windows program, started by tools/wine-run.
WINE_RUN = os.environ.get("VELA_VIEW_WINE_RUN")
WINE_PREFIX = os.environ.get("VELA_VIEW_WINE_PREFIX")
RUN_DRIVER = [WINE_RUN, "--prefix=" + WINE_PREFIX, DRIVER] if WINE_RUN else [DRIVER]
DEFAULT_ROOT = Path(os.environ["VELA_VIEW_DEFAULT_ROOT"])
ANNOUNCED = re.compile(r"vela: live view of the simulated network: (http://\S+)")
LINE = re.compile(r"t=(\S+) x_pos=(\S+) x_in1=(\d) y_error=(\d)")


def root_with_network(folder, network):
    """A copy of the default root in `folder` whose network file is `network`."""
    root = Path(folder) / "root"
    shutil.copytree(DEFAULT_ROOT, root)
    (root / "C" / "ARVEN" / "dce" / "ethercat.dce").write_text(network)
    return root


def large_network(count=1000):
    """X and Y (K5), as the driver wants them, then drives of every model and, every fourth, an I/O module."""
    models = ["K5", "K6", "K5R", "M3"]
    slaves = []
    for position in range(count):
        name = "XY"[position] if position < 2 else f"S{position:04d}"
        model = "K5" if position < 2 else "RUNE" if position % 4 == 3 else models[position // 4 % 4]
        slaves.append(f'[[slave]]\nname  = "{name}"\nmodel = "{model}"\n')
    return "\n".join(slaves)


def default_network():
    return (DEFAULT_ROOT / "C" / "ARVEN" / "dce" / "ethercat.dce").read_text()


def run_unpaced(model_of_y, cycles, root):
    """The driver's lines of a run without the view, as a replay gives them."""
    env = dict(os.environ, VELA_ROOT=str(root))
    env.pop("VELA_SIM_VIEW", None)
    done = subprocess.run([DRIVER, model_of_y, str(cycles)], env=env, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return done.stdout.splitlines()


def parts_of(host):
    """("127.0.0.1", 8765) of "127.0.0.1:8765"."""
    name, port = host.rsplit(":", 1)
    return name.strip("[]"), int(port)


class ViewProgram:
    """The driver, paced in real time, with the view on `address`."""

    def __init__(self, tmp_path, model_of_y="K5", root=None, address="127.0.0.1:0", trace=None, runtime=None):
        env = dict(os.environ, VELA_SIM_VIEW=address, XDG_RUNTIME_DIR=str(runtime or tmp_path))
        if root is not None:
            env["VELA_ROOT"] = str(root)
        if trace is not None:
            env["VELA_TRACE"] = str(trace)
        self.process = subprocess.Popen(RUN_DRIVER + [model_of_y, "100000", "paced"], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.lines = []
        self.stderr = []
        self.announced = threading.Event()
        self._stdout_reader = threading.Thread(target=self._read_stdout, daemon=True)
        self._stdout_reader.start()
        threading.Thread(target=self._read_stderr, daemon=True).start()
        assert self.announced.wait(10), "no view announced: " + "".join(self.stderr)
        found = ANNOUNCED.search("".join(self.stderr))
        self.url = found.group(1)
        parts = urllib.parse.urlsplit(self.url)
        self.host = parts.netloc
        self.port = parts.port
        self.token = urllib.parse.parse_qs(parts.fragment)["token"][0]

    def address(self):
        return parts_of(self.host)

    def _read_stdout(self):
        for line in self.process.stdout:
            self.lines.append(line.strip())

    def _read_stderr(self):
        for line in self.process.stderr:
            self.stderr.append(line)
            if ANNOUNCED.search(line):
                self.announced.set()

    def latest(self):
        """(t, x position, x input 1, y error) of the last line, or None."""
        for line in reversed(self.lines):
            found = LINE.match(line)
            if found:
                return float(found.group(1)), float(found.group(2)), int(found.group(3)), int(found.group(4))
        return None

    def wait_for(self, condition, what, seconds=15):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            latest = self.latest()
            if latest is not None and condition(*latest):
                return latest
            time.sleep(0.02)
        raise AssertionError(f"the program never saw {what}; last line: {self.latest()}")

    def stop(self):
        """Ends the run as the program would end; its printed lines stay in `lines`."""
        if self.process.poll() is None:
            self.process.stdin.write("stop\n")
            self.process.stdin.flush()
        assert self.process.wait(timeout=20) == 0, "".join(self.stderr)
        self._stdout_reader.join(timeout=10)
        return [line for line in self.lines if LINE.match(line)]

    def time_to_stop(self):
        """Ends the run and says how long the program took to end after it was asked."""
        asked = time.monotonic()
        self.process.stdin.write("stop\n")
        self.process.stdin.flush()
        assert self.process.wait(timeout=20) == 0, "".join(self.stderr)
        return time.monotonic() - asked

    def rss_kb(self):
        """The program's resident memory (Linux)."""
        status = Path(f"/proc/{self.process.pid}/status").read_text()
        return int(re.search(r"VmRSS:\s+(\d+) kB", status).group(1))
