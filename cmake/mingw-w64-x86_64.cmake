# Cross-build of the Windows deliverables with mingw-w64 (64-bit).
#
# The posix-thread compilers: the win32 thread model of GCC 12 has no
# std::mutex or std::thread. The runtime is linked statically, so axis.dll,
# vela.dll and Pendra.exe need no mingw runtime DLL beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VELA_MINGW_TRIPLET}-windres)
set(CMAKE_DLLTOOL ${VELA_MINGW_TRIPLET}-dlltool)
set(CMAKE_OBJDUMP ${VELA_MINGW_TRIPLET}-objdump)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Libraries, headers and packages of the target only; programs of the build
# machine. The packages that exist only as Linux builds here (GoogleTest,
# toml++) come from WindowsPackages, which builds or wraps their sources.
set(CMAKE_FIND_ROOT_PATH /usr/${VELA_MINGW_TRIPLET} ${CMAKE_CURRENT_LIST_DIR}/WindowsPackages)
set(CMAKE_PREFIX_PATH ${CMAKE_CURRENT_LIST_DIR}/WindowsPackages)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows names: axis.dll with the import library axis.lib, not libaxis.dll and libaxis.dll.a.
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/WindowsRules.cmake)

# Test programs run under wine (see tools/wine-run).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run --prefix=${CMAKE_BINARY_DIR}/wine)
