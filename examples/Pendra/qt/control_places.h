// Where a user's click lands on each control of a dialog, in pixels of the
// window's client area. The controls are built by the same code and in the
// same font as the console's own window, so the places follow the fonts and
// the resolution of the display it runs on; tools that click the real window
// with X events ask for them there (pendra_control_places).
#pragma once

#include <QPoint>

#include <vector>

#include "pendra/layout.h"

namespace pendra::qt {

struct ControlPlace {
    int id = kStaticId;
    // The centre of the control, or of its box for a check box or radio
    // button: a check box without a caption takes clicks only there.
    QPoint click;
};

// Every control of dialog that has an id, in template order.
std::vector<ControlPlace> controlPlaces(const DialogLayout& dialog);

}  // namespace pendra::qt
