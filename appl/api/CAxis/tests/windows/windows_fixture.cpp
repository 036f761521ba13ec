/*
 * Prepares the files and registry keys that Windows tests start from, and locates the running
 * program. installDefaultRoot clears the keys from both hives and views before adding its own, so
 * leftovers of an earlier test cannot show through. The helpers that change something check the
 * result with gtest's ASSERT macros, which leave only the helper: its caller carries on after a
 * failure.
 */
#include "windows_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vela::wintest {

std::string programFolder() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\'));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& text) {
    // The stream creates the file but not its folders, so they are made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good()) << path;
}

void addKey(HKEY hive, REGSAM view, const char* subKey) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(hive, subKey, 0, nullptr, 0, KEY_WRITE | view, nullptr, &key, nullptr), ERROR_SUCCESS)
        << subKey;
    RegCloseKey(key);
}

void removeKey(HKEY hive, REGSAM view, const char* subKey) {
    // A key that is already absent counts as removed, which lets removeAllKeys run from any
    // starting state.
    const LSTATUS status = RegDeleteKeyExA(hive, subKey, view, 0);
    ASSERT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) << subKey << ": " << status;
}

void removeAllKeys() {
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY})
            for (const char* key : {kKorelKey, kVorlinKey})
                removeKey(hive, view, key);
}

void installDefaultRoot() {
    removeAllKeys();
    addKey(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, kKorelKey);
    addKey(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, kVorlinKey);
    writeFile("C:\\ARVEN\\dce\\ethercat.dce", kDefaultNetwork);
    writeFile("C:\\Vorlin\\dce\\ethercat.dce", kDefaultNetwork);
}

}  // namespace vela::wintest
