/*
 * Checks a dialog against its row of the layout table at two stages: templateDifferences reads the
 * raw template through TemplateReader, and differences measures the live child windows that
 * controlsOf collects. Both derive the expected styles from typeBits and flagStyles, so a change
 * there affects both checks. Positions in pixels need the dialog's base units first, from
 * baseUnitsOf or baseUnitsFromClientArea. Controls are paired by index, so one that is missing or
 * extra shifts the comparison of those after it. Mismatches come back as lines of text, and the
 * caller decides what to do with them.
 */
#include "dialog_check.h"

#include <commctrl.h>

#include <cstring>
#include <sstream>

#include "text.h"

namespace pendra::win32::check {
namespace {

// Several kinds share one window class, such as the four button kinds, so a matching class does
// not prove the kind; the type bits tell them apart.
const wchar_t* classOf(ControlKind kind) {
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::AutoRadioButton:
    case ControlKind::AutoCheckBox:
    case ControlKind::GroupBox: return L"Button";
    case ControlKind::EditBox: return L"Edit";
    case ControlKind::ComboBox: return L"ComboBox";
    case ControlKind::StaticText:
    case ControlKind::Icon: return L"Static";
    }
    return L"";
}

// The type bits a control of this kind carries, and the mask they sit in.
std::pair<LONG, LONG> typeBits(const ControlLayout& control) {
    switch (control.kind) {
    case ControlKind::PushButton:
        // The default button is a type value of its own, not an extra flag, so DefaultButton is
        // resolved here and has no entry in flagStyles.
        return {(control.style & DefaultButton) != 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, BS_TYPEMASK};
    case ControlKind::AutoRadioButton: return {BS_AUTORADIOBUTTON, BS_TYPEMASK};
    case ControlKind::AutoCheckBox: return {BS_AUTOCHECKBOX, BS_TYPEMASK};
    case ControlKind::GroupBox: return {BS_GROUPBOX, BS_TYPEMASK};
    case ControlKind::StaticText: return {SS_LEFT, SS_TYPEMASK};
    case ControlKind::Icon: return {SS_ICON, SS_TYPEMASK};
    // The low two bits of a combo box style are a number: 1 is simple, 2 drop-down, 3 drop-down
    // list.
    case ControlKind::ComboBox: return {CBS_DROPDOWN, 0x3};
    // An edit box has no type field; with a zero mask the type comparison in differences holds for
    // whatever style it has.
    case ControlKind::EditBox: return {0, 0};
    }
    return {0, 0};
}

// Style flags of the table and the window style each stands for, by kind.
std::vector<std::pair<uint32_t, LONG>> flagStyles(ControlKind kind) {
    std::vector<std::pair<uint32_t, LONG>> flags{{TabStop, WS_TABSTOP}, {GroupStart, WS_GROUP}, {VScroll, WS_VSCROLL}};
    // The low style bits mean something different in each window class, so MultiLine becomes
    // ES_MULTILINE for an edit box but BS_MULTILINE for a push button. A table flag without an
    // entry for its kind adds nothing to the expected style.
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

// The window style the table's flags of a control stand for, as its template carries it.
LONG templateStyle(const ControlLayout& control) {
    // For example, a default push button with TabStop gives 0x40000000 | 0x10000000 | 0x1 |
    // 0x10000 = 0x50010001. A control that is hidden in the template therefore counts as a
    // difference.
    LONG style = WS_CHILD | WS_VISIBLE | typeBits(control).first;
    for (const auto& [flag, bits] : flagStyles(control.kind))
        if ((control.style & flag) != 0)
            style |= bits;
    // Every edit box of a dialog has a border unless its template takes it away.
    if (control.kind == ControlKind::EditBox)
        style |= WS_BORDER;
    return style;
}

LONG dialogTemplateStyle(const DialogLayout& dialog) {
    // Expected of every dialog, because a template carries the font fields that
    // templateDifferences reads only when this bit is set.
    LONG style = DS_SETFONT;
    // WS_POPUP is the top bit and does not fit a signed LONG, so without the cast the braces would
    // reject it as narrowing.
    const std::pair<uint32_t, LONG> map[] = {{ModalFrame, DS_MODALFRAME}, {Popup, static_cast<LONG>(WS_POPUP)},
                                             {Visible, WS_VISIBLE},       {Caption, WS_CAPTION},
                                             {SystemMenu, WS_SYSMENU},    {ResizableFrame, WS_THICKFRAME}};
    for (const auto& [flag, bits] : map)
        if ((dialog.style & flag) != 0)
            style |= bits;
    return style;
}

// Reads a DLGTEMPLATEEX field by field; any read past the end marks it broken.
class TemplateReader {
public:
    // Keeps the pointer without copying the bytes, so the resource must stay loaded as long as the
    // reader is used.
    TemplateReader(const void* data, size_t size) : data_(static_cast<const BYTE*>(data)), size_(size) {}

    // Stays true once set, so a caller can read a run of fields and ask once at the end.
    bool broken() const { return broken_; }

    template <typename T>
    T read() {
        T value{};
        // With size 10 and offset 8, a DWORD would end at 12, so the read fails and returns 0.
        // Only broken_ tells such a zero from one that is in the data.
        if (offset_ + sizeof(T) > size_) {
            broken_ = true;
            return value;
        }
        // Copying the bytes makes the read independent of how data_ is aligned.
        std::memcpy(&value, data_ + offset_, sizeof(T));
        offset_ += sizeof(T);
        return value;
    }

    std::wstring string() {
        std::wstring text;
        // The terminating zero is consumed too, which leaves the offset on the next field. A
        // failed read also returns 0, so a string that is cut off ends the loop.
        for (WORD c = read<WORD>(); c != 0 && !broken_; c = read<WORD>())
            text += static_cast<wchar_t>(c);
        return text;
    }

    // A string or, after 0xFFFF, an ordinal written as "#n".
    std::wstring stringOrOrdinal() {
        // The first word decides the form: FFFF 0080 becomes "#128", a single 0 is an empty string
        // and takes up just that word, and any other value is already the first character.
        const WORD first = read<WORD>();
        if (first == 0xFFFF)
            return L"#" + std::to_wstring(read<WORD>());
        std::wstring text;
        for (WORD c = first; c != 0 && !broken_; c = read<WORD>())
            text += static_cast<wchar_t>(c);
        return text;
    }

    // Rounds up to a multiple of 4 counted from the start of the template: 61 becomes 64, and 64
    // stays.
    void alignTo4() { offset_ = (offset_ + 3) & ~size_t{3}; }
    void skip(size_t bytes) { offset_ += bytes; }

private:
    const BYTE* data_;
    size_t size_;
    size_t offset_ = 0;
    bool broken_ = false;
};

// A template may name a system class by ordinal or by text. Mapping the ordinals to names lets
// both spellings match classOf; an ordinal that is not listed stays "#n" and is reported as a
// class difference.
std::wstring className(const std::wstring& stringOrOrdinal) {
    const std::pair<const wchar_t*, const wchar_t*> predefined[] = {
        {L"#128", L"Button"}, {L"#129", L"Edit"}, {L"#130", L"Static"}, {L"#133", L"ComboBox"}};
    for (const auto& [ordinal, name] : predefined)
        if (stringOrOrdinal == ordinal)
            return name;
    return stringOrOrdinal;
}

// Callers name T explicitly so that both sides convert to one type first. Styles print as signed
// decimals, so one with WS_POPUP set shows as a negative number.
template <typename T>
void compare(std::vector<std::string>& found, const std::string& where, const char* field, T actual, T expected) {
    if (actual != expected)
        found.push_back(where + field + " " + std::to_string(actual) + ", the table says " + std::to_string(expected));
}

// Gives corner and size instead of edges: {10, 20, 60, 34} prints as "10,20 50x14".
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
    // MulDiv rounds to the nearest pixel, so converting the far edge directly could differ by one.
    // With x = 6, a rect at 1 of width 1 gets left 2 (from 1.5) and right 2 + 2 = 4, while edge 2
    // converted alone would give 3.
    return RECT{left, top, left + MulDiv(rect.width, x, 4), top + MulDiv(rect.height, y, 8)};
}

// Four units across and eight down are exactly one base unit each, so the mapped right and bottom
// are the base units themselves, with no rounding.
BaseUnits baseUnitsOf(HWND dialog) {
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    return {units.right, units.bottom};
}

// Works backwards from the client size, trying base units until one reproduces it. A row 421 units
// wide in a client area of 632 pixels gives x = 6, since 421 * 6 / 4 = 631.5 rounds to 632.
BaseUnits baseUnitsFromClientArea(HWND dialog, const DialogLayout& row) {
    RECT client{};
    GetClientRect(dialog, &client);
    BaseUnits units;
    // The first match ends the loop. The two axes are searched apart, so one may stay 0 while the
    // other is found; callers need to test both.
    for (int x = 1; x < 64 && units.x == 0; ++x)
        if (MulDiv(row.width, x, 4) == client.right)
            units.x = x;
    for (int y = 1; y < 128 && units.y == 0; ++y)
        if (MulDiv(row.height, y, 8) == client.bottom)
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
        // The cast to short restores the sign of an id: 65535 becomes -1. The template check
        // narrows its ids the same way, so both compare alike with the table.
        facts.id = static_cast<int>(static_cast<short>(GetDlgCtrlID(child)));
        const auto length = SendMessageW(child, WM_GETTEXTLENGTH, 0, 0);
        // One more than the length, for the terminating zero that WM_GETTEXT writes. The length
        // may be reported too large, so the text is cut to the count really copied.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        const auto copied =
            SendMessageW(child, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(copied));
        facts.caption = toUtf8(text);
        facts.style = GetWindowLongW(child, GWL_STYLE);
        // The class is tested first so that BM_GETCHECK goes to buttons only.
        facts.checked = facts.className == L"Button" && SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
        facts.exStyle = GetWindowLongW(child, GWL_EXSTYLE);
        GetWindowRect(child, &facts.rect);
        // GetWindowRect gives screen coordinates; null stands for the screen, and the RECT is
        // mapped as its two corner points.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&facts.rect), 2);
        controls.push_back(std::move(facts));
    }
    return controls;
}

// The fields carry no names or offsets, so the reads must keep the order of the format. Fields
// that are not compared, such as the help id or the menu, are still read to move the offset past
// them.
std::vector<std::string> templateDifferences(const void* resource, size_t size, const DialogLayout& row) {
    std::vector<std::string> found;
    TemplateReader in(resource, size);
    const std::string dialogWhere = "dialog " + std::to_string(row.templateId) + ": ";
    // Version 1 and then the signature 0xFFFF mark an extended template. Anything else has another
    // layout, so no further field is read.
    if (in.read<WORD>() != 1 || in.read<WORD>() != 0xFFFF)
        return {dialogWhere + "not an extended dialog template"};
    in.read<DWORD>();  // help id
    compare<long>(found, dialogWhere, "extended style", static_cast<long>(in.read<DWORD>()),
                  (row.style & AppWindow) != 0 ? WS_EX_APPWINDOW : 0);
    compare<long>(found, dialogWhere, "style", static_cast<long>(in.read<DWORD>()), dialogTemplateStyle(row));
    const WORD count = in.read<WORD>();
    compare<int>(found, dialogWhere, "controls", count, static_cast<int>(row.controls.size()));
    compare<int>(found, dialogWhere, "x", in.read<short>(), 0);
    compare<int>(found, dialogWhere, "y", in.read<short>(), 0);
    compare<int>(found, dialogWhere, "width", in.read<short>(), row.width);
    compare<int>(found, dialogWhere, "height", in.read<short>(), row.height);
    in.stringOrOrdinal();  // menu
    in.stringOrOrdinal();  // window class
    if (const std::string title = toUtf8(in.string()); title != row.caption)
        found.push_back(dialogWhere + "caption \"" + title + "\"");
    // The font fields exist only if the template's style has DS_SETFONT, which the style
    // comparison above expects; without it these reads would take bytes of the first control.
    compare<int>(found, dialogWhere, "font size", in.read<WORD>(), row.fontPointSize);
    in.read<WORD>();  // weight
    in.read<BYTE>();  // italic
    compare<int>(found, dialogWhere, "character set", in.read<BYTE>(), CHINESEBIG5_CHARSET);
    if (const std::string face = toUtf8(in.string()); face != row.fontFace)
        found.push_back(dialogWhere + "font \"" + face + "\"");

    // A wrong count has been reported but does not stop the check, so both counts bound the loop.
    // Stopping at a broken read avoids false differences for the controls after it.
    for (size_t i = 0; i < count && i < row.controls.size() && !in.broken(); ++i) {
        const ControlLayout& expected = row.controls[i];
        const std::string where = "control " + std::to_string(i) + " (id " + std::to_string(expected.id) + ", \"" +
                                  std::string(expected.caption) + "\"): ";
        in.alignTo4();
        in.read<DWORD>();  // help id
        compare<long>(found, where, "extended style", static_cast<long>(in.read<DWORD>()),
                      (expected.style & StaticEdge) != 0 ? WS_EX_STATICEDGE : 0);
        // Compares the whole style word, so a bit that flagStyles does not know shows up here,
        // while differences looks only at the mapped bits.
        compare<long>(found, where, "style", static_cast<long>(in.read<DWORD>()), templateStyle(expected));
        compare<int>(found, where, "x", in.read<short>(), expected.rect.x);
        compare<int>(found, where, "y", in.read<short>(), expected.rect.y);
        compare<int>(found, where, "width", in.read<short>(), expected.rect.width);
        compare<int>(found, where, "height", in.read<short>(), expected.rect.height);
        compare<int>(found, where, "id", static_cast<int>(static_cast<short>(in.read<DWORD>())), expected.id);
        // Class names are compared as Windows does, without regard to case.
        if (const std::wstring windowClass = className(in.stringOrOrdinal());
            lstrcmpiW(windowClass.c_str(), classOf(expected.kind)) != 0)
            found.push_back(where + "class " + toUtf8(windowClass));
        const std::wstring title = in.stringOrOrdinal();
        const std::wstring expectedTitle =
            expected.kind == ControlKind::Icon ? L"#" + std::to_wstring(kIconId) : toWide(expected.caption);
        if (title != expectedTitle)
            found.push_back(where + "caption \"" + toUtf8(title) + "\"");
        // The word counts the bytes that follow it, and it is read before skip moves the offset.
        in.skip(in.read<WORD>());  // creation data
    }
    if (in.broken())
        found.push_back(dialogWhere + "the template ends early");
    return found;
}

std::vector<std::string> differences(HWND dialog, const DialogLayout& row, const BaseUnits& units) {
    std::vector<std::string> found;
    const auto controls = controlsOf(dialog);
    if (controls.size() != row.controls.size())
        found.push_back("the dialog has " + std::to_string(controls.size()) + " controls, the table " +
                        std::to_string(row.controls.size()));
    for (size_t i = 0; i < controls.size() && i < row.controls.size(); ++i) {
        const ControlFacts& actual = controls[i];
        const ControlLayout& expected = row.controls[i];
        const std::string where = "control " + std::to_string(i) + " (id " + std::to_string(expected.id) + ", \"" +
                                  std::string(expected.caption) + "\"): ";
        if (actual.id != expected.id)
            found.push_back(where + "id " + std::to_string(actual.id));
        if (actual.className != classOf(expected.kind))
            found.push_back(where + "class " + toUtf8(actual.className));
        const bool filledByProgram = expected.kind == ControlKind::EditBox || expected.kind == ControlKind::ComboBox ||
                                     expected.kind == ControlKind::Icon;
        if (!filledByProgram && actual.caption != expected.caption)
            found.push_back(where + "caption \"" + actual.caption + "\"");
        const auto [bits, mask] = typeBits(expected);
        // The type is a number, not a set of flags: testing for BS_AUTOCHECKBOX (3) with & alone
        // would also accept BS_GROUPBOX (7).
        if ((actual.style & mask) != bits)
            found.push_back(where + "type bits " + std::to_string(actual.style & mask));
        for (const auto& [flag, style] : flagStyles(expected.kind)) {
            // A combo box hands its scroll bar to its list, which shows it only when it needs it;
            // the template check compares the style the template asks for.
            if (expected.kind == ControlKind::ComboBox && style == WS_VSCROLL)
                continue;
            // Checking a radio button makes it the group's tab stop: the system's, not the template's.
            if (expected.kind == ControlKind::AutoRadioButton && style == WS_TABSTOP && actual.checked)
                continue;
            // The table flag and the window style are different bits, so each is reduced to set or
            // not set first; this catches a style that is missing as well as one that was not
            // asked for.
            if (((expected.style & flag) != 0) != ((actual.style & style) != 0))
                found.push_back(where + "style " + std::to_string(style) +
                                ((expected.style & flag) != 0 ? " missing" : " not in the table"));
        }
        if (((expected.style & StaticEdge) != 0) != ((actual.exStyle & WS_EX_STATICEDGE) != 0))
            found.push_back(where + "static edge");
        // Both are copies, so the cases below can level out the parts that cannot be compared.
        RECT want = units.toPixels(expected.rect);
        RECT got = actual.rect;
        if (expected.kind == ControlKind::Icon) {
            // An icon control takes the size of its icon: only its corner is the template's.
            got.right = got.left;
            got.bottom = got.top;
            want.right = want.left;
            want.bottom = want.top;
        } else if (expected.kind == ControlKind::ComboBox) {
            // The template's height of a combo box is that of its dropped-down list; closed, it is
            // as high as its field, which its font decides. The template check compares the height.
            want.bottom = want.top + (got.bottom - got.top);
        }
        // There is no tolerance: units that are off by one already show up as differences in
        // place.
        if (!EqualRect(&want, &got))
            found.push_back(where + "at " + describe(got) + ", the table puts it at " + describe(want));
    }
    return found;
}

}  // namespace pendra::win32::check
