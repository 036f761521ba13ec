#!/usr/bin/env bash
# Installs the Debian packages a build needs, only those missing; quiet when all are there.
# Usage: tools/install-deps.sh [linux|console|fuzz|format|windows]...
set -euo pipefail

# ccache: the build uses a compiler cache when there is one, so a tree built again costs little.
packages=(build-essential ccache cmake pkg-config doxygen libgtest-dev libgmock-dev libbenchmark-dev libtomlplusplus-dev)
# The simulator's live view (docs/view.md): its HTTP server and JSON, and the browser its tests drive.
packages+=(libcpp-httplib-dev nlohmann-json3-dev chromium chromium-driver python3-selenium)
# velactl, the Python package `vela` with its plots and tests, and its offline install into a venv.
# velactl's man page is made from its own help by help2man.
packages+=(libcli11-dev help2man python3 python3-matplotlib python3-pytest python3-venv python3-pip python3-setuptools python3-wheel)
# The Python tests read the C headers with a real C parser to check the ctypes declarations.
packages+=(python3-pycparser)
for group in "$@"; do
  case "$group" in
    linux) packages+=(binutils-mingw-w64-x86-64 dpkg-dev file) ;;
    console) packages+=(qt6-base-dev xvfb xauth x11-utils fonts-arphic-uming) ;;
    fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    format) packages+=(clang-format) ;;
    windows) packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 wine fonts-wine xvfb imagemagick fonts-noto-cjk locales
      fonts-arphic-uming fonts-liberation python3-fontforge) ;;
    *) echo "install-deps: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/tmp/vela-apt.log 2>&1; then
    $sudo apt-get update -q >/dev/null 2>&1 || true
    $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/tmp/vela-apt.log 2>&1 \
      || { cat /tmp/vela-apt.log >&2; exit 1; }
  fi
fi

# The Windows console runs under wine in the traditional Chinese locale its captions are written in.
if [[ " $* " == *" windows "* ]] && ! locale -a 2>/dev/null | grep -qix 'zh_TW.utf8'; then
  echo "Generating the locale zh_TW.UTF-8"
  $sudo sed -i 's/^# *zh_TW.UTF-8 UTF-8/zh_TW.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^zh_TW.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_TW.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
