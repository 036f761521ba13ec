// Drives a running Pendra.exe from outside, as a user would, for the check
// under wine and Xvfb (tools/wine-pendra-check):
//
//   pendra_driver layout      every control where the layout table puts it
//   pendra_driver connect     tick both rows, connect with the default settings,
//                             test the slaves and select the first axis
//   pendra_driver about-open  open the about box through the system command
//   pendra_driver about-close close it again, check its controls
//   pendra_driver close       close the program with its close box
//
// Each step prints what it found and exits with 0 when all was as expected.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dialog_check.h"
#include "pendra/layout.h"
#include "text.h"

namespace {

namespace check = pendra::win32::check;
namespace idc = pendra::idc;
using pendra::win32::toUtf8;
using pendra::win32::toWide;

// True when the window belongs to a running Pendra.exe, and not to some other
// program that shows a dialog of the same caption (the console's own tests do).
bool ownedByPendra(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr)
        return false;
    wchar_t path[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    const bool named = QueryFullProcessImageNameW(process, 0, path, &length) != FALSE;
    CloseHandle(process);
    const std::wstring image(path, named ? length : 0);
    const std::wstring suffix = L"\\Pendra.exe";
    return image.size() >= suffix.size() &&
           lstrcmpiW(image.c_str() + image.size() - suffix.size(), suffix.c_str()) == 0;
}

HWND waitForWindow(std::string_view caption, DWORD timeoutMs = 30000) {
    const std::wstring wide = toWide(caption);
    for (DWORD waited = 0; waited < timeoutMs; waited += 100) {
        // Visible: the dialog shows itself once its initialisation has run.
        for (HWND window = FindWindowExW(nullptr, nullptr, L"#32770", wide.c_str()); window != nullptr;
             window = FindWindowExW(nullptr, window, L"#32770", wide.c_str()))
            if (IsWindowVisible(window) && ownedByPendra(window))
                return window;
        Sleep(100);
    }
    return nullptr;
}

std::string textOf(HWND window) {
    const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const auto copied =
        SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied));
    return toUtf8(text);
}

// A click as the user makes it; returns when the program has handled it.
void click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

int report(const std::vector<std::string>& problems, const char* what) {
    for (const std::string& problem : problems)
        std::printf("FAIL %s: %s\n", what, problem.c_str());
    if (problems.empty())
        std::printf("ok   %s\n", what);
    return problems.empty() ? 0 : 1;
}

int checkLayout(HWND main) {
    // The program's font decides the base units; the client area must be the table's size in them.
    const check::BaseUnits units = check::baseUnitsFromClientArea(main, pendra::mainDialog());
    if (units.x == 0 || units.y == 0)
        return report({"the client area is not 421 x 413 dialog units in any base units"}, "layout");
    std::printf("     base units %d x %d\n", units.x, units.y);
    return report(check::differences(main, pendra::mainDialog(), units), "layout of the main dialog");
}

int connect(HWND main) {
    click(main, idc::EnableX);
    click(main, idc::EnableY);
    click(main, idc::Connect);
    click(main, idc::TestSlave);
    click(main, idc::ControlX);
    const std::string log = textOf(GetDlgItem(main, idc::Log));
    std::printf("     log:\n%s\n", log.c_str());
    std::vector<std::string> problems;
    for (const char* line : {"Success Communication...\r\n", "Amount of slave is 2\r\n", "X::  Slave ID is 0\r\n",
                             "Y::  Slave ID is 1\r\n", "X::  Dazo is selected.\r\n"})
        if (log.find(line) == std::string::npos)
            problems.push_back(std::string("no log line \"") + line + "\"");
    if (IsDlgButtonChecked(main, idc::ControlX) != BST_CHECKED)
        problems.push_back("\"Control X\" is not checked");
    return report(problems, "connect with the default settings");
}

int openAbout(HWND main) {
    PostMessageW(main, WM_SYSCOMMAND, pendra::kAboutCommandId, 0);
    return report(waitForWindow(pendra::aboutDialog().caption) != nullptr ? std::vector<std::string>{}
                                                                          : std::vector<std::string>{"no about box"},
                  "about box opened from the system menu");
}

int closeAbout() {
    const HWND about = waitForWindow(pendra::aboutDialog().caption);
    if (about == nullptr)
        return report({"no about box"}, "about box");
    const check::BaseUnits units = check::baseUnitsFromClientArea(about, pendra::aboutDialog());
    std::vector<std::string> problems = check::differences(about, pendra::aboutDialog(), units);
    PostMessageW(about, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    for (int i = 0; i < 50 && IsWindow(about); ++i)
        Sleep(100);
    if (IsWindow(about))
        problems.push_back("the about box stays open after OK");
    return report(problems, "about box");
}

int closeProgram(HWND main) {
    PostMessageW(main, WM_CLOSE, 0, 0);
    for (int i = 0; i < 100 && IsWindow(main); ++i)
        Sleep(100);
    return report(IsWindow(main) ? std::vector<std::string>{"the dialog stays open"} : std::vector<std::string>{},
                  "close");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pendra_driver layout|connect|about-open|about-close|close\n");
        return 2;
    }
    const std::string_view step = argv[1];
    const HWND main = waitForWindow(pendra::mainDialog().caption);
    if (main == nullptr) {
        std::printf("FAIL no Pendra dialog on the screen\n");
        return 1;
    }
    if (step == "layout")
        return checkLayout(main);
    if (step == "connect")
        return connect(main);
    if (step == "about-open")
        return openAbout(main);
    if (step == "about-close")
        return closeAbout();
    if (step == "close")
        return closeProgram(main);
    std::fprintf(stderr, "pendra_driver: unknown step %s\n", argv[1]);
    return 2;
}
