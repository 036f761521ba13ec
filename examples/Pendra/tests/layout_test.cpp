// The layout table: one entry per control the handlers use, sound ids and places.
#include <gmock/gmock.h>

#include <set>

#include "pendra/layout.h"

namespace pendra {
namespace {

// These tests check the dialog tables as plain data, without building a window. They walk the
// entries of mainDialog() and aboutDialog() for unique ids, places and tab stops, and look up
// single entries with findControl(). Entries with kStaticId share that id and are left out of the
// id check.
TEST(ConsoleLayout, EveryNumberedControlIsThereOnce) {
    std::set<int> ids;
    for (const ControlLayout& control : mainDialog().controls)
        if (control.id != kStaticId) {
            // The second member of the result is false when the id is already in the set.
            EXPECT_TRUE(ids.insert(control.id).second) << "id " << control.id << " twice";
        }
    std::set<int> expected;
    for (int id = idc::Connect; id <= idc::NameY; ++id)
        expected.insert(id);
    for (int id = idc::ModelX; id <= idc::RootVorlin; ++id)
        expected.insert(id);
    // Comparing whole sets catches a missing id as well as one outside the two ranges.
    EXPECT_EQ(ids, expected);
}

TEST(ConsoleLayout, ControlsLieInsideTheirDialog) {
    for (const DialogLayout* dialog : {&mainDialog(), &aboutDialog()}) {
        for (const ControlLayout& control : dialog->controls) {
            const DluRect& r = control.rect;
            // A combo box's height is its dropped list, which may reach past the dialog.
            const int height = control.kind == ControlKind::ComboBox ? 14 : r.height;
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            // A control may touch the edge: x + width equal to the dialog's width still passes.
            EXPECT_LE(r.x + r.width, dialog->width) << control.caption << " " << control.id;
            EXPECT_LE(r.y + height, dialog->height) << control.caption << " " << control.id;
        }
    }
}

TEST(ConsoleLayout, TabStopsByKind) {
    for (const ControlLayout& control : mainDialog().controls) {
        const bool tabStop = (control.style & TabStop) != 0;
        switch (control.kind) {
        case ControlKind::PushButton:
        case ControlKind::AutoCheckBox:
        case ControlKind::EditBox:
        case ControlKind::ComboBox: EXPECT_TRUE(tabStop) << control.id; break;
        // The remaining kinds, radio buttons among them, must not carry the tab stop bit.
        default: EXPECT_FALSE(tabStop) << control.id;
        }
    }
}

TEST(ConsoleLayout, LampsAndFixedTexts) {
    // Lamp ids count up from the first, so an offset of 11 is the twelfth input.
    EXPECT_EQ(findControl(mainDialog(), idc::LampIn01 + 11)->caption, "In12");
    EXPECT_EQ(findControl(mainDialog(), idc::LampOut01 + 4)->caption, "Out05");
    EXPECT_EQ(findControl(mainDialog(), idc::Connect)->caption, "Connect and  Initial Drives");
    EXPECT_EQ(findControl(mainDialog(), idc::RootArven)->caption, "C:\\ARVEN");
    // An id that is not in the table gives null.
    EXPECT_EQ(findControl(mainDialog(), 4242), nullptr);
    EXPECT_EQ(mainDialog().caption, "Duvudoz Ozazivo daz Ozad.dll 1.3");
    EXPECT_EQ(aboutDialog().caption, "關於 Pendra");
    EXPECT_EQ(findControl(aboutDialog(), kAboutOkId)->caption, "確定");
}

}  // namespace
}  // namespace pendra
