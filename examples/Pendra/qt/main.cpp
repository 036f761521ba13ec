// The Pendra console on Linux: the main dialog, run modally on the axis
// library the program is linked with. The program ends with the dialog.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "dialog_builder.h"
#include "pendra/axis_library.h"
#include "pendra/layout.h"
#include "pendra_window.h"

namespace {

bool hasDisplay() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0')
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (!hasDisplay()) {
        std::fprintf(stderr,
                     "Pendra is a window program, and there is no display here (neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set).\n"
                     "Run it on a virtual X server instead:  xvfb-run make run\n"
                     "or see the dialog without a display:   tools/render-console.sh\n");
        return 2;
    }
    QApplication app(argc, argv);
    pendra::qt::useClassicStyle();
    const pendra::ProgramInfo& info = pendra::programInfo();
    QApplication::setApplicationName(pendra::qt::toQString(info.fileDescription));
    QApplication::setApplicationVersion(pendra::qt::toQString(info.versionText));

    pendra::qt::PendraWindow window(pendra::linkedAxisLibrary());
    window.exec();
    return 0;
}
