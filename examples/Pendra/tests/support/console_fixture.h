// A fresh console for each test: the dialog logic on an in-memory host, its
// library calls recorded and passed on to the real axis library, over a
// private simulated network of two K5 drives named X and Y (screw motors, so
// either unit choice sets up), on virtual time.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library_spy.h"
#include "memory_host.h"
#include "pendra/globals.h"
#include "pendra/layout.h"
#include "pendra/pendra_dlg.h"
#include "vela/sim.h"
#include "vela/sim_testing.h"

namespace pendra::testing {

inline std::string defaultTestNetwork() {
    return vela::testing::slaveToml("X", "K5", "[slave.vars]\nX_rotaryType = 2\n") +
           vela::testing::slaveToml("Y", "K5", "[slave.vars]\nX_rotaryType = 2\nver_mdp = 102700\n");
}

class ConsoleTest : public ::testing::Test {
protected:
    ConsoleTest() {
        resetGlobals();
        root_.writeNetwork(defaultTestNetwork());
        dialog_.OnInitDialog();
    }

    ~ConsoleTest() override {
        const AxisLibrary& library = linkedAxisLibrary();
        library.VELA_Disconnect();
        library.VELA_DestroyAxis(g_axisX);
        library.VELA_DestroyAxis(g_axisY);
        resetGlobals();
    }

    void click(int id) { host_.click(dialog_, id); }

    // Ticks a set-up row as the user would and picks its unit type (0 rotary, 1 linear).
    void tickRow(int enableBox, int unitBox, int unitType) {
        click(enableBox);
        host_.setComboSelection(unitBox, unitType);
    }

    // Ticks the first row, linear, the second row, rotary, connects and selects "Control X".
    void connectLinearXRotaryY() {
        tickRow(idc::EnableX, idc::UnitX, VELA_UNIT_MM);
        tickRow(idc::EnableY, idc::UnitY, VELA_UNIT_DEGREE);
        click(idc::Connect);
        ASSERT_NE(g_axisX, nullptr);
        ASSERT_NE(g_axisY, nullptr);
        click(idc::ControlX);
    }

    // Log lines written from now on.
    void markLog() { logMark_ = host_.logLines().size(); }
    std::vector<std::string> newLogLines() const {
        const std::vector<std::string> lines = host_.logLines();
        return {lines.begin() + static_cast<long>(std::min(logMark_, lines.size())), lines.end()};
    }

    // Simulated slave of a row: X is slave 0, Y slave 1.
    static constexpr uint32_t kSlaveX = 0;
    static constexpr uint32_t kSlaveY = 1;

    vela::testing::TempRoot root_;
    MemoryHost host_;
    LibrarySpy spy_{linkedAxisLibrary()};
    CPendraDlg dialog_{host_, spy_.table()};
    size_t logMark_ = 0;
};

}  // namespace pendra::testing
