#!/usr/bin/env bash
# The installed package as a user meets it. One step per call:
#   install  BUILD PREFIX            cmake --install of the build into PREFIX (fresh)
#   deb      BUILD DEB_DIR ROOT      the Debian packages made by cpack into DEB_DIR, all unpacked into ROOT
#   layout   PREFIX                  the files an installation holds, where they belong
#   deb-fields DEB_DIR               the packages' names and control fields: who depends on what
#   deb-complete PREFIX ROOT         the packages together hold every file of an installation
#   wheel    PREFIX WORK PYTHON      the installed wheel in a fresh venv of PYTHON, with no build tools: the first script
#   deb-python ROOT WORK             the unpacked python3-vela on Debian's Python: the first script and the pytest fixture
#   cmake-consumer PREFIX WORK       a project using find_package(vela) built in WORK, then run
#   pkgconfig-consumer PREFIX WORK   a program built with cc and pkg-config in WORK, then run
#   pendra   PREFIX                  the installed console starts on a virtual X server
# Settings from the build, in the environment: LIBDIR and DOCDIR (relative to the prefix),
# SOVERSION, LIBRARY_VERSION, VERSION (the project's), CONSOLE (1 when the console is
# installed), OPTIMISED (1 for a release build), CC, CFLAGS and LDFLAGS (the build's
# own, so sanitizer builds link alike).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "install_check: $*" >&2; exit 1; }

# A program of the installation runs as a user's would: on the installed default
# root (no VELA_ROOT), with no library path, on the virtual clock.
run_installed() { env -u VELA_ROOT -u LD_LIBRARY_PATH VELA_VIRTUAL_CLOCK=1 "$@"; }

step=$1
shift
case "$step" in
install)
  build=$1 prefix=$2
  rm -rf "$prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  ;;

deb)
  build=$1 deb_dir=$2 root=$3
  rm -rf "$deb_dir" "$root"
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$deb_dir" >/dev/null
  [ -f "$deb_dir/vela-$VERSION-py3-none-any.whl" ] || fail "no wheel beside the packages: $(ls "$deb_dir")"
  for deb in "$deb_dir"/*.deb; do
    dpkg -x "$deb" "$root"
  done
  ;;

layout)
  prefix=$1
  lib=$prefix/$LIBDIR
  for name in axis vela vela_platform; do
    # libNAME.so -> libNAME.so.SOVERSION -> libNAME.so.VERSION, named by its SONAME.
    [ "$(readlink "$lib/lib$name.so")" = "lib$name.so.$SOVERSION" ] || fail "lib$name.so does not link to lib$name.so.$SOVERSION"
    [ "$(readlink "$lib/lib$name.so.$SOVERSION")" = "lib$name.so.$LIBRARY_VERSION" ] \
      || fail "lib$name.so.$SOVERSION does not link to lib$name.so.$LIBRARY_VERSION"
    dynamic=$(readelf -d "$lib/lib$name.so.$LIBRARY_VERSION")
    grep -q "(SONAME).*\[lib$name.so.$SOVERSION\]" <<<"$dynamic" || fail "lib$name has no SONAME lib$name.so.$SOVERSION"
    # Found beside each other, and nothing of the build tree left in the search path.
    grep -q '(RUNPATH).*\[\$ORIGIN\]' <<<"$dynamic" || fail "lib$name: RUNPATH is not \$ORIGIN: $(grep -E 'RUNPATH|RPATH' <<<"$dynamic")"
  done
  for file in \
    include/vela/axis.h include/vela/axis_result_list.h include/vela/axis_model_list.h include/vela/axis_results.h include/vela/bus.h include/vela/sim.h include/vela/version.h \
    "$LIBDIR/cmake/vela/vela-config.cmake" "$LIBDIR/cmake/vela/vela-config-version.cmake" \
    "$LIBDIR/cmake/vela/vela-targets.cmake" "$LIBDIR/pkgconfig/vela-axis.pc" "$LIBDIR/pkgconfig/vela-sim.pc" \
    share/vela/root/C/ARVEN/dce/ethercat.dce share/vela/root/C/Vorlin/dce/ethercat.dce \
    "$DOCDIR/README.md" "$DOCDIR/network-file.md" \
    share/vela/examples/list_network/list_network.c; do
    [ -f "$prefix/$file" ] || fail "missing $file"
  done
  # The reference renders every installed header, on a main page that shows the example.
  for page in index axis_8h axis__results_8h bus_8h sim_8h version_8h; do
    [ -f "$prefix/$DOCDIR/html/$page.html" ] || fail "the reference has no $page.html"
  done
  grep -q 'VELA_ConnectLumabus' "$prefix/$DOCDIR/html/index.html" || fail "the reference's main page lacks the example"
  for file in share/man/man1/velactl.1 share/bash-completion/completions/velactl \
    "share/vela/python/vela-$VERSION-py3-none-any.whl" lib/python3/dist-packages/vela/__init__.py \
    lib/python3/dist-packages/vela/_installed.py "lib/python3/dist-packages/vela-$VERSION.dist-info/entry_points.txt"; do
    [ -f "$prefix/$file" ] || fail "missing $file"
  done
  if [ "$OPTIMISED" = 1 ]; then
    # A release build: optimised, no debug information.
    for name in axis vela vela_platform; do
      sections=$(readelf -S "$lib/lib$name.so.$LIBRARY_VERSION")
      ! grep -q '\.debug_info' <<<"$sections" || fail "lib$name carries debug information"
    done
  fi
  [ -d "$prefix/share/vela/root/registry/HKLM/software/korel" ] || fail "missing the registry key folder of the default root"
  # The platform header and the suite's test support stay inside the project.
  for file in include/vela/platform.h include/vela/sim_testing.h; do
    [ ! -e "$prefix/$file" ] || fail "$file is installed"
  done
  if [ "$CONSOLE" = 1 ]; then
    [ -x "$prefix/bin/Pendra" ] || fail "missing bin/Pendra"
    runpath=$(readelf -d "$prefix/bin/Pendra" | grep RUNPATH || true)
    grep -q '\[\$ORIGIN/\.\./' <<<"$runpath" || fail "bin/Pendra: RUNPATH is not relative to \$ORIGIN: $runpath"
  fi
  ;;

deb-fields)
  deb_dir=$1
  runtime=libvela-axis$SOVERSION
  expected="$runtime libvela-axis-dev python3-vela vela-axis-doc velactl"
  [ "$CONSOLE" = 1 ] && expected="$expected pendra"
  names=$(for deb in "$deb_dir"/*.deb; do dpkg-deb -f "$deb" Package; done | sort | xargs)
  [ "$names" = "$(tr ' ' '\n' <<<"$expected" | sort | xargs)" ] || fail "packages: $names (expected $expected)"
  field() { dpkg-deb -f "$deb_dir/$1"_*.deb "$2"; }
  for name in $expected; do
    [ -n "$(field "$name" Maintainer)" ] || fail "$name: no Maintainer"
    [ "$(field "$name" Version)" = "$VERSION" ] || fail "$name: version $(field "$name" Version)"
  done
  # The libraries pull in the C++ runtime and the TOML library, and no Qt: the console alone does.
  depends=$(field "$runtime" Depends)
  grep -q 'libstdc++6' <<<"$depends" || fail "$runtime: Depends lacks the C++ runtime: $depends"
  ! grep -qi 'qt' <<<"$depends" || fail "$runtime: Depends names Qt: $depends"
  dpkg-deb -I "$deb_dir/$runtime"_*.deb shlibs >/dev/null || fail "$runtime has no shlibs file"
  for name in libvela-axis-dev velactl python3-vela; do
    depends=$(field "$name" Depends)
    grep -q "$runtime (= $VERSION)" <<<"$depends" || fail "$name: Depends lacks $runtime (= $VERSION): $depends"
    ! grep -qi 'qt' <<<"$depends" || fail "$name: Depends names Qt: $depends"
  done
  grep -q 'python3 (>= 3.9)' <<<"$(field python3-vela Depends)" || fail "python3-vela: Depends lacks python3"
  [ -z "$(field vela-axis-doc Depends)" ] || fail "vela-axis-doc depends on $(field vela-axis-doc Depends)"
  if [ "$CONSOLE" = 1 ]; then
    depends=$(field pendra Depends)
    grep -q 'libqt6widgets6' <<<"$depends" || fail "pendra: Depends lacks Qt 6 Widgets: $depends"
    grep -q "$runtime (= $VERSION)" <<<"$depends" || fail "pendra: Depends lacks $runtime: $depends"
  fi
  # What goes where: the headers in -dev, the versioned libraries alone in the run-time package.
  # Listed first: grep -q ends early, which would fail the pipe.
  contents() { dpkg-deb -c "$deb_dir/$1"_*.deb | awk '{print $6}'; }
  runtime_files=$(contents "$runtime")
  grep -q "/libaxis.so.$SOVERSION\$" <<<"$runtime_files" || fail "$runtime lacks libaxis.so.$SOVERSION"
  ! grep -qE '/include/|\.so$' <<<"$runtime_files" || fail "$runtime holds development files"
  grep -q '/include/vela/axis.h$' <<<"$(contents libvela-axis-dev)" || fail "libvela-axis-dev lacks vela/axis.h"
  grep -q '^\./usr/lib/python3/dist-packages/vela/__init__.py$' <<<"$(contents python3-vela)" \
    || fail "python3-vela is not on Debian's Python path"
  grep -q '/html/index.html$' <<<"$(contents vela-axis-doc)" || fail "vela-axis-doc lacks the reference"
  ;;

deb-complete)
  prefix=$1 root=$2
  # Every file of a full installation is in one of the packages: none left behind.
  [ -d "$prefix" ] && [ -d "$root/usr" ] || fail "no installation in $prefix or no unpacked packages in $root"
  listing() { (cd "$1" && find . -type f -o -type l | sort); }
  missing=$(comm -23 <(listing "$prefix") <(listing "$root/usr"))
  [ -z "$missing" ] || fail "in the installation but in no package: $missing"
  ;;

wheel)
  prefix=$1 work=$2 python=$3
  rm -rf "$work"
  # A plain venv of the given interpreter, its build tools taken away: the wheel needs none.
  "$python" -m venv "$work/venv"
  "$work/venv/bin/python" -m pip uninstall --yes --quiet setuptools wheel >/dev/null 2>&1 || true
  ! "$work/venv/bin/python" -c 'import setuptools' 2>/dev/null || fail "setuptools is still in the venv"
  "$work/venv/bin/python" -m pip install --no-index --quiet --disable-pip-version-check \
    "$prefix/share/vela/python/vela-$VERSION-py3-none-any.whl" || fail "pip could not install the wheel"
  # From elsewhere than the prefix, with no library path and no VELA_LIBRARY.
  output=$(cd "$work" && env -u VELA_LIBRARY -u PYTHONPATH -u VELA_ROOT -u LD_LIBRARY_PATH VELA_VIRTUAL_CLOCK=1 \
    "$work/venv/bin/python" "$here/first_script.py") || fail "the first script failed: $output"
  grep -qx 'position 90.000' <<<"$output" || fail "the first script printed: $output"
  grep -qx "library $prefix/$LIBDIR/libaxis.so.$SOVERSION" <<<"$output" || fail "not the installed library: $output"
  grep -q "^package $work/venv/" <<<"$output" || fail "not the venv's package: $output"
  ;;

deb-python)
  root=$1 work=$2
  rm -rf "$work"
  mkdir -p "$work"
  site=$root/usr/lib/python3/dist-packages
  output=$(cd "$work" && env -u VELA_LIBRARY -u VELA_ROOT -u LD_LIBRARY_PATH PYTHONPATH="$site" VELA_VIRTUAL_CLOCK=1 \
    /usr/bin/python3 "$here/first_script.py") || fail "the first script failed: $output"
  grep -qx 'position 90.000' <<<"$output" || fail "the first script printed: $output"
  grep -qx "library $root/usr/$LIBDIR/libaxis.so" <<<"$output" || fail "not the unpacked library: $output"
  # The pytest plugin is found through the entry point of the package's dist-info.
  printf 'def test_fixture(vela_network):\n    with vela_network.connected():\n        pass\n' >"$work/test_fixture.py"
  (cd "$work" && env -u VELA_LIBRARY -u VELA_ROOT PYTHONPATH="$site" VELA_VIRTUAL_CLOCK=1 PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 -m pytest -q -p no:cacheprovider test_fixture.py >"$work/pytest.log" 2>&1) \
    || fail "the vela_network fixture of the unpacked package: $(cat "$work/pytest.log")"
  ;;

cmake-consumer)
  prefix=$1 work=$2
  rm -rf "$work"
  cmake -S "$here/consumer" -B "$work" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$CC" >/dev/null
  cmake --build "$work" >/dev/null
  run_installed VELA_TRACE="$work/trace.jsonl" "$work/move_axis"
  # The installed simulator carried the connect and the move.
  grep -q '"op":"BusOpenNetwork"' "$work/trace.jsonl" || fail "no BusOpenNetwork in the trace"
  ;;

pkgconfig-consumer)
  prefix=$1 work=$2
  rm -rf "$work"
  mkdir -p "$work"
  export PKG_CONFIG_PATH="$prefix/$LIBDIR/pkgconfig"
  [ "$(pkg-config --modversion vela-axis)" = "$(pkg-config --modversion vela-sim)" ] || fail "vela-axis and vela-sim differ in version"
  # A plain command line; the program finds libaxis by the rpath it was linked with,
  # libaxis finds the rest beside itself.
  # shellcheck disable=SC2046,SC2086
  "$CC" $CFLAGS -o "$work/move_axis" "$here/consumer/move_axis.c" $(pkg-config --cflags --libs vela-axis) \
    -Wl,-rpath,"$(pkg-config --variable=libdir vela-axis)" -lm $LDFLAGS
  run_installed "$work/move_axis"
  ;;

pendra)
  prefix=$1
  # Started under Xvfb with no library path: it must load its libraries and show
  # its dialog. It runs until closed, so it is ended once its window is there.
  xvfb-run -a -s "-screen 0 1024x768x24" env -u VELA_ROOT -u LD_LIBRARY_PATH VELA_VIRTUAL_CLOCK=1 \
    bash -c '
      "$1" & pid=$!
      for _ in $(seq 100); do
        if xwininfo -root -tree | grep -q "\"Pendra\""; then kill "$pid"; wait "$pid" 2>/dev/null; exit 0; fi
        kill -0 "$pid" 2>/dev/null || { wait "$pid"; echo "Pendra ended with $? before showing a window" >&2; exit 1; }
        sleep 0.1
      done
      kill "$pid"; echo "Pendra showed no window within 10 s" >&2; exit 1' pendra "$prefix/bin/Pendra"
  ;;

*) fail "unknown step $step" ;;
esac
