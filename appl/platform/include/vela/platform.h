// Operating-system services used by the axis library and the simulated network.
//
// Every request the project makes of the operating system goes through here, so
// the shared code carries no platform conditionals. The Windows backend calls
// Win32; the Linux backend provides stand-ins (see docs/platform.md). There is
// one instance per process: the axis library and the simulator see one clock.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#  if defined(VELA_PLATFORM_BUILD)
#    define VELA_PLATFORM_API __declspec(dllexport)
#  elif defined(VELA_PLATFORM_STATIC)
#    define VELA_PLATFORM_API
#  else
#    define VELA_PLATFORM_API __declspec(dllimport)
#  endif
#else
#  define VELA_PLATFORM_API __attribute__((visibility("default")))
#endif

namespace vela::platform {

// --- Clock -----------------------------------------------------------------
//
// With VELA_VIRTUAL_CLOCK=1 in the environment (read once, at first use) the
// process runs on virtual time: it starts at 0, sleeps move it forward by their
// length, and advanceVirtualClock moves it explicitly. Threads that share the
// clock (shareVirtualClock) take turns: time moves on only once every one of
// them sleeps, to the earliest wake-up, so several threads run deterministically.

// Milliseconds since an arbitrary start, wrapping like the Windows tick count.
VELA_PLATFORM_API uint32_t tickCountMs();
// High-resolution counter and its ticks per second (both > 0 on a working clock).
VELA_PLATFORM_API int64_t performanceCounter();
VELA_PLATFORM_API int64_t performanceFrequency();
// Current time in milliseconds with sub-millisecond resolution, for the simulator.
VELA_PLATFORM_API double nowMs();
VELA_PLATFORM_API void sleepMs(uint32_t milliseconds);
VELA_PLATFORM_API bool isVirtualClock();
// Moves virtual time forward; does nothing on the real clock.
VELA_PLATFORM_API void advanceVirtualClock(double milliseconds);
// Counts `threads` more threads as sharing virtual time; each calls
// leaveVirtualClock once it will sleep no more (false when none shares it). A
// thread that sleeps while none share it moves the clock at once, as a single
// thread always does.
VELA_PLATFORM_API void shareVirtualClock(int threads);
VELA_PLATFORM_API bool leaveVirtualClock();

// --- Files and paths --------------------------------------------------------

// Texts cross this interface in caller buffers only: on Windows each module has
// its own heap. The calls return the length of the full text (which may exceed
// size - 1: the text is then cut) and always terminate when size > 0.

// Maps a Windows path ("C:\ARVEN\dce\ethercat.dce") to a path of this system.
// Windows: unchanged. Linux: a drive letter becomes a folder under the root
// ($VELA_ROOT or the default root), backslashes become slashes.
VELA_PLATFORM_API uint32_t mapPath(const char* windowsPath, char* buffer, uint32_t size);
// The folder that absolute Windows paths and registry keys live under (Linux), "" on Windows.
VELA_PLATFORM_API uint32_t rootFolder(char* buffer, uint32_t size);

// Full path of the running executable in Windows form (backslash separators),
// like GetModuleFileNameA(NULL, ...): its length, or `size` when it was cut to
// fit the buffer; 0 on failure.
VELA_PLATFORM_API uint32_t executablePath(char* buffer, uint32_t size);

// True when `byte` opens a double-byte character in the active ANSI code page,
// like IsDBCSLeadByte, so a text is walked a character at a time. Linux takes
// its ANSI code page as single-byte: no byte opens a double-byte character.
VELA_PLATFORM_API bool isLeadByte(uint8_t byte);

// --- Registry ---------------------------------------------------------------

enum class Hive { LocalMachine, CurrentUser };

// True when the key can be opened for reading (HKLM in its 32-bit view).
VELA_PLATFORM_API bool registryKeyExists(Hive hive, const char* subKey);
// Where registryKeyExists looks for a key, for messages: the folder that stands
// in for it (Linux), or the hive and key in the 32-bit view (Windows).
VELA_PLATFORM_API uint32_t registryKeyLocation(Hive hive, const char* subKey, char* buffer, uint32_t size);
// Why the root folder cannot serve (Linux: the VELA_ROOT folder or the default
// root does not exist), for messages; "" when it can, and always on Windows.
VELA_PLATFORM_API uint32_t rootFolderProblem(char* buffer, uint32_t size);

// --- Version resource --------------------------------------------------------
//
// The three calls mirror GetFileVersionInfoSizeA, GetFileVersionInfoA and
// VerQueryValueA. On Linux they read the version resource of a PE file.

VELA_PLATFORM_API uint32_t fileVersionInfoSize(const char* path);
VELA_PLATFORM_API bool fileVersionInfo(const char* path, uint32_t size, void* block);
VELA_PLATFORM_API bool queryVersionValue(const void* block, const char* subBlock, const void** value, uint32_t* length);

// --- Diagnostics ----------------------------------------------------------
//
// VELA_LOG=stderr or VELA_LOG=<file> turns on a log of notable events, shared by
// the axis library and the simulated network: one line per event,
// "[<ms> ms] <source>: <text>" with the milliseconds of this clock. A file is
// opened for appending and each line is flushed, so another process can follow
// it. The setting is read at every line: a program can turn the log on and off
// as it runs. Unset or empty, nothing is written.

// True when VELA_LOG names a destination; callers build their lines only then.
VELA_PLATFORM_API bool logEnabled();
// Writes one line; source names the writer ("axis", "vela"). Does nothing when the log is off.
VELA_PLATFORM_API void logLine(const char* source, const char* text);

}  // namespace vela::platform
