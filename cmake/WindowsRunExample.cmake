# An example program as a Windows user builds and runs it: compiled from the
# shipped folder alone (its headers and axis.lib), then run under wine on the
# default root that the folder's install-root.cmd puts in place, on virtual time.
# It must exit with 0 and print a line matching EXPECT.
#
#   cmake -DCOMPILER=<mingw gcc> -DSOURCE=<file.c> -DDIST=<dist> -DPROGRAM=<out.exe>
#         -DWINE_RUN=<tools/wine-run> -DPREFIX=<prefix> -DEXPECT=<regex> -P WindowsRunExample.cmake
get_filename_component(program_dir ${PROGRAM} DIRECTORY)
file(MAKE_DIRECTORY ${program_dir})
execute_process(COMMAND ${COMPILER} -std=c99 -Wall -Wextra -Wpedantic -Werror -I${DIST} -o ${PROGRAM} ${SOURCE}
                        ${DIST}/axis.lib
  RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SOURCE} does not compile against ${DIST}:\n${errors}")
endif()

set(wine_run ${WINE_RUN} --prefix=${PREFIX})
execute_process(COMMAND ${wine_run} cmd /c install-root.cmd WORKING_DIRECTORY ${DIST}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install-root.cmd failed (${status}): ${output}${errors}")
endif()

# The program sits in a folder without DLLs and finds them in the shipped folder.
set(ENV{WINEPATH} ${DIST})
set(ENV{VELA_VIRTUAL_CLOCK} 1)
unset(ENV{VELA_LOG})
set(RUNNER ${wine_run})
include(${CMAKE_CURRENT_LIST_DIR}/RunExample.cmake)
