/*
 * Ties the main dialog's window to a CPendraDlg. WM_INITDIALOG creates a MainWindow and stores its
 * address in the window, later messages look it up there, and WM_NCDESTROY deletes it. Commands,
 * timers, system commands and closing go to the logic, while ending the dialog and painting its
 * minimised icon are done here. The modal and the modeless form share one dialog procedure and
 * differ only in how they are started and ended.
 */
#include "main_dialog.h"

#include <memory>

#include "pendra/layout.h"
#include "pendra/pendra_dlg.h"
#include "placement.h"
#include "win32_host.h"

namespace pendra::win32 {
namespace {

// Read only during WM_INITDIALOG, before the creating call returns, so it can live on that
// caller's stack.
struct StartInfo {
    HINSTANCE instance;
    const AxisLibrary* library;
    bool modal;
};

// Everything one main dialog window owns, from WM_INITDIALOG to WM_NCDESTROY.
struct MainWindow {
    MainWindow(HWND dialog, const StartInfo& start)
        : host(start.instance, dialog),
          logic(host, *start.library),
          icon(LoadIconW(start.instance, MAKEINTRESOURCEW(kIconId))),
          modal(start.modal) {}

    // Must stand before logic: members are built in this order, and logic is given the host.
    // Destruction runs the other way round.
    Win32DialogHost host;
    CPendraDlg logic;
    HICON icon;
    bool modal;
};

MainWindow* windowOf(HWND dialog) { return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

void endDialog(HWND dialog, const MainWindow& window, INT_PTR result) {
    // EndDialog works only for a modal dialog. DestroyWindow sends WM_NCDESTROY before it returns,
    // which deletes window, so callers must not use it afterwards.
    if (window.modal)
        EndDialog(dialog, result);
    else
        DestroyWindow(dialog);
}

// Minimised: the icon centred in the client area, on the icon's own background.
void paintMinimised(HWND dialog, const MainWindow& window) {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(dialog, &paint);
    SendMessageW(dialog, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client{};
    GetClientRect(dialog, &client);
    // Adding one rounds an odd gap up: a client width of 37 and an icon width of 32 give (5 + 1) /
    // 2 = 3.
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, window.icon);
    EndPaint(dialog, &paint);
}

INT_PTR CALLBACK mainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto window = std::make_unique<MainWindow>(dialog, *reinterpret_cast<const StartInfo*>(lParam));
        // Stored before OnInitDialog runs, because changing controls there can send messages back
        // to this procedure.
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(window.get()));
        centerWindow(dialog, nullptr);
        return window.release()->logic.OnInitDialog() ? TRUE : FALSE;
    }
    MainWindow* window = windowOf(dialog);
    // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG, when there is no MainWindow
    // yet.
    if (window == nullptr)
        return FALSE;

    switch (message) {
    case WM_COMMAND:
        // Edit and combo boxes send their notifications as WM_COMMAND too; their codes end here.
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK: return TRUE;  // Enter never ends the dialog
        case IDCANCEL:
            endDialog(dialog, *window, IDCANCEL);  // Esc: ends it without the close handler
            return TRUE;
        default: return window->logic.OnCommand(LOWORD(wParam)) ? TRUE : FALSE;
        }
    case WM_CLOSE:
        // Called first, while the window and its controls still exist.
        window->logic.OnClose();
        endDialog(dialog, *window, IDCANCEL);
        return TRUE;
    case WM_TIMER: window->logic.OnTimer(static_cast<int>(wParam)); return TRUE;
    // FALSE leaves the command to the default handling, which moves, sizes or closes the window.
    case WM_SYSCOMMAND: return window->logic.OnSysCommand(static_cast<unsigned>(wParam)) ? TRUE : FALSE;
    case WM_PAINT:
        if (!IsIconic(dialog))
            return FALSE;
        paintMinimised(dialog, *window);
        return TRUE;
    // One of the few messages whose result a dialog procedure returns directly.
    case WM_QUERYDRAGICON: return reinterpret_cast<INT_PTR>(window->icon);
    case WM_NCDESTROY:
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
        delete window;
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

INT_PTR runMainDialog(HINSTANCE instance, const AxisLibrary& library) {
    const StartInfo start{instance, &library, true};
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(kMainDialogId), nullptr, mainDialogProc,
                           reinterpret_cast<LPARAM>(&start));
}

HWND createMainDialog(HINSTANCE instance, const AxisLibrary& library) {
    const StartInfo start{instance, &library, false};
    return CreateDialogParamW(instance, MAKEINTRESOURCEW(kMainDialogId), nullptr, mainDialogProc,
                              reinterpret_cast<LPARAM>(&start));
}

}  // namespace pendra::win32
