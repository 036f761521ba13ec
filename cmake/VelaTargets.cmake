# Shared settings for every target of the project.

# Warnings the project keeps clean; VELA_WERROR makes them errors (CI sets it).
function(vela_set_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${VELA_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
      $<$<BOOL:${VELA_WERROR}>:-Werror>)
  endif()
endfunction()

# A shared library of the project with its alias vela::<alias> and the project's
# warnings; its public headers come from the folder's include/ in the build and
# from the installed include folder, its private ones from src/.
function(vela_add_shared_library target alias)
  add_library(${target} SHARED ${ARGN})
  add_library(vela::${alias} ALIAS ${target})
  target_include_directories(${target}
    PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
    PRIVATE src)
  vela_set_warnings(${target})
endfunction()

# A static library of the project with its alias (e.g. pendra::core) and the project's warnings.
function(vela_add_static_library target alias)
  add_library(${target} STATIC ${ARGN})
  add_library(${alias} ALIAS ${target})
  vela_set_warnings(${target})
endfunction()

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsTests.cmake)
endif()

# A GoogleTest program of the suite; tests run on the virtual clock. Cross-built
# for Windows, the program runs under wine as one test (WindowsTests.cmake).
function(vela_add_test target)
  add_executable(${target} ${ARGN})
  vela_set_warnings(${target})
  target_link_libraries(${target} PRIVATE GTest::gtest_main GTest::gmock)
  if(CMAKE_CROSSCOMPILING)
    vela_add_wine_suite(${target})
  else()
    gtest_discover_tests(${target} NO_PRETTY_VALUES PROPERTIES ENVIRONMENT "VELA_VIRTUAL_CLOCK=1" DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
