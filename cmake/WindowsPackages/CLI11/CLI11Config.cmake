# CLI11 for the Windows build: the header-only library of the Debian package.
# Only the CLI folder is put on the include path, never /usr/include with the
# build machine's C library.
if(NOT TARGET CLI11::CLI11)
  set(VELA_CLI11_HEADERS /usr/include/CLI CACHE PATH "CLI11 headers for the Windows build")
  if(NOT EXISTS ${VELA_CLI11_HEADERS}/CLI.hpp)
    set(CLI11_FOUND FALSE)
    set(CLI11_NOT_FOUND_MESSAGE "no CLI11 headers in ${VELA_CLI11_HEADERS} (install libcli11-dev)")
    return()
  endif()
  set(_vela_cli11_include ${CMAKE_BINARY_DIR}/_deps/cli11/include)
  file(MAKE_DIRECTORY ${_vela_cli11_include})
  file(CREATE_LINK ${VELA_CLI11_HEADERS} ${_vela_cli11_include}/CLI SYMBOLIC)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_vela_cli11_include})
  unset(_vela_cli11_include)
endif()
set(CLI11_FOUND TRUE)
