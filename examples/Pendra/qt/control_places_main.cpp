// Prints where to click each control of the console's main dialog on this
// display: one line "id x y" per control with an id, in template order, in
// pixels of the window's client area (see control_places.h).
// Usage: pendra_control_places
#include <QApplication>

#include <cstdio>

#include "control_places.h"
#include "dialog_builder.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    pendra::qt::useClassicStyle();
    for (const pendra::qt::ControlPlace& place : pendra::qt::controlPlaces(pendra::mainDialog()))
        std::printf("%d %d %d\n", place.id, place.click.x(), place.click.y());
    return 0;
}
