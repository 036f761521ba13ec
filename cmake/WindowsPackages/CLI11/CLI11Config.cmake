# CLI11 for the Windows build: the header-only library of the Debian package libcli11-dev.
include(${CMAKE_CURRENT_LIST_DIR}/../HeaderPackage.cmake)
vela_windows_header_package(CLI11 CLI11::CLI11 VELA_CLI11_HEADERS /usr/include/CLI CLI.hpp "install libcli11-dev")
