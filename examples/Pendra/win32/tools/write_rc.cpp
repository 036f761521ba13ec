// Writes the console's resource script from the layout table: the two dialog
// templates, the about entry's string, and the version texts. Built and run on
// the build machine during the Windows build, so the .rc never drifts from the
// table that the other fronts use.
//
//   write_rc <output.rc>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "pendra/layout.h"

namespace {

using pendra::ControlKind;
using pendra::ControlLayout;
using pendra::DialogLayout;

// A string literal of the resource language: quotes doubled, backslashes kept
// as they are (the compiler reads "\A" as a backslash and an A, but escape them
// anyway so no pair reads as an escape).
std::string quoted(std::string_view text) {
    std::string result = "\"";
    // Copying byte by byte is enough for UTF-8 text too: the bytes of a multi-byte character are
    // all 0x80 or above, so none can be mistaken for a quote or a backslash.
    for (char c : text) {
        // For example, the text say "A\B" comes out as "say ""A\\B""", outer quotes included; an
        // empty text gives "", so its field in the statement is still filled.
        if (c == '"')
            result += "\"\"";
        else if (c == '\\')
            result += "\\\\";
        else
            result += c;
    }
    return result + "\"";
}

// Appends in place and puts the separator only between entries, so callers need not know whether
// theirs is the first: SS_LEFT then SS_NOPREFIX gives "SS_LEFT | SS_NOPREFIX".
void addStyle(std::string& styles, const char* style) {
    if (!styles.empty())
        styles += " | ";
    styles += style;
}

// Translates the table's own flag bits into Windows style names. Bits without an entry in the map
// add nothing here; AppWindow is an extended style and is written by writeDialog instead.
std::string dialogStyles(uint32_t style) {
    // Set whatever the flags are, because writeDialog gives each dialog a FONT statement; it also
    // keeps the STYLE statement from ever being empty.
    std::string styles = "DS_SETFONT";
    const std::pair<uint32_t, const char*> map[] = {
        {pendra::ModalFrame, "DS_MODALFRAME"}, {pendra::Popup, "WS_POPUP"},
        {pendra::Visible, "WS_VISIBLE"},       {pendra::Caption, "WS_CAPTION"},
        {pendra::SystemMenu, "WS_SYSMENU"},    {pendra::ResizableFrame, "WS_THICKFRAME"},
    };
    for (const auto& [flag, name] : map)
        if ((style & flag) != 0)
            addStyle(styles, name);
    return styles;
}

// Several kinds share one class, and only the type style from controlStyles tells them apart, so
// the two switches must agree on each kind: a BS_ style means something only to a "Button".
const char* windowClass(ControlKind kind) {
    // With no default label, a compiler can warn when a kind is added to the enum but not here;
    // the return after the switch serves values outside the listed kinds.
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::AutoRadioButton:
    case ControlKind::AutoCheckBox:
    case ControlKind::GroupBox: return "Button";
    case ControlKind::StaticText:
    case ControlKind::Icon: return "Static";
    case ControlKind::EditBox: return "Edit";
    case ControlKind::ComboBox: return "ComboBox";
    }
    return "Static";
}

// Puts the kind's own type style first, then the flags that only this kind understands, then the
// window flags common to all kinds. A multi-line, read-only edit box with a tab stop becomes
// "ES_LEFT | WS_BORDER | ES_MULTILINE | ES_READONLY | WS_TABSTOP".
std::string controlStyles(const ControlLayout& control) {
    std::string styles;
    const uint32_t style = control.style;
    switch (control.kind) {
    case ControlKind::PushButton:
        addStyle(styles, (style & pendra::DefaultButton) != 0 ? "BS_DEFPUSHBUTTON" : "BS_PUSHBUTTON");
        // MultiLine has a different Windows name for each class, BS_MULTILINE here and
        // ES_MULTILINE for edit boxes, so it is handled inside the cases.
        if ((style & pendra::MultiLine) != 0)
            addStyle(styles, "BS_MULTILINE");
        break;
    case ControlKind::AutoRadioButton: addStyle(styles, "BS_AUTORADIOBUTTON"); break;
    case ControlKind::AutoCheckBox: addStyle(styles, "BS_AUTOCHECKBOX"); break;
    case ControlKind::GroupBox: addStyle(styles, "BS_GROUPBOX"); break;
    case ControlKind::StaticText:
        addStyle(styles, "SS_LEFT");
        if ((style & pendra::NoPrefix) != 0)
            addStyle(styles, "SS_NOPREFIX");
        break;
    case ControlKind::Icon: addStyle(styles, "SS_ICON"); break;
    case ControlKind::EditBox:
        // The border every edit box of a dialog template has unless it is taken away.
        addStyle(styles, "ES_LEFT | WS_BORDER");
        if ((style & pendra::MultiLine) != 0)
            addStyle(styles, "ES_MULTILINE");
        if ((style & pendra::ReadOnly) != 0)
            addStyle(styles, "ES_READONLY");
        if ((style & pendra::AutoVScroll) != 0)
            addStyle(styles, "ES_AUTOVSCROLL");
        if ((style & pendra::AutoHScroll) != 0)
            addStyle(styles, "ES_AUTOHSCROLL");
        break;
    case ControlKind::ComboBox: addStyle(styles, "CBS_DROPDOWN"); break;
    }
    // These are WS_ window styles, valid for any class, so they are tested outside the switch.
    if ((style & pendra::VScroll) != 0)
        addStyle(styles, "WS_VSCROLL");
    if ((style & pendra::GroupStart) != 0)
        addStyle(styles, "WS_GROUP");
    if ((style & pendra::TabStop) != 0)
        addStyle(styles, "WS_TABSTOP");
    return styles;
}

void writeDialog(std::ostream& out, const DialogLayout& dialog) {
    out << dialog.templateId << " DIALOGEX 0, 0, " << dialog.width << ", " << dialog.height << "\n"
        << "STYLE " << dialogStyles(dialog.style) << "\n";
    // EXSTYLE is an optional statement of the dialog's header and has to stand before BEGIN.
    if ((dialog.style & pendra::AppWindow) != 0)
        out << "EXSTYLE WS_EX_APPWINDOW\n";
    // Character set 136: the traditional Chinese one, which the dialog's font is made for.
    out << "CAPTION " << quoted(dialog.caption) << "\n"
        << "FONT " << dialog.fontPointSize << ", " << quoted(dialog.fontFace) << ", 0, 0, 136\n"
        << "BEGIN\n";
    // The table's order is kept because it has meaning in a template: it sets the tab order, and a
    // group runs from one WS_GROUP control to the next.
    for (const ControlLayout& control : dialog.controls) {
        const auto& r = control.rect;
        // The icon control names its icon resource, by number, in place of a caption.
        const std::string caption =
            control.kind == ControlKind::Icon ? std::to_string(pendra::kIconId) : quoted(control.caption);
        out << "    CONTROL " << caption << ", " << control.id << ", " << quoted(windowClass(control.kind)) << ", "
            << controlStyles(control) << ", " << r.x << ", " << r.y << ", " << r.width << ", " << r.height;
        // The extended style is the optional last field of a CONTROL statement, so it can only
        // follow the height.
        if ((control.style & pendra::StaticEdge) != 0)
            out << ", WS_EX_STATICEDGE";
        out << "\n";
    }
    out << "END\n\n";
}

void writeVersion(std::ostream& out) {
    const pendra::ProgramInfo& info = pendra::programInfo();
    std::string numeric(info.fileVersion);
    for (char& c : numeric)
        if (c == '.')
            c = ',';
    // The block name "040404b0" is the Translation pair in hexadecimal, language 0x0404 and code
    // page 0x04b0, which is 1200. Change both together, or readers that follow Translation will
    // not find the strings.
    out << "1 VERSIONINFO\n"
        << "FILEVERSION " << numeric << "\n"
        << "PRODUCTVERSION " << numeric << "\n"
        << "FILEFLAGSMASK 0x3fL\nFILEFLAGS 0x0L\nFILEOS VOS_NT_WINDOWS32\nFILETYPE VFT_APP\nFILESUBTYPE 0x0L\n"
        << "BEGIN\n"
        << "    BLOCK \"StringFileInfo\"\n    BEGIN\n"
        << "        BLOCK \"040404b0\"\n        BEGIN\n"
        << "            VALUE \"FileDescription\", " << quoted(info.fileDescription) << "\n"
        << "            VALUE \"FileVersion\", " << quoted(info.versionText) << "\n"
        << "            VALUE \"ProductName\", " << quoted(info.productName) << "\n"
        << "            VALUE \"ProductVersion\", " << quoted(info.versionText) << "\n"
        << "        END\n    END\n"
        << "    BLOCK \"VarFileInfo\"\n    BEGIN\n"
        << "        VALUE \"Translation\", 0x404, 1200\n"
        << "    END\n"
        << "END\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: write_rc <output.rc>\n";
        return 2;
    }
    // The whole script is built in memory first, so the output file is not touched until all the
    // text is ready.
    std::ostringstream out;
    out << "// Made by write_rc from the console's layout table; edit the table, not this file.\n"
        << "#pragma code_page(65001)\n"
        << "#include <windows.h>\n\n"
        << "LANGUAGE LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL\n\n"
        << "CREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"Pendra.manifest\"\n"
        << pendra::kIconId << " ICON \"pendra.ico\"\n\n"
        << "STRINGTABLE\nBEGIN\n    " << pendra::kAboutMenuStringId << ", " << quoted(pendra::kAboutMenuText)
        << "\nEND\n\n";
    writeDialog(out, pendra::aboutDialog());
    writeDialog(out, pendra::mainDialog());
    writeVersion(out);

    // Binary mode keeps the line ends as written, without turning them into CR LF on Windows.
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << out.str();
    // A failed open also leaves the stream in a failed state, so this one test covers it; the exit
    // code 1 differs from the 2 for wrong usage, and either one fails a build step.
    if (!file.good()) {
        std::cerr << "write_rc: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
