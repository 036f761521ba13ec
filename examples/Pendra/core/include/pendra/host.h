// What the dialog logic needs of a window system. Each front (Qt, Win32, the
// tests' in-memory host) implements it; the handlers reach controls only
// through it, by control id, at the moment they need a value.
#pragma once

#include <string>

namespace pendra {

class DialogHost {
public:
    virtual ~DialogHost() = default;

    // Text of an edit box, static text or button; lines of a multi-line edit
    // box end with "\r\n". Texts are UTF-8.
    virtual std::string windowText(int id) const = 0;
    virtual void setWindowText(int id, const std::string& text) = 0;

    // Check state of a check box or radio button. Checking a radio button from
    // code neither unchecks the others nor sends a click.
    virtual bool isChecked(int id) const = 0;
    virtual void setChecked(int id, bool checked) = 0;

    // A disabled static text is shown greyed.
    virtual void enableWindow(int id, bool enabled) = 0;

    virtual void addComboItem(int id, const std::string& text) = 0;
    // Index of the selected list item, -1 when there is none.
    virtual int comboSelection(int id) const = 0;
    virtual void setComboSelection(int id, int index) = 0;

    // Multi-line edit box: number of lines, and scrolling down by lines.
    virtual int lineCount(int id) const = 0;
    virtual void scrollLines(int id, int lines) = 0;

    // Window timer: the front calls CPendraDlg::OnTimer(timerId) every period.
    virtual void startTimer(int timerId, unsigned periodMs) = 0;
    // Blocks the calling (user-interface) thread on the program's clock.
    virtual void pause(unsigned milliseconds) = 0;
    // true: shows the busy cursor over the program while a handler blocks the
    // user-interface thread; false: the normal cursor again. Calls come in
    // pairs and do not nest. A host without a pointer has nothing to show.
    virtual void setBusyCursor(bool /*busy*/) {}

    // Appends a separator and an entry to the window's system menu; choosing
    // the entry calls CPendraDlg::OnSysCommand(commandId, 0).
    virtual void appendSystemMenuEntry(unsigned commandId, const std::string& text) = 0;
    // Sets the window's big and small icon to icon resource iconId.
    virtual void setIcon(int iconId) = 0;
    // Runs the about box modally.
    virtual void runAboutBox() = 0;
};

}  // namespace pendra
