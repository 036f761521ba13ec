# What an installation holds besides the targets' own install rules: the CMake
# package `vela`, the pkg-config files, the docs and the examples' sources, and
# the Debian package made from it all (`make package`).
include(CMakePackageConfigHelpers)

# --- CMake package: find_package(vela CONFIG) gives vela::axis and vela::sim ------
# The suite's own test support (sim/testing) is not part of it: a static C++
# library built only with the tests and carrying std types across its interface.
# A user's tests drive the simulator through vela/sim.h, a C interface.
set(VELA_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vela)
install(EXPORT vela-targets NAMESPACE vela:: DESTINATION ${VELA_CMAKE_PACKAGE_DIR})
configure_package_config_file(cmake/templates/vela-config.cmake.in ${PROJECT_BINARY_DIR}/package/vela-config.cmake
  INSTALL_DESTINATION ${VELA_CMAKE_PACKAGE_DIR})
# The interface is fixed within a major version, which is also the libraries' SOVERSION.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/vela-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/vela-config.cmake ${PROJECT_BINARY_DIR}/package/vela-config-version.cmake
  DESTINATION ${VELA_CMAKE_PACKAGE_DIR})

# --- pkg-config: vela-axis and vela-sim ---------------------------------------------
# The prefix is taken relative to the .pc file, so the files are right in any
# prefix the installation is put in (cmake --install --prefix, DESTDIR, dpkg -x).
set(VELA_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
cmake_path(APPEND CMAKE_INSTALL_PREFIX ${VELA_PKGCONFIG_DIR} OUTPUT_VARIABLE VELA_FULL_PKGCONFIG_DIR)
cmake_path(RELATIVE_PATH CMAKE_INSTALL_PREFIX BASE_DIRECTORY ${VELA_FULL_PKGCONFIG_DIR}
           OUTPUT_VARIABLE VELA_PKGCONFIG_TO_PREFIX)
foreach(pc vela-axis vela-sim)
  configure_file(cmake/templates/${pc}.pc.in ${PROJECT_BINARY_DIR}/package/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/${pc}.pc DESTINATION ${VELA_PKGCONFIG_DIR})
endforeach()

# --- Docs and the examples' sources -------------------------------------------------
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vela/examples)

# --- The Debian package ---------------------------------------------------------------
# Installing and packaging take the build as it is: `make install` and `make
# package` build first, and the suite packages the tree it is running in, which
# must not set off a build of everything from inside a test.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(VELA_PACKAGE_MAINTAINER "Vela axis developers <vela-axis@localhost>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vela-axis)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Lumabus servo-axis library, simulated network and console")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "The axis library (flat C interface, vela/axis.h), the simulated Lumabus network it runs on "
  "without hardware (vela/bus.h, vela/sim.h), its default root, the Pendra console, the "
  "headers, CMake package and pkg-config files to build against them, docs and examples.")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
# The run-time dependencies (Qt, the C++ runtime, the TOML library) come from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pkg-config, cmake")
include(CPack)
