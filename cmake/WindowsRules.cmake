# Loaded after CMake's own platform rules when cross-building for Windows:
# the deliverables carry their Windows names (axis.dll and axis.lib, vela.dll).
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_IMPORT_LIBRARY_PREFIX "")
set(CMAKE_IMPORT_LIBRARY_SUFFIX ".lib")
