# The Windows deliverables, cross-built with mingw-w64 (see docs/windows.md):
# the folder ready to ship, the console's Win32 front and the tests that run the
# Windows programs under wine. Included from the top-level CMakeLists.txt on
# Windows builds.

include(${CMAKE_CURRENT_LIST_DIR}/WindowsImportByOrdinal.cmake)

# The Linux suites reach the registry and the root folder through the Linux
# stand-ins; on Windows those are the real services, which these tests use.
option(VELA_BUILD_WINE_TESTS "Build the tests of the Windows programs (run under wine)" ${PROJECT_IS_TOP_LEVEL})


if(VELA_BUILD_WINE_TESTS)
  if(NOT VELA_BUILD_TESTS)
    enable_testing()
    find_package(GTest REQUIRED)
    include(GoogleTest)
  endif()
  add_subdirectory(appl/api/CAxis/tests/windows)
  add_subdirectory(tools/velactl/windows)
endif()

if(VELA_BUILD_CONSOLE)
  add_subdirectory(examples/Pendra/win32)
endif()

# --- The folder ready to ship -----------------------------------------------------
#
# dist/: axis.dll with its import library axis.lib, the simulated network vela.dll
# with vela.lib, the headers (vela/), the platform layer both share, Pendra.exe,
# velactl.exe, the default root (network files and registry keys) with the script
# that installs it, the ready-made scenarios that script can install instead, and
# the live view's page files (view/), for reading and adapting as on Linux.

# The registry keys of the default root, one per folder under sim/root/registry, as
# a .reg file for the 32-bit view ("reg import ... /reg:32").
set(VELA_ROOT_SOURCE_DIR ${PROJECT_SOURCE_DIR}/sim/root)
file(GLOB_RECURSE VELA_ROOT_KEY_MARKERS CONFIGURE_DEPENDS ${VELA_ROOT_SOURCE_DIR}/registry/*/.keep)
set(VELA_ROOT_REG_TEXT "REGEDIT4\n")
foreach(marker ${VELA_ROOT_KEY_MARKERS})
  get_filename_component(key_folder ${marker} DIRECTORY)
  file(RELATIVE_PATH key ${VELA_ROOT_SOURCE_DIR}/registry ${key_folder})
  string(REGEX REPLACE "^HKLM/" "HKEY_LOCAL_MACHINE/" key ${key})
  string(REGEX REPLACE "^HKCU/" "HKEY_CURRENT_USER/" key ${key})
  string(REPLACE "/" "\\" key ${key})
  string(APPEND VELA_ROOT_REG_TEXT "\n[${key}]\n")
endforeach()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/windows_root/registry.reg CONTENT "${VELA_ROOT_REG_TEXT}" NEWLINE_STYLE CRLF)

set(VELA_DIST_FILES $<TARGET_FILE:axis> $<TARGET_LINKER_FILE:axis> $<TARGET_FILE:vela> $<TARGET_LINKER_FILE:vela>
                    $<TARGET_FILE:vela_platform> ${CMAKE_CURRENT_LIST_DIR}/WindowsDist/install-root.cmd)
# The headers a program needs, as the Linux installation has them.
get_property(VELA_DIST_HEADERS GLOBAL PROPERTY VELA_INSTALLED_HEADERS)
file(GLOB VELA_DIST_SCENARIOS CONFIGURE_DEPENDS ${VELA_ROOT_SOURCE_DIR}/scenarios/*.dce)
file(GLOB VELA_DIST_VIEW_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/sim/vela/src/view/web/*)
set(VELA_DIST_DEPENDS axis vela vela_platform)
if(TARGET Pendra)
  list(APPEND VELA_DIST_FILES $<TARGET_FILE:Pendra>)
  list(APPEND VELA_DIST_DEPENDS Pendra)
endif()
list(APPEND VELA_DIST_FILES $<TARGET_FILE:velactl>)
list(APPEND VELA_DIST_DEPENDS velactl)
file(GLOB_RECURSE VELA_ROOT_NETWORK_FILES CONFIGURE_DEPENDS ${VELA_ROOT_SOURCE_DIR}/C/*)
add_custom_target(windows_dist ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VELA_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELA_DIST_DIR}/vela ${VELA_DIST_DIR}/root ${VELA_DIST_DIR}/scenarios
          ${VELA_DIST_DIR}/view
  COMMAND ${CMAKE_COMMAND} -E copy ${VELA_DIST_FILES} ${VELA_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${VELA_DIST_HEADERS} ${VELA_DIST_DIR}/vela
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${VELA_ROOT_SOURCE_DIR}/C ${VELA_DIST_DIR}/root/C
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/windows_root/registry.reg ${VELA_DIST_DIR}/root
  COMMAND ${CMAKE_COMMAND} -E copy ${VELA_DIST_SCENARIOS} ${VELA_DIST_DIR}/scenarios
  COMMAND ${CMAKE_COMMAND} -E copy ${VELA_DIST_VIEW_FILES} ${VELA_DIST_DIR}/view
  DEPENDS ${VELA_DIST_DEPENDS} ${VELA_ROOT_NETWORK_FILES} ${VELA_ROOT_KEY_MARKERS} ${VELA_DIST_HEADERS}
          ${VELA_DIST_SCENARIOS} ${VELA_DIST_VIEW_FILES} ${CMAKE_CURRENT_LIST_DIR}/WindowsDist/install-root.cmd
  COMMENT "Windows deliverables in ${VELA_DIST_DIR}"
  VERBATIM)

# The export and import tables of what ships, as objdump shows them.
if(VELA_BUILD_WINE_TESTS AND TARGET Pendra)
  add_test(NAME windows_binary_tables
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DAXIS_DLL=$<TARGET_FILE:axis> -DVELA_DLL=$<TARGET_FILE:vela>
            -DPLATFORM_DLL=$<TARGET_FILE:vela_platform> -DPENDRA_EXE=$<TARGET_FILE:Pendra>
            -DAXIS_DEF=${PROJECT_SOURCE_DIR}/appl/api/CAxis/axis.def -DVELA_DEF=${PROJECT_SOURCE_DIR}/sim/vela/vela.def
            -P ${CMAKE_CURRENT_LIST_DIR}/WindowsCheckBinaries.cmake)
endif()
