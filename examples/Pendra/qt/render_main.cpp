// Renders the console to PNG files without a display: the main dialog after a
// scripted session (enable row X, connect, Control X, Enable, Home, Move), and
// the about box. Usage: pendra_render DIALOG.png [ABOUT.png]
// Run it with VELA_VIRTUAL_CLOCK=1 so the connect and the waits take no time.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QThread>

#include <cstdio>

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
    if (argc < 2) {
        std::fprintf(stderr, "usage: pendra_render DIALOG.png [ABOUT.png]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pendra::qt::useClassicStyle();

    pendra::qt::PendraWindow window(pendra::linkedAxisLibrary());
    window.show();
    for (const int id : {pendra::idc::EnableX, pendra::idc::Connect, pendra::idc::ControlX, pendra::idc::Enable,
                         pendra::idc::Home, pendra::idc::Move})
        click(window, id);
    runEvents(700);
    bool saved = save(window, argv[1]);

    if (argc > 2) {
        pendra::qt::AboutBox about(&window);
        about.show();
        runEvents(50);
        saved = save(about, argv[2]) && saved;
    }
    window.close();
    return saved ? 0 : 1;
}
