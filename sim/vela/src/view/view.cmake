# The live view of the simulated network (docs/view.md), part of the library
# `vela`. It serves its page with cpp-httplib and sends JSON with nlohmann-json.
# On Linux cpp-httplib is Debian's binary package; the Windows cross-build uses
# the whole header of Debian's source package of the same version (see
# cmake/WindowsPackages/httplib).
set(VELA_VIEW_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VELA_VIEW_WEB_FILES index.html view.js view.css)

if(CMAKE_CROSSCOMPILING)
  find_package(httplib REQUIRED)
  find_package(nlohmann_json REQUIRED)
  set(VELA_VIEW_HTTPLIB httplib::httplib)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
  find_package(nlohmann_json 3 REQUIRED)
  set(VELA_VIEW_HTTPLIB PkgConfig::CPP_HTTPLIB)
endif()

# The page's files go into the library, so the view needs nothing beside it.
set(VELA_VIEW_FILE_ROWS "")
foreach(file IN LISTS VELA_VIEW_WEB_FILES)
  file(READ ${VELA_VIEW_DIR}/web/${file} body)
  if(body MATCHES "\\)vela_view_file\"")
    message(FATAL_ERROR "web/${file} holds the literal's end marker )vela_view_file\"")
  endif()
  if(file MATCHES "\\.html$")
    set(type "text/html; charset=utf-8")
  elseif(file MATCHES "\\.js$")
    set(type "text/javascript; charset=utf-8")
  else()
    set(type "text/css; charset=utf-8")
  endif()
  string(APPEND VELA_VIEW_FILE_ROWS "    {\"/${file}\", \"${type}\", R\"vela_view_file(${body})vela_view_file\"},\n")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELA_VIEW_DIR}/web/${file})
endforeach()
configure_file(${VELA_VIEW_DIR}/view_files.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/view_files.cpp @ONLY)

vela_sim_folder(view
  ${VELA_VIEW_DIR}/view_connections.cpp
  ${VELA_VIEW_DIR}/view_feed.cpp
  ${VELA_VIEW_DIR}/view_scenario.cpp
  ${VELA_VIEW_DIR}/view_server.cpp
  ${VELA_VIEW_DIR}/view_snapshot.cpp
  ${VELA_VIEW_DIR}/view_start.cpp
  ${VELA_VIEW_DIR}/view_token.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/view_files.cpp)
if(WIN32)
  target_sources(vela_sim_view PRIVATE ${VELA_VIEW_DIR}/view_platform_windows.cpp)
else()
  target_sources(vela_sim_view PRIVATE ${VELA_VIEW_DIR}/view_platform_posix.cpp)
endif()
target_link_libraries(vela_sim_view PRIVATE ${VELA_VIEW_HTTPLIB} nlohmann_json::nlohmann_json tomlplusplus::tomlplusplus)
target_link_libraries(vela PRIVATE ${VELA_VIEW_HTTPLIB})

# The page's plain files, for reading and adapting; the library serves its built-in copy.
list(TRANSFORM VELA_VIEW_WEB_FILES PREPEND ${VELA_VIEW_DIR}/web/ OUTPUT_VARIABLE VELA_VIEW_WEB_PATHS)
install(FILES ${VELA_VIEW_WEB_PATHS} DESTINATION ${CMAKE_INSTALL_DATADIR}/vela/view COMPONENT dev)
