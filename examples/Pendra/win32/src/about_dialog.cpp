/*
 * Shows the about box from its dialog template, centred over its owner, and holds the caller until
 * an OK or Cancel command ends it.
 */
#include "about_dialog.h"

#include "pendra/layout.h"
#include "placement.h"

namespace pendra::win32 {
namespace {

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: centerWindow(dialog, GetWindow(dialog, GW_OWNER)); return TRUE;
    case WM_COMMAND:
        // Esc and the close button also arrive as IDCANCEL, so they need no case of their own.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

void runAboutDialog(HINSTANCE instance, HWND owner) {
    DialogBoxParamW(instance, MAKEINTRESOURCEW(kAboutDialogId), owner, aboutDialogProc, 0);
}

}  // namespace pendra::win32
