"""Installs the package offline into a fresh virtual environment and runs a user's first script with it.

Run by ctest: install_in_venv.py --source python/ --work BUILD/venv-check --library BUILD/lib/libaxis.so
"""
import argparse
import os
import shutil
import subprocess
import sys
import textwrap
import venv
from pathlib import Path

FIRST_SCRIPT = textwrap.dedent("""
    import vela
    x = vela.Axis("X", unit="deg", model="K5")
    with vela.connect():
        x.servo_on()
        x.home()
        x.move(90.0)
        print(f"{x.feedback_pos():.3f}")
    x.close()
    z = vela.Axis("Z", unit="deg", model="K5")
    try:
        with vela.connect():
            pass
    except vela.VelaError as error:
        print(error.code, error.name)
""")

FIXTURE_TEST = textwrap.dedent("""
    def test_fixture_from_the_installed_plugin(vela_network):
        x = vela_network.axis("X")
        with vela_network.connected():
            x.servo_on()
            assert x.is_ready() is True
""")


def run(command, **options):
    done = subprocess.run(command, capture_output=True, text=True, check=False, **options)
    if done.returncode != 0:
        sys.exit(f"{' '.join(map(str, command))} failed ({done.returncode}):\n{done.stdout}\n{done.stderr}")
    return done.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--work", type=Path, required=True)
    parser.add_argument("--library", type=Path, required=True)
    options = parser.parse_args()
    options.work, options.library = options.work.resolve(), options.library.resolve()

    shutil.rmtree(options.work, ignore_errors=True)
    # pip builds in the folder it installs from: a copy keeps the source tree clean.
    source = options.work / "source"
    shutil.copytree(options.source, source, ignore=shutil.ignore_patterns("tests", "CMakeLists.txt", "__pycache__"))
    environment = options.work / "venv"
    venv.create(environment, system_site_packages=True, with_pip=True)
    python = environment / "bin" / "python"
    run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index", "--quiet", str(source)])

    env = {key: value for key, value in os.environ.items() if key not in ("PYTHONPATH", "VELA_ROOT", "VELA_TRACE")}
    env.update(VELA_LIBRARY=str(options.library), VELA_VIRTUAL_CLOCK="1")
    output = run([python, "-c", FIRST_SCRIPT], env=env, cwd=options.work)
    if output.split("\n")[:2] != ["90.000", "13 VELA_ERR_AXIS_NOT_FOUND"]:
        sys.exit(f"unexpected output of the first script:\n{output}")

    (options.work / "test_fixture.py").write_text(FIXTURE_TEST)
    run([python, "-m", "pytest", "-q", "-p", "no:cacheprovider", str(options.work / "test_fixture.py")], env=env,
        cwd=options.work)
    print("installed, connected, moved to 90.000, missing axis gave 13; fixture found through the entry point")


if __name__ == "__main__":
    main()
