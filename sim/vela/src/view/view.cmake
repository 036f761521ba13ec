# The live view of the simulated network (docs/view.md), part of the library
# `vela`. It serves its page with cpp-httplib, which Debian packages for Linux;
# a build without it (the Windows cross-build) answers VELA_SIM_VIEW with why
# there is no view.
set(VELA_VIEW_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VELA_VIEW_WEB_FILES index.html view.js view.css)

if(NOT CMAKE_CROSSCOMPILING)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
  find_package(nlohmann_json 3 REQUIRED)
endif()

if(TARGET PkgConfig::CPP_HTTPLIB)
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

  target_sources(vela PRIVATE
    ${VELA_VIEW_DIR}/view_actions.cpp
    ${VELA_VIEW_DIR}/view_scenario.cpp
    ${VELA_VIEW_DIR}/view_server.cpp
    ${VELA_VIEW_DIR}/view_snapshot.cpp
    ${VELA_VIEW_DIR}/view_start.cpp
    ${VELA_VIEW_DIR}/view_token.cpp
    ${CMAKE_CURRENT_BINARY_DIR}/view_files.cpp)
  target_link_libraries(vela PRIVATE PkgConfig::CPP_HTTPLIB nlohmann_json::nlohmann_json)
  set(VELA_VIEW_AVAILABLE ON)
else()
  target_sources(vela PRIVATE ${VELA_VIEW_DIR}/view_actions.cpp ${VELA_VIEW_DIR}/view_unavailable.cpp)
  set(VELA_VIEW_AVAILABLE OFF)
endif()

# The page's plain files, for reading and adapting; the library serves its built-in copy.
list(TRANSFORM VELA_VIEW_WEB_FILES PREPEND ${VELA_VIEW_DIR}/web/ OUTPUT_VARIABLE VELA_VIEW_WEB_PATHS)
install(FILES ${VELA_VIEW_WEB_PATHS} DESTINATION ${CMAKE_INSTALL_DATADIR}/vela/view COMPONENT dev)
