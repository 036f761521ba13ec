#!/usr/bin/env bash
# The installed package as a user meets it. One step per call:
#   install  BUILD PREFIX            cmake --install of the build into PREFIX (fresh)
#   deb      BUILD DEB_DIR ROOT      the Debian package made by cpack into DEB_DIR, unpacked into ROOT
#   layout   PREFIX                  the files an installation holds, where they belong
#   deb-fields DEB_DIR               the package's control fields
#   cmake-consumer PREFIX WORK       a project using find_package(vela) built in WORK, then run
#   pkgconfig-consumer PREFIX WORK   a program built with cc and pkg-config in WORK, then run
#   pendra   PREFIX                  the installed console starts on a virtual X server
# Settings from the build, in the environment: LIBDIR and DOCDIR (relative to the prefix),
# SOVERSION, LIBRARY_VERSION, CONSOLE (1 when the console is installed), CC,
# CFLAGS and LDFLAGS (the build's own, so sanitizer builds link alike).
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
  debs=("$deb_dir"/*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $deb_dir, found: ${debs[*]}"
  dpkg -x "${debs[0]}" "$root"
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
    include/vela/axis.h include/vela/axis_result_list.h include/vela/axis_results.h include/vela/bus.h include/vela/sim.h include/vela/version.h \
    "$LIBDIR/cmake/vela/vela-config.cmake" "$LIBDIR/cmake/vela/vela-config-version.cmake" \
    "$LIBDIR/cmake/vela/vela-targets.cmake" "$LIBDIR/pkgconfig/vela-axis.pc" "$LIBDIR/pkgconfig/vela-sim.pc" \
    share/vela/root/C/ARVEN/dce/ethercat.dce share/vela/root/C/Vorlin/dce/ethercat.dce \
    "$DOCDIR/README.md" "$DOCDIR/network-file.md" \
    share/vela/examples/list_network/list_network.c; do
    [ -f "$prefix/$file" ] || fail "missing $file"
  done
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
  deb=$(echo "$deb_dir"/*.deb)
  [ "$(dpkg-deb -f "$deb" Package)" = vela-axis ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
  [ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no Maintainer"
  depends=$(dpkg-deb -f "$deb" Depends)
  grep -q 'libstdc++6' <<<"$depends" || fail "Depends lacks the C++ runtime: $depends"
  if [ "$CONSOLE" = 1 ]; then
    grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends lacks Qt 6 Widgets: $depends"
  fi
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
