# cpp-httplib for the Windows build: the whole header-only httplib.h of Debian's
# source package cpp-httplib (the binary package holds a declarations-only header
# and a Linux library), fetched and checked by apt in `tools/install-deps.sh windows`.
# Only a folder holding httplib.h alone is put on the include path.
if(NOT TARGET httplib::httplib)
  set(VELA_HTTPLIB_SOURCE_DIR /usr/local/src/vela-deps/cpp-httplib CACHE PATH
      "Debian's source of cpp-httplib for the Windows build")
  if(NOT EXISTS ${VELA_HTTPLIB_SOURCE_DIR}/httplib.h)
    set(httplib_FOUND FALSE)
    set(httplib_NOT_FOUND_MESSAGE
        "no httplib.h in ${VELA_HTTPLIB_SOURCE_DIR} (tools/install-deps.sh windows fetches Debian's source of cpp-httplib)")
    return()
  endif()
  set(_vela_httplib_include ${CMAKE_BINARY_DIR}/_deps/cpp-httplib/include)
  file(MAKE_DIRECTORY ${_vela_httplib_include})
  file(CREATE_LINK ${VELA_HTTPLIB_SOURCE_DIR}/httplib.h ${_vela_httplib_include}/httplib.h SYMBOLIC)
  add_library(httplib::httplib INTERFACE IMPORTED)
  # Winsock: the header asks for it by a pragma only the Microsoft compiler reads.
  set_target_properties(httplib::httplib PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${_vela_httplib_include}
    INTERFACE_LINK_LIBRARIES ws2_32)
  unset(_vela_httplib_include)
endif()
set(httplib_FOUND TRUE)
