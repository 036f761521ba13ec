// Program-wide state of the console, shared by all handlers; zero at start.
#pragma once

#include "vela/axis.h"

namespace pendra {

extern AxisHandle g_axisX;  // first axis: row "Enable X", radio "Control X"
extern AxisHandle g_axisY;  // second axis: row "Enable Y", radio "Control Y"
extern int g_modelX;        // model code of the first axis (selection of its model box)
extern int g_unitTypeX;     // 0 rotary (degrees), 1 linear (millimetres), -1 nothing selected
extern int g_modelY;
extern int g_unitTypeY;
extern int g_rootFolder;  // 0: "C:\ARVEN" checked, otherwise 1

// Puts every global back to its start value (null handles, zero choices), as
// for a fresh program. It destroys no axis: the caller disposes of the old ones.
void resetGlobals();

}  // namespace pendra
