// Drives a running Pendra.exe from outside, as a user would, for the check
// under wine and Xvfb (tools/wine-pendra-check):
//
//   pendra_driver STEP...
//
//   layout      every control where the layout table puts it
//   connect     tick both rows, connect with the default settings, test the
//               slaves and select the first axis
//   home        servo on, wait until the READY lamp is lit, press Home: the click
//               returns while the homing runs, and the timers show it (lamps, log)
//   pause       print "pause" and wait for a line on standard input, so the
//               caller can take screenshots between two steps without starting
//               another program (a start costs a good part of a homing)
//   stop        print the time of the click on the trace's clock ("click_ms"),
//               press Stop Motion, check the axis comes to rest and the homing
//               ended without the homed state
//   about-open  open the about box through the system command
//   about-close close it again, check its controls
//   close       close the program with its close box
//
// The steps run in the order given. Each prints what it found; the exit code is
// 0 when every step found all as expected.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog_check.h"
#include "pendra/layout.h"
#include "text.h"
#include "vela/platform.h"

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

// A click handled at once returns within milliseconds; one that takes this long
// waited on the dialog's thread. A dialog that waited for the whole homing (1.5 s
// in the simulator) shows it otherwise: the homing has ended when the click returns.
constexpr double kBlockedClickMs = 2000.0;
// The console shows the feedback every 500 ms; unchanged for longer, the axis stands.
constexpr double kAtRestMs = 600.0;

// When this run's home step pressed Home, on the trace's clock; 0 when it did not.
double homeClickedAtMs = 0.0;

bool lampLit(HWND main, int lamp) { return IsWindowEnabled(GetDlgItem(main, lamp)) != FALSE; }

// One reading of the selected axis as the dialog shows it: Pos and the motion lamps.
struct AxisView {
    std::string position;
    bool ready = false;
    bool homed = false;
    bool stopped = false;
    bool moving = false;
};

AxisView viewOf(HWND main) {
    return {textOf(GetDlgItem(main, idc::FeedbackPos)), lampLit(main, idc::LampReady), lampLit(main, idc::LampHomed),
            lampLit(main, idc::LampStopped), lampLit(main, idc::LampMoving)};
}

void printView(double atMs, const AxisView& view) {
    std::printf("     %7.1f ms  Pos %s  READY %d  HOMED %d  STOPPED %d  MOVING %d\n", atMs, view.position.c_str(),
                view.ready, view.homed, view.stopped, view.moving);
}

bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
        if (condition())
            return true;
        Sleep(50);
    }
    return condition();
}

// Clicks, says how long the click took to return, and counts one that blocked as a problem.
void timedClick(HWND main, int id, const std::string& button, std::vector<std::string>& problems) {
    const double before = vela::platform::nowMs();
    click(main, id);
    const double tookMs = vela::platform::nowMs() - before;
    std::printf("     the %s click returned after %.1f ms\n", button.c_str(), tookMs);
    if (tookMs > kBlockedClickMs)
        problems.push_back("the " + button + " click blocked the dialog for " + std::to_string(tookMs) + " ms");
}

bool logHas(HWND main, std::string_view line) {
    return textOf(GetDlgItem(main, idc::Log)).find(line) != std::string::npos;
}

constexpr std::string_view kHomeStarted = "X::  Home process is started\r\n";
constexpr std::string_view kHomeCompleted = "X::  Home process is completed\r\n";

int home(HWND main) {
    if (!IsWindowEnabled(GetDlgItem(main, idc::Enable)))
        return report({"\"Enable\" is disabled (no axis selected, or its servo is on already)"}, "home");
    click(main, idc::Enable);
    // Enable waits for the servo on the worker; Home is unlocked once that call has ended.
    if (!waitUntil([main] { return lampLit(main, idc::LampReady) && IsWindowEnabled(GetDlgItem(main, idc::Home)); },
                   5000))
        return report({"READY is not lit, or Home still locked, 5 s after Enable"}, "home");
    std::vector<std::string> problems;
    printView(0.0, viewOf(main));
    homeClickedAtMs = vela::platform::nowMs();
    timedClick(main, idc::Home, "Home", problems);
    if (lampLit(main, idc::LampHomed) || logHas(main, kHomeCompleted))
        problems.push_back("the homing had ended when the click returned");
    // The simulated drive homes on the spot: the lamps show the homing, Pos stays.
    bool movingSeen = false;
    for (int reading = 0; reading < 4; ++reading) {
        Sleep(100);
        const AxisView view = viewOf(main);
        printView(vela::platform::nowMs() - homeClickedAtMs, view);
        movingSeen = movingSeen || (view.moving && !view.stopped && !view.homed);
    }
    if (!movingSeen)
        problems.push_back("MOVING never lit (with STOPPED and HOMED dark) during the homing: the timers do not run");
    if (!logHas(main, kHomeStarted))
        problems.push_back("no log line \"X::  Home process is started\" during the homing");
    return report(problems, "home: the dialog stays live during the homing");
}

int pauseForCaller() {
    std::printf("     pause\n");
    std::fflush(stdout);
    char line[16];
    // End of input goes on as well: nobody is waiting.
    (void)std::fgets(line, sizeof line, stdin);
    return 0;
}

// The last lines of the log, for the output.
std::string lastLogLines(HWND main, int lines) {
    const std::string log = textOf(GetDlgItem(main, idc::Log));
    size_t from = log.size();
    for (int newlines = 0; from > 0; --from)
        if (log[from - 1] == '\n' && ++newlines > lines)
            break;
    return log.substr(from);
}

int stop(HWND main) {
    std::vector<std::string> problems;
    const double clickMs = vela::platform::nowMs();
    // The trace's t_ms is this same clock (vela_platform.dll's), so stop-latency can compare them.
    std::printf("click_ms %.3f\n", clickMs);
    if (homeClickedAtMs > 0.0)
        std::printf("     %.1f ms after the Home click (a simulated homing lasts 1500 ms)\n",
                    clickMs - homeClickedAtMs);
    timedClick(main, idc::StopMotion, "Stop Motion", problems);
    // At rest: STOPPED lit, MOVING dark and Pos unchanged for longer than one feedback period.
    const auto sinceClick = [clickMs] { return vela::platform::nowMs() - clickMs; };
    AxisView last = viewOf(main);
    double changedAtMs = 0.0;
    bool atRest = false;
    while (!atRest && sinceClick() < 3000.0) {
        Sleep(100);
        const AxisView view = viewOf(main);
        const double atMs = sinceClick();
        printView(atMs, view);
        if (view.position != last.position)
            changedAtMs = atMs;
        last = view;
        atRest = view.stopped && !view.moving && atMs - changedAtMs >= kAtRestMs;
    }
    if (!atRest)
        problems.push_back("the axis still moves 3 s after the stop");
    if (last.homed || logHas(main, kHomeCompleted))
        problems.push_back("the homing completed: it ended on its own before the stop reached it");
    if (!logHas(main, "All axis motion is stopped!\r\n"))
        problems.push_back("no log line \"All axis motion is stopped!\"");
    std::printf("     log, last lines:\n%s", lastLogLines(main, 3).c_str());
    return report(problems, "stop during the homing");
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
    struct Step {
        std::string_view name;
        int (*run)(HWND);
    };
    const std::vector<Step> steps = {
        {"layout", checkLayout},
        {"connect", connect},
        {"home", home},
        {"pause", [](HWND) { return pauseForCaller(); }},
        {"stop", stop},
        {"about-open", openAbout},
        {"about-close", [](HWND) { return closeAbout(); }},
        {"close", closeProgram},
    };
    std::vector<const Step*> chosen;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        const auto step = std::find_if(steps.begin(), steps.end(), [name](const Step& s) { return s.name == name; });
        if (step == steps.end()) {
            std::fprintf(stderr, "pendra_driver: unknown step %s\n", argv[i]);
            chosen.clear();
            break;
        }
        chosen.push_back(&*step);
    }
    if (chosen.empty()) {
        std::fprintf(stderr, "usage: pendra_driver layout|connect|home|pause|stop|about-open|about-close|close...\n");
        return 2;
    }
    const HWND main = waitForWindow(pendra::mainDialog().caption);
    if (main == nullptr) {
        std::printf("FAIL no Pendra dialog on the screen\n");
        return 1;
    }
    // Every step runs, a stop after a failed homing too, so nothing is left moving.
    int status = 0;
    for (const Step* step : chosen)
        status |= step->run(main);
    return status;
}
