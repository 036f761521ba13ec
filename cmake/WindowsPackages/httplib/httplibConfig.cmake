# cpp-httplib for the Windows build: the whole header-only httplib.h of Debian's
# source package cpp-httplib (the binary package holds a declarations-only header
# and a Linux library), fetched and checked by apt in `tools/install-deps.sh windows`.
# Winsock is linked here: the header asks for it by a pragma only the Microsoft
# compiler reads.
include(${CMAKE_CURRENT_LIST_DIR}/../HeaderPackage.cmake)
vela_windows_header_package(httplib httplib::httplib VELA_HTTPLIB_SOURCE_DIR /usr/local/src/vela-deps/cpp-httplib
                            httplib.h "tools/install-deps.sh windows fetches Debian's source of cpp-httplib"
                            SINGLE_HEADER LINK ws2_32)
