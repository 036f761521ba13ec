// Compares a dialog window, as Windows made it from its template, with a dialog
// of the layout table: one control per child window in template order, each
// with its class, id, caption, style and place in dialog units.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "pendra/layout.h"

namespace pendra::win32::check {

// Dialog units to pixels of one dialog: the base units of its font.
struct BaseUnits {
    int x = 0;
    int y = 0;
    RECT toPixels(const DluRect& rect) const;
};

// The base units of a dialog in this process (MapDialogRect).
BaseUnits baseUnitsOf(HWND dialog);
// The base units that make the dialog's client area the table's size, for a
// dialog of another process; {0, 0} when none does.
BaseUnits baseUnitsFromClientArea(HWND dialog, const DialogLayout& row);

struct ControlFacts {
    std::wstring className;
    int id = 0;
    std::string caption;  // UTF-8
    LONG style = 0;
    LONG exStyle = 0;
    RECT rect{};           // in the dialog's client coordinates
    bool checked = false;  // a check box or radio button that is checked
};

// The child windows of a dialog in template (Z) order. Their texts come by
// WM_GETTEXT, which works across processes too.
std::vector<ControlFacts> controlsOf(HWND dialog);

// One line per difference between a DLGTEMPLATEEX resource and the table:
// every field of the dialog and of each control, exactly, in dialog units.
std::vector<std::string> templateDifferences(const void* resource, size_t size, const DialogLayout& row);

// One line per difference between the dialog window and the table; empty when they agree.
// Captions of edit boxes and combo boxes are not compared (the program fills them).
std::vector<std::string> differences(HWND dialog, const DialogLayout& row, const BaseUnits& units);

}  // namespace pendra::win32::check
