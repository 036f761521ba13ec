# Where an installation puts things, settled before any target is made: the
# libraries' versions, how installed programs and libraries find each other, and
# where the platform library finds the default root relative to itself.

# The documentation folder named after the Debian package. An empty value is
# GNUInstallDirs' "default" (which would use the project's name): this is ours.
if(NOT CMAKE_INSTALL_DOCDIR)
  set(CMAKE_INSTALL_DOCDIR "share/doc/vela-axis" CACHE PATH "Documentation (DATAROOTDIR/doc/vela-axis)" FORCE)
endif()
include(GNUInstallDirs)

set(VELA_SOVERSION ${PROJECT_VERSION_MAJOR})
set(VELA_LIBRARY_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})

# Installed programs look for the libraries relative to themselves, so an
# installation in any prefix runs without LD_LIBRARY_PATH and can be moved.
cmake_path(RELATIVE_PATH CMAKE_INSTALL_FULL_LIBDIR BASE_DIRECTORY ${CMAKE_INSTALL_FULL_BINDIR}
           OUTPUT_VARIABLE VELA_BINDIR_TO_LIBDIR)
set(CMAKE_INSTALL_RPATH "$ORIGIN/${VELA_BINDIR_TO_LIBDIR}")

# The default root: share/vela/root of the build tree, and DATADIR/vela/root once
# installed. The platform library finds it from its own folder, by the path from
# the library folder to the root in each layout (lib/ or lib/<triplet>/ installed).
set(VELA_DEFAULT_ROOT_DIR ${PROJECT_BINARY_DIR}/share/vela/root)
set(VELA_INSTALL_ROOT_DIR ${CMAKE_INSTALL_DATADIR}/vela/root)
cmake_path(RELATIVE_PATH VELA_DEFAULT_ROOT_DIR BASE_DIRECTORY ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}
           OUTPUT_VARIABLE VELA_BUILD_LIBDIR_TO_ROOT)
cmake_path(APPEND CMAKE_INSTALL_FULL_DATADIR vela root OUTPUT_VARIABLE VELA_INSTALL_FULL_ROOT_DIR)
cmake_path(RELATIVE_PATH VELA_INSTALL_FULL_ROOT_DIR BASE_DIRECTORY ${CMAKE_INSTALL_FULL_LIBDIR}
           OUTPUT_VARIABLE VELA_INSTALL_LIBDIR_TO_ROOT)

# Headers a program includes as <vela/...>: installed with the development package
# and listed once, in the global property VELA_INSTALLED_HEADERS (absolute paths),
# for what else ships or renders them (the reference, the Windows folder).
function(vela_install_headers)
  set(headers)
  foreach(header ${ARGN})
    cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE header)
    list(APPEND headers ${header})
  endforeach()
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vela COMPONENT dev)
  set_property(GLOBAL APPEND PROPERTY VELA_INSTALLED_HEADERS ${headers})
endfunction()

# A shared library of the package: versioned file name and SONAME (Linux), its
# dependencies found beside it once installed, and its name in the exported
# package (vela::<export_name>). The library files belong to the run-time package,
# the unversioned link and import library to the development package.
function(vela_install_library target export_name)
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${export_name})
  if(NOT WIN32)
    set_target_properties(${target} PROPERTIES
      VERSION ${VELA_LIBRARY_VERSION} SOVERSION ${VELA_SOVERSION} INSTALL_RPATH "$ORIGIN")
  endif()
  install(TARGETS ${target} EXPORT vela-targets
    LIBRARY COMPONENT runtime NAMELINK_COMPONENT dev
    RUNTIME COMPONENT runtime
    ARCHIVE COMPONENT dev
    ${ARGN})
endfunction()
