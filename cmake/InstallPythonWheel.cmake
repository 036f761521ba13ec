# Run by `cmake --install` (and so by cpack) for the component `python`: builds the
# wheel of the Python package for the prefix being installed into, ships it in
# VELA_WHEEL_DIR and installs it unpacked on Debian's Python path.
#
# The wheel records where this installation's axis library lies (vela/_installed.py),
# so it finds the library from any environment it is installed in, without
# VELA_LIBRARY. Pure Python: one wheel serves every Python from 3.9 on.
#
# Set by the caller: VELA_WHEEL_PYTHON (an interpreter with pip, setuptools and
# wheel), VELA_WHEEL_SOURCE_DIR (the package's folder with pyproject.toml and
# VERSION), VELA_WHEEL_WORK_DIR, VELA_WHEEL_AXIS_LIBRARY (relative to the prefix),
# VELA_WHEEL_DIR and VELA_WHEEL_SITE_DIR (relative to the prefix).
set(prefix "${CMAKE_INSTALL_PREFIX}")
# One work folder per destination: the suite installs into two at once.
string(MD5 destination_key "$ENV{DESTDIR}${prefix}")
set(work "${VELA_WHEEL_WORK_DIR}/${destination_key}")
file(REMOVE_RECURSE "${work}")
file(COPY "${VELA_WHEEL_SOURCE_DIR}/" DESTINATION "${work}/source")
file(WRITE "${work}/source/vela/_installed.py"
  "\"\"\"Where the installation this wheel was built for put the axis library.\"\"\"\n"
  "AXIS_LIBRARY = \"${prefix}/${VELA_WHEEL_AXIS_LIBRARY}\"\n")
execute_process(
  COMMAND "${VELA_WHEEL_PYTHON}" -m pip wheel --no-build-isolation --no-deps --no-index --no-cache-dir
          --disable-pip-version-check --quiet --wheel-dir "${work}/wheel" "${work}/source"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB wheel "${work}/wheel/vela-*-py3-none-any.whl")
if(NOT result EQUAL 0 OR NOT wheel)
  message(FATAL_ERROR "The wheel of the Python package was not built (${result}):\n${output}")
endif()
file(INSTALL "${wheel}" DESTINATION "${prefix}/${VELA_WHEEL_DIR}")

# Unpacked, a wheel is an installation: the package and its dist-info, which
# carries the pytest plugin's entry point.
file(ARCHIVE_EXTRACT INPUT "${wheel}" DESTINATION "${work}/unpacked")
file(INSTALL "${work}/unpacked/" DESTINATION "${prefix}/${VELA_WHEEL_SITE_DIR}")
