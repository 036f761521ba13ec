#include "dialog_check.h"

#include <commctrl.h>

#include <sstream>

#include "text.h"

namespace pendra::win32::check {
namespace {

const wchar_t* classOf(ControlKind kind) {
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::AutoRadioButton:
    case ControlKind::AutoCheckBox:
    case ControlKind::GroupBox:
        return L"Button";
    case ControlKind::EditBox:
        return L"Edit";
    case ControlKind::ComboBox:
        return L"ComboBox";
    case ControlKind::StaticText:
    case ControlKind::Icon:
        return L"Static";
    }
    return L"";
}

// The type bits a control of this kind carries, and the mask they sit in.
std::pair<LONG, LONG> typeBits(const ControlSpec& control) {
    switch (control.kind) {
    case ControlKind::PushButton:
        return {(control.style & DefaultButton) != 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, BS_TYPEMASK};
    case ControlKind::AutoRadioButton:
        return {BS_AUTORADIOBUTTON, BS_TYPEMASK};
    case ControlKind::AutoCheckBox:
        return {BS_AUTOCHECKBOX, BS_TYPEMASK};
    case ControlKind::GroupBox:
        return {BS_GROUPBOX, BS_TYPEMASK};
    case ControlKind::StaticText:
        return {SS_LEFT, SS_TYPEMASK};
    case ControlKind::Icon:
        return {SS_ICON, SS_TYPEMASK};
    case ControlKind::ComboBox:
        return {CBS_DROPDOWN, 0x3};
    case ControlKind::EditBox:
        return {0, 0};
    }
    return {0, 0};
}

// Style flags of the table and the window style each stands for, by kind.
std::vector<std::pair<uint32_t, LONG>> flagStyles(ControlKind kind) {
    std::vector<std::pair<uint32_t, LONG>> flags{{TabStop, WS_TABSTOP}, {GroupStart, WS_GROUP}, {VScroll, WS_VSCROLL}};
    if (kind == ControlKind::EditBox) {
        flags.insert(flags.end(), {{MultiLine, ES_MULTILINE},
                                   {ReadOnly, ES_READONLY},
                                   {AutoVScroll, ES_AUTOVSCROLL},
                                   {AutoHScroll, ES_AUTOHSCROLL}});
    } else if (kind == ControlKind::PushButton) {
        flags.push_back({MultiLine, BS_MULTILINE});
    } else if (kind == ControlKind::StaticText) {
        flags.push_back({NoPrefix, SS_NOPREFIX});
    }
    return flags;
}

std::string describe(const RECT& r) {
    std::ostringstream text;
    text << r.left << "," << r.top << " " << (r.right - r.left) << "x" << (r.bottom - r.top);
    return text.str();
}

}  // namespace

RECT BaseUnits::toPixels(const DluRect& rect) const {
    // As the dialog manager places a control: corner and size converted apart.
    const LONG left = MulDiv(rect.x, x, 4);
    const LONG top = MulDiv(rect.y, y, 8);
    return RECT{left, top, left + MulDiv(rect.width, x, 4), top + MulDiv(rect.height, y, 8)};
}

BaseUnits baseUnitsOf(HWND dialog) {
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    return {units.right, units.bottom};
}

BaseUnits baseUnitsFromClientArea(HWND dialog, const DialogSpec& spec) {
    RECT client{};
    GetClientRect(dialog, &client);
    BaseUnits units;
    for (int x = 1; x < 64 && units.x == 0; ++x)
        if (MulDiv(spec.width, x, 4) == client.right)
            units.x = x;
    for (int y = 1; y < 128 && units.y == 0; ++y)
        if (MulDiv(spec.height, y, 8) == client.bottom)
            units.y = y;
    return units;
}

std::vector<ControlFacts> controlsOf(HWND dialog) {
    std::vector<ControlFacts> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        ControlFacts facts;
        wchar_t className[64] = {};
        GetClassNameW(child, className, 64);
        facts.className = className;
        facts.id = static_cast<int>(static_cast<short>(GetDlgCtrlID(child)));
        const auto length = SendMessageW(child, WM_GETTEXTLENGTH, 0, 0);
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        const auto copied = SendMessageW(child, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                         reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(copied));
        facts.caption = toUtf8(text);
        facts.style = GetWindowLongW(child, GWL_STYLE);
        facts.checked = facts.className == L"Button" && SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
        facts.exStyle = GetWindowLongW(child, GWL_EXSTYLE);
        GetWindowRect(child, &facts.rect);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&facts.rect), 2);
        if (facts.className == L"ComboBox") {
            // The template's height of a combo box is that of its dropped-down list; the
            // message carries a pointer, so it answers only in the combo box's own process.
            RECT dropped{};
            SendMessageW(child, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
            RECT window{};
            GetWindowRect(child, &window);
            // Screen coordinates; the list may start below the field, so measure from the field's top.
            if (dropped.bottom > window.top)
                facts.droppedHeight = dropped.bottom - window.top;
            COMBOBOXINFO info{};
            info.cbSize = sizeof info;
            if (GetComboBoxInfo(child, &info) != FALSE && info.hwndList != nullptr)
                facts.listStyle = GetWindowLongW(info.hwndList, GWL_STYLE);
        }
        controls.push_back(std::move(facts));
    }
    return controls;
}

std::vector<std::string> differences(HWND dialog, const DialogSpec& spec, const BaseUnits& units) {
    std::vector<std::string> found;
    const auto controls = controlsOf(dialog);
    if (controls.size() != spec.controls.size())
        found.push_back("the dialog has " + std::to_string(controls.size()) + " controls, the table " +
                        std::to_string(spec.controls.size()));
    for (size_t i = 0; i < controls.size() && i < spec.controls.size(); ++i) {
        const ControlFacts& actual = controls[i];
        const ControlSpec& expected = spec.controls[i];
        const std::string where = "control " + std::to_string(i) + " (id " + std::to_string(expected.id) + ", \"" +
                                  std::string(expected.caption) + "\"): ";
        if (actual.id != expected.id)
            found.push_back(where + "id " + std::to_string(actual.id));
        if (actual.className != classOf(expected.kind))
            found.push_back(where + "class " + toUtf8(actual.className));
        const bool filledByProgram =
            expected.kind == ControlKind::EditBox || expected.kind == ControlKind::ComboBox ||
            expected.kind == ControlKind::Icon;
        if (!filledByProgram && actual.caption != expected.caption)
            found.push_back(where + "caption \"" + actual.caption + "\"");
        const auto [bits, mask] = typeBits(expected);
        if ((actual.style & mask) != bits)
            found.push_back(where + "type bits " + std::to_string(actual.style & mask));
        for (const auto& [flag, style] : flagStyles(expected.kind)) {
            LONG actualStyle = actual.style;
            // A combo box hands its scroll bar to its list.
            if (expected.kind == ControlKind::ComboBox && style == WS_VSCROLL) {
                if (actual.listStyle == 0)
                    continue;  // the list of another process's combo box is out of reach
                actualStyle = actual.listStyle;
            }
            // Checking a radio button makes it the group's tab stop: the system's, not the template's.
            if (expected.kind == ControlKind::AutoRadioButton && style == WS_TABSTOP && actual.checked)
                continue;
            if (((expected.style & flag) != 0) != ((actualStyle & style) != 0))
                found.push_back(where + "style " + std::to_string(style) + ((expected.style & flag) != 0
                                                                               ? " missing"
                                                                               : " not in the table"));
        }
        if (((expected.style & StaticEdge) != 0) != ((actual.exStyle & WS_EX_STATICEDGE) != 0))
            found.push_back(where + "static edge");
        RECT want = units.toPixels(expected.rect);
        RECT got = actual.rect;
        if (expected.kind == ControlKind::Icon) {
            // An icon control takes the size of its icon: only its corner is the template's.
            got.right = got.left;
            got.bottom = got.top;
            want.right = want.left;
            want.bottom = want.top;
        } else if (expected.kind == ControlKind::ComboBox) {
            // Closed, a combo box is as high as its field; dropped down, as high as the template says.
            if (actual.droppedHeight > 0)
                got.bottom = got.top + actual.droppedHeight;
            else
                want.bottom = want.top + (got.bottom - got.top);
        }
        if (!EqualRect(&want, &got))
            found.push_back(where + "at " + describe(got) + ", the table puts it at " + describe(want));
    }
    return found;
}

}  // namespace pendra::win32::check
