# Puts the default network at C:\ARVEN\dce in the wine prefix (other tests change
# it), runs `velactl.exe --virtual-clock slaves` and checks that it lists X and Y.
file(COPY ${ROOT}/C/ARVEN DESTINATION ${PREFIX}/drive_c)
execute_process(COMMAND ${WINE_RUN} --prefix=${PREFIX} ${VELACTL} --virtual-clock slaves
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
message("${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "velactl.exe slaves failed (${status}): ${errors}")
endif()
if(NOT output MATCHES "0 +X +K5 +selva" OR NOT output MATCHES "1 +Y +K5 +selva")
  message(FATAL_ERROR "velactl.exe slaves did not list X and Y as K5 drives")
endif()
