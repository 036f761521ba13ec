# What an installation holds besides the targets' own install rules: the CMake
# package `vela`, the pkg-config files, the docs and the examples' sources, and
# the Debian package made from it all (`make package`).
include(CMakePackageConfigHelpers)

# --- CMake package: find_package(vela CONFIG) gives vela::axis and vela::sim ------
# The suite's own test support (sim/testing) is not part of it: a static C++
# library built only with the tests and carrying std types across its interface.
# A user's tests drive the simulator through vela/sim.h, a C interface.
set(VELA_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vela)
install(EXPORT vela-targets NAMESPACE vela:: DESTINATION ${VELA_CMAKE_PACKAGE_DIR} COMPONENT dev)
configure_package_config_file(cmake/templates/vela-config.cmake.in ${PROJECT_BINARY_DIR}/package/vela-config.cmake
  INSTALL_DESTINATION ${VELA_CMAKE_PACKAGE_DIR})
# The interface is fixed within a major version, which is also the libraries' SOVERSION.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/vela-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/vela-config.cmake ${PROJECT_BINARY_DIR}/package/vela-config-version.cmake
  DESTINATION ${VELA_CMAKE_PACKAGE_DIR} COMPONENT dev)

# --- pkg-config: vela-axis and vela-sim ---------------------------------------------
# The prefix is taken relative to the .pc file, so the files are right in any
# prefix the installation is put in (cmake --install --prefix, DESTDIR, dpkg -x).
set(VELA_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
cmake_path(APPEND CMAKE_INSTALL_PREFIX ${VELA_PKGCONFIG_DIR} OUTPUT_VARIABLE VELA_FULL_PKGCONFIG_DIR)
cmake_path(RELATIVE_PATH CMAKE_INSTALL_PREFIX BASE_DIRECTORY ${VELA_FULL_PKGCONFIG_DIR}
           OUTPUT_VARIABLE VELA_PKGCONFIG_TO_PREFIX)
foreach(pc vela-axis vela-sim)
  configure_file(cmake/templates/${pc}.pc.in ${PROJECT_BINARY_DIR}/package/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/${pc}.pc DESTINATION ${VELA_PKGCONFIG_DIR} COMPONENT dev)
endforeach()

# --- Docs, the interface reference and the examples' sources -----------------------
# The reference in HTML, rendered by every build (cmake/Reference.cmake) into
# share/doc/vela-axis/html of the build tree, the layout of an installation.
find_program(VELA_DOXYGEN doxygen REQUIRED)
set(VELA_REFERENCE_DIR ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_DOCDIR})
get_property(VELA_INSTALLED_HEADERS GLOBAL PROPERTY VELA_INSTALLED_HEADERS)
add_custom_command(OUTPUT ${VELA_REFERENCE_DIR}/html/index.html
  COMMAND ${CMAKE_COMMAND} -DVELA_SOURCE_DIR=${PROJECT_SOURCE_DIR} -DVELA_GENERATED_INCLUDE_DIR=${VELA_GENERATED_INCLUDE_DIR}
          -DVELA_DOCS_DIR=${VELA_REFERENCE_DIR} -DVELA_DOXYGEN=${VELA_DOXYGEN} -P ${PROJECT_SOURCE_DIR}/cmake/Reference.cmake
  DEPENDS README.md docs/reference/Doxyfile cmake/Reference.cmake ${VELA_INSTALLED_HEADERS}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Interface reference (Doxygen)")
add_custom_target(reference ALL DEPENDS ${VELA_REFERENCE_DIR}/html/index.html)
install(DIRECTORY ${VELA_REFERENCE_DIR}/html DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT doc)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT doc)
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT doc)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vela/examples COMPONENT dev)

# --- The Debian packages -------------------------------------------------------------
# Installing and packaging take the build as it is: `make install` and `make
# package` build first, and the suite packages the tree it is running in, which
# must not set off a build of everything from inside a test.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(VELA_PACKAGE_MAINTAINER "Vela axis developers <vela-axis@localhost>"
    CACHE STRING "Maintainer field of the Debian packages")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_NAME vela-axis)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Lumabus servo-axis library, simulated network and console")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELA_PACKAGE_MAINTAINER})

# One package per install component, split as Debian splits a library: whoever
# installs the library alone gets neither the headers nor Qt.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev doc velactl python)
if(TARGET Pendra)
  list(APPEND CPACK_COMPONENTS_ALL console)
endif()
# Dependencies between the packages name the exact version: the libraries have
# no stable interface to each other's internals.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# The run-time dependencies on other packages' libraries (Qt, the C++ runtime, the
# TOML library) come from each package's own binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs' own libraries are in the run-time package, staged beside theirs
# (dpkg-shlibdeps runs in each package's staging folder); the dependency on it
# is the one above, exact in version.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../runtime${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})

set(VELA_RUNTIME_PACKAGE libvela-axis${VELA_SOVERSION})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${VELA_RUNTIME_PACKAGE})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "Lumabus servo-axis library and its simulated network\n"
  "The axis library (libaxis, a flat C interface), the simulated Lumabus network it runs on "
  "without hardware (libvela), the platform library they share, the default root and the "
  "ready-made scenarios.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libvela-axis-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS "pkg-config, cmake, vela-axis-doc")
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "Lumabus servo-axis library: development files\n"
  "Headers (vela/axis.h, vela/axis_results.h with its lists of result codes and models, vela/bus.h, "
  "vela/sim.h, vela/version.h), the "
  "CMake package vela, the pkg-config files vela-axis and vela-sim, the examples' sources and the "
  "files of the simulator's live view, for reading and adapting.")

set(CPACK_DEBIAN_DOC_PACKAGE_NAME vela-axis-doc)
set(CPACK_DEBIAN_DOC_PACKAGE_SECTION doc)
set(CPACK_DEBIAN_DOC_PACKAGE_ARCHITECTURE all)
set(CPACK_COMPONENT_DOC_DESCRIPTION
  "Lumabus servo-axis library: documentation\n"
  "The interface reference in HTML and the user documentation.")

set(CPACK_DEBIAN_CONSOLE_PACKAGE_NAME pendra)
set(CPACK_DEBIAN_CONSOLE_PACKAGE_SECTION misc)
set(CPACK_COMPONENT_CONSOLE_DEPENDS runtime)
set(CPACK_COMPONENT_CONSOLE_DESCRIPTION
  "Pendra, the console of the Lumabus servo-axis library\n"
  "One dialog that drives up to two axes, on real drives or the simulated network (Qt 6).")

set(CPACK_DEBIAN_VELACTL_PACKAGE_NAME velactl)
set(CPACK_DEBIAN_VELACTL_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_VELACTL_DEPENDS runtime)
set(CPACK_COMPONENT_VELACTL_DESCRIPTION
  "Command-line tool for the axes of a Lumabus network\n"
  "velactl lists the slaves and moves, homes, jogs and reads the axes from a terminal or a script.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-vela)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_COMPONENT_PYTHON_DEPENDS runtime)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= 3.9)")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-matplotlib, python3-pytest")
set(CPACK_COMPONENT_PYTHON_DESCRIPTION
  "Lumabus servo-axis library for Python\n"
  "The Python package vela (ctypes over the axis library), its simulated network, plots of a "
  "trace and a pytest fixture; and its wheel, for virtual environments.")
# The wheel beside the .debs, for virtual environments.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/CPackCopyWheel.cmake)
include(CPack)
