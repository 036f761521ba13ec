// Renders the console to PNG files without a display: the main dialog after a
// scripted session (enable row X, connect, Control X, Enable, Home, Move), and
// the about box. With --failed-home the session leaves out Enable, so the
// homing never ends and its wait times out: the log shows how a failure reads.
// Usage: pendra_render [--failed-home] DIALOG.png [ABOUT.png]
// Run it with VELA_VIRTUAL_CLOCK=1 so the connect and the waits take no time.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <vector>

#include "about_box.h"
#include "dialog_builder.h"
#include "pendra/axis_library.h"
#include "pendra/layout.h"
#include "pendra_window.h"

namespace {

void click(pendra::qt::PendraWindow& window, int id) {
    static_cast<QAbstractButton*>(window.control(id))->click();
}

// Lets the timers tick for a while: every lamp and the feedback boxes show the state.
void runEvents(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

bool save(QWidget& widget, const char* path) {
    if (widget.grab().save(QString::fromLocal8Bit(path), "PNG"))
        return true;
    std::fprintf(stderr, "pendra_render: cannot write %s\n", path);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const bool failedHome = argc > 1 && std::strcmp(argv[1], "--failed-home") == 0;
    const int firstPath = failedHome ? 2 : 1;
    if (argc <= firstPath || argv[firstPath][0] == '-') {
        std::fprintf(stderr, "usage: pendra_render [--failed-home] DIALOG.png [ABOUT.png]\n");
        return 2;
    }
    const char* dialogPath = argv[firstPath];
    const char* aboutPath = argc > firstPath + 1 ? argv[firstPath + 1] : nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pendra::qt::useClassicStyle();

    pendra::qt::PendraWindow window(pendra::linkedAxisLibrary());
    window.show();
    std::vector<int> session = {pendra::idc::EnableX, pendra::idc::Connect, pendra::idc::ControlX};
    if (!failedHome)
        session.push_back(pendra::idc::Enable);
    session.insert(session.end(), {pendra::idc::Home, pendra::idc::Move});
    for (const int id : session)
        click(window, id);
    runEvents(700);
    bool saved = save(window, dialogPath);

    if (aboutPath != nullptr) {
        pendra::qt::AboutBox about(&window);
        about.show();
        runEvents(50);
        saved = save(about, aboutPath) && saved;
    }
    window.close();
    return saved ? 0 : 1;
}
