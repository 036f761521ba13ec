# nlohmann-json for the Windows build: the header-only library of the Debian package
# nlohmann-json3-dev. Only the nlohmann folder is put on the include path, never
# /usr/include with the build machine's C library.
if(NOT TARGET nlohmann_json::nlohmann_json)
  set(VELA_NLOHMANN_JSON_HEADERS /usr/include/nlohmann CACHE PATH "nlohmann-json headers for the Windows build")
  if(NOT EXISTS ${VELA_NLOHMANN_JSON_HEADERS}/json.hpp)
    set(nlohmann_json_FOUND FALSE)
    set(nlohmann_json_NOT_FOUND_MESSAGE
        "no nlohmann-json headers in ${VELA_NLOHMANN_JSON_HEADERS} (install nlohmann-json3-dev)")
    return()
  endif()
  set(_vela_json_include ${CMAKE_BINARY_DIR}/_deps/nlohmann_json/include)
  file(MAKE_DIRECTORY ${_vela_json_include})
  file(CREATE_LINK ${VELA_NLOHMANN_JSON_HEADERS} ${_vela_json_include}/nlohmann SYMBOLIC)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_vela_json_include})
  unset(_vela_json_include)
endif()
set(nlohmann_json_FOUND TRUE)
