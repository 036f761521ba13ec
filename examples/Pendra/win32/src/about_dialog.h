// The about box (dialog template 100): no handlers of its own.
#pragma once

#include <windows.h>

namespace pendra::win32 {

// Runs the about box modally over owner until the user closes it.
void runAboutDialog(HINSTANCE instance, HWND owner);

}  // namespace pendra::win32
