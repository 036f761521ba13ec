// Test support for the Windows programs: the folder of the running program, the
// registry keys of the configuration tool and the network files under C:\.
#pragma once

#include <windows.h>

#include <string>

namespace vela::wintest {

// Folder of the running test program, without a trailing backslash.
std::string programFolder();

// Reads a whole file; "" when it cannot be read.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

// The registry key of the configuration tool in one hive and registry view
// (KEY_WOW64_32KEY or KEY_WOW64_64KEY).
void addKey(HKEY hive, REGSAM view, const char* subKey);
void removeKey(HKEY hive, REGSAM view, const char* subKey);

inline constexpr const char* kKorelKey = "software\\korel";
inline constexpr const char* kVorlinKey = "software\\ARVEN TEKVANO\\Vorlin";

// The network of the default root: two K5 drives named X and Y.
inline constexpr const char* kDefaultNetwork =
    "[[slave]]\nname = \"X\"\nmodel = \"K5\"\n\n[[slave]]\nname = \"Y\"\nmodel = \"K5\"\n";

// Puts the prefix in the state of an installed default root: both keys in HKLM
// (32-bit view) and nowhere else, the default network in both network folders.
void installDefaultRoot();
// Removes both keys from both hives and both views.
void removeAllKeys();

}  // namespace vela::wintest
