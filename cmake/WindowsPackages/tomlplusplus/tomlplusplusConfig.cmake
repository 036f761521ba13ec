# toml++ for the Windows build: the headers of the Debian package libtomlplusplus-dev,
# used header-only (the package's compiled library is a Linux one).
include(${CMAKE_CURRENT_LIST_DIR}/../HeaderPackage.cmake)
vela_windows_header_package(tomlplusplus tomlplusplus::tomlplusplus VELA_TOMLPLUSPLUS_HEADERS /usr/include/toml++ toml.h
                            "install libtomlplusplus-dev" DEFINITIONS TOML_HEADER_ONLY=1)
