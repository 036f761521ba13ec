# toml++ for the Windows build: the headers of the Debian package, used header-only
# (the package's compiled library is a Linux one). Only the toml++ folder is put on
# the include path, never /usr/include with the build machine's C library.
if(NOT TARGET tomlplusplus::tomlplusplus)
  set(VELA_TOMLPLUSPLUS_HEADERS /usr/include/toml++ CACHE PATH "toml++ headers for the Windows build")
  if(NOT EXISTS ${VELA_TOMLPLUSPLUS_HEADERS}/toml.h)
    set(tomlplusplus_FOUND FALSE)
    set(tomlplusplus_NOT_FOUND_MESSAGE "no toml++ headers in ${VELA_TOMLPLUSPLUS_HEADERS} (install libtomlplusplus-dev)")
    return()
  endif()
  set(_vela_toml_include ${CMAKE_BINARY_DIR}/_deps/tomlplusplus/include)
  file(MAKE_DIRECTORY ${_vela_toml_include})
  file(CREATE_LINK ${VELA_TOMLPLUSPLUS_HEADERS} ${_vela_toml_include}/toml++ SYMBOLIC)
  add_library(tomlplusplus::tomlplusplus INTERFACE IMPORTED)
  set_target_properties(tomlplusplus::tomlplusplus PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${_vela_toml_include}
    INTERFACE_COMPILE_DEFINITIONS TOML_HEADER_ONLY=1)
  unset(_vela_toml_include)
endif()
set(tomlplusplus_FOUND TRUE)
