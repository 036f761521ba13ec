# nlohmann-json for the Windows build: the header-only library of the Debian package
# nlohmann-json3-dev.
include(${CMAKE_CURRENT_LIST_DIR}/../HeaderPackage.cmake)
vela_windows_header_package(nlohmann_json nlohmann_json::nlohmann_json VELA_NLOHMANN_JSON_HEADERS /usr/include/nlohmann
                            json.hpp "install nlohmann-json3-dev")
