// The console's controls as Win32 dialog items: DialogHost on a dialog window.
#pragma once

#include <windows.h>

#include "pendra/host.h"

namespace pendra::win32 {

// Holds plain copies of the two handles and declares no destructor, so a host that goes away
// leaves the dialog open; a test puts one on its stack over a live dialog.
class Win32DialogHost final : public DialogHost {
public:
    Win32DialogHost(HINSTANCE instance, HWND dialog) : instance_(instance), dialog_(dialog) {}

    std::string windowText(int id) const override;
    void setWindowText(int id, const std::string& text) override;
    bool isChecked(int id) const override;
    void setChecked(int id, bool checked) override;
    void enableWindow(int id, bool enabled) override;
    void addComboItem(int id, const std::string& text) override;
    int comboSelection(int id) const override;
    void setComboSelection(int id, int index) override;
    int lineCount(int id) const override;
    void scrollLines(int id, int lines) override;
    void startTimer(int timerId, unsigned periodMs) override;
    void pause(unsigned milliseconds) override;
    void setBusyCursor(bool busy) override;
    void appendSystemMenuEntry(unsigned commandId, const std::string& text) override;
    void setIcon(int iconId) override;
    void runAboutBox() override;

private:
    // Looks the control up afresh on each call, so no child handle is stored that could go stale;
    // null when the dialog has no control of that id.
    HWND item(int id) const { return GetDlgItem(dialog_, id); }

    HINSTANCE instance_;
    HWND dialog_;
    // Keeps a cursor handle between two calls of setBusyCursor; null at first.
    HCURSOR cursorBeforeBusy_ = nullptr;
};

}  // namespace pendra::win32
