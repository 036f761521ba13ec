// Pendra.exe: the console's Win32 front. One modal dialog runs the program.
#include <windows.h>

#include <commctrl.h>

#include "main_dialog.h"
#include "pendra/axis_library.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // The whole standard set of common control classes, before any window is made.
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    // A program ended by an update or a crash may be started again; nothing is saved for it.
    RegisterApplicationRestart(nullptr, 0);

    pendra::win32::runMainDialog(instance, pendra::linkedAxisLibrary());
    return 0;
}
