# Run by cpack after the packages are made: the wheel the python package ships is
# put beside the .debs, for virtual environments on machines that take no .deb.
file(GLOB_RECURSE wheels "${CPACK_TEMPORARY_DIRECTORY}/vela-*-py3-none-any.whl")
if(NOT wheels)
  message(FATAL_ERROR "No wheel of the Python package in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
file(COPY ${wheels} DESTINATION "${CPACK_PACKAGE_DIRECTORY}")
