// Unit texts of the log messages, chosen by the selected axis's unit type.
#pragma once

#include "vela/axis.h"

namespace pendra {

// The text for unit type 0 (degrees), 1 (millimetres) and any other value.
struct UnitTexts {
    const char* degrees;
    const char* millimetres;
    const char* other;

    const char* forUnitType(int unitType) const {
        if (unitType == VELA_UNIT_DEGREE)
            return degrees;
        if (unitType == VELA_UNIT_MM)
            return millimetres;
        return other;
    }
};

}  // namespace pendra
