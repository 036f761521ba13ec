#include "memory_host.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "pendra/pendra_dlg.h"
#include "vela/platform.h"

namespace pendra::testing {

MemoryHost::MemoryHost() {
    for (const ControlLayout& row : mainDialog().controls) {
        if (row.id == kStaticId)
            continue;
        Control& control = controls_[row.id];
        // The row is kept by address, and click() turns that address back into an index, so
        // mainDialog() must refer to the same table each time.
        control.row = &row;
        control.text = row.caption;
    }
}

MemoryHost::Control& MemoryHost::control(int id) {
    const auto found = controls_.find(id);
    if (found == controls_.end())
        throw std::out_of_range("no control " + std::to_string(id) + " in the layout");
    return found->second;
}

const MemoryHost::Control& MemoryHost::control(int id) const { return const_cast<MemoryHost*>(this)->control(id); }

std::string MemoryHost::windowText(int id) const { return control(id).text; }
void MemoryHost::setWindowText(int id, const std::string& text) { control(id).text = text; }
bool MemoryHost::isChecked(int id) const { return control(id).checked; }
void MemoryHost::setChecked(int id, bool checked) { control(id).checked = checked; }
void MemoryHost::enableWindow(int id, bool enabled) { control(id).enabled = enabled; }
void MemoryHost::addComboItem(int id, const std::string& text) { control(id).items.push_back(text); }
int MemoryHost::comboSelection(int id) const { return control(id).selection; }

// An index outside the list clears the selection and the text: with two items, index 2 gives -1
// and "".
void MemoryHost::setComboSelection(int id, int index) {
    Control& combo = control(id);
    combo.selection = index >= 0 && index < static_cast<int>(combo.items.size()) ? index : -1;
    combo.text = combo.selection >= 0 ? combo.items[static_cast<size_t>(combo.selection)] : "";
}

void MemoryHost::typeInCombo(int id, const std::string& text) {
    control(id).text = text;
    control(id).selection = -1;
}

int MemoryHost::lineCount(int id) const {
    // As an edit box counts: the text after the last line break is a line too, even when empty.
    const std::string& text = control(id).text;
    // Each line break adds one to the first line, so "a\r\nb\r\n" counts as 3.
    int lines = 1;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    return lines;
}

int MemoryHost::visibleLines(int id) const { return std::max(1, control(id).row->rect.height / 8); }

void MemoryHost::scrollLines(int id, int lines) {
    Control& box = control(id);
    // The last top line is the one that still fills the box: with 10 lines and 7 visible it is 3,
    // so scrolling by 100 stops there. When all lines fit, it is 0.
    const int lastTop = std::max(0, lineCount(id) - visibleLines(id));
    box.firstVisibleLine = std::clamp(box.firstVisibleLine + lines, 0, lastTop);
}

void MemoryHost::startTimer(int timerId, unsigned periodMs) { timers.emplace_back(timerId, periodMs); }

void MemoryHost::pause(unsigned milliseconds) {
    pauses.push_back(milliseconds);
    vela::platform::sleepMs(milliseconds);
}

void MemoryHost::setBusyCursor(bool busy) {
    // The cursor starts as not busy, so the calls must alternate, beginning with true. A breach
    // fails the test but is still recorded.
    EXPECT_NE(busy, busyCursor) << "the busy cursor is set twice or cleared when not set";
    busyCursor = busy;
    busyCursorChanges.push_back(busy);
}

void MemoryHost::appendSystemMenuEntry(unsigned commandId, const std::string& text) {
    systemMenuEntries.emplace_back(commandId, text);
}

void MemoryHost::setIcon(int iconId) { icon = iconId; }
void MemoryHost::runAboutBox() { ++aboutBoxRuns; }

void MemoryHost::click(CPendraDlg& dialog, int id) {
    press(dialog, id);
    dialog.FinishLongCall();
}

void MemoryHost::press(CPendraDlg& dialog, int id) {
    Control& clicked = control(id);
    EXPECT_TRUE(clicked.enabled) << "control " << id << " is disabled and cannot be clicked";
    if (clicked.row->kind == ControlKind::AutoCheckBox)
        clicked.checked = !clicked.checked;
    if (clicked.row->kind == ControlKind::AutoRadioButton) {
        // The group runs from a control marked as group start to the next one, in template order.
        const auto all = mainDialog().controls;
        auto start = all.begin() + (clicked.row - all.data());
        while (start != all.begin() && !(start->style & GroupStart))
            --start;
        for (auto member = start; member != all.end(); ++member) {
            if (member != start && (member->style & GroupStart))
                break;
            if (member->kind == ControlKind::AutoRadioButton)
                control(member->id).checked = member->id == id;
        }
    }
    dialog.OnCommand(id);
}

std::vector<std::string> MemoryHost::logLines() const {
    std::vector<std::string> lines;
    const std::string& text = control(idc::Log).text;
    size_t start = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    // Text that ends in a line break leaves start at its end, so no empty last line is added.
    // Empty lines in between are kept: "a\r\n\r\nb" gives "a", "" and "b".
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

}  // namespace pendra::testing
