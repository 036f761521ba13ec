/*
 * Holds the axis handles and set-up choices the dialog handlers share; resetting clears them but
 * destroys no axis.
 */
#include "pendra/globals.h"

namespace pendra {

AxisHandle g_axisX = nullptr;
AxisHandle g_axisY = nullptr;
int g_modelX = 0;
int g_unitTypeX = 0;
int g_modelY = 0;
int g_unitTypeY = 0;
int g_rootFolder = 0;

void resetGlobals() {
    g_axisX = nullptr;
    g_axisY = nullptr;
    g_modelX = 0;
    g_unitTypeX = 0;
    g_modelY = 0;
    g_unitTypeY = 0;
    g_rootFolder = 0;
}

}  // namespace pendra
