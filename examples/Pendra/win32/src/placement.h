// Where the console's dialogs appear.
#pragma once

#include <windows.h>

namespace pendra::win32 {

// Centres a window over another one, or over the work area of its monitor when
// there is none, keeping it wholly on that monitor.
void centerWindow(HWND window, HWND over);

}  // namespace pendra::win32
