# Import libraries that bind a DLL's exports by ordinal only.
include_guard(GLOBAL)
#
# vela_ordinal_import_library(<name> DEF <file.def> DLL <target> [NAMES <export>...])
#
# Makes <name>, a target to link with, whose import entries carry the ordinals
# of <file.def> and no names: a program linked with it asks the DLL of target
# <DLL> for ordinals alone, so any DLL with the same ordinals fits in its place.
# NAMES limits the entries to the exports named (all of the .def without it); a
# name the .def lacks is an error. The headers of <DLL> come along; its own
# import library (with names) does not.

function(vela_ordinal_import_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DEF;DLL" "NAMES")
  if(NOT arg_DEF OR NOT arg_DLL)
    message(FATAL_ERROR "vela_ordinal_import_library(${name}): DEF and DLL are required")
  endif()
  cmake_path(ABSOLUTE_PATH arg_DEF BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set(noname_def_script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/WindowsNonameDef.cmake)
  set(noname_def ${CMAKE_CURRENT_BINARY_DIR}/${name}.def)
  set(import_library ${CMAKE_CURRENT_BINARY_DIR}/lib${name}.a)
  list(JOIN arg_NAMES "," names)

  add_custom_command(OUTPUT ${noname_def}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${arg_DEF} -DOUTPUT=${noname_def} -DNAMES=${names}
            -P ${noname_def_script}
    DEPENDS ${arg_DEF} ${noname_def_script}
    COMMENT "Ordinal-only export table ${name}.def"
    VERBATIM)
  add_custom_command(OUTPUT ${import_library}
    COMMAND ${CMAKE_DLLTOOL} --input-def ${noname_def} --dllname $<TARGET_FILE_NAME:${arg_DLL}>
            --output-lib ${import_library}
    DEPENDS ${noname_def}
    COMMENT "Import library by ordinal lib${name}.a"
    VERBATIM)
  add_custom_target(${name}_import_library DEPENDS ${import_library})
  # The DLL is built whenever something is linked against its ordinals.
  add_dependencies(${name}_import_library ${arg_DLL})

  add_library(${name} INTERFACE)
  add_dependencies(${name} ${name}_import_library)
  target_link_libraries(${name} INTERFACE ${import_library})
  target_include_directories(${name} INTERFACE $<TARGET_PROPERTY:${arg_DLL},INTERFACE_INCLUDE_DIRECTORIES>)
endfunction()
