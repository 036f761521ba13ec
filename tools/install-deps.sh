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
# The package's type hints are checked as a user's type checker reads them (python/tests).
packages+=(python3-mypy)
# console: the Qt front and its display; xdotool, imagemagick and python3-xlib click,
# photograph and close the real window (tools/qt-pendra-check).
for group in "$@"; do
  case "$group" in
    linux) packages+=(binutils-mingw-w64-x86-64 dpkg-dev file) ;;
    console) packages+=(qt6-base-dev xvfb xauth x11-utils fonts-arphic-uming xdotool imagemagick python3-xlib) ;;
    fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    format) packages+=(clang-format) ;;
    windows) packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 wine fonts-wine xvfb imagemagick fonts-noto-cjk locales
      fonts-arphic-uming fonts-liberation python3-fontforge dpkg-dev) ;;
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

# The live view in vela.dll needs the whole header-only cpp-httplib: the binary package holds a
# declarations-only header and a Linux library. Debian's source package of the same version holds
# the whole header with Debian's patches; apt fetches it with its own signature and checksum checks,
# from deb-src entries for the same Debian mirrors and suites as the machine's deb entries.
httplib_source_dir=/usr/local/src/vela-deps/cpp-httplib
httplib_sources_list=/etc/apt/sources.list.d/vela-deb-src.list

# One-line deb-src entries for the Debian mirrors of every enabled deb entry (both formats of sources).
debian_source_entries() {
  local one_line=()
  [ -f /etc/apt/sources.list ] && one_line+=(/etc/apt/sources.list)
  for file in /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] && [ "$file" != "$httplib_sources_list" ] && one_line+=("$file")
  done
  if [ ${#one_line[@]} -gt 0 ]; then
    awk '$1 == "deb" && $0 ~ /[/.]debian\.org\// { $1 = "deb-src"; print }' "${one_line[@]}"
  fi
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk '
      function flush(   i, j, n_uri, n_suite, uri, suite, options) {
        if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris ~ /[/.]debian\.org\//) {
          n_uri = split(uris, uri, " ")
          n_suite = split(suites, suite, " ")
          options = signed_by == "" ? "" : "[signed-by=" signed_by "] "
          for (i = 1; i <= n_uri; i++)
            for (j = 1; j <= n_suite; j++)
              print "deb-src " options uri[i] " " suite[j] " " components
        }
        types = uris = suites = components = signed_by = enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      {
        field = tolower($1); sub(/:$/, "", field); $1 = ""; sub(/^ +/, "")
        if (field == "types") types = $0
        else if (field == "uris") uris = $0
        else if (field == "suites") suites = $0
        else if (field == "components") components = $0
        else if (field == "signed-by") signed_by = $0
        else if (field == "enabled") enabled = tolower($0)
      }
      END { flush() }' "$file"
  done
}

fetch_httplib_source() {
  local version
  version="$(dpkg-query -W -f='${source:Version}' libcpp-httplib-dev)"
  if [ -f "$httplib_source_dir/httplib.h" ] && [ "$(cat "$httplib_source_dir/.debian-version" 2>/dev/null)" = "$version" ]; then
    return
  fi
  echo "Fetching Debian's source package cpp-httplib $version into $httplib_source_dir"
  if ! apt-cache showsrc cpp-httplib 2>/dev/null | grep -qx "Version: $version"; then
    local entries
    entries="$(debian_source_entries)"
    if [ -z "$entries" ]; then
      echo "install-deps: no Debian mirror among apt's deb entries to fetch the source of cpp-httplib from" >&2
      exit 1
    fi
    echo "# Debian's source packages, for the whole cpp-httplib header of the Windows build (tools/install-deps.sh)." \
      | $sudo tee "$httplib_sources_list" >/dev/null
    echo "$entries" | $sudo tee -a "$httplib_sources_list" >/dev/null
    $sudo apt-get update -q >/tmp/vela-apt.log 2>&1 || { cat /tmp/vela-apt.log >&2; exit 1; }
  fi
  $sudo mkdir -p "$(dirname "$httplib_source_dir")"
  local work
  work="$($sudo mktemp -d "$httplib_source_dir.XXXXXX")"
  if ! (cd "$work" && $sudo apt-get source -q "cpp-httplib=$version") >/tmp/vela-apt.log 2>&1; then
    cat /tmp/vela-apt.log >&2
    $sudo rm -rf "$work"
    echo "install-deps: apt could not fetch and check Debian's source of cpp-httplib $version (see above)" >&2
    exit 1
  fi
  local unpacked
  unpacked="$(find "$work" -mindepth 2 -maxdepth 2 -name httplib.h -printf '%h\n' | head -n 1)"
  if [ -z "$unpacked" ]; then
    $sudo rm -rf "$work"
    echo "install-deps: Debian's source of cpp-httplib $version holds no httplib.h" >&2
    exit 1
  fi
  echo "$version" | $sudo tee "$unpacked/.debian-version" >/dev/null
  $sudo rm -rf "$httplib_source_dir"
  $sudo mv "$unpacked" "$httplib_source_dir"
  $sudo rm -rf "$work"
}

if [[ " $* " == *" windows "* ]]; then
  fetch_httplib_source
fi
