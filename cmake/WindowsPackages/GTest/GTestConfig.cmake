# GoogleTest for the Windows build, compiled from the sources that the Debian
# package libgtest-dev installs (there is no mingw build of it to install).
# Provides the targets of the system package: GTest::gtest, GTest::gtest_main,
# GTest::gmock and GTest::gmock_main.
if(NOT TARGET gtest)
  set(VELA_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the Windows build")
  if(NOT EXISTS ${VELA_GTEST_SOURCE_DIR}/CMakeLists.txt)
    set(GTest_FOUND FALSE)
    set(GTest_NOT_FOUND_MESSAGE "no GoogleTest sources in ${VELA_GTEST_SOURCE_DIR} (install libgtest-dev)")
    return()
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  # SYSTEM: the GoogleTest headers must not trip the project's warnings-as-errors.
  add_subdirectory(${VELA_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
foreach(gtest_target gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${gtest_target})
    add_library(GTest::${gtest_target} ALIAS ${gtest_target})
  endif()
endforeach()
set(GTest_FOUND TRUE)
