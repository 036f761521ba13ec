# The include rule of the simulator's folders: a folder's code includes its own
# headers and those of the folders below it, never one above or beside it. The
# order, lowest first; control/ and view/ are both on top and include neither the
# other. Private headers are named with their folder ("drive/slave.h").
# Run as a script: cmake -DVELA_SIM_SOURCE_DIR=<sim/vela/src> -P SimIncludeRule.cmake
set(levels trace drive scenario bus control view)
set(level_trace 0)
set(level_drive 1)
set(level_scenario 2)
set(level_bus 3)
set(level_control 4)
set(level_view 4)

set(broken "")
foreach(folder IN LISTS levels)
  file(GLOB sources "${VELA_SIM_SOURCE_DIR}/${folder}/*.cpp" "${VELA_SIM_SOURCE_DIR}/${folder}/*.h"
       "${VELA_SIM_SOURCE_DIR}/${folder}/*.cpp.in")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include \"")
    file(RELATIVE_PATH name "${VELA_SIM_SOURCE_DIR}" "${source}")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" included "${line}")
      if(included MATCHES "^vela/")
        continue()  # a public header
      endif()
      if(NOT included MATCHES "^([a-z]+)/")
        string(APPEND broken "\n  ${name}: \"${included}\" does not name its folder")
        continue()
      endif()
      set(target "${CMAKE_MATCH_1}")
      if(NOT DEFINED level_${target})
        string(APPEND broken "\n  ${name}: \"${included}\" is in no folder of the simulator")
      elseif(NOT target STREQUAL folder AND NOT level_${target} LESS level_${folder})
        string(APPEND broken "\n  ${name} (${folder}/) includes \"${included}\", which is not below it")
      endif()
    endforeach()
  endforeach()
endforeach()
if(broken)
  message(FATAL_ERROR "The simulator's include rule (trace < drive < scenario < bus < control, view) is broken:${broken}")
endif()
