# The interface reference: every installed header rendered by Doxygen
# (docs/reference/Doxyfile), its main page made of the README's overview and its
# example, so the reference opens on what the library is and how a program uses it.
# Run as a script: cmake -DVELA_SOURCE_DIR=... -DVELA_GENERATED_INCLUDE_DIR=...
# -DVELA_DOCS_DIR=... -DVELA_DOXYGEN=... -P Reference.cmake; HTML into VELA_DOCS_DIR/html.
file(READ "${VELA_SOURCE_DIR}/README.md" readme)
string(FIND "${readme}" "\n## " overview_end)
string(SUBSTRING "${readme}" 0 ${overview_end} overview)
set(example_heading "\n## Using the library\n")
string(FIND "${readme}" "${example_heading}" example_start)
if(overview_end LESS 0 OR example_start LESS 0)
  message(FATAL_ERROR "README.md has no overview or no section \"Using the library\"")
endif()
string(SUBSTRING "${readme}" ${example_start} -1 example)
string(LENGTH "${example_heading}" heading_length)
string(SUBSTRING "${example}" ${heading_length} -1 after_heading)
string(FIND "${after_heading}" "\n## " example_end)
math(EXPR example_length "${heading_length} + ${example_end}")
string(SUBSTRING "${readme}" ${example_start} ${example_length} example)
# Links to the other documents are relative to the repository: the words stay.
string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\.md\\)" "\\1" example "${example}")

file(REMOVE_RECURSE "${VELA_DOCS_DIR}/html")
file(MAKE_DIRECTORY "${VELA_DOCS_DIR}")
file(WRITE "${VELA_DOCS_DIR}/mainpage.md" "${overview}\n${example}\n")
set(ENV{VELA_SOURCE_DIR} "${VELA_SOURCE_DIR}")
set(ENV{VELA_GENERATED_INCLUDE_DIR} "${VELA_GENERATED_INCLUDE_DIR}")
set(ENV{VELA_DOCS_DIR} "${VELA_DOCS_DIR}")
execute_process(COMMAND "${VELA_DOXYGEN}" "${VELA_SOURCE_DIR}/docs/reference/Doxyfile" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Doxygen failed (${result}): the reference has a warning or an error above")
endif()
