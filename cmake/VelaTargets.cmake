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

# A GoogleTest program of the suite; tests run on the virtual clock.
function(vela_add_test target)
  add_executable(${target} ${ARGN})
  vela_set_warnings(${target})
  target_link_libraries(${target} PRIVATE GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${target} NO_PRETTY_VALUES PROPERTIES ENVIRONMENT "VELA_VIRTUAL_CLOCK=1" DISCOVERY_TIMEOUT 60)
endfunction()
