# Runs an example program and holds it to what it must do: exit with 0 and print
# a line matching EXPECT.   cmake -DPROGRAM=<path> -DEXPECT=<regex> -P RunExample.cmake
# RUNNER, when set, is the command that runs the program (wine for a Windows one).
execute_process(COMMAND ${RUNNER} "${PROGRAM}" RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${status}")
endif()
if(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "${PROGRAM} did not print a line matching: ${EXPECT}")
endif()
