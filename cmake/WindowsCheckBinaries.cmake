# Script: checks the export and import tables of the Windows deliverables with
# objdump, as a user of the DLLs would see them:
#   - axis.dll exports the 84 names of axis.def at their ordinals (1 to 84),
#     72 and 73 being one function, and imports from vela.dll by ordinal only;
#   - vela.dll exports the operations of vela.def at their ordinals;
#   - Pendra.exe imports from axis.dll exactly the 49 ordinals the console binds,
#     and no name;
#   - none of them needs a DLL of the compiler's runtime (lib*.dll).
#
#   cmake -DOBJDUMP=... -DAXIS_DLL=... -DVELA_DLL=... -DPLATFORM_DLL=... -DPENDRA_EXE=...
#         -DAXIS_DEF=... -DVELA_DEF=... -P WindowsCheckBinaries.cmake
cmake_minimum_required(VERSION 3.25)

# The ordinals of the exports the console binds at load time.
set(PENDRA_ORDINALS 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 20 21 22 23 24 25 27 28 29 30 31 32 33 34 35 36
                    38 39 40 41 42 43 44 45 46 47 48 49 51 52 62)

set(problems "")
macro(problem text)
  list(APPEND problems "${text}")
endmacro()

# name -> ordinal of a .def file, as variables <prefix>_<name>; the names in <prefix>_NAMES.
function(read_def file prefix)
  file(STRINGS ${file} lines)
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)([ \t]*=[ \t]*[A-Za-z_][A-Za-z0-9_]*)?[ \t]+@([0-9]+)")
      list(APPEND names ${CMAKE_MATCH_1})
      set(${prefix}_${CMAKE_MATCH_1} ${CMAKE_MATCH_3} PARENT_SCOPE)
    endif()
  endforeach()
  set(${prefix}_NAMES ${names} PARENT_SCOPE)
endfunction()

# The export table of a binary: <prefix>_NAMES, <prefix>_ORD_<name>, <prefix>_RVA_<ordinal>, <prefix>_COUNT.
function(read_exports binary prefix)
  execute_process(COMMAND ${OBJDUMP} -p ${binary} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${binary}")
  endif()
  string(REPLACE "\n" ";" lines "${dump}")
  set(base 0)
  set(names "")
  set(count 0)
  set(section "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^Ordinal Base[ \t]+([0-9]+)")
      set(base ${CMAKE_MATCH_1})
    elseif(line MATCHES "^Export Address Table -- Ordinal Base")
      set(section address)
    elseif(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
      set(section names)
    elseif(line STREQUAL "")
      set(section "")
    elseif(section STREQUAL "address" AND line MATCHES "^\t\\[ *[0-9]+\\] \\+base\\[ *([0-9]+)\\] +([0-9a-f]+) Export RVA")
      set(${prefix}_RVA_${CMAKE_MATCH_1} ${CMAKE_MATCH_2} PARENT_SCOPE)
      math(EXPR count "${count} + 1")
    elseif(section STREQUAL "names" AND line MATCHES "^\t\\[ *([0-9]+)\\] ([A-Za-z_][A-Za-z0-9_]*)$")
      math(EXPR ordinal "${CMAKE_MATCH_1} + ${base}")
      list(APPEND names ${CMAKE_MATCH_2})
      set(${prefix}_ORD_${CMAKE_MATCH_2} ${ordinal} PARENT_SCOPE)
    endif()
  endforeach()
  set(${prefix}_NAMES ${names} PARENT_SCOPE)
  set(${prefix}_COUNT ${count} PARENT_SCOPE)
endfunction()

# The import table of a binary: <prefix>_DLLS, and per DLL <prefix>_<dll>_ORDINALS and <prefix>_<dll>_NAMES.
function(read_imports binary prefix)
  execute_process(COMMAND ${OBJDUMP} -p ${binary} OUTPUT_VARIABLE dump)
  string(REPLACE "\n" ";" lines "${dump}")
  set(dlls "")
  set(dll "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\tDLL Name: (.+)$")
      string(TOLOWER "${CMAKE_MATCH_1}" dll)
      list(APPEND dlls ${dll})
      set(${dll}_ordinals "")
      set(${dll}_names "")
    elseif(line STREQUAL "")
      set(dll "")
    elseif(dll AND line MATCHES "^\t[0-9a-f]+\t +([0-9a-f]+) +(.+)$")
      if(CMAKE_MATCH_2 STREQUAL "<none>")
        math(EXPR ordinal "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
        list(APPEND ${dll}_ordinals ${ordinal})
      else()
        list(APPEND ${dll}_names ${CMAKE_MATCH_2})
      endif()
    endif()
  endforeach()
  foreach(dll IN LISTS dlls)
    set(${prefix}_${dll}_ORDINALS ${${dll}_ordinals} PARENT_SCOPE)
    set(${prefix}_${dll}_NAMES ${${dll}_names} PARENT_SCOPE)
  endforeach()
  set(${prefix}_DLLS ${dlls} PARENT_SCOPE)
endfunction()

read_def(${AXIS_DEF} AXISDEF)
read_def(${VELA_DEF} VELADEF)

# axis.dll: exactly the 84 names, at their ordinals.
read_exports(${AXIS_DLL} AXIS)
list(LENGTH AXIS_NAMES axis_name_count)
if(NOT axis_name_count EQUAL 84 OR NOT AXIS_COUNT EQUAL 84)
  problem("axis.dll exports ${axis_name_count} names and ${AXIS_COUNT} ordinals, not 84 of each")
endif()
foreach(name IN LISTS AXISDEF_NAMES)
  if(NOT "${AXIS_ORD_${name}}" STREQUAL "${AXISDEF_${name}}")
    problem("axis.dll exports ${name} at ordinal '${AXIS_ORD_${name}}', axis.def says ${AXISDEF_${name}}")
  endif()
endforeach()
foreach(name IN LISTS AXIS_NAMES)
  if(NOT name IN_LIST AXISDEF_NAMES)
    problem("axis.dll exports ${name}, which axis.def does not have")
  endif()
endforeach()
if(NOT AXIS_RVA_72 OR NOT AXIS_RVA_72 STREQUAL AXIS_RVA_73)
  problem("axis.dll ordinals 72 and 73 are not one function ('${AXIS_RVA_72}', '${AXIS_RVA_73}')")
endif()

# axis.dll binds vela.dll by ordinal only: every operation of vela.def, no name.
read_imports(${AXIS_DLL} AXISIMP)
set(vela_ordinals "")
foreach(name IN LISTS VELADEF_NAMES)
  list(APPEND vela_ordinals ${VELADEF_${name}})
endforeach()
if(AXISIMP_vela.dll_NAMES)
  problem("axis.dll imports from vela.dll by name: ${AXISIMP_vela.dll_NAMES}")
endif()
set(imported ${AXISIMP_vela.dll_ORDINALS})
list(SORT imported COMPARE NATURAL)
set(wanted ${vela_ordinals})
list(SORT wanted COMPARE NATURAL)
if(NOT imported STREQUAL wanted)
  problem("axis.dll imports the vela.dll ordinals '${imported}', vela.def has '${wanted}'")
endif()

# vela.dll: its operations at the lower library's ordinals.
read_exports(${VELA_DLL} VELA)
foreach(name IN LISTS VELADEF_NAMES)
  if(NOT "${VELA_ORD_${name}}" STREQUAL "${VELADEF_${name}}")
    problem("vela.dll exports ${name} at ordinal '${VELA_ORD_${name}}', vela.def says ${VELADEF_${name}}")
  endif()
endforeach()

# Pendra.exe binds exactly the console's 49 ordinals of axis.dll, and no name.
read_imports(${PENDRA_EXE} PENDRA)
if(PENDRA_axis.dll_NAMES)
  problem("Pendra.exe imports from axis.dll by name: ${PENDRA_axis.dll_NAMES}")
endif()
set(imported ${PENDRA_axis.dll_ORDINALS})
list(SORT imported COMPARE NATURAL)
if(NOT imported STREQUAL PENDRA_ORDINALS)
  problem("Pendra.exe imports the axis.dll ordinals '${imported}', not '${PENDRA_ORDINALS}'")
endif()

# No compiler runtime DLL beside the deliverables.
foreach(binary ${AXIS_DLL} ${VELA_DLL} ${PLATFORM_DLL} ${PENDRA_EXE})
  read_imports(${binary} ANY)
  foreach(dll IN LISTS ANY_DLLS)
    if(dll MATCHES "^lib.*\\.dll$")
      get_filename_component(binary_name ${binary} NAME)
      problem("${binary_name} needs the runtime DLL ${dll}")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The Windows binaries' tables are not as they must be:\n  ${text}")
endif()
message(STATUS "axis.dll: 84 names at their ordinals, vela.dll bound by ordinal; vela.dll: its ordinals; "
               "Pendra.exe: the 49 ordinals, no name; no runtime DLL needed")
