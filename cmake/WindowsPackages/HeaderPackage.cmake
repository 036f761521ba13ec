# A header-only library for the Windows build, as an imported target. Only the
# library's own folder (or, with SINGLE_HEADER, its one header) is linked into a
# private include folder, never /usr/include with the build machine's C library.
#   vela_windows_header_package(<package> <target> <cache variable> <default folder> <probe header> <hint>
#                               [SINGLE_HEADER] [LINK <libraries>...] [DEFINITIONS <definitions>...])
# Sets <package>_FOUND, or returns from the calling config file with
# <package>_NOT_FOUND_MESSAGE when the folder lacks the probe header.
macro(vela_windows_header_package package target folder_variable default_folder probe hint)
  cmake_parse_arguments(_vela_header "SINGLE_HEADER" "" "LINK;DEFINITIONS" ${ARGN})
  if(NOT TARGET ${target})
    set(${folder_variable} ${default_folder} CACHE PATH "${package} headers for the Windows build")
    if(NOT EXISTS ${${folder_variable}}/${probe})
      set(${package}_FOUND FALSE)
      set(${package}_NOT_FOUND_MESSAGE "no ${probe} in ${${folder_variable}} (${hint})")
      return()
    endif()
    if(_vela_header_SINGLE_HEADER)
      set(_vela_header_linked ${${folder_variable}}/${probe})
    else()
      set(_vela_header_linked ${${folder_variable}})
    endif()
    get_filename_component(_vela_header_name ${_vela_header_linked} NAME)
    set(_vela_header_include ${CMAKE_BINARY_DIR}/_deps/${package}/include)
    file(MAKE_DIRECTORY ${_vela_header_include})
    file(CREATE_LINK ${_vela_header_linked} ${_vela_header_include}/${_vela_header_name} SYMBOLIC)
    add_library(${target} INTERFACE IMPORTED)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_vela_header_include}
                                               INTERFACE_LINK_LIBRARIES "${_vela_header_LINK}"
                                               INTERFACE_COMPILE_DEFINITIONS "${_vela_header_DEFINITIONS}")
  endif()
  set(${package}_FOUND TRUE)
endmacro()
