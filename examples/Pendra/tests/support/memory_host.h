// A dialog host in memory: every control of the layout table with its text,
// check state, enable state and combo list, plus what the dialog asked of its
// window (timers, pauses, the busy cursor, system-menu entries, about boxes). Clicks behave as
// on the real dialog: an auto check box toggles, an auto radio button checks
// itself and clears the others of its group, then the handler runs.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pendra/host.h"
#include "pendra/layout.h"

namespace pendra {
class CPendraDlg;
}

namespace pendra::testing {

class MemoryHost : public DialogHost {
public:
    struct Control {
        const ControlLayout* row = nullptr;
        std::string text;
        bool checked = false;
        bool enabled = true;
        std::vector<std::string> items;
        int selection = -1;
        int firstVisibleLine = 0;
    };

    MemoryHost();

    // DialogHost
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

    // The user's side. A click returns once a long call it started has ended
    // and its outcome is logged; a press returns as soon as the handler does.
    void click(CPendraDlg& dialog, int id);
    void press(CPendraDlg& dialog, int id);
    void type(int id, const std::string& text) { control(id).text = text; }
    // Typing into a combo box's field leaves no list item selected.
    void typeInCombo(int id, const std::string& text);

    // What the test looks at.
    Control& control(int id);
    const Control& control(int id) const;
    bool isEnabled(int id) const { return control(id).enabled; }
    // The log's lines, without the empty line after the last "\r\n".
    std::vector<std::string> logLines() const;
    // Lines of the log box that fit its height (a line of the dialog font is 8 dialog units).
    int visibleLines(int id) const;

    std::vector<std::pair<int, unsigned>> timers;
    std::vector<unsigned> pauses;
    bool busyCursor = false;
    std::vector<bool> busyCursorChanges;
    std::vector<std::pair<unsigned, std::string>> systemMenuEntries;
    int icon = 0;
    int aboutBoxRuns = 0;

private:
    std::map<int, Control> controls_;
};

}  // namespace pendra::testing
