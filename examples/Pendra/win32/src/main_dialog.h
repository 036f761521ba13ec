// The main dialog (template 102): forwards its window messages to the console's
// logic (CPendraDlg) and draws what the logic does not.
#pragma once

#include <windows.h>

#include "pendra/axis_library.h"

namespace pendra::win32 {

// Runs the main dialog modally; returns when the dialog has ended.
INT_PTR runMainDialog(HINSTANCE instance, const AxisLibrary& library);

// The same dialog without a modal loop of its own, for a caller that runs the
// messages itself; destroy it with DestroyWindow.
HWND createMainDialog(HINSTANCE instance, const AxisLibrary& library);

}  // namespace pendra::win32
