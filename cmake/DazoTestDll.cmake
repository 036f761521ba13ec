# Resource-only "Dazo.dll" files for the tests of the version query, made with the
# mingw-w64 resource compiler and linker, and the test program that reads them.
#
# The version query reads Dazo.dll from the folder of the running program. Its tests
# therefore run from a folder of their own, where they place, replace and remove the
# file; the files are built elsewhere, so no other program finds one beside it.
# Included from the axis library's folder.

if(NOT VELA_BUILD_TESTS)
  return()
endif()

set(VELA_DAZO_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests/dazo)
set(VELA_DAZO_DIR ${CMAKE_CURRENT_BINARY_DIR}/dazo)

find_program(VELA_WINDRES NAMES x86_64-w64-mingw32-windres DOC "mingw-w64 resource compiler for the test DLLs")
find_program(VELA_MINGW_LD NAMES x86_64-w64-mingw32-ld DOC "mingw-w64 linker for the test DLLs")

if(VELA_WINDRES AND VELA_MINGW_LD)
  # The over-long values: 255 characters fit the library's 256-character slot, 256 do not.
  foreach(length 255 256)
    set(DAZO_FILE_VERSION_LENGTH ${length})
    string(REPEAT "7" ${length} DAZO_FILE_VERSION)
    configure_file(${VELA_DAZO_SOURCE_DIR}/long_file_version.rc.in
                   ${VELA_DAZO_DIR}/src/file_version_${length}.rc @ONLY)
  endforeach()
  set(VELA_DAZO_RC_FILES)
  foreach(name dazo empty_file_version no_file_version no_translation second_pair_only translations)
    list(APPEND VELA_DAZO_RC_FILES ${VELA_DAZO_SOURCE_DIR}/${name}.rc)
  endforeach()
  list(APPEND VELA_DAZO_RC_FILES ${VELA_DAZO_DIR}/src/file_version_255.rc ${VELA_DAZO_DIR}/src/file_version_256.rc)

  set(VELA_DAZO_DLLS)
  foreach(rc ${VELA_DAZO_RC_FILES})
    get_filename_component(variant ${rc} NAME_WE)
    set(object ${VELA_DAZO_DIR}/src/${variant}.res.o)
    set(dll ${VELA_DAZO_DIR}/${variant}.dll)
    # The host C compiler preprocesses the .rc files (comments only): binutils bring none.
    add_custom_command(OUTPUT ${dll}
      COMMAND ${VELA_WINDRES} --preprocessor=${CMAKE_C_COMPILER} --preprocessor-arg=-E
              --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED -i ${rc} -O coff -o ${object}
      COMMAND ${VELA_MINGW_LD} --dll --no-insert-timestamp -o ${dll} ${object}
      DEPENDS ${rc}
      COMMENT "Test DLL ${variant}.dll"
      VERBATIM)
    list(APPEND VELA_DAZO_DLLS ${dll})
  endforeach()
  add_custom_target(dazo_test_dlls DEPENDS ${VELA_DAZO_DLLS})
  set(VELA_DAZO_TEST_DLLS ${VELA_DAZO_DIR})
else()
  message(STATUS "mingw-w64 binutils not found: the tests that need a Dazo.dll will be skipped")
  set(VELA_DAZO_TEST_DLLS "")
endif()

# The platform's tests read the DLLs as PE files.
if(TARGET platform_tests)
  target_compile_definitions(platform_tests PRIVATE VELA_DAZO_TEST_DLLS="${VELA_DAZO_TEST_DLLS}")
  if(TARGET dazo_test_dlls)
    add_dependencies(platform_tests dazo_test_dlls)
  endif()
endif()

# The version query on Linux, which reads the resource from the PE file itself.
# Windows asks the system (GetFileVersionInfo), tested on the real calls by
# WindowsVersion.* and DazoVariant.* under appl/api/CAxis/tests/windows.
if(WIN32)
  return()
endif()

# The version query's tests, alone in their folder. They all place and remove the one
# Dazo.dll beside the program, so they never run at the same time.
set(VELA_VERSION_TESTS
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/version/version_main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/version/version_test.cpp
)
add_executable(version_tests ${VELA_VERSION_TESTS})
vela_set_warnings(version_tests)
target_link_libraries(version_tests PRIVATE vela::axis vela::platform vela::sim_testing vela::version GTest::gtest)
target_compile_definitions(version_tests PRIVATE VELA_DAZO_TEST_DLLS="${VELA_DAZO_TEST_DLLS}")
set_target_properties(version_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/version_tests)
if(TARGET dazo_test_dlls)
  add_dependencies(version_tests dazo_test_dlls)
endif()
gtest_discover_tests(version_tests
  PROPERTIES ENVIRONMENT "VELA_VIRTUAL_CLOCK=1" RESOURCE_LOCK dazo_dll_beside_version_tests
  DISCOVERY_TIMEOUT 60)
