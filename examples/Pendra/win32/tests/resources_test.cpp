// The console's resources as Windows reads them: the two dialog templates laid
// out as the layout table says, the about entry's string, the icon, the version
// resource and the manifest of Pendra.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "dialog_check.h"
#include "pendra/layout.h"
#include "text.h"

namespace {

namespace check = pendra::win32::check;
using pendra::win32::toUtf8;
using pendra::win32::toWide;

// A dialog made from its template with no logic behind it.
INT_PTR CALLBACK inertDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Each test runs once for the main dialog and once for the about dialog, with a pointer to the
// table's row as parameter. SetUp makes a new window for each run, so the tests see what the
// dialog manager built, with no program logic having changed it.
class Template : public ::testing::TestWithParam<const pendra::DialogLayout*> {
protected:
    void SetUp() override {
        // The template comes from the test program itself, not from Pendra.exe;
        // CarriesTheDialogTemplatesTestedHere ties the two together.
        dialog_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(row().templateId), nullptr,
                                     inertDialogProc, 0);
        ASSERT_NE(dialog_, nullptr);
    }
    void TearDown() override { DestroyWindow(dialog_); }
    const pendra::DialogLayout& row() const { return *GetParam(); }
    HWND dialog_ = nullptr;
};

TEST_P(Template, ResourceIsTheTableExactly) {
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(row().templateId), MAKEINTRESOURCEW(5));  // RT_DIALOG
    ASSERT_NE(found, nullptr);
    // The locked pointer stays valid while the module is loaded and needs no release. The loop
    // keeps the returned vector alive until its last line is reported.
    for (const std::string& difference :
         check::templateDifferences(LockResource(LoadResource(nullptr, found)), SizeofResource(nullptr, found), row()))
        ADD_FAILURE() << difference;
}

TEST_P(Template, EveryControlIsWhereTheTableSays) {
    // The dialog belongs to this process, so its base units can be asked for directly instead of
    // being worked out from the client area.
    for (const std::string& difference : check::differences(dialog_, row(), check::baseUnitsOf(dialog_)))
        ADD_FAILURE() << difference;
}

TEST_P(Template, DialogHasTheTablesSizeCaptionFontAndStyle) {
    const check::BaseUnits units = check::baseUnitsOf(dialog_);
    RECT client{};
    GetClientRect(dialog_, &client);
    // A template's width and height are those of the client area, without frame and caption. With
    // the corner at 0,0, right and bottom are simply the converted size.
    const RECT want = units.toPixels({0, 0, row().width, row().height});
    EXPECT_EQ(client.right, want.right);
    EXPECT_EQ(client.bottom, want.bottom);

    wchar_t caption[128] = {};
    GetWindowTextW(dialog_, caption, 128);
    EXPECT_EQ(toUtf8(caption), row().caption);

    LOGFONTW font{};
    // GetObjectW returns 0 on failure, and the assertion then stops the test before the face name
    // is read. That name is the one the font was created with, even if the system draws with a
    // substitute.
    ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0)), sizeof font, &font), 0);
    EXPECT_EQ(toUtf8(font.lfFaceName), row().fontFace);

    const LONG style = GetWindowLongW(dialog_, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(dialog_, GWL_EXSTYLE);
    EXPECT_EQ((style & WS_THICKFRAME) != 0, (row().style & pendra::ResizableFrame) != 0);
    EXPECT_EQ((exStyle & WS_EX_APPWINDOW) != 0, (row().style & pendra::AppWindow) != 0);
    EXPECT_NE(style & WS_SYSMENU, 0);
    // On a window with a caption these bits mean the minimize and maximize boxes; on a control the
    // same values are WS_GROUP and WS_TABSTOP.
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
}

// The last argument names each run, so failures read as ".../Main" or ".../About" instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Pendra, Template, ::testing::Values(&pendra::mainDialog(), &pendra::aboutDialog()),
                         [](const ::testing::TestParamInfo<const pendra::DialogLayout*>& entry) {
                             return entry.param->templateId == pendra::kMainDialogId ? "Main" : "About";
                         });

// Pendra.exe beside the test program, loaded as a file of resources.
class PendraExe : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        path_ = path;
        // Replaces the file name in the test program's own path, so the current directory does not
        // matter.
        path_ = path_.substr(0, path_.find_last_of(L'\\')) + L"\\Pendra.exe";
        // Loaded for its resources only: no code of the program runs and its imports are not
        // resolved.
        module_ = LoadLibraryExW(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override { FreeLibrary(module_); }

    // Returns a copy of the raw bytes, which may contain zeros, so the length comes from
    // SizeofResource. A missing resource gives an empty string, which then fails the caller's
    // comparison.
    std::string resource(LPCWSTR type, LPCWSTR name) const {
        const HRSRC found = FindResourceW(module_, name, type);
        if (found == nullptr)
            return {};
        const auto* data = static_cast<const char*>(LockResource(LoadResource(module_, found)));
        return std::string(data, SizeofResource(module_, found));
    }

    std::wstring path_;
    HMODULE module_ = nullptr;
};

TEST_F(PendraExe, CarriesTheDialogTemplatesTestedHere) {
    for (int id : {pendra::kMainDialogId, pendra::kAboutDialogId}) {
        const HRSRC own = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));  // RT_DIALOG
        ASSERT_NE(own, nullptr);
        const std::string tested(static_cast<const char*>(LockResource(LoadResource(nullptr, own))),
                                 SizeofResource(nullptr, own));
        // Equal bytes carry the results of the Template tests over to the program's own dialogs.
        EXPECT_EQ(resource(MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(id)), tested) << "dialog " << id;
    }
}

TEST_F(PendraExe, AboutEntryStringAndIcon) {
    wchar_t text[64] = {};
    // LoadStringW returns the number of characters copied, and 0 when the string does not exist.
    ASSERT_GT(LoadStringW(module_, pendra::kAboutMenuStringId, text, 64), 0);
    EXPECT_EQ(toUtf8(text), pendra::kAboutMenuText);
    EXPECT_NE(LoadImageW(module_, MAKEINTRESOURCEW(pendra::kIconId), IMAGE_ICON, 32, 32, 0), nullptr);
}

TEST_F(PendraExe, VersionResource) {
    const DWORD size = GetFileVersionInfoSizeW(path_.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    // VerQueryValueW hands out pointers into this block, so it must outlive fixed and each value
    // below.
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(path_.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each half holds two 16-bit numbers, the higher part first: 0x00010000 is 1.0 and 0x00000001
    // is 0.1, together version 1.0.0.1.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);

    const pendra::ProgramInfo& info = pendra::programInfo();
    const std::pair<const wchar_t*, std::string_view> strings[] = {
        {L"FileVersion", info.versionText},
        {L"ProductVersion", info.versionText},
        {L"FileDescription", info.fileDescription},
        {L"ProductName", info.productName},
    };
    for (const auto& [key, expected] : strings) {
        wchar_t* value = nullptr;
        // The key is the language and the code page in hex: 0404 is Chinese (Taiwan) and 04b0 is
        // 1200, Unicode. Strings stored under another pair are not found.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040404b0\\") + key;
        ASSERT_TRUE(VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
            << toUtf8(key);
        EXPECT_EQ(toUtf8(value), expected) << toUtf8(key);
    }
}

TEST_F(PendraExe, ManifestRunsAsInvokerAndDpiAware) {
    const std::string manifest = resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));  // RT_MANIFEST, the program's
    EXPECT_NE(manifest.find(R"(requestedExecutionLevel level="asInvoker")"), std::string::npos) << manifest;
    // Matches only the end of the element, so attributes in its opening tag make no difference.
    EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos) << manifest;
}

}  // namespace
