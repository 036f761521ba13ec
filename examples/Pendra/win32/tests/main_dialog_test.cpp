// The main dialog with its logic behind it, as the program runs it: the system
// menu's about entry, Enter and Esc, and the icon.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "main_dialog.h"
#include "pendra/axis_library.h"
#include "vela/version.h"
#include "pendra/layout.h"
#include "text.h"
#include "win32_host.h"

namespace {

using pendra::win32::toUtf8;

// Runs the messages of this thread until the condition holds or the time is up.
template <typename Condition>
bool pumpUntil(Condition condition, DWORD timeoutMs = 5000) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (!condition() && GetTickCount64() < end) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
    return condition();
}

class MainDialog : public ::testing::Test {
protected:
    void SetUp() override {
        dialog_ = pendra::win32::createMainDialog(GetModuleHandleW(nullptr), pendra::linkedAxisLibrary());
        ASSERT_NE(dialog_, nullptr) << "CreateDialogParamW failed, error " << GetLastError();
    }
    void TearDown() override {
        if (IsWindow(dialog_))
            DestroyWindow(dialog_);
    }
    HWND dialog_ = nullptr;
};

TEST_F(MainDialog, SystemMenuEndsWithTheAboutEntry) {
    const HMENU menu = GetSystemMenu(dialog_, FALSE);
    ASSERT_NE(menu, nullptr);
    const int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    EXPECT_EQ(GetMenuItemID(menu, count - 1), pendra::kAboutCommandId);
    wchar_t text[64] = {};
    GetMenuStringW(menu, pendra::kAboutCommandId, text, 64, MF_BYCOMMAND);
    EXPECT_EQ(toUtf8(text), pendra::kAboutMenuText);
    MENUITEMINFOW separator{};
    separator.cbSize = sizeof separator;
    separator.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(count - 2), TRUE, &separator));
    EXPECT_NE(separator.fType & MFT_SEPARATOR, 0u);
}

// The about box runs modally inside the system command; a timer of this thread
// finds it, notes it and closes it.
HWND g_aboutBox = nullptr;

void CALLBACK closeAboutBox(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND about = FindWindowW(L"#32770", L"\u95DC\u65BC Pendra");
    if (about == nullptr)
        return;
    g_aboutBox = about;
    KillTimer(nullptr, timer);
    PostMessageW(about, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

TEST_F(MainDialog, AboutCommandOpensTheAboutBox) {
    g_aboutBox = nullptr;
    SetTimer(nullptr, 0, 50, closeAboutBox);
    // The low four bits belong to the system and are ignored.
    SendMessageW(dialog_, WM_SYSCOMMAND, pendra::kAboutCommandId | 0x3, 0);
    EXPECT_NE(g_aboutBox, nullptr);
    EXPECT_FALSE(IsWindow(g_aboutBox));
    EXPECT_TRUE(IsWindow(dialog_));
}

TEST_F(MainDialog, EnterKeepsTheDialogAndEscEndsIt) {
    SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(IsWindow(dialog_));
    SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindow(dialog_));
}

TEST_F(MainDialog, ShowsTheProgramIconAndTheVersion) {
    EXPECT_NE(SendMessageW(dialog_, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageW(dialog_, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_NE(SendMessageW(dialog_, WM_QUERYDRAGICON, 0, 0), 0);
    wchar_t version[64] = {};
    GetDlgItemTextW(dialog_, pendra::idc::Version, version, 64);
    EXPECT_EQ(toUtf8(version), VELA_VERSION_STRING);
}

TEST_F(MainDialog, ClickForwardsToTheLogic) {
    // Ticking "Enable X" unlocks the first row's fields.
    const HWND name = GetDlgItem(dialog_, pendra::idc::NameX);
    EXPECT_FALSE(IsWindowEnabled(name));
    SendMessageW(GetDlgItem(dialog_, pendra::idc::EnableX), BM_CLICK, 0, 0);
    EXPECT_TRUE(pumpUntil([&] { return IsWindowEnabled(name) != FALSE; }));
}

TEST_F(MainDialog, BusyCursorIsTheWaitCursorUntilItIsCleared) {
    pendra::win32::Win32DialogHost host(GetModuleHandleW(nullptr), dialog_);
    const HCURSOR before = GetCursor();
    host.setBusyCursor(true);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    host.setBusyCursor(false);
    EXPECT_EQ(GetCursor(), before);
}

}  // namespace
