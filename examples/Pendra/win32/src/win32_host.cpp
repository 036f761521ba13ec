/*
 * Carries out the dialog logic's requests on a real dialog window, mostly by sending the matching
 * control message to the item with the given id. Texts are converted between UTF-8 and UTF-16 on
 * the way. The calls run on the caller's thread and finish before they return, so a pause also
 * holds up the dialog's messages.
 */
#include "win32_host.h"

#include <string>

#include "about_dialog.h"
#include "text.h"

namespace pendra::win32 {

std::string Win32DialogHost::windowText(int id) const {
    const HWND window = item(id);
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return {};
    // One more character than the length, because GetWindowTextW also writes a terminating zero.
    // The reported length can exceed the real one, so the text is cut to what was copied.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return toUtf8(text);
}

void Win32DialogHost::setWindowText(int id, const std::string& text) { SetWindowTextW(item(id), toWide(text).c_str()); }

bool Win32DialogHost::isChecked(int id) const { return IsDlgButtonChecked(dialog_, id) == BST_CHECKED; }

void Win32DialogHost::setChecked(int id, bool checked) {
    CheckDlgButton(dialog_, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void Win32DialogHost::enableWindow(int id, bool enabled) { EnableWindow(item(id), enabled ? TRUE : FALSE); }

void Win32DialogHost::addComboItem(int id, const std::string& text) {
    const std::wstring wide = toWide(text);
    SendMessageW(item(id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

int Win32DialogHost::comboSelection(int id) const {
    const LRESULT index = SendMessageW(item(id), CB_GETCURSEL, 0, 0);
    // CB_ERR means that no list item is selected, which is also so after the user has typed a text
    // of their own.
    return index == CB_ERR ? -1 : static_cast<int>(index);
}

void Win32DialogHost::setComboSelection(int id, int index) {
    // An index of -1 or one past the list clears the selection and the text field.
    SendMessageW(item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int Win32DialogHost::lineCount(int id) const { return static_cast<int>(SendMessageW(item(id), EM_GETLINECOUNT, 0, 0)); }

// The vertical distance goes in the last argument; the zero before it is the horizontal one.
void Win32DialogHost::scrollLines(int id, int lines) { SendMessageW(item(id), EM_LINESCROLL, 0, lines); }

void Win32DialogHost::startTimer(int timerId, unsigned periodMs) {
    // Without a callback the timer arrives as WM_TIMER in the dialog procedure. Starting the same
    // id again replaces the running timer.
    SetTimer(dialog_, static_cast<UINT_PTR>(timerId), periodMs, nullptr);
}

void Win32DialogHost::pause(unsigned milliseconds) { Sleep(milliseconds); }

// The wait cursor stays while the handler blocks, since no WM_SETCURSOR is handled
// until it returns; then the cursor it replaced comes back.
void Win32DialogHost::setBusyCursor(bool busy) {
    // Only one earlier cursor is remembered, so calls must alternate: a second true would store
    // the wait cursor itself, and false would then bring that back.
    if (busy)
        cursorBeforeBusy_ = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    else
        SetCursor(cursorBeforeBusy_);
}

void Win32DialogHost::appendSystemMenuEntry(unsigned commandId, const std::string& text) {
    // FALSE asks for the window's own copy of the menu, which can be changed; a window without a
    // system menu gives null.
    const HMENU menu = GetSystemMenu(dialog_, FALSE);
    if (menu == nullptr)
        return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, commandId, toWide(text).c_str());
}

void Win32DialogHost::setIcon(int iconId) {
    // Both sizes are loaded, so neither has to be scaled from the other. LR_SHARED leaves the
    // icons to the system, so they are not destroyed here.
    const auto big =
        static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(iconId), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                      GetSystemMetrics(SM_CYICON), LR_SHARED));
    const auto small =
        static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(iconId), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                      GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    SendMessageW(dialog_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(dialog_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void Win32DialogHost::runAboutBox() { runAboutDialog(instance_, dialog_); }

}  // namespace pendra::win32
