// The version query splits the program's path at its last backslash, stepping
// over the double-byte characters of the ANSI code page. In code page 950 the
// character 許 is the bytes B3 5C, whose second byte is a backslash: a program
// named 許.exe lies in the folder before the 許, not in a folder cut inside it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "vela/axis.h"

namespace {

constexpr UINT kTraditionalChinese = 950;
const std::wstring kProgramName = L"\u8A31.exe";  // 許.exe

std::wstring ownPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring folderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

bool copyInto(const std::wstring& from, const std::wstring& to) {
    return CopyFileW(from.c_str(), to.c_str(), FALSE) != 0;
}

// Runs a program to its end; its exit code, or -1 when it did not start.
DWORD run(const std::wstring& program, const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return static_cast<DWORD>(-1);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = static_cast<DWORD>(-1);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

TEST(DbcsProgramName, DazoBesideAProgramWhoseNameEndsInATrailBackslash) {
    if (GetACP() != kTraditionalChinese)
        GTEST_SKIP() << "needs the ANSI code page 950 (test windows_version_dbcs_program_name, LANG=zh_TW.UTF-8)";

    const std::wstring self = ownPath();
    if (self.substr(self.size() - kProgramName.size()) == kProgramName) {
        // The copy: Dazo.dll lies beside it.
        char text[256] = {};
        VELA_GetVersion(text);
        EXPECT_STREQ(text, "5.2.0.14");
        return;
    }

    // The original: make a folder with this program as 許.exe, its DLLs and a Dazo.dll, and run it there.
    const std::wstring here = folderOf(self);
    const std::wstring folder = here + L"\\dbcs";
    CreateDirectoryW(folder.c_str(), nullptr);
    for (const wchar_t* dll : {L"axis.dll", L"vela.dll", L"vela_platform.dll"})
        ASSERT_TRUE(copyInto(here + L"\\" + dll, folder + L"\\" + dll));
    ASSERT_TRUE(copyInto(here + L"\\fixtures\\dazo.dll", folder + L"\\Dazo.dll"));
    ASSERT_TRUE(copyInto(self, folder + L"\\" + kProgramName));

    EXPECT_EQ(run(folder + L"\\" + kProgramName, L"--gtest_filter=DbcsProgramName.*"), 0u);
}

}  // namespace
