"""The package's type hints hold for a user's typed script (it ships py.typed)."""
import subprocess
import sys
from pathlib import Path

import vela

USER_SCRIPT = '''
import vela
from vela import sim

x = vela.Axis("X", unit="deg", model="K5")
with vela.connect():
    x.servo_on()
    x.home()
    x.move(90.0, vel=45.0)
    position: float = x.feedback_pos()
    lower, upper = x.is_sw_limit()
    try:
        x.move(1e308)
    except vela.DriveRangeError as error:
        code: int = error.code
        name: str = error.name
print(position, lower, upper, sim.now_ms(), vela.Result.VELA_OK)
'''


def test_a_typed_user_script_passes_mypy_strict(tmp_path):
    package = Path(vela.__file__).parent
    assert (package / "py.typed").exists()
    script = tmp_path / "user.py"
    script.write_text(USER_SCRIPT)
    done = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir", str(tmp_path),
                           str(script)], capture_output=True, text=True, cwd=tmp_path,
                          env={"MYPYPATH": str(package.parent), "PATH": "/usr/bin:/bin"})
    assert done.returncode == 0, done.stdout + done.stderr
