# The ready-made scenarios of the shipped folder under wine: `install-root.cmd
# <name>` puts each in place as the network of C:\ARVEN\dce, and velactl.exe lists
# its slaves with no complaint about the file; an unknown name is refused with
# the list of names. The default root is put back at the end.
#
#   cmake -DWINE_RUN=<tools/wine-run> -DPREFIX=<prefix> -DDIST=<dist> -P scenarios_under_wine.cmake
set(wine_run ${WINE_RUN} --prefix=${PREFIX})
set(ENV{WINEPATH} ${DIST})
set(ENV{VELA_VIRTUAL_CLOCK} 1)
unset(ENV{VELA_LOG})

file(GLOB scenario_files ${DIST}/scenarios/*.dce)
if(NOT scenario_files)
  message(FATAL_ERROR "no scenarios in ${DIST}/scenarios")
endif()
foreach(scenario_file ${scenario_files})
  get_filename_component(scenario ${scenario_file} NAME_WE)
  execute_process(COMMAND ${wine_run} cmd /c install-root.cmd ${scenario} WORKING_DIRECTORY ${DIST}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR NOT output MATCHES "Scenario ${scenario} installed")
    message(FATAL_ERROR "install-root.cmd ${scenario} failed (${status}): ${output}${errors}")
  endif()
  execute_process(COMMAND ${wine_run} ${DIST}/velactl.exe --virtual-clock slaves
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  message("${scenario}:\n${output}${errors}")
  if(NOT status EQUAL 0 OR NOT errors STREQUAL "" OR NOT output MATCHES "0 +X +")
    message(FATAL_ERROR "the network of scenario ${scenario} did not load cleanly (${status})")
  endif()
endforeach()

execute_process(COMMAND ${wine_run} cmd /c install-root.cmd no-such-scenario WORKING_DIRECTORY ${DIST}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 2 OR NOT errors MATCHES "Unknown scenario \"no-such-scenario\"" OR NOT errors MATCHES "link-loss")
  message(FATAL_ERROR "an unknown scenario was not refused with the names (${status}): ${output}${errors}")
endif()

execute_process(COMMAND ${wine_run} cmd /c install-root.cmd WORKING_DIRECTORY ${DIST} RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install-root.cmd could not put the default root back (${status})")
endif()
